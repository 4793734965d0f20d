/*
 * Pairs each loop type with its name, in a table built on first call and then reused.
 */
#include "engine/tween/TweenOptions.h"

namespace eng {

const std::vector<std::pair<LoopType, const char*>>* EnumNames<LoopType>::Names() {
    static const std::vector<std::pair<LoopType, const char*>> names = {
        {LoopType::Restart, "Restart"}, {LoopType::Yoyo, "Yoyo"}, {LoopType::Incremental, "Incremental"}};
    return &names;
}

} // namespace eng
