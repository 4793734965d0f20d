#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/time/TimeModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace timetest {

/// A plain component to own timers and coroutines.
class Owner : public eng::Component {};

/// A fresh engine with the time hooks and fresh clocks for each test; `trace` collects what ran.
class TimeTest : public ::testing::Test {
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
    Owner* MakeOwner(const std::string& name = "owner") {
        return eng::GameObject::Create(name)->AddComponent<Owner>();
    }
    /// Appends `what` to the trace when called.
    std::function<void()> Note(std::string what) {
        return [this, what] { trace.push_back(what); };
    }
    std::string Trace() const {
        std::string out;
        for (auto& s : trace)
            out += (out.empty() ? "" : " ") + s;
        return out;
    }

    std::unique_ptr<eng::Engine> engine;
    std::vector<std::string> trace;
};

} // namespace timetest
