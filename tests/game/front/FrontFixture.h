#pragma once

#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/_Orrin3rd/Ads/AdsManager.h"
#include "tests/support/ScreenHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class ScreenHome;

namespace front {

/// The front of the game over the real content (home scene, overlay, templates, sprites) with tables of our
/// own: `levels` levels (LVL005 and LVL012 give a gift balloon) and five balloons: BALL001 free, BALL002 for
/// 200 coins, BALL003 unlocked by an advertisement, BALL004 a gift, BALL005 for 500 coins with a tail. The
/// pieces the first scene holds are made by hand (the level run's controller, the shared functions with the
/// overlay template, the advertisement facade), so the tables stay ours. Every RunEvents event is recorded.
class FrontTest : public testing::Test {
protected:
    void SetUp() override { Make(40); }
    void TearDown() override;
    /// Starts afresh with `levels` level rows and a fresh profile.
    void Make(int levels, bool render = false);

    /// Opens the home screen and, unless `keepOverlay`, ends its start-up overlay at once.
    bool OpenHome(bool keepOverlay = false);
    ScreenHome* Home() const;
    std::vector<std::string> Events(const std::string& name) const;
    int Coins() const;

    std::unique_ptr<bgtest::ScreenHarness> h;
    GameController* game = nullptr;
    AdsManager* ads = nullptr;
    struct Event {
        std::string name;
        RunEvents::Fields fields;
    };
    std::vector<Event> events;

private:
    int subscription = 0;
};

} // namespace front
