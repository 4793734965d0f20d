/*
 * Draws one level button from the player's progress and starts the level on a tap, and fills a
 * page with such buttons. LevelContainer::Setup creates the buttons and hands each its table row
 * or null; BtnLevel::Setup stores that and calls LoadUI, which takes sprites and colours from
 * ScreenHome. LoadUI needs a live ScreenHome and can be run again at any time to redraw the
 * button. A tap goes through OnClicked and an interstitial offer to ScreenHome::StartLevel.
 */
#include "game/Scripts/UI/_Screens/BtnLevel.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PersistentCall.h"
#include "game/PluginPackages/TabulaImpl/DataManager.h"
#include "game/PluginPackages/TabulaImpl/Level.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/UI/_Screens/ScreenHome.h"
#include "game/_Orrin3rd/Ads/AdsManager.h"

#include <cstdio>

// Fills the three placeholders of the home screen's level template. The number has at least two
// digits: 7 gives "07" and 100 stays "100".
std::string BtnLevel::LevelText(const std::string& captionColor, const std::string& numberColor, int number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", number);
    std::string text = ScreenHome::kStringLevel;
    auto put = [&text](const std::string& key, const std::string& value) {
        // The search resumes behind the inserted value, so a value that contains the key itself
        // cannot make the loop run forever.
        for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    };
    put("{0}", captionColor);
    put("{1}", numberColor);
    put("{2}", digits);
    return text;
}

// A null level leaves levelId untouched, so on a fresh button it stays empty, which is what
// OnClicked checks for.
void BtnLevel::Setup(const TabulaImpl::Level* level) {
    levelData = level;
    if (level)
        levelId = level->Id;
    LoadUI();
}

void BtnLevel::LoadUI() {
    ScreenHome* home = ScreenHome::Instance();
    UserInfo& user = UserInfo::Instance();
    eng::SpritePtr background;
    bool showLabel = false;
    const std::vector<std::string>* colors = nullptr;
    // The order of the tests matters. A placeholder has no row to ask about gifts, so it is
    // handled first, and the current level is tested before the passed ones so that it keeps its
    // own look even if it also counts as passed.
    if (!levelData) {
        background = home->GetSpriteLockedLevel();
    } else if (levelId == user.GetHighestLevel()) {
        background = home->GetSpriteCurLevel();
        showLabel = true;
        colors = &home->colorCurLevel;
    } else if (user.IsPassedLevel(levelId)) {
        background = home->GetSpritePassedLevel();
        showLabel = true;
        colors = &home->colorPassedLevel;
    } else if (levelData->IsHasGift()) {
        background = home->GetSpriteLockedGiftLevel();
    } else {
        background = home->GetSpriteLockedLevel();
    }
    if (eng::Image* image = imgBG.Get())
        image->sprite = background;
    if (eng::Label* label = txtLevel.Get()) {
        label->gameObject()->SetActive(showLabel);
        if (showLabel && colors) {
            // Short colour lists are tolerated: one entry colours both parts, and an empty list
            // gives white for both.
            const std::string a = colors->size() > 0 ? (*colors)[0] : std::string("#ffffff");
            const std::string b = colors->size() > 1 ? (*colors)[1] : a;
            label->SetText(LevelText(a, b, user.GetLevelIndex(levelId) + 1));
        }
    }
}

void BtnLevel::OnClicked() {
    if (levelId.empty()) {
        eng::Log::Info("<color=red>LevelData is null!!!</color>");
        return;
    }
    if (!UserInfo::Instance().IsPassedLevel(levelId)) {
        eng::Log::Info("<color=red>Level is locked!!!</color>");
        return;
    }
    RunEvents::Post("level_chosen", {{"level", levelId}});
    // The id is copied into the callback, which may run after the advertisement, when this button
    // may already have been destroyed by a page rebuild.
    const std::string id = levelId;
    auto start = [id] { ScreenHome::StartLevel(id); };
    if (AdsManager* ads = AdsManager::Instance())
        ads->ShowInterstitial(start, "BtnChooseLevel");
    else
        start();
}

void LevelContainer::Setup(int first, int end) {
    const auto levels = TabulaImpl::DataManager::Instance().GetDatas<TabulaImpl::Level>();
    if (!btnLevelPrefab) {
        eng::Log::Error("LevelContainer '" + gameObject()->name + "': no level button template; the page stays empty");
        return;
    }
    for (int i = first; i < end; ++i) {
        eng::GameObject* made = btnLevelPrefab->Instantiate(transform());
        BtnLevel* button = made ? made->GetComponentInChildren<BtnLevel>(true) : nullptr;
        if (!button)
            continue;
        // Indexes outside the table become placeholders. With 25 levels and the range 20 to 40,
        // buttons 20 to 24 get rows and 25 to 39 get null.
        button->Setup(i >= 0 && i < static_cast<int>(levels.size()) ? levels[static_cast<std::size_t>(i)] : nullptr);
    }
}

namespace {
const bool registered = eng::RegisterComponent<BtnLevel>("BtnLevel")
                            .Field("imgBG", &BtnLevel::imgBG)
                            .Field("txtLevel", &BtnLevel::txtLevel)
                            .Done() &&
                        eng::UIMethods::Register<BtnLevel>("BtnLevel", "OnClicked", &BtnLevel::OnClicked) &&
                        eng::RegisterComponent<LevelContainer>("LevelContainer")
                            .Field("btnLevelPrefab", &LevelContainer::btnLevelPrefab)
                            .Done();
} // namespace
