#pragma once

#include "engine/core/Log.h"
#include "engine/time/MainThread.h"
#include "game/_Orrin3rd/Bootstrapper3rd.h"
#include "game/_Orrin3rd/Sdk/FirebaseApp.h"
#include "game/_Orrin3rd/Sdk/FirebaseRemoteConfig.h"
#include "game/_Orrin3rd/Sdk/SdkSupport.h"
#include "tests/support/ScreenHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace services {

/// A headless engine with a private data folder and fresh vendor stand-ins on the frame clock: a job the
/// stand-ins start in frame N with no delay runs on their thread at the start of frame N + 1, and what it
/// hands to the main thread runs in that frame.
class ServicesTest : public testing::Test {
protected:
    void SetUp() override {
        Firebase::FirebaseApp::Reset();
        Firebase::FirebaseApp::SetScript({.checkSeconds = 0.0});
        Firebase::FirebaseRemoteConfig::DefaultInstance().Reset();
        bgtest::HarnessOptions options;
        options.render = false;
        options.navigator = false;
        harness = std::make_unique<bgtest::ScreenHarness>(options);
        Sdk::AttachToEngine(harness->engine(), true);
    }
    void TearDown() override {
        Sdk::Worker::Clear();
        harness.reset();
        Firebase::FirebaseApp::Reset();
        Firebase::FirebaseRemoteConfig::DefaultInstance().Reset();
        Sdk::SetFilesEnabled(false);
    }

    void Step(int frames = 1) { harness->Step(frames); }
    /// The service object, as the app makes it before its first scene.
    void Boot() { ASSERT_TRUE(Bootstrapper3rd::Execute()); }

    int LogCount(const std::string& text) const {
        int n = 0;
        for (const auto& line : harness->log().Entries())
            if (line.message.find(text) != std::string::npos)
                ++n;
        return n;
    }

    std::unique_ptr<bgtest::ScreenHarness> harness;
};

} // namespace services
