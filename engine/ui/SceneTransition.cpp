/*
 * Makes the popup animation settings available by name: a table pairs each kind with its text, and
 * the durations and closed scale are registered as plain fields.
 */
#include "engine/ui/SceneTransition.h"

#include "engine/core/ComponentRegistry.h"

namespace eng {

template <> struct EnumNames<SceneTransition::Kind> {
    static const std::vector<std::pair<SceneTransition::Kind, const char*>>* Names() {
        // A function-local static is built on first use, so the table is ready even if it is asked
        // for during static initialisation.
        static const std::vector<std::pair<SceneTransition::Kind, const char*>> names = {
            {SceneTransition::Kind::ScaleFade, "ScaleFade"},
            {SceneTransition::Kind::Fade, "Fade"},
            {SceneTransition::Kind::None, "None"}};
        return &names;
    }
};

namespace {
const bool registered = RegisterComponent<SceneTransition>("SceneTransition")
                            .Field("kind", &SceneTransition::kind)
                            .Field("showDuration", &SceneTransition::showDuration)
                            .Field("hideDuration", &SceneTransition::hideDuration)
                            .Field("fromScale", &SceneTransition::fromScale)
                            .Done();
} // namespace

} // namespace eng
