// The parts of the shared services that work over screens: toasts, the connectivity watch, the rating
// prompt and resource labels.
#include "TempFolder.h"

#include "engine/assets/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Label.h"
#include "engine/ui/NavigableController.h"
#include "engine/ui/Navigator.h"
#include "game/PluginPackages/Utilities/NotificationService.h"
#include "game/Scripts/DataPersistence/GameData.h"
#include "game/Scripts/Game/ResourcesListener.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/Global/GlobalFunction.h"
#include "tests/support/ScreenHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Adds nothing to its base class. It exists so that the JSON scenes written below can name a
// controller component.
struct DataTestController : eng::NavigableController {};
// Initialising this constant is what runs the registration, ahead of the test bodies, so the type
// name in the scene JSON is known when a screen opens.
const bool registered = eng::RegisterComponent<DataTestController>("DataTestController").Done();

// The name is spliced into the JSON unescaped, so it must hold no quote or backslash. Anchors from
// 0 to 1 with a zero sizeDelta make the root fill its parent.
std::string SceneFile(const std::string& name) {
    return R"({"roots": [{"name": ")" + name +
           R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       "components": [{"type": "Canvas"}, {"type": "DataTestController"}]}]})";
}

// A content folder with a screen, the two popups the services open and, when asked, the toast template.
class ScreenServicesTest : public ::testing::Test {
protected:
    // Writes all the content to disk before the harness is built on that folder, then resets the
    // shared profile before the first screen opens.
    void SetUp() override {
        std::string catalogue = R"({"ScreenTest": {"kind": "scene", "file": "scenes/ScreenTest.json"},
            "PopupNoInternet": {"kind": "scene", "file": "scenes/PopupNoInternet.json"},
            "PopupRate": {"kind": "scene", "file": "scenes/PopupRate.json"})";
        // The virtual call reaches the derived fixture's answer because SetUp runs after
        // construction; from the base constructor it would always give true.
        if (withToastTemplate())
            catalogue += R"(, "txtNoti": {"kind": "prefab", "file": "prefabs/txtNoti.json"})";
        // The object is left open above so that the optional entry, with its leading comma, can
        // still be appended.
        catalogue += "}";
        testfs::WriteFile(content.Path() / "catalogue" / "test.json", catalogue);
        std::filesystem::create_directories(content.Path() / "settings");
        for (const char* scene : {"ScreenTest", "PopupNoInternet", "PopupRate"})
            testfs::WriteFile(content.Path() / "scenes" / (std::string(scene) + ".json"), SceneFile(scene));
        // Written for both fixtures: without the catalogue entry the file is still there, but the
        // name "txtNoti" is not listed.
        testfs::WriteFile(content.Path() / "prefabs" / "txtNoti.json",
                          R"({"name": "txtNoti", "rect": {"sizeDelta": [400, 60]},
                              "components": [{"type": "Label", "text": "", "fontSize": 32}]})");
        const auto physics = eng::Assets::ResolveContentDir() / "settings" / "physics.json";
        if (std::filesystem::exists(physics))
            std::filesystem::copy_file(physics, content.Path() / "settings" / "physics.json");
        bgtest::HarnessOptions options;
        options.contentDir = content.Path();
        options.render = false;
        harness = std::make_unique<bgtest::ScreenHarness>(options);
        // UserInfo is shared by the whole process, so a default record clears the resources and
        // counters that an earlier test may have left.
        UserInfo::Instance().LoadData(GameData{});
        ASSERT_TRUE(harness->OpenScreen("ScreenTest"));
    }
    // The harness goes first, so the profile is reset only after the screens it ran are gone.
    void TearDown() override {
        harness.reset();
        UserInfo::Instance().LoadData(GameData{});
    }
    virtual bool withToastTemplate() const { return true; }

    // Finds the first toast in child order that is not already marked for destruction, or null if
    // there is none. With two live toasts it gives the one lower in the drawing order.
    eng::GameObject* Toast() const {
        eng::GameObject* screen = harness->navigator()->TopScene();
        for (const auto& child : screen->children())
            if (child->name == "txtNoti" && !child->destroyRequested())
                return child.get();
        return nullptr;
    }
    // Turns seconds into a number of harness steps at 65 per second, cutting off the fraction: 1.2
    // gives 78 and 5.5 gives 357.
    int Seconds(float s) const { return static_cast<int>(s * 65.0f); }

    // Declared before the harness so that it is destroyed after it; the content folder outlives
    // its user even if TearDown did not run.
    testfs::TempFolder content;
    std::unique_ptr<bgtest::ScreenHarness> harness;
};

class ScreenServicesWithoutToastTemplate : public ScreenServicesTest {
protected:
    bool withToastTemplate() const override { return false; }
};

} // namespace

TEST_F(ScreenServicesTest, AToastShowsOverTheTopSceneRisesAndGoes) {
    GlobalFunction* global = GlobalFunction::Instance();
    global->ShowNotify("Not enough coin!!!");
    EXPECT_EQ(Toast(), nullptr); // waits for its template
    ASSERT_TRUE(harness->RunUntil([&] { return Toast() != nullptr; }, 10));
    eng::GameObject* toast = Toast();
    EXPECT_EQ(toast->GetComponent<eng::Label>()->text, "Not enough coin!!!");
    EXPECT_EQ(toast->parentObject(), harness->navigator()->TopScene());
    EXPECT_EQ(harness->navigator()->TopScene()->children().back().get(), toast); // drawn over the rest
    EXPECT_FLOAT_EQ(toast->rectTransform()->anchoredPosition.y, 250.0f);

    global->ShowNotify("Second"); // a second toast shows at once, over the first
    harness->Step(1);
    int toasts = 0;
    for (const auto& child : harness->navigator()->TopScene()->children())
        toasts += child->name == "txtNoti";
    EXPECT_EQ(toasts, 2);

    // The first toast must still be alive after these 78 steps, because its pointer is read on the
    // next line; by then it has risen more than 50 units from 250.
    harness->Step(Seconds(1.2f));
    EXPECT_GT(toast->rectTransform()->anchoredPosition.y, 300.0f);
    // The toast is expected to be gone after this, so its pointer is not used again and the
    // children are counted instead.
    harness->Step(Seconds(1.0f));
    toasts = 0;
    for (const auto& child : harness->navigator()->TopScene()->children())
        toasts += child->name == "txtNoti";
    EXPECT_EQ(toasts, 0);
}

TEST_F(ScreenServicesWithoutToastTemplate, AMissingTemplateIsAskedForAFewTimesThenTheToastIsDropped) {
    GlobalFunction* global = GlobalFunction::Instance();
    // Drops any template already held, so that showing a toast has to ask for it by name.
    global->txtNotiPrefab = nullptr;
    global->ShowNotify("one");
    global->ShowNotify("two");
    harness->Step(Seconds(5.0f));
    int failedLoads = 0;
    // Counts single failed loads. The closing report also names txtNoti, so it is left out by its
    // own wording.
    for (const auto& e : harness->log().Entries())
        if (e.level == eng::LogLevel::Error && e.message.find("txtNoti") != std::string::npos &&
            e.message.find("could not be loaded after") == std::string::npos)
            ++failedLoads;
    EXPECT_EQ(failedLoads, GlobalFunction::kToastTemplateAttempts);
    // The 3 repeats kToastTemplateAttempts as text and the 2 matches the two toasts waiting above;
    // changing either means changing this string.
    EXPECT_TRUE(harness->log().Contains(
        eng::LogLevel::Error, "The toast template \"txtNoti\" could not be loaded after 3 attempts; 2"));
    harness->Step(Seconds(5.0f)); // and then it stops asking
    int later = 0;
    for (const auto& e : harness->log().Entries())
        if (e.level == eng::LogLevel::Error && e.message.find("txtNoti") != std::string::npos)
            ++later;
    // This loop does not leave out the closing report, hence one more than before: 3 failed loads
    // and 1 report make 4.
    EXPECT_EQ(later, failedLoads + 1);
}

TEST_F(ScreenServicesTest, TheConnectivityWatchOpensAndClosesTheNoInternetPopup) {
    eng::Platform::SetOfflineOverride(true);
    GlobalFunction::Instance()->CheckInternetConnection();
    ASSERT_TRUE(harness->RunUntilIdle());
    EXPECT_EQ(harness->TopScene(), "PopupNoInternet");
    harness->Step(Seconds(11.0f)); // offline with the popup on top: nothing more is opened
    EXPECT_EQ(harness->PopupStack(), std::vector<std::string>{"PopupNoInternet"});
    EXPECT_FALSE(harness->log().Contains("This popup was added to stack!"));

    eng::Platform::SetOfflineOverride(false);
    // Nothing calls the check again here: the watch started above has to notice the connection by
    // itself within these 357 steps.
    harness->Step(Seconds(5.5f));
    harness->RunUntilIdle();
    EXPECT_TRUE(harness->PopupStack().empty());
}

TEST_F(ScreenServicesTest, TheRatingPromptNeedsThreeHomeDisplaysAndAtMostTwoShows) {
    struct Case {
        int homeDisplays, rateShows;
        bool opens;
        int homeAfter;
    };
    // The prompt still opens with 2 earlier shows but not with 3, and not with only 2 home
    // displays. The home counter goes back to 0 only when it opens; a refused prompt leaves it as
    // it was.
    const Case cases[] = {{3, 2, true, 0}, {3, 3, false, 3}, {2, 0, false, 2}};
    for (const Case& c : cases) {
        GameData data;
        data.showHomeCounter = c.homeDisplays;
        data.showRateCounter = c.rateShows;
        UserInfo::Instance().LoadData(data);
        GlobalFunction::Instance()->ShowRate();
        harness->RunUntilIdle();
        EXPECT_EQ(harness->TopScene() == "PopupRate", c.opens) << c.homeDisplays << "/" << c.rateShows;
        EXPECT_EQ(UserInfo::Instance().GetShowHomeNumber(), c.homeAfter);
        // A popup left open would still be on top in the next case and make a refused prompt look
        // as if it had opened.
        if (c.opens) {
            harness->navigator()->Close(true);
            harness->RunUntilIdle();
        }
    }
}

TEST_F(ScreenServicesTest, AResourceLabelFollowsItsResourceWhileEnabled) {
    eng::GameObject* object =
        eng::GameObject::Create("lblCoin", harness->navigator()->TopScene()->transform(), true);
    // Inactive while it is put together, so the listener is first enabled with its resource and
    // label already set.
    object->SetActive(false);
    eng::Label* label = object->AddComponent<eng::Label>();
    auto* listener = object->AddComponent<ResourcesListener>();
    listener->resource = "RE001";
    listener->txtValue = label;

    object->SetActive(true); // a resource the profile does not hold yet shows 0
    EXPECT_EQ(label->text, "0");
    UserInfo::Instance().AddResource("RE001", 200);
    EXPECT_EQ(label->text, "200"); // at once, in the same frame

    object->SetActive(false);
    UserInfo::Instance().AddResource("RE001", -250);
    EXPECT_EQ(label->text, "200"); // not listening while disabled
    // Enabling reads the current total again, which catches up on the change missed while
    // disabled: 200 - 250 = -50.
    object->SetActive(true);
    EXPECT_EQ(label->text, "-50");

    eng::DestroyImmediate(object);
    UserInfo::Instance().AddResource("RE001", 1); // nothing is left subscribed to a destroyed label
    EXPECT_EQ(ResourcesListener::FriendlyResourcesKey().front(),
              (std::pair<std::string, std::string>{"COIN", "RE001"}));
}
