#pragma once

#include <memory>
#include <string>
#include <vector>

namespace eng {

class GameObject;

/// A loaded scene: a name and the root objects it owns.
class Scene {
public:
    explicit Scene(std::string n) : name(std::move(n)) {}

    const std::string& Name() const { return name; }
    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots; }
    /// The scene that holds objects that survive screen changes.
    bool IsPersistent() const { return persistent; }

private:
    friend class World;
    friend class GameObject;
    std::string name;
    std::vector<std::unique_ptr<GameObject>> roots;
    bool persistent = false;
};

} // namespace eng
