#pragma once

#include "game/PluginPackages/TabulaImpl/BaseModel.h"

namespace TabulaImpl {

/// A currency. Only the common columns; the game uses resource ids as plain text.
class Resource : public BaseModel {};

} // namespace TabulaImpl
