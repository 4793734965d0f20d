/*
 * Backs the object-model tests with a shared hook log and a per-test engine. Probe's hooks append
 * to the single vector behind Trace(), and Joined() flattens it into one line that a test compares
 * as a whole. SetUp resets the clocks, layers and log before it builds the engine, and TearDown
 * drops the engine before checking that no coroutine is left. The log is static and outlives each
 * test, so SetUp has to empty it.
 */
#include "CoreFixture.h"

#include "engine/core/Coroutine.h"

namespace coretest {

std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

std::string Joined() {
    std::string out;
    for (auto& s : Trace()) {
        if (!out.empty())
            out += ' ';
        out += s;
    }
    return out;
}

void Probe::Awake() {
    Note("Awake");
}
void Probe::OnEnable() {
    Note("OnEnable");
}
void Probe::Start() {
    if (traceFrames)
        Note("Start@" + std::to_string(eng::Time::frameCount()));
}
void Probe::Update() {
    if (traceFrames)
        Note("Update@" + std::to_string(eng::Time::frameCount()));
}
void Probe::LateUpdate() {
    if (traceFrames)
        Note("LateUpdate@" + std::to_string(eng::Time::frameCount()));
}
void Probe::OnDisable() {
    Note("OnDisable");
}
void Probe::OnDestroy() {
    Note("OnDestroy");
}
void Probe::OnApplicationPause(bool paused) {
    Note(paused ? "Pause" : "Resume");
}
void Probe::OnApplicationQuit() {
    Note("Quit");
}

namespace {
// Runs during static initialisation, before any test. Marker is registered only if Probe's Done()
// returned true. The strings are the keys that prefab text uses for these fields.
const bool registered = eng::RegisterComponent<Probe>("Probe")
                            .Field("label", &Probe::label)
                            .Field("number", &Probe::number)
                            .Field("count", &Probe::count)
                            .Field("target", &Probe::target)
                            .Field("other", &Probe::other)
                            .Field("friends", &Probe::friends)
                            .Field("swatch", &Probe::swatch)
                            .Field("mood", &Probe::mood)
                            .Field("traceFrames", &Probe::traceFrames)
                            .Done() &&
                        eng::RegisterComponent<Marker>("Marker").Field("value", &Marker::value).Done();
} // namespace

void CoreTest::SetUp() {
    (void)registered;
    eng::Time::Reset();
    eng::Layers::Reset();
    Trace().clear();
    engine = std::make_unique<eng::Engine>();
    // Looks in assets at call time, so a test may add entries after SetUp. The lambda holds this,
    // so TearDown has to unset the resolver before the fixture is gone.
    eng::SetAssetResolver([this](const std::string& address, std::string& error) -> eng::AssetPtr {
        auto it = assets.find(address);
        if (it == assets.end()) {
            error = "no such address";
            return nullptr;
        }
        return it->second;
    });
}

void CoreTest::TearDown() {
    engine.reset();
    eng::SetAssetResolver(nullptr);
    EXPECT_EQ(eng::CoroutineScheduler::Get().Count(), 0u);
}

std::shared_ptr<eng::Prefab> CoreTest::PrefabFrom(const std::string& text, const std::string& file) {
    std::string error;
    auto prefab = eng::Prefab::FromText(text, file, error);
    EXPECT_TRUE(prefab) << error;
    return prefab;
}

} // namespace coretest
