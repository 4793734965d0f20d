#pragma once

#include "tests/support/ScreenHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace eng {
class Camera;
class GameObject;
} // namespace eng

namespace contenttest {

/// A headless engine with every module, the repository's content catalogue and a main camera showing the
/// game's 5.4 x 9.6 view at the origin.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Instantiates a prefab by address at the origin (null, with a test failure, when it does not load).
    eng::GameObject* Spawn(const std::string& address);

    std::unique_ptr<bgtest::ScreenHarness> h;
    eng::Camera* camera = nullptr;
};

} // namespace contenttest
