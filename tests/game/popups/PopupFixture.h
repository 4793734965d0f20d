#pragma once

#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/LevelReward.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/_Orrin3rd/Ads/AdsManager.h"
#include "tests/support/ScreenHarness.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace popups {

struct Event {
    std::string name;
    RunEvents::Fields fields;
};

/// The popups of a run over the game screen, from the real content, with small tables of our own (the
/// five gift balloons among them), a fresh profile, the level run's controller, the advertisement facade
/// and every RunEvents event recorded.
class PopupTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /// Opens a popup through the navigator (as the game does) and runs until the navigator is idle.
    bool Open(const std::string& name, std::any data = {});
    /// Runs until the navigator is idle.
    bool Idle() { return h->RunUntilIdle(2000); }
    /// Real seconds of frames.
    void Wait(float seconds);
    bool Tap(const std::string& path) { return h->Tap(path); }
    int Coins() const;
    std::vector<std::string> Stack() const { return h->PopupStack(); }
    std::vector<Event> Named(const std::string& name) const;
    /// The choices posted by popups, "Popup:choice".
    std::vector<std::string> Choices() const;
    bool Paused() const;
    /// A balloon of the row in play under the run's container.
    void SpawnBalloon(const std::string& ballId);

    virtual bool Render() const { return false; }

    std::unique_ptr<bgtest::ScreenHarness> h;
    GameController* game = nullptr;
    AdsManager* ads = nullptr;
    std::vector<Event> events;
    std::vector<std::string> analytics;

private:
    int subscription = 0;
};

} // namespace popups
