/*
 * Tests the GlobalFunction helpers against state shared by the whole process: the loaded tables,
 * the haptics device and the user profile. The next-level test swaps in its own level sheet for
 * each case and puts the small tables back at the end. The fixture tests run with an engine, a
 * recording haptics device and a fresh profile, which are reset after each test.
 */
#include "TestTables.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/RecordingHaptics.h"
#include "game/Scripts/DataPersistence/GameData.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/Global/GlobalFunction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using testtables::kLevelHeader;

TEST(GlobalFunction, GetNextLevel) {
    struct Case {
        const char* levels; // level rows in sheet order
        const char* current;
        bool loop;
        const char* next; // nullptr: none
        const char* log;  // nullptr: nothing logged
    };
    const char* three = "LVL001,,,,1,,STG0001\r\nLVL002,,,,1,,STG0001\r\nLVL003,,,,1,,STG0001\r\n";
    const char* shuffled = "LVL002,,,,1,,STG0001\r\nLVL001,,,,1,,STG0001\r\nLVL003,,,,1,,STG0001\r\n";
    // The cases cover a step forward, the last level with and without looping, an unknown id and
    // an empty sheet. At the last level, loop = true wraps to the first id, while loop = false
    // returns the same level and logs a message.
    const Case cases[] = {
        {three, "LVL002", true, "LVL003", nullptr},
        {three, "LVL003", true, "LVL001", nullptr},
        {three, "LVL003", false, "LVL003", "<color=red>LVL003 is last Level!!!</color>"},
        {three, "LVL009", true, nullptr, "<color=red>Can not find level LVL009</color>"},
        {three, "EmptyStage", true, nullptr, "<color=red>Can not find level EmptyStage</color>"},
        {shuffled, "LVL001", true, "LVL002", nullptr}, // id order, not sheet order
        {"", "LVL001", true, nullptr, "<color=red>Dont have data!!!</color>"},
    };
    for (const Case& c : cases) {
        TabulaImpl::SheetTexts sheets = testtables::SmallTables();
        // Only the level rows differ between cases; the other sheets stay those of SmallTables, so
        // the STG0001 in the rows refers to the same sheets each time.
        sheets["Levels.csv"] = kLevelHeader + c.levels;
        ASSERT_TRUE(TabulaImpl::DataManager::Instance().LoadSheets(sheets));
        eng::LogCapture log;
        const TabulaImpl::Level* next = GlobalFunction::GetNextLevel(c.current, c.loop);
        // A null result is compared as the text "none", so a missing level fails with a readable
        // message instead of being dereferenced.
        EXPECT_EQ(next ? next->Id : "none", c.next ? c.next : "none") << c.current;
        if (c.log) {
            EXPECT_TRUE(log.Contains(eng::LogLevel::Info, c.log)) << c.current;
        } else {
            EXPECT_TRUE(log.Entries().empty()) << c.current;
        }
    }
    // DataManager is one shared instance, so the last case's empty level sheet would otherwise
    // stay loaded for later tests.
    testtables::LoadSmallTables();
}

class GlobalFunctionTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto recording = std::make_unique<eng::RecordingHaptics>();
        // The raw pointer is taken before the move empties the unique_ptr; the tests read the
        // recorded pulses through it until TearDown replaces the device.
        haptics = recording.get();
        eng::Platform::SetHaptics(std::move(recording));
        UserInfo::Instance().LoadData(GameData{});
    }
    void TearDown() override {
        eng::Platform::SetHaptics(nullptr);
        UserInfo::Instance().LoadData(GameData{});
    }
    eng::Engine engine;
    eng::RecordingHaptics* haptics = nullptr;
};

TEST_F(GlobalFunctionTest, VibratorPulsesByStyleOnlyWhenAllowed) {
    GlobalFunction* global = GlobalFunction::Instance();
    for (auto style : {ImpactFeedbackStyle::Heavy, ImpactFeedbackStyle::Medium, ImpactFeedbackStyle::Light,
                       ImpactFeedbackStyle::Rigid, ImpactFeedbackStyle::Soft})
        global->Vibrator(style);
    EXPECT_EQ(haptics->pulses, (std::vector<int>{250, 200, 150, 100, 50}));
    UserInfo::Instance().TurnOnVibrate(false);
    global->Vibrator(ImpactFeedbackStyle::Heavy);
    // Still the five pulses from the loop: the sixth call added nothing with vibration turned off.
    EXPECT_EQ(haptics->pulses.size(), 5u);
}

TEST_F(GlobalFunctionTest, ClearChildrenTakesEffectAtTheEndOfTheFrame) {
    eng::GameObject* parent = eng::GameObject::Create("List");
    for (const char* name : {"a", "b", "c"})
        eng::GameObject::Create(name, parent->transform());
    GlobalFunction::ClearChildren(parent->transform());
    EXPECT_EQ(parent->transform()->childCount(), 3); // still counted until the flush
    engine.StepFrames(1);
    EXPECT_EQ(parent->transform()->childCount(), 0);
}
