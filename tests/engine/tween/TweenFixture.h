/*
 * Gives the tween tests an engine that runs the tween pass, plus short ways to make objects to
 * move. The objects are made in the running engine, so the helpers can be used only after SetUp.
 */
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/time/TimeModule.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tweentest {

/// A fresh engine with the time and tween passes and fresh clocks for each test.
class TweenTest : public bgtest::EngineTest {
protected:
    void SetUp() override {
        // Must come first: the base makes the engine that InitTween adds to.
        bgtest::EngineTest::SetUp();
        eng::InitTween(*engine);
    }

    eng::Transform* MakeTransform(const std::string& name = "object", eng::Vec2 at = {}) {
        eng::Transform* t = eng::GameObject::Create(name)->transform();
        t->SetLocalPosition(at);
        return t;
    }
    eng::RectTransform* MakeRect(const std::string& name = "panel") {
        // The last argument asks for a UI object, which is what gives it a RectTransform.
        return eng::GameObject::Create(name, nullptr, true)->rectTransform();
    }
};

} // namespace tweentest
