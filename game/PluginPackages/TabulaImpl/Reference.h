#pragma once

#include <string>
#include <utility>

namespace TabulaImpl {

/// A cell that names another row by id. After baking it also yields the row itself; a reference
/// whose row does not exist is reported while baking and cleared, so Get() is never a dangling row.
template <typename T> class Reference {
public:
    Reference() = default;
    explicit Reference(std::string id) : id(std::move(id)) {}

    /// True when the cell held an id (an empty cell holds none).
    bool HasId() const { return !id.empty(); }
    const std::string& Id() const { return id; }
    /// The referenced row, or null when the reference holds no id.
    const T* Get() const { return row; }

    void Resolve(const T* target) { row = target; }
    void Clear() {
        id.clear();
        row = nullptr;
    }

private:
    std::string id;
    const T* row = nullptr;
};

} // namespace TabulaImpl
