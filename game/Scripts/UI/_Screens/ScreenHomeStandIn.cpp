/*
 * Clears and resumes the game whenever the screen is shown, then starts a level from the Play
 * button. The start itself is one closure, handed to AdsManager with an interstitial request, or
 * run at once when there is no AdsManager. It captures nothing from the screen, so it can run
 * after the screen has gone.
 */
#include "game/Scripts/UI/_Screens/ScreenHomeStandIn.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/PersistentCall.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/Global/Constant.h"
#include "game/Scripts/UI/ScreenNames.h"
#include "game/Scripts/UI/_Popups/PopupKit.h"
#include "game/_Orrin3rd/Ads/AdsManager.h"

void ScreenHomeStandIn::OnShow() {
    QorController::OnShow();
    GameController* game = GameController::Instance();
    game->CleanGame();
    game->ResumeGame();
    SoundController::PlayBGM(Track::BGMHome);
}

void ScreenHomeStandIn::OnBtnPlayClicked() {
    PopupKit::ClickFeedback();
    auto play = [] {
        // Read when the closure runs, not at the tap; an empty highest level falls back to
        // Constant::Default::LEVEL, so LoadGame gets that id instead of an empty string.
        std::string level = UserInfo::Instance().GetHighestLevel();
        if (level.empty())
            level = std::string(Constant::Default::LEVEL);
        RunEvents::Post("home_play", {{"level", level}});
        SoundController::PlayBGM(Track::BGMGameplay);
        if (eng::Navigator* navigator = eng::Navigator::Instance())
            navigator->OpenScreen(ScreenNames::GAME);
        GameController::Instance()->LoadGame(level);
    };
    if (AdsManager* ads = AdsManager::Instance())
        ads->ShowInterstitial(play, "BtnPlay_ScreenHome", false);
    else
        play();
}

namespace {
// Both registrations run during static initialisation, the component before its click method.
const bool registered = eng::RegisterComponent<ScreenHomeStandIn>("ScreenHomeStandIn").Base("QorController").Done();
const bool methods = eng::UIMethods::Register<ScreenHomeStandIn>("ScreenHomeStandIn", "OnBtnPlayClicked",
                                                                 &ScreenHomeStandIn::OnBtnPlayClicked);
} // namespace
