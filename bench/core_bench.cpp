// Frame and instantiate costs of the engine core.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A component with a small Update, like most of the game's per-frame scripts.
class Spinner : public eng::Component {
public:
    float angle = 0.0f;
    float speed = 90.0f;
    // Update never reads this; it gives the prefab text a reference field to fill, so
    // instantiating and copying have one to deal with in every object.
    eng::Handle<eng::GameObject> target;
    void Update() override { angle += speed * eng::Time::deltaTime(); }
};

// Runs during static initialisation, before any benchmark, so the type name is known by the time a
// prefab text is parsed. The names given here are the keys that FiftyObjectPrefab writes, so
// rename both together.
const bool registered = eng::RegisterComponent<Spinner>("BenchSpinner")
                            .Field("angle", &Spinner::angle)
                            .Field("speed", &Spinner::speed)
                            .Field("target", &Spinner::target)
                            .Done();

void BM_FrameWith10000UpdatingComponents(benchmark::State& state) {
    (void)registered;
    // The clock is static and outlives each benchmark's engine, so it is reset before a new engine
    // is made.
    eng::Time::Reset();
    eng::Engine engine;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
        eng::GameObject::Create("S" + std::to_string(i))->AddComponent<Spinner>();
    engine.StepFrames(2); // past Start
    for (auto _ : state)
        engine.Step(eng::Time::FixedHeadlessDelta());
    // One item is one component's update: 500 iterations over 10000 components count as 5,000,000
    // items.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWith10000UpdatingComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A stage-like prefab: a root with 7 rows of 7 obstacles (50 objects), each with a component, fields and a
// reference back to the root.
std::string FiftyObjectPrefab() {
    std::string rows;
    for (int r = 0; r < 7; ++r) {
        std::string kids;
        // Six rocks plus the row object itself make 7 objects per row, so the whole tree has 1 + 7
        // * 7 = 50. Changing either loop bound makes the benchmark names wrong.
        for (int k = 0; k < 6; ++k) {
            if (!kids.empty())
                kids += ",";
            kids += R"({"name": "Rock)" + std::to_string(k) + R"(", "transform": {"position": [)" +
                    std::to_string(k) +
                    R"(, 0], "rotation": 15},
                       "components": [{"type": "BenchSpinner", "speed": 45, "target": "."}]})";
        }
        if (!rows.empty())
            rows += ",";
        rows += R"({"name": "Row)" + std::to_string(r) + R"(", "transform": {"position": [0, )" +
                std::to_string(r) +
                R"(]}, "components": [{"type": "BenchSpinner", "target": "Row0/Rock0"}], "children": [)" +
                kids + "]}";
    }
    return R"({"name": "Stage", "components": [{"type": "BenchSpinner", "angle": 1}], "children": [)" + rows +
           "]}";
}

void BM_Instantiate50ObjectPrefab(benchmark::State& state) {
    eng::Time::Reset();
    eng::Engine engine;
    std::string error;
    auto prefab = eng::Prefab::FromText(FiftyObjectPrefab(), "bench.json", error);
    if (!prefab) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<eng::GameObject*> made;
    // Room for a full batch up front, so no push_back reallocates inside the timed loop; clear()
    // keeps the capacity.
    made.reserve(256);
    for (auto _ : state) {
        made.push_back(prefab->Instantiate());
        // Destroying in batches caps the live copies at 256 * 50 = 12800 objects and keeps both
        // the destruction and the frequent pausing of the timer out of the result.
        if (made.size() == 256) {
            state.PauseTiming();
            for (auto* g : made)
                eng::DestroyImmediate(g);
            made.clear();
            state.ResumeTiming();
        }
    }
    // The last, partly filled batch: after 1000 iterations, 1000 - 3 * 256 = 232 trees remain.
    // They go while the engine still exists.
    for (auto* g : made)
        eng::DestroyImmediate(g);
}
BENCHMARK(BM_Instantiate50ObjectPrefab)->Unit(benchmark::kMicrosecond);

void BM_Copy50ObjectLiveTree(benchmark::State& state) {
    eng::Time::Reset();
    eng::Engine engine;
    std::string error;
    auto prefab = eng::Prefab::FromText(FiftyObjectPrefab(), "bench.json", error);
    if (!prefab) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The source of every copy is kept out of `made`, so emptying a batch never destroys it. No
    // frame is stepped here, so its components' Update does not run between copies.
    eng::GameObject* original = prefab->Instantiate();
    std::vector<eng::GameObject*> made;
    made.reserve(256);
    for (auto _ : state) {
        made.push_back(eng::Instantiate(original));
        if (made.size() == 256) {
            state.PauseTiming();
            for (auto* g : made)
                eng::DestroyImmediate(g);
            made.clear();
            state.ResumeTiming();
        }
    }
    for (auto* g : made)
        eng::DestroyImmediate(g);
}
BENCHMARK(BM_Copy50ObjectLiveTree)->Unit(benchmark::kMicrosecond);

} // namespace
