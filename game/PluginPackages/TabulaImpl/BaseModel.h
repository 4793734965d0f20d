#pragma once

#include "game/PluginPackages/TabulaImpl/IDataModel.h"

#include <string>

namespace TabulaImpl {

/// The columns every table has. Rows are baked once from the sheets and then only read: the tables
/// hand out `const` rows.
class BaseModel : public IDataModel {
public:
    /// The row's key, unique across all five tables ("BALL001", "PROT001", "LVL001", "RE001", ...).
    std::string Id;
    /// Icon sprite address, e.g. "BalloonIcons[Skin01]".
    std::string Icon;
    std::string Name;
    std::string Desc;

    const std::string& GetIcon() const override { return Icon; }
    const std::string& GetName() const override { return Name; }
    const std::string& GetDesc() const override { return Desc; }
};

} // namespace TabulaImpl
