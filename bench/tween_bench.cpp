// The cost of a frame's tween pass with many tweens running.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Color.h"
#include "engine/time/TimeModule.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

/// Moves that loop for ever, so every iteration measures the same number of running tweens.
void MakeMoves(int count) {
    for (int i = 0; i < count; ++i) {
        eng::Transform* t = eng::GameObject::Create("T" + std::to_string(i))->transform();
        // Targets and durations vary with i so that the loops do not all turn round in the same
        // frame. For i = 8 the y target is 1 and the duration 1.3; durations run from 1.0 to 1.4.
        eng::Tween::LocalMove(t, {5.0f, static_cast<float>(i % 7)}, 1.0f + static_cast<float>(i % 5) * 0.1f)
            .SetEase(eng::Ease::InOutQuad)
            .SetLoops(-1, eng::LoopType::Yoyo);
    }
}

/// The kinds the screens use, in equal shares: moves, scales, fades through accessors, value tweens with an
/// update callback, and two-step sequences.
void MakeMix(int count, std::vector<eng::Color>& colours, std::vector<float>& values) {
    // Sized in full before any tween exists. The callbacks below keep a reference to the vector
    // and an index, so both vectors must stay alive and keep their size for as long as the tweens
    // update.
    colours.assign(static_cast<std::size_t>(count), eng::Color::White());
    values.assign(static_cast<std::size_t>(count), 0.0f);
    for (int i = 0; i < count; ++i) {
        eng::Transform* t = eng::GameObject::Create("M" + std::to_string(i))->transform();
        auto at = static_cast<std::size_t>(i);
        switch (i % 5) {
        case 0:
            eng::Tween::Move(t, {3.0f, 1.0f}, 1.0f).SetLoops(-1, eng::LoopType::Yoyo);
            break;
        case 1:
            eng::Tween::Scale(t, 2.0f, 1.0f).SetLoops(-1, eng::LoopType::Restart);
            break;
        case 2:
            // Both accessors go through the vector by index, so this share measures a read and a
            // write through callbacks on top of the interpolation.
            eng::Tween::Fade(
                t, [&colours, at] { return colours[at]; }, [&colours, at](eng::Color c) { colours[at] = c; },
                0.0f, 1.0f)
                .SetLoops(-1, eng::LoopType::Yoyo);
            break;
        case 3:
            // The empty OnUpdate is deliberate work for the pass: it adds the cost of calling a
            // second callback per tween.
            eng::Tween::Value(0.0f, 1.0f, 1.0f, [&values, at](float v) { values[at] = v; })
                .SetTarget(t)
                .SetLoops(-1, eng::LoopType::Yoyo)
                .OnUpdate([] {});
            break;
        default:
            // Two steps of 0.5 make a sequence of length 1, like the other kinds. It counts as one
            // item in the results although it holds two tweens, so 10000 items include 2000
            // sequences.
            eng::Sequence::Create()
                .Append(eng::Tween::LocalMoveX(t, 1.0f, 0.5f))
                .Append(eng::Tween::LocalMoveY(t, 1.0f, 0.5f))
                .SetLoops(-1, eng::LoopType::Yoyo);
            break;
        }
    }
}

void BM_TweenPass(benchmark::State& state) {
    // Time is static and outlives each benchmark's engine, so it is reset before a new engine is
    // set up.
    eng::Time::Reset();
    eng::Engine engine;
    eng::InitTime(engine);
    eng::InitTween(engine);
    const int count = static_cast<int>(state.range(0));
    MakeMoves(count);
    engine.StepFrames(2); // past the first, timeless pass
    eng::TweenManager& tweens = eng::TweenManager::Get();
    const float dt = static_cast<float>(eng::Time::FixedHeadlessDelta());
    // Calls the manager directly, so the loop times the tween pass without the rest of a frame.
    // The fixed step keeps the work independent of how fast the machine runs.
    for (auto _ : state)
        tweens.Update(dt, dt);
    // Counts tweens and not passes: 3 iterations over 10000 tweens report 30000 items.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TweenPass)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_TweenPassMixedKinds(benchmark::State& state) {
    eng::Time::Reset();
    eng::Engine engine;
    eng::InitTime(engine);
    eng::InitTween(engine);
    const int count = static_cast<int>(state.range(0));
    std::vector<eng::Color> colours;
    std::vector<float> values;
    MakeMix(count, colours, values);
    // The same two warm-up frames as in BM_TweenPass, so the two results can be compared.
    engine.StepFrames(2);
    eng::TweenManager& tweens = eng::TweenManager::Get();
    const float dt = static_cast<float>(eng::Time::FixedHeadlessDelta());
    for (auto _ : state)
        tweens.Update(dt, dt);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TweenPassMixedKinds)->Arg(10000)->Unit(benchmark::kMicrosecond);

/// A whole headless frame with the tweens running (the rest of the frame is nearly empty).
void BM_FrameWith10000Tweens(benchmark::State& state) {
    eng::Time::Reset();
    eng::Engine engine;
    eng::InitTime(engine);
    eng::InitTween(engine);
    const int count = static_cast<int>(state.range(0));
    MakeMoves(count);
    engine.StepFrames(2);
    // Uses the same moves and step length as BM_TweenPass, so the difference between the two
    // results is roughly the cost of the rest of the frame.
    for (auto _ : state)
        engine.Step(eng::Time::FixedHeadlessDelta());
    state.SetItemsProcessed(state.iterations() * count);
}
// The benchmark's name states the count, so the argument has to stay at 10000.
BENCHMARK(BM_FrameWith10000Tweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
