#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/time/TimeModule.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace timetest {

/// A plain component to own timers and coroutines.
class Owner : public eng::Component {};

/// A fresh engine with the time hooks and fresh clocks for each test; `trace` collects what ran.
class TimeTest : public bgtest::EngineTest {
protected:
    Owner* MakeOwner(const std::string& name = "owner") {
        return eng::GameObject::Create(name)->AddComponent<Owner>();
    }
};

} // namespace timetest
