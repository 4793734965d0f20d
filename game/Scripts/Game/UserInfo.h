#pragma once

#include "game/PluginPackages/TabulaImpl/Ball.h"
#include "game/PluginPackages/TabulaImpl/Protector.h"
#include "game/PluginPackages/TabulaImpl/UnlockType.h"
#include "game/Scripts/DataPersistence/GameData.h"
#include "game/Scripts/DataPersistence/IDataPersistence.h"
#include "game/Scripts/Global/Singleton.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/// The player's profile: everything the game remembers between launches. The persistence manager
/// copies the save record into it at start-up and back out before every write; in between, every
/// other part of the game reads and changes the profile through these operations.
class UserInfo : public Singleton<UserInfo>, public IDataPersistence {
public:
    UserInfo();

    // Counters
    std::int32_t GetInterAdsCounter() const { return interCounter; }
    void IncreaseInterAdsCounter(std::int32_t amount = 1) { interCounter += amount; }
    std::int32_t GetShowHomeNumber() const { return onShowHomeCounter; }
    void SetShowHomeNumber(std::int32_t amount = 3) { onShowHomeCounter = amount; }
    void DecreaseShowHomeNumber(std::int32_t amount = 1) { onShowHomeCounter -= amount; }
    void IncreaseShowHomeNumber(std::int32_t amount = 1) { onShowHomeCounter += amount; }
    std::int32_t GetShowRateCounter() const { return showRateCounter; }
    void IncreaseShowRateCounter(std::int32_t amount = 1) { showRateCounter += amount; }
    void SetShowRateCounter(std::int32_t amount = 3) { showRateCounter = amount; }

    // Settings and tutorial
    float GetSoundVolume() const { return soundVolume; }
    float GetMusicVolume() const { return musicVolume; }
    void SetSoundVolume(float value) { soundVolume = value; }
    void SetMusicVolume(float value) { musicVolume = value; }
    bool IsVibrateOn() const { return isVibrateOn; }
    void TurnOnVibrate(bool value) { isVibrateOn = value; }
    /// Turns sound and music on or off from the stored volumes (above 0 is on), through the sound
    /// facade; each volume becomes exactly 1 or 0.
    void ApplySettings();
    bool IsTutorialCompleted() const { return isTutorialCompleted; }
    void CompleteTutorial() { isTutorialCompleted = true; }

    // Gift balloons
    /// Progress toward the next gift balloon, percent points.
    float GetCurGiftProcess() const { return curGiftProcess; }
    /// Adds gift points; `_isCanClaimReward` tells whether this completed a gift (at most one per
    /// call). The index keeps counting past the gift list; GetLevelReward then has no balloon.
    void AddGiftProcess(float amount, bool& _isCanClaimReward);
    /// The gift balloon completed last, or null when none has been earned.
    const TabulaImpl::Ball* GetLevelReward() const;
    /// The next gift balloon, or null when every gift has been earned.
    const TabulaImpl::Ball* GetGift() const;
    std::int32_t GetCurGiftIndex() const { return curGiftIndex; }

    // Balloons and protector
    void SetCurBall(const std::string& id);
    /// The current balloon's row; the default balloon when the current id is empty or no longer in
    /// the table. Null only when the tables are not loaded.
    const TabulaImpl::Ball* GetCurBall() const;
    bool IsOwnedBall(const std::string& id) const;
    void AddBall(const std::string& Id);
    TabulaImpl::UnlockType GetBallUnlockType(const std::string& id) const;
    bool IsHasTail(const std::string& id) const;
    /// The current protector's row, with the same fallback as GetCurBall.
    const TabulaImpl::Protector* GetCurProtector() const;
    void SetCurProtector(const std::string& id) { curProtector = id; }

    // Levels
    /// Position of the level in the level table, -1 when absent.
    int GetLevelIndex(const std::string& levelId) const;
    bool IsPassedLevel(const std::string& levelId) const;
    /// Records a level the run has entered; ids without "LVL" (the filler stages) are ignored.
    void OnPassedLevel(const std::string& levelId);
    void SetHighestLevel(const std::string& levelId);
    const std::string& GetHighestLevel() const { return highestLevel; }
    bool IsHighestLevel(const std::string& levelId) const;
    /// The passed list cleaned of repeats and non-level entries (the cleaned list is kept).
    const std::vector<std::string>& GetPassedLevels();
    void ClaimLevelGift(const std::string& levelId);
    const std::vector<std::string>& GetGiftLevelClaimed() const { return giftLevelClaimed; }

    // Resources
    /// The amount; an id not held yet is stored with 0 first (which posts it).
    std::int32_t GetResource(const std::string& resourceID);
    /// Adds a signed amount, saturating at the 32-bit limits, and posts the id.
    void AddResource(const std::string& resourceID, std::int32_t value);
    /// Stores the amount and posts the id on the resource-change bus.
    void SetResource(const std::string& resourceID, std::int32_t value);

    // Save file
    void LoadData(const GameData& data) override;
    void SaveData(GameData& data) override;

    /// Called when the highest level is raised; the level run sets it to mark
    /// GameController.hasHighestLevel.
    static inline std::function<void()> onHighestLevelRaised;
    /// Sends an analytics event by name straight to the analytics service (AnalyticsManager::SendDirect).
    /// Kept for code written before the analytics front; new code calls AnalyticsManager.
    static std::function<void(const std::string& eventName)> sendAnalyticsEvent;

private:
    std::int32_t interCounter = 0;
    std::int32_t onShowHomeCounter = 0;
    std::int32_t showRateCounter = 0;
    float soundVolume = 1.0f;
    float musicVolume = 1.0f;
    bool isVibrateOn = true;
    bool isTutorialCompleted = false;
    std::int32_t curGiftIndex = 0;
    float curGiftProcess = 0.0f;
    std::string curProtector;
    std::vector<std::string> protectorOwned;
    std::string curBall;
    std::vector<std::string> ballOwned;
    std::string highestLevel;
    std::vector<std::string> passedLevel;
    std::vector<std::string> giftLevelClaimed;
    ResourceMap resources;
};
