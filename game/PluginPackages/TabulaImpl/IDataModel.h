#pragma once

#include <string>

namespace TabulaImpl {

/// What every data-table row shows to the player.
class IDataModel {
public:
    virtual ~IDataModel() = default;
    /// Address of the row's icon sprite, in the "Sheet[name]" form; empty when the row has none.
    virtual const std::string& GetIcon() const = 0;
    virtual const std::string& GetName() const = 0;
    virtual const std::string& GetDesc() const = 0;
};

} // namespace TabulaImpl
