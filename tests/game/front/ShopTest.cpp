// The balloon shop: which button each entry shows, buying, using, unlocking by an advertisement, the coins
// advertisement, choosing an entry to preview it, and that a purchase is in the save file.

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollRect.h"
#include "game/PluginPackages/TabulaImpl/Ball.h"
#include "game/PluginPackages/TabulaImpl/DataManager.h"
#include "game/Scripts/DataPersistence/DataPersistenceManager.h"
#include "game/Scripts/DataPersistence/GameData.h"
#include "game/Scripts/Game/BallController.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/UI/ScreenNames.h"
#include "game/Scripts/UI/_Screens/ScreenHome.h"
#include "game/Scripts/UI/_Screens/ShopItem.h"
#include "tests/game/front/FrontFixture.h"

namespace front {
namespace {

class ShopTest : public FrontTest {
protected:
    void OpenShop() {
        ASSERT_TRUE(OpenHome());
        ASSERT_TRUE(h->Tap("ScreenHome/btnShop"));
        h->Step(30);
    }
    ShopItem* Item(const std::string& id) {
        for (ShopItem* item : Home()->srBall.Get()->content.Get()->gameObject()->GetComponentsInChildren<ShopItem>(true))
            if (item->btnData && item->btnData->Id == id && !item->gameObject()->beingDestroyed())
                return item;
        return nullptr;
    }
    /// Which of the five buttons an entry shows.
    std::string Shows(const std::string& id) {
        ShopItem* item = Item(id);
        if (!item)
            return "missing";
        eng::Button* b = item->ActiveButtonNow();
        if (b == item->btnUse.Get())
            return "use";
        if (b == item->btnSelected.Get())
            return "selected";
        if (b == item->btnAds.Get())
            return "ads";
        if (b == item->btnBuy.Get())
            return "buy";
        if (b == item->btnBuyGray.Get())
            return "gray";
        return "none";
    }
    void SetCoins(int coins) { UserInfo::Instance().SetResource("RE001", coins); }
};

TEST_F(ShopTest, EachEntryShowsOneButtonForItsState) {
    UserInfo::Instance().AddBall("BALL005"); // owned, not current
    SetCoins(150);
    OpenShop();
    EXPECT_EQ(Shows("BALL001"), "selected");
    EXPECT_EQ(Shows("BALL005"), "use");
    EXPECT_EQ(Shows("BALL002"), "gray") << "200 coins, 150 in hand";
    EXPECT_EQ(Item("BALL002")->txtPrice.Get()->text, "200 <sprite=1>");
    EXPECT_EQ(Item("BALL002")->txtPrice2.Get()->text, "200 <sprite=1>");
    EXPECT_EQ(Shows("BALL003"), "ads");
    EXPECT_EQ(Shows("BALL004"), "missing") << "a gift balloon not owned is not listed";
    EXPECT_TRUE(Item("BALL005")->imgTail.Get()->gameObject()->activeSelf());
    EXPECT_FALSE(Item("BALL002")->imgTail.Get()->gameObject()->activeSelf());
    EXPECT_TRUE(Item("BALL001")->imgBorder.Get()->gameObject()->activeSelf()) << "the current one is chosen";
    EXPECT_EQ(Home()->txtAds.Get()->text, "<size=40>Get\n</size>200 <sprite=1>");
    // The coins advertisement pays 200: the grey button turns into the buy button.
    ASSERT_TRUE(h->Tap("ScreenHome/btnGetCoins"));
    h->Step(2);
    EXPECT_EQ(Coins(), 350);
    EXPECT_EQ(Shows("BALL002"), "buy");
    // Once the gift is granted, the gift balloon is listed on the next build.
    UserInfo::Instance().AddBall("BALL004");
    Home()->InitShopView();
    h->Step(2);
    EXPECT_EQ(Shows("BALL004"), "use");
}

TEST_F(ShopTest, BuyingUsingAndUnlockingMakeTheBalloonCurrent) {
    SetCoins(350);
    OpenShop();
    Item("BALL002")->OnBtnBuyClicked();
    EXPECT_EQ(Coins(), 150);
    EXPECT_TRUE(UserInfo::Instance().IsOwnedBall("BALL002"));
    EXPECT_EQ(UserInfo::Instance().GetCurBall()->Id, "BALL002");
    EXPECT_EQ(Shows("BALL002"), "selected");
    EXPECT_EQ(Shows("BALL001"), "use");
    ASSERT_EQ(Events("purchase").size(), 1u);
    // Too few coins: a toast, nothing else.
    Item("BALL005")->OnBtnBuyClicked();
    EXPECT_EQ(Coins(), 150);
    EXPECT_FALSE(UserInfo::Instance().IsOwnedBall("BALL005"));
    EXPECT_EQ(UserInfo::Instance().GetCurBall()->Id, "BALL002");
    h->Step(5);
    EXPECT_EQ(h->LabelText("ScreenHome/txtNoti"), "Not enough coin!!!");
    // Unlocked by an advertisement (granted at once while advertisements are off).
    Item("BALL003")->OnBtnAdsClicked();
    EXPECT_TRUE(UserInfo::Instance().IsOwnedBall("BALL003"));
    EXPECT_EQ(UserInfo::Instance().GetCurBall()->Id, "BALL003");
    // An advertisement not watched to the end grants nothing.
    AdsManager::Script script;
    script.noFill = true;
    ads->UseScript(script);
    UserInfo::Instance().SetCurBall("BALL001");
    Home()->ReloadAllShopItem();
    Item("BALL001")->OnBtnUseClicked();
    EXPECT_EQ(Shows("BALL001"), "selected");
    EXPECT_EQ(UserInfo::Instance().GetCurBall()->Id, "BALL001");
}

TEST_F(ShopTest, ChoosingALockedEntryPreviewsItWithoutMakingItCurrent) {
    OpenShop();
    Item("BALL005")->OnClicked();
    EXPECT_EQ(Home()->chosenBtn, "BALL005");
    EXPECT_TRUE(Item("BALL005")->imgBorder.Get()->gameObject()->activeSelf());
    EXPECT_FALSE(Item("BALL001")->imgBorder.Get()->gameObject()->activeSelf());
    EXPECT_EQ(UserInfo::Instance().GetCurBall()->Id, "BALL001");
    ASSERT_TRUE(h->RunUntil([this] {
        BallController* ball = game->GetBalloon();
        return ball && ball->data && ball->data->Id == "BALL005";
    }, 30));
    // The Shop button starts again from the current balloon.
    ASSERT_TRUE(h->Tap("ScreenHome/Shop/btnHome"));
    h->Step(30);
    ASSERT_TRUE(h->Tap("ScreenHome/btnShop"));
    EXPECT_TRUE(Home()->chosenBtn.empty());
}

TEST_F(ShopTest, APurchaseIsInTheSaveFileAndTheRunFliesIt) {
    DataPersistenceManager* persistence = DataPersistenceManager::Instance();
    ASSERT_TRUE(persistence->Initialize());
    UserInfo::Instance().CompleteTutorial();
    SetCoins(500);
    OpenShop();
    Item("BALL002")->OnBtnBuyClicked();
    ASSERT_TRUE(persistence->SaveGameData());
    // A new launch reads the profile back.
    UserInfo::Instance().LoadData(GameData{});
    ASSERT_FALSE(UserInfo::Instance().IsOwnedBall("BALL002"));
    persistence->LoadGameData();
    EXPECT_TRUE(UserInfo::Instance().IsOwnedBall("BALL002"));
    EXPECT_EQ(UserInfo::Instance().GetCurBall()->Id, "BALL002");
    EXPECT_EQ(Coins(), 300);
    // Play flies it.
    ASSERT_TRUE(h->Tap("ScreenHome/Shop/btnHome"));
    h->Step(30);
    ASSERT_TRUE(h->Tap("ScreenHome/btnPlay"));
    ASSERT_TRUE(h->RunUntil([this] {
        BallController* ball = game->GetBalloon();
        return h->CurrentScreen() == ScreenNames::GAME && ball && ball->data && ball->data->Id == "BALL002";
    }, 120));
}

} // namespace
} // namespace front
