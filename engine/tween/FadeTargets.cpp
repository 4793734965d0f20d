#include "engine/tween/FadeTargets.h"

#include <vector>

namespace eng {

namespace {
std::vector<FadeTargets::Finder>& Finders() {
    // Filled by static registrations in other modules, so it must exist before any of them runs.
    static std::vector<FadeTargets::Finder>* finders = new std::vector<FadeTargets::Finder>();
    return *finders;
}
} // namespace

void FadeTargets::Add(Finder finder) {
    if (finder)
        Finders().push_back(std::move(finder));
}

std::optional<FadeTargets::Access> FadeTargets::Find(GameObject& object) {
    for (auto& finder : Finders())
        if (auto access = finder(object))
            return access;
    return std::nullopt;
}

} // namespace eng
