#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// Resource id to amount, in the order the resources were first stored (the save file keeps that
/// order). A handful of entries, so a list beats a tree or a hash.
class ResourceMap {
public:
    using Entry = std::pair<std::string, std::int32_t>;
    using iterator = std::vector<Entry>::iterator;
    using const_iterator = std::vector<Entry>::const_iterator;

    iterator find(std::string_view id) {
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->first == id)
                return it;
        return entries.end();
    }
    const_iterator find(std::string_view id) const {
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->first == id)
                return it;
        return entries.end();
    }
    /// The amount under id, added with 0 at the end when absent.
    std::int32_t& operator[](const std::string& id) {
        auto it = find(id);
        if (it != entries.end())
            return it->second;
        entries.emplace_back(id, 0);
        return entries.back().second;
    }
    iterator begin() { return entries.begin(); }
    iterator end() { return entries.end(); }
    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }
    std::size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    bool operator==(const ResourceMap& other) const { return entries == other.entries; }

private:
    std::vector<Entry> entries;
};

/// The persisted snapshot of the player's profile: one record per save file. The JSON keys are the
/// field names, written in declaration order.
struct GameData {
    /// Moment of the last save as a date value (see DateValue); picks the most recent profile.
    std::int64_t lastUpdated = 0;
    /// Moment of the last save, seconds since 1970 on the local wall clock; written, never read.
    double lastSaveTime = 0.0;
    bool isTutorialCompleted = false;
    std::int32_t curGiftIndex = 0;
    float curGiftProcess = 0.0f;
    std::int32_t interCounter = 0;
    std::int32_t showHomeCounter = 0;
    std::int32_t showRateCounter = 0;
    ResourceMap resources;
    std::string highestLevel = "LVL001";
    std::vector<std::string> passedLevel{"LVL001"};
    std::vector<std::string> giftLevelClaimed;
    std::string curBall = "BALL001";
    std::vector<std::string> ballOwned{"BALL001"};
    std::string curProtector = "PROT001";
    std::vector<std::string> protectorOwned{"PROT001"};
    float soundVolume = 1.0f;
    float musicVolume = 1.0f;
    bool isVibrateOn = true;

    /// Compact JSON on one line, keys in declaration order, whole floats written with ".0".
    std::string ToJson() const;

    /// Reads a record: every key present sets its field, missing keys keep the defaults, unknown keys
    /// are ignored. Fails (nothing, with the reason in `why`) on text that is not a JSON object, or a
    /// known key of the wrong type: a list or map that is null, an integer out of its range.
    static std::optional<GameData> FromJson(std::string_view text, std::string& why);

    bool operator==(const GameData& other) const;
};
