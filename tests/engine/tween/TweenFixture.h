#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/time/TimeModule.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tweentest {

/// A fresh engine with the time and tween passes and fresh clocks for each test.
class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Time::Reset();
        engine = std::make_unique<eng::Engine>();
        eng::InitTime(*engine);
        eng::InitTween(*engine);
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
    eng::Transform* MakeTransform(const std::string& name = "object", eng::Vec2 at = {}) {
        eng::Transform* t = eng::GameObject::Create(name)->transform();
        t->SetLocalPosition(at);
        return t;
    }
    eng::RectTransform* MakeRect(const std::string& name = "panel") {
        return eng::GameObject::Create(name, nullptr, true)->rectTransform();
    }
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

} // namespace tweentest
