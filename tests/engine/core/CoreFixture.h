#pragma once

#include "engine/core/Asset.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace coretest {

/// Every hook a Probe sees, as "label:Hook" (frame hooks add "@frame").
std::vector<std::string>& Trace();
std::string Joined();

/// A stand-in asset for asset fields.
class Swatch : public eng::Asset {
public:
    std::string colour;
};

/// A named enum field of Probe.
enum class Mood { Calm = 0, Busy = 5 };

} // namespace coretest

template <> struct eng::EnumNames<coretest::Mood> {
    static const std::vector<std::pair<coretest::Mood, const char*>>* Names() {
        static const std::vector<std::pair<coretest::Mood, const char*>> names = {
            {coretest::Mood::Calm, "Calm"}, {coretest::Mood::Busy, "Busy"}};
        return &names;
    }
};

namespace coretest {

/// A component that writes its hooks into the trace, with a field of each kind the loader reads.
class Probe : public eng::Component {
public:
    explicit Probe(std::string l = {}, bool frames = false) : label(std::move(l)), traceFrames(frames) {}
    std::string label;
    float number = 1.5f;
    int count = 3;
    eng::Handle<eng::GameObject> target;
    eng::Handle<Probe> other;
    std::vector<eng::Handle<Probe>> friends;
    std::shared_ptr<Swatch> swatch;
    Mood mood = Mood::Calm;
    /// Also trace Start/Update/LateUpdate (with the frame number).
    bool traceFrames = false;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    void Note(const std::string& what) const { Trace().push_back(label + ":" + what); }
};

/// A second registered type, for component references by type.
class Marker : public eng::Component {
public:
    int value = 0;
};

/// A fresh engine, clocks and layer table for each test; asset addresses come from `assets`.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Parses a prefab from text; the test fails when the text is unusable.
    std::shared_ptr<eng::Prefab> PrefabFrom(const std::string& text, const std::string& file = "Test.json");
    /// Steps one frame of the fixed headless delta.
    void Frame(int n = 1) { engine->StepFrames(n); }

    std::unique_ptr<eng::Engine> engine;
    std::map<std::string, eng::AssetPtr> assets;
};

} // namespace coretest
