#include "engine/tween/TweenManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/time/ModuleHooks.h"
#include "engine/tween/TweenNode.h"
#include "engine/tween/TweenPlayback.h"

#include <algorithm>

namespace eng {

namespace {

ModuleHooks& Hooks() {
    static ModuleHooks* hooks = new ModuleHooks(
        [](Engine& engine, const ModuleHooks::Token& token) {
            engine.AddHook(
                FramePhase::Tweens,
                [token] { TweenManager::Get().Update(Time::deltaTime(), Time::unscaledDeltaTime()); },
                "tweens");
        },
        [] { TweenManager::Get().Clear(); });
    return *hooks;
}

bool Runs(const detail::TweenNode& n) {
    return !n.killed && !n.parent;
}

} // namespace

void InitTween(Engine& engine) {
    Hooks().Ensure(engine);
}

TweenManager& TweenManager::Get() {
    static TweenManager* manager = new TweenManager();
    return *manager;
}

void TweenManager::Add(const std::shared_ptr<detail::TweenNode>& node) {
    Hooks().EnsureCurrent();
    nodes.push_back(node);
}

void TweenManager::Update(float gameDelta, float realDelta) {
    ++updating;
    // By index and raw pointer: callbacks may add tweens (they get their first pass in this one) and the
    // vector may grow meanwhile. A chain of tweens that each complete at once and start the next is cut off
    // rather than allowed to spin for ever within one frame.
    const std::size_t limit = nodes.size() + 100000;
    for (std::size_t i = 0; i < nodes.size() && i < limit; ++i) {
        detail::TweenNode* n = nodes[i].get();
        if (!Runs(*n))
            continue;
        try {
            detail::Advance(*n, n->realTime ? realDelta : gameDelta);
        } catch (const std::exception& e) {
            // A setter or accessor threw (a label that is gone): that tween ends, the others go on.
            Log::Exception(e.what(), "tween");
            detail::KillNode(*n, false);
        } catch (...) {
            Log::Exception("unknown exception", "tween");
            detail::KillNode(*n, false);
        }
    }
    --updating;
    if (updating == 0)
        Compact();
}

void TweenManager::Compact() {
    // Move the dead out first: destroying their callbacks may call back into the tween API.
    std::vector<std::shared_ptr<detail::TweenNode>> dead;
    auto keep = std::stable_partition(nodes.begin(), nodes.end(),
                                      [](const std::shared_ptr<detail::TweenNode>& n) { return Runs(*n); });
    dead.assign(std::make_move_iterator(keep), std::make_move_iterator(nodes.end()));
    nodes.erase(keep, nodes.end());
}

std::size_t TweenManager::ActiveCount() const {
    return static_cast<std::size_t>(
        std::count_if(nodes.begin(), nodes.end(), [](const auto& n) { return Runs(*n); }));
}

std::size_t TweenManager::PlayingCount() const {
    return static_cast<std::size_t>(
        std::count_if(nodes.begin(), nodes.end(), [](const auto& n) { return Runs(*n) && n->playing; }));
}

void TweenManager::Clear() {
    for (auto& n : nodes)
        n->killed = true;
    if (updating > 0)
        return;
    auto dropped = std::move(nodes);
    nodes.clear();
}

namespace {
template <class Pred>
int KillWhere(std::vector<std::shared_ptr<detail::TweenNode>>& nodes, bool complete, Pred pred) {
    int count = 0;
    const std::size_t n = nodes.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Hold it: completing runs callbacks that may kill and compact.
        std::shared_ptr<detail::TweenNode> node = nodes[i];
        if (!Runs(*node) || !pred(*node))
            continue;
        if (complete)
            detail::CompleteNode(*node);
        detail::KillNode(*node, true);
        ++count;
    }
    return count;
}
} // namespace

int TweenManager::KillTarget(const Object* target, bool complete) {
    if (!target)
        return 0;
    return KillWhere(nodes, complete, [target](const detail::TweenNode& n) {
        return n.hasTarget && n.target.Get() == target;
    });
}

int TweenManager::KillId(const std::string& id, bool complete) {
    return KillWhere(nodes, complete, [&id](const detail::TweenNode& n) { return n.id == id; });
}

int TweenManager::KillAll(bool complete) {
    return KillWhere(nodes, complete, [](const detail::TweenNode&) { return true; });
}

bool TweenManager::IsTweening(const Object* target) const {
    if (!target)
        return false;
    return std::any_of(nodes.begin(), nodes.end(), [target](const auto& n) {
        return Runs(*n) && n->hasTarget && n->target.Get() == target;
    });
}

} // namespace eng
