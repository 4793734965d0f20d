#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/time/TimeModule.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bgtest {

/// A fresh engine with the time passes and fresh clocks for each test; `trace` collects what ran.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Time::Reset();
        engine = std::make_unique<eng::Engine>();
        eng::InitTime(*engine);
    }
    void TearDown() override {
        engine.reset();
        eng::Time::Reset();
    }

    /// Runs `frames` frames of `seconds` each.
    void Run(int frames, double seconds) {
        for (int i = 0; i < frames; ++i)
            engine->Step(seconds);
    }
    /// Appends `what` to the trace when called.
    std::function<void()> Note(std::string what) {
        return [this, what] { trace.push_back(what); };
    }
    /// The trace so far, space-separated.
    std::string Trace() const {
        std::string out;
        for (auto& s : trace)
            out += (out.empty() ? "" : " ") + s;
        return out;
    }

    std::unique_ptr<eng::Engine> engine;
    std::vector<std::string> trace;
};

} // namespace bgtest
