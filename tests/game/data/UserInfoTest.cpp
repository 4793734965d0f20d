/*
 * Checks the player's profile: what it copies from and to a GameData record, and the rules it
 * applies to coins, levels, gifts, balls and protectors in between. A typical test fills a record,
 * loads it through From, calls one method and inspects the getters or the record that Saved
 * returns. Lookups of balls, protectors and level order go to the shared DataManager, which the
 * fixture fills first. The notification bus, the level hook and the analytics records are shared
 * as well, so the tests that use them detach or reset them.
 */
#include "TestTables.h"

#include "engine/core/Log.h"
#include "game/PluginPackages/Utilities/NotificationService.h"
#include "game/Scripts/DataPersistence/GameData.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/_Orrin3rd/Sdk/FirebaseAnalytics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

class UserInfoTest : public ::testing::Test {
protected:
    void SetUp() override { testtables::LoadSmallTables(); }

    // A profile that starts from the given record.
    static UserInfo From(const GameData& data) {
        UserInfo user;
        user.LoadData(data);
        return user;
    }
    // Saving into a fresh record lets a test compare the complete result and not just the fields
    // that have getters.
    static GameData Saved(UserInfo& user) {
        GameData data;
        user.SaveData(data);
        return data;
    }
};

// Turns a missing ball into the text "none", so that null results can be compared and printed like
// ids.
std::string IdOf(const TabulaImpl::Ball* ball) {
    return ball ? ball->Id : "none";
}

struct PostCounter {
    int posts = 0;
    void OnPost() { ++posts; }
};

} // namespace

TEST_F(UserInfoTest, AFreshProfileEqualsAFreshRecord) {
    UserInfo user;
    EXPECT_EQ(Saved(user), GameData{});
    EXPECT_EQ(user.GetHighestLevel(), "LVL001");
    EXPECT_EQ(user.GetPassedLevels(), std::vector<std::string>{"LVL001"});
    EXPECT_TRUE(user.IsOwnedBall("BALL001"));
    EXPECT_EQ(user.GetCurBall()->Id, "BALL001");
    EXPECT_EQ(user.GetCurProtector()->Id, "PROT001");
    EXPECT_FLOAT_EQ(user.GetSoundVolume(), 1.0f);
    EXPECT_TRUE(user.IsVibrateOn());
    EXPECT_FALSE(user.IsTutorialCompleted());
}

TEST_F(UserInfoTest, LoadAndSaveCopyEveryField) {
    // A field that loading or saving leaves out keeps its default, and the comparison at the end
    // catches it wherever the value here differs from that default.
    GameData data;
    data.isTutorialCompleted = true;
    data.curGiftIndex = 2;
    data.curGiftProcess = 42.5f;
    data.interCounter = 7;
    data.showHomeCounter = 3;
    data.showRateCounter = 1;
    data.resources["RE001"] = 120;
    data.highestLevel = "LVL002";
    data.passedLevel = {"LVL001", "LVL002"};
    data.giftLevelClaimed = {"LVL002"};
    data.curBall = "BALL002";
    data.ballOwned = {"BALL001", "BALL002"};
    data.curProtector = "PROT001";
    data.protectorOwned = {"PROT001"};
    data.soundVolume = 0.0f;
    data.musicVolume = 1.0f;
    data.isVibrateOn = false;
    UserInfo user = From(data);
    EXPECT_EQ(user.GetShowHomeNumber(), 3);
    EXPECT_EQ(Saved(user), data);
}

TEST_F(UserInfoTest, ResourcesPostTheirIdAfterEveryChangeAndSaturate) {
    NotificationService& bus = NotificationService::Instance();
    PostCounter counter;
    // The same delegate is needed again to remove the subscription, so it is kept in a variable.
    const auto subscriber = NotificationService::UpdateDelegator::Bind<&PostCounter::OnPost>(&counter);
    bus.Add("RE001", subscriber);

    UserInfo user;
    EXPECT_EQ(user.GetResource("RE001"), 0); // a new id is stored with 0, which posts it
    EXPECT_EQ(counter.posts, 1);
    EXPECT_EQ(Saved(user).resources.size(), 1u);

    user.SetResource("RE001", 30);
    user.AddResource("RE001", -50);
    // 30 - 50 gives -20: a balance may go below zero, and only the 32-bit limits hold it. The two
    // calls above bring the posts from 1 to 3.
    EXPECT_EQ(user.GetResource("RE001"), -20);
    EXPECT_EQ(counter.posts, 3);

    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    user.SetResource("RE001", kMax - 5);
    // The plain sum would be 95 above the 32-bit maximum and overflow, so the result stops at the
    // maximum. The subtraction below does the same at the minimum.
    user.AddResource("RE001", 100);
    EXPECT_EQ(user.GetResource("RE001"), kMax);
    user.SetResource("RE001", kMin + 5);
    user.AddResource("RE001", -100);
    EXPECT_EQ(user.GetResource("RE001"), kMin);
    // The bus outlives this test and the counter is a local variable, so the subscription must end
    // before the counter does.
    bus.Remove("RE001", subscriber);
}

TEST_F(UserInfoTest, OnPassedLevel) {
    struct Case {
        const char* levelId;
        std::vector<std::string> passedBefore;
        std::string highestBefore;
        std::vector<std::string> passedAfter;
        std::string highestAfter;
    };
    const std::vector<std::string> start{"LVL001", "LVL002"};
    // The list of passed levels and the highest level follow separate rules. A level passed late
    // is appended at the end, as LVL002 is after LVL003, and does not lower the highest level.
    // LVL999 is added to the list too, but it has no place in the table order and so cannot become
    // the highest.
    const Case cases[] = {
        {"LVL003", start, "LVL002", {"LVL001", "LVL002", "LVL003"}, "LVL003"},
        {"LVL002", start, "LVL002", start, "LVL002"},         // already passed
        {"EmptyStage", start, "LVL002", start, "LVL002"},     // a filler stage
        {"StartStage0001", start, "LVL002", start, "LVL002"}, // the start stage
        {"", start, "LVL002", start, "LVL002"},               // no id
        {"LVL002", {"LVL001", "LVL003"}, "LVL003", {"LVL001", "LVL003", "LVL002"}, "LVL003"}, // behind
        {"LVL999", start, "LVL002", {"LVL001", "LVL002", "LVL999"}, "LVL002"}, // not in the table
    };
    for (const Case& c : cases) {
        GameData data;
        data.passedLevel = c.passedBefore;
        data.highestLevel = c.highestBefore;
        UserInfo user = From(data);
        user.OnPassedLevel(c.levelId);
        const GameData after = Saved(user);
        EXPECT_EQ(after.passedLevel, c.passedAfter) << c.levelId;
        EXPECT_EQ(after.highestLevel, c.highestAfter) << c.levelId;
    }
}

TEST_F(UserInfoTest, RaisingTheHighestLevelTellsTheLevelRun) {
    int raised = 0;
    // The hook is static and captures a local by reference, so it has to be cleared before the
    // test returns.
    UserInfo::onHighestLevelRaised = [&] { ++raised; };
    UserInfo user;
    user.SetHighestLevel("LVL001"); // the same level again counts
    user.SetHighestLevel("LVL003");
    user.SetHighestLevel("LVL002"); // lower: ignored
    UserInfo::onHighestLevelRaised = nullptr;
    // The first two calls count, LVL001 set again and LVL003; the step back to LVL002 neither
    // calls the hook nor changes the level.
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(user.GetHighestLevel(), "LVL003");
    EXPECT_TRUE(user.IsHighestLevel("LVL003"));
    EXPECT_FALSE(user.IsHighestLevel("LVL002"));
}

TEST_F(UserInfoTest, GiftArithmetic) {
    struct Case {
        std::int32_t index;
        float progress;
        float amount;
        std::int32_t indexAfter;
        float progressAfter;
        bool claimable;
    };
    // A gift costs 100 points, and one call grants at most one. 90 + 15 = 105 moves the index from
    // 0 to 1 and leaves 5, while 90 + 250 = 340 also moves it by one and leaves 240. A later call
    // that adds 0 then turns 240 into the next gift with 140 left. Reaching exactly 100 is enough,
    // as 99 + 1 shows.
    const Case cases[] = {
        {0, 0, 50, 0, 50, false},    {0, 90, 15, 1, 5, true}, {0, 90, 250, 1, 240, true},
        {1, 240, 0, 2, 140, true},   {4, 99, 1, 5, 0, true}, // the fifth and last gift
        // Past the gift list the count goes on and the remainder stays: saved profiles rely on it.
        {5, 0, 150, 6, 50, true},    {6, 100, 30, 7, 30, true}, {5, 40, 30, 5, 70, false},
    };
    for (const Case& c : cases) {
        GameData data;
        data.curGiftIndex = c.index;
        data.curGiftProcess = c.progress;
        UserInfo user = From(data);
        // Starting from the opposite of the expected value proves that the call writes the flag in
        // both outcomes.
        bool claimable = !c.claimable;
        user.AddGiftProcess(c.amount, claimable);
        EXPECT_EQ(user.GetCurGiftIndex(), c.indexAfter) << c.index << " + " << c.amount;
        EXPECT_FLOAT_EQ(user.GetCurGiftProcess(), c.progressAfter) << c.index << " + " << c.amount;
        EXPECT_EQ(claimable, c.claimable) << c.index << " + " << c.amount;
    }
}

TEST_F(UserInfoTest, LastAndNextGiftFollowTheGiftOrder) {
    struct Case {
        std::int32_t index;
        const char* last; // nullptr: none
        const char* next;
    };
    // The index counts finished gifts: at 1 the last gift is the first in the order, BALL009, and
    // the next is BALL005. At 5 the order of five is used up, so there is a last gift but no next
    // one. Indexes outside 0 to 5 give neither, without reading past the list.
    const Case cases[] = {{0, nullptr, "BALL009"},
                          {1, "BALL009", "BALL005"},
                          {5, "BALL020", nullptr},
                          {6, nullptr, nullptr},
                          {-1, nullptr, nullptr}};
    for (const Case& c : cases) {
        GameData data;
        data.curGiftIndex = c.index;
        UserInfo user = From(data);
        EXPECT_EQ(IdOf(user.GetLevelReward()), c.last ? c.last : "none") << c.index;
        EXPECT_EQ(IdOf(user.GetGift()), c.next ? c.next : "none") << c.index;
    }
}

TEST_F(UserInfoTest, PassedLevelsAreCleanedAndKept) {
    GameData data;
    data.passedLevel = {"LVL001", "LVL003", "LVL001", "EmptyStage", ""};
    UserInfo user = From(data);
    // The second LVL001, the filler stage and the empty id are removed, and the order of first
    // appearance stays.
    EXPECT_EQ(user.GetPassedLevels(), (std::vector<std::string>{"LVL001", "LVL003"}));
    EXPECT_EQ(Saved(user).passedLevel, (std::vector<std::string>{"LVL001", "LVL003"}));
}

TEST_F(UserInfoTest, CurrentBallAndProtectorFallBackToTheDefaults) {
    struct Case {
        const char* ball;
        const char* protector;
        const char* log; // expected log line, or nullptr
    };
    // An empty id and an id no longer in the tables both lead to the default, but they log
    // different lines. The first case expects no particular line, so its log goes unchecked.
    const Case cases[] = {
        {"BALL002", "PROT001", nullptr},
        {"", "", "<color=red>Current Ball is null!!!</color>"},
        {"BALL404", "PROT404", "<color=red>Cannot Find item ID BALL404</color>"}, // gone from the tables
    };
    for (const Case& c : cases) {
        GameData data;
        data.curBall = c.ball;
        data.curProtector = c.protector;
        UserInfo user = From(data);
        eng::LogCapture log;
        const TabulaImpl::Ball* ball = user.GetCurBall();
        const TabulaImpl::Protector* protector = user.GetCurProtector();
        ASSERT_NE(ball, nullptr) << c.ball;
        ASSERT_NE(protector, nullptr) << c.protector;
        EXPECT_EQ(ball->Id, std::string(c.ball) == "BALL002" ? "BALL002" : "BALL001");
        EXPECT_EQ(protector->Id, "PROT001");
        if (c.log) {
            EXPECT_TRUE(log.Contains(c.log)) << c.ball;
        }
        EXPECT_EQ(Saved(user).curBall, c.ball); // the stored id is kept as it was
    }
    // The loop expects one line per case and uses it for the ball, so the protector's own message
    // for an empty id is checked here.
    GameData data;
    data.curProtector = "";
    UserInfo user = From(data);
    eng::LogCapture log;
    user.GetCurProtector();
    EXPECT_TRUE(log.Contains("<color=red>Current Protector is null!!!</color>"));
}

TEST_F(UserInfoTest, BallsAndTheShopEvent) {
    // The records are kept in static state, so events sent by earlier tests have to be cleared
    // first.
    Firebase::FirebaseAnalytics::Reset();
    UserInfo user;
    user.AddBall("BALL002");
    user.AddBall("BALL002");
    user.SetCurBall("BALL002");
    user.SetCurBall("BALL002");
    std::vector<std::string> events;
    for (const auto& record : Firebase::FirebaseAnalytics::Records())
        events.push_back(record.name);
    EXPECT_EQ(Saved(user).ballOwned, (std::vector<std::string>{"BALL001", "BALL002"}));
    // The vector holds two copies of the name: choosing the same ball again sends the event again.
    // Adding the ball sends nothing, and adding it twice stores it once.
    EXPECT_EQ(events, (std::vector<std::string>(2, "Use_balloon_BALL002_shop")));
    EXPECT_EQ(user.GetBallUnlockType("BALL002"), TabulaImpl::UnlockType::Coin);
    EXPECT_TRUE(user.IsHasTail("BALL002"));
    EXPECT_FALSE(user.IsHasTail("BALL001"));
    // The index is the row's place in the table counted from zero, so the third level gives 2; an
    // unknown id gives -1.
    EXPECT_EQ(user.GetLevelIndex("LVL003"), 2);
    EXPECT_EQ(user.GetLevelIndex("LVL404"), -1);
}
