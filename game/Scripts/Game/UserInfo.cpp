/*
 * Keeps the player's profile in memory: LoadData replaces its fields from the save record, the
 * operations change them, and SaveData copies them back out. Balloon, protector and level state is
 * held as ids, and the rows are looked up in DataManager at each request, so those answers depend
 * on the tables being loaded. Resource amounts are written through SetResource, which posts the
 * id, except in LoadData, which assigns the whole map and posts nothing. A level entered for the
 * first time goes through OnPassedLevel, which updates the highest level before it extends the
 * passed list.
 */
#include "game/Scripts/Game/UserInfo.h"

#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "game/PluginPackages/TabulaImpl/DataManager.h"
#include "game/PluginPackages/TabulaImpl/Level.h"
#include "game/PluginPackages/Utilities/NotificationService.h"
#include "game/Scripts/Game/SoundController.h"
#include "game/Scripts/Global/Constant.h"
#include "game/_Orrin3rd/Firebase/AnalyticsManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>

using TabulaImpl::DataManager;

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

} // namespace

std::function<void(const std::string& eventName)> UserInfo::sendAnalyticsEvent = [](const std::string& eventName) {
    AnalyticsManager::SendDirect(eventName);
};

// The default level starts out in passedLevel, so on a new profile OnPassedLevel returns early for
// it. LoadData overwrites all of these values.
UserInfo::UserInfo()
    : curProtector(Constant::Default::PROTECTOR), protectorOwned{std::string(Constant::Default::PROTECTOR)},
      curBall(Constant::Default::BALL), ballOwned{std::string(Constant::Default::BALL)},
      highestLevel(Constant::Default::LEVEL), passedLevel{std::string(Constant::Default::LEVEL)} {}

void UserInfo::ApplySettings() {
    SoundController::TurnOnSound(soundVolume > 0);
    SoundController::TurnOnMusic(musicVolume > 0);
}

void UserInfo::AddGiftProcess(float amount, bool& _isCanClaimReward) {
    // At most one gift per call: a remainder of 100 or more completes the next gift at the next call. The
    // index keeps counting past the gift list (saved profiles rely on it); the win popup checks for a
    // balloon before it offers one.
    const float total = curGiftProcess + amount;
    // With 80 points stored, adding 50 makes 130: the index goes up by one and 30 points stay for
    // the next gift.
    if (total >= 100.0f) {
        ++curGiftIndex;
        curGiftProcess = total - 100.0f;
        _isCanClaimReward = true;
    } else {
        curGiftProcess = total;
        _isCanClaimReward = false;
    }
}

const TabulaImpl::Ball* UserInfo::GetLevelReward() const {
    // The index counts completed gifts, so the last one completed sits one place before it: index
    // 1 gives GIFT[0], BALL009, while index 0 gives -1 and so null. With five gifts, index 6 is
    // already past the end.
    const std::int64_t i = static_cast<std::int64_t>(curGiftIndex) - 1;
    if (i < 0 || i >= static_cast<std::int64_t>(Constant::GIFT.size()))
        return nullptr;
    return DataManager::Instance().GetData<TabulaImpl::Ball>(Constant::GIFT[static_cast<std::size_t>(i)]);
}

const TabulaImpl::Ball* UserInfo::GetGift() const {
    // Uses the index without the minus 1 of GetLevelReward: at index 1 the next gift is GIFT[1],
    // BALL005, and from index 5 on there is none.
    if (curGiftIndex < 0 || static_cast<std::size_t>(curGiftIndex) >= Constant::GIFT.size())
        return nullptr;
    return DataManager::Instance().GetData<TabulaImpl::Ball>(
        Constant::GIFT[static_cast<std::size_t>(curGiftIndex)]);
}

// Takes the id as given; GetCurBall handles one that has no row. BALL005 is reported as
// Use_balloon_BALL005_shop.
void UserInfo::SetCurBall(const std::string& id) {
    curBall = id;
    AnalyticsManager::SendDirect("Use_balloon_" + id + "_shop");
}

const TabulaImpl::Ball* UserInfo::GetCurBall() const {
    const DataManager& tables = DataManager::Instance();
    if (curBall.empty()) {
        eng::Log::Info("<color=red>Current Ball is null!!!</color>");
        return tables.GetData<TabulaImpl::Ball>(Constant::Default::BALL);
    }
    const TabulaImpl::Ball* ball = tables.GetData<TabulaImpl::Ball>(curBall);
    // A save from an older content version may name a balloon that is gone: use the default one, so
    // the run still has a balloon to spawn.
    if (!ball && curBall != Constant::Default::BALL && tables.IsLoaded())
        ball = tables.GetData<TabulaImpl::Ball>(Constant::Default::BALL);
    return ball;
}

bool UserInfo::IsOwnedBall(const std::string& id) const {
    return Contains(ballOwned, id);
}

void UserInfo::AddBall(const std::string& Id) {
    if (!Contains(ballOwned, Id))
        ballOwned.push_back(Id);
}

TabulaImpl::UnlockType UserInfo::GetBallUnlockType(const std::string& id) const {
    const TabulaImpl::Ball* ball = DataManager::Instance().GetData<TabulaImpl::Ball>(id);
    // An id without a row counts as Free, whereas IsHasTail answers false for it.
    return ball ? ball->UnlockType : TabulaImpl::UnlockType::Free;
}

bool UserInfo::IsHasTail(const std::string& id) const {
    const TabulaImpl::Ball* ball = DataManager::Instance().GetData<TabulaImpl::Ball>(id);
    return ball && ball->HasTail;
}

const TabulaImpl::Protector* UserInfo::GetCurProtector() const {
    const DataManager& tables = DataManager::Instance();
    if (curProtector.empty()) {
        eng::Log::Info("<color=red>Current Protector is null!!!</color>");
        return tables.GetData<TabulaImpl::Protector>(Constant::Default::PROTECTOR);
    }
    // A missing row counts as gone only once the tables are loaded, and the default id is not
    // looked up twice. The fallback changes the returned row only; curProtector keeps the stored
    // id.
    const TabulaImpl::Protector* protector = tables.GetData<TabulaImpl::Protector>(curProtector);
    if (!protector && curProtector != Constant::Default::PROTECTOR && tables.IsLoaded())
        protector = tables.GetData<TabulaImpl::Protector>(Constant::Default::PROTECTOR);
    return protector;
}

int UserInfo::GetLevelIndex(const std::string& levelId) const {
    // The index is the position in the order GetDatas returns, with no sorting by id.
    // SetHighestLevel and IsHighestLevel compare these positions, so that order decides which
    // level is the higher one.
    const std::vector<const TabulaImpl::Level*> levels =
        DataManager::Instance().GetDatas<TabulaImpl::Level>();
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i]->Id == levelId)
            return static_cast<int>(i);
    return -1;
}

bool UserInfo::IsPassedLevel(const std::string& levelId) const {
    return Contains(passedLevel, levelId);
}

void UserInfo::SetHighestLevel(const std::string& levelId) {
    // An unknown id has index -1, so it cannot replace a highest level that is in the table.
    if (GetLevelIndex(levelId) < GetLevelIndex(highestLevel))
        return;
    highestLevel = levelId;
    // The analytics "level" property is this index plus 1, read at the next launch's readiness.
    if (const int index = GetLevelIndex(levelId); index >= 0)
        eng::KeyValueStore::Default().SetInt("high_level", index);
    if (onHighestLevelRaised)
        onHighestLevelRaised();
}

void UserInfo::OnPassedLevel(const std::string& levelId) {
    if (levelId.empty() || levelId.find("LVL") == std::string::npos || Contains(passedLevel, levelId))
        return;
    // Comes before the push, so onHighestLevelRaised runs while levelId is not yet in passedLevel.
    SetHighestLevel(levelId);
    passedLevel.push_back(levelId);
}

bool UserInfo::IsHighestLevel(const std::string& levelId) const {
    return GetLevelIndex(levelId) >= GetLevelIndex(highestLevel);
}

const std::vector<std::string>& UserInfo::GetPassedLevels() {
    // The first occurrence of each id keeps its place: LVL001, EmptyStage, LVL002, LVL001 becomes
    // LVL001, LVL002.
    std::vector<std::string> cleaned;
    cleaned.reserve(passedLevel.size());
    for (const std::string& id : passedLevel)
        if (id.find("LVL") != std::string::npos && !Contains(cleaned, id))
            cleaned.push_back(id);
    passedLevel = std::move(cleaned);
    // A reference to the member itself, so a later OnPassedLevel or LoadData changes what the
    // caller sees through it.
    return passedLevel;
}

void UserInfo::ClaimLevelGift(const std::string& levelId) {
    if (!Contains(giftLevelClaimed, levelId))
        giftLevelClaimed.push_back(levelId);
}

std::int32_t UserInfo::GetResource(const std::string& resourceID) {
    auto it = resources.find(resourceID);
    if (it != resources.end())
        return it->second;
    // This read can therefore notify listeners. The entry exists before the post, so a listener
    // that asks for the same id finds it and does not come back here.
    SetResource(resourceID, 0);
    return 0;
}

void UserInfo::AddResource(const std::string& resourceID, std::int32_t value) {
    auto it = resources.find(resourceID);
    // Summed in 64 bits, where two 32-bit values cannot overflow before the clamp: 2147483000 plus
    // 1000 is stored as 2147483647. An id not held yet counts as 0.
    std::int64_t amount = value;
    if (it != resources.end())
        amount += it->second;
    // Saturate instead of wrapping: a huge reward must not turn a balance negative.
    amount = std::clamp<std::int64_t>(amount, std::numeric_limits<std::int32_t>::min(),
                                      std::numeric_limits<std::int32_t>::max());
    SetResource(resourceID, static_cast<std::int32_t>(amount));
}

void UserInfo::SetResource(const std::string& resourceID, std::int32_t value) {
    resources[resourceID] = value;
    // Posted after the write, so a listener that reads the id gets the new amount.
    NotificationService::Instance().Post(resourceID);
}

// Plain assignments: ApplySettings is not called here, so loaded volumes reach the sound facade
// only when something calls it afterwards.
void UserInfo::LoadData(const GameData& data) {
    interCounter = data.interCounter;
    onShowHomeCounter = data.showHomeCounter;
    showRateCounter = data.showRateCounter;
    soundVolume = data.soundVolume;
    musicVolume = data.musicVolume;
    isVibrateOn = data.isVibrateOn;
    isTutorialCompleted = data.isTutorialCompleted;
    curGiftIndex = data.curGiftIndex;
    curGiftProcess = data.curGiftProcess;
    curProtector = data.curProtector;
    protectorOwned = data.protectorOwned;
    curBall = data.curBall;
    ballOwned = data.ballOwned;
    highestLevel = data.highestLevel;
    passedLevel = data.passedLevel;
    giftLevelClaimed = data.giftLevelClaimed;
    resources = data.resources;
}

// Mirrors LoadData: a new profile field needs a line in both, or its value does not survive a
// restart.
void UserInfo::SaveData(GameData& data) {
    data.interCounter = interCounter;
    data.showHomeCounter = onShowHomeCounter;
    data.showRateCounter = showRateCounter;
    data.soundVolume = soundVolume;
    data.musicVolume = musicVolume;
    data.isVibrateOn = isVibrateOn;
    data.isTutorialCompleted = isTutorialCompleted;
    data.curGiftIndex = curGiftIndex;
    data.curGiftProcess = curGiftProcess;
    data.curProtector = curProtector;
    data.protectorOwned = protectorOwned;
    data.curBall = curBall;
    data.ballOwned = ballOwned;
    data.highestLevel = highestLevel;
    data.passedLevel = passedLevel;
    data.giftLevelClaimed = giftLevelClaimed;
    data.resources = resources;
}
