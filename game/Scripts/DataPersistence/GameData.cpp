#include "game/Scripts/DataPersistence/GameData.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using Json = nlohmann::ordered_json;

void AppendString(std::string& out, std::string_view s) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    // Runs of characters that need no escape (all of an everyday id) are copied at once.
    std::size_t run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(s.data() + run, i - run);
        run = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    out.append(s.data() + run, s.size() - run);
    out += '"';
}

// Shortest text that reads back to the same value; plain decimals in the everyday range, exponent
// form outside it; a whole number gets ".0" so the file says it is a float.
template <typename F> void AppendFloat(std::string& out, F value) {
    if (!std::isfinite(value))
        value = 0; // JSON has no NaN or infinity; the profile never holds them
    std::array<char, 64> buffer{};
    const F magnitude = std::fabs(value);
    const bool plain = magnitude == 0 || (magnitude >= F(1e-5) && magnitude < F(1e15));
    auto result =
        plain ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed)
              : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                              std::chars_format::scientific);
    const std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    out += text;
    if (text.find_first_of(".e") == std::string_view::npos)
        out += ".0";
}

void AppendKey(std::string& out, std::string_view key, bool first = false) {
    if (!first)
        out += ',';
    AppendString(out, key);
    out += ':';
}

// True when one of the eight bytes of `word` must be escaped in a JSON string: a control character (below
// 0x20), the quote or the backslash. (Each test is the exact "some byte below n" word test.)
bool HasEscape(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    const auto below = [](std::uint64_t w, std::uint64_t n) { return (w - kOnes * n) & ~w & kHigh; };
    return (below(word, 0x20) | below(word ^ (kOnes * '"'), 1) | below(word ^ (kOnes * '\\'), 1)) != 0;
}

std::uint64_t Load(const char* p, std::size_t bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, bytes);
    return word;
}

// Copies `n` bytes to `to` a word at a time (overlapping words at the end); false when one of them must be
// escaped (`to` then holds them anyway; the caller starts again).
bool CopyUnescaped(char* to, const char* from, std::size_t n) {
    if (n >= 8) {
        std::size_t i = 0;
        bool escape = false;
        for (; i + 8 <= n; i += 8) {
            const std::uint64_t word = Load(from + i, 8);
            escape |= HasEscape(word);
            std::memcpy(to + i, &word, 8);
        }
        if (i < n) {
            const std::uint64_t last = Load(from + n - 8, 8);
            escape |= HasEscape(last);
            std::memcpy(to + n - 8, &last, 8);
        }
        return !escape;
    }
    if (n >= 4) {
        const std::uint64_t low = Load(from, 4);
        const std::uint64_t high = Load(from + n - 4, 4);
        std::memcpy(to, &low, 4);
        std::memcpy(to + n - 4, &high, 4);
        return !HasEscape(low | high << 32);
    }
    // Fewer than four: 'a' (which needs no escape) stands in for the missing bytes.
    std::uint64_t word = 0x6161616161616161ull;
    for (std::size_t i = 0; i < n; ++i) {
        to[i] = from[i];
        word = word << 8 | static_cast<unsigned char>(from[i]);
    }
    return !HasEscape(word);
}

void AppendList(std::string& out, const std::vector<std::string>& list) {
    // A list of everyday ids (nothing to escape) is sized first and copied into place in one pass; when
    // something in it needs an escape, it is written again the slow way.
    std::size_t size = 2 + (list.empty() ? 0 : list.size() - 1);
    for (const std::string& item : list)
        size += item.size() + 2;
    const std::size_t at = out.size();
    out.resize(at + size);
    char* p = out.data() + at;
    *p++ = '[';
    bool plain = true;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i)
            *p++ = ',';
        *p++ = '"';
        plain &= CopyUnescaped(p, list[i].data(), list[i].size());
        p += list[i].size();
        *p++ = '"';
    }
    *p = ']';
    if (plain)
        return;
    out.resize(at);
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i)
            out += ',';
        AppendString(out, list[i]);
    }
    out += ']';
}

// Field readers: false (with the reason) when the stored value does not fit the field.
bool ReadBool(const Json& v, bool& out) {
    if (!v.is_boolean())
        return false;
    out = v.get<bool>();
    return true;
}

template <typename I> bool ReadInteger(const Json& v, I& out) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
            return false;
        out = static_cast<I>(u);
        return true;
    }
    if (!v.is_number_integer())
        return false;
    const auto i = v.get<std::int64_t>();
    if (i < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
        i > static_cast<std::int64_t>(std::numeric_limits<I>::max()))
        return false;
    out = static_cast<I>(i);
    return true;
}

bool ReadFloat(const Json& v, float& out) {
    if (!v.is_number())
        return false;
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return false;
    out = static_cast<float>(d);
    return true;
}

bool ReadDouble(const Json& v, double& out) {
    if (!v.is_number())
        return false;
    out = v.get<double>();
    return std::isfinite(out);
}

// A stored null string is read as the empty id, which the profile treats as "none".
bool ReadString(const Json& v, std::string& out) {
    if (v.is_null()) {
        out.clear();
        return true;
    }
    if (!v.is_string())
        return false;
    out = v.get<std::string>();
    return true;
}

bool ReadList(const Json& v, std::vector<std::string>& out) {
    if (!v.is_array())
        return false;
    std::vector<std::string> list;
    list.reserve(v.size());
    for (const Json& item : v) {
        std::string s;
        if (!ReadString(item, s))
            return false;
        list.push_back(std::move(s));
    }
    out = std::move(list);
    return true;
}

bool ReadResources(const Json& v, ResourceMap& out) {
    if (!v.is_object())
        return false;
    ResourceMap map;
    for (auto it = v.begin(); it != v.end(); ++it) {
        std::int32_t amount = 0;
        if (!ReadInteger(it.value(), amount))
            return false;
        map[it.key()] = amount;
    }
    out = std::move(map);
    return true;
}

} // namespace

std::string GameData::ToJson() const {
    std::string out;
    out.reserve(512 + 16 * (passedLevel.size() + giftLevelClaimed.size() + ballOwned.size()));
    out += '{';
    AppendKey(out, "lastUpdated", true);
    out += std::to_string(lastUpdated);
    AppendKey(out, "lastSaveTime");
    AppendFloat(out, lastSaveTime);
    AppendKey(out, "isTutorialCompleted");
    out += isTutorialCompleted ? "true" : "false";
    AppendKey(out, "curGiftIndex");
    out += std::to_string(curGiftIndex);
    AppendKey(out, "curGiftProcess");
    AppendFloat(out, curGiftProcess);
    AppendKey(out, "interCounter");
    out += std::to_string(interCounter);
    AppendKey(out, "showHomeCounter");
    out += std::to_string(showHomeCounter);
    AppendKey(out, "showRateCounter");
    out += std::to_string(showRateCounter);
    AppendKey(out, "resources");
    out += '{';
    bool first = true;
    for (const auto& [id, amount] : resources) {
        if (!first)
            out += ',';
        first = false;
        AppendString(out, id);
        out += ':';
        out += std::to_string(amount);
    }
    out += '}';
    AppendKey(out, "highestLevel");
    AppendString(out, highestLevel);
    AppendKey(out, "passedLevel");
    AppendList(out, passedLevel);
    AppendKey(out, "giftLevelClaimed");
    AppendList(out, giftLevelClaimed);
    AppendKey(out, "curBall");
    AppendString(out, curBall);
    AppendKey(out, "ballOwned");
    AppendList(out, ballOwned);
    AppendKey(out, "curProtector");
    AppendString(out, curProtector);
    AppendKey(out, "protectorOwned");
    AppendList(out, protectorOwned);
    AppendKey(out, "soundVolume");
    AppendFloat(out, soundVolume);
    AppendKey(out, "musicVolume");
    AppendFloat(out, musicVolume);
    AppendKey(out, "isVibrateOn");
    out += isVibrateOn ? "true" : "false";
    out += '}';
    return out;
}

std::optional<GameData> GameData::FromJson(std::string_view text, std::string& why) {
    Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        why = text.empty() ? "the file is empty" : "the text is not valid JSON";
        return std::nullopt;
    }
    if (!root.is_object()) {
        why = "the text holds no record";
        return std::nullopt;
    }

    GameData data;
    bool ok = true;
    auto field = [&](const char* key, auto reader, auto& target) {
        if (!ok)
            return;
        auto it = root.find(key);
        if (it == root.end())
            return;
        if (!reader(*it, target)) {
            ok = false;
            why = std::string("the value of \"") + key + "\" does not fit: " + it->dump().substr(0, 80);
        }
    };
    field("lastUpdated", ReadInteger<std::int64_t>, data.lastUpdated);
    field("lastSaveTime", ReadDouble, data.lastSaveTime);
    field("isTutorialCompleted", ReadBool, data.isTutorialCompleted);
    field("curGiftIndex", ReadInteger<std::int32_t>, data.curGiftIndex);
    field("curGiftProcess", ReadFloat, data.curGiftProcess);
    field("interCounter", ReadInteger<std::int32_t>, data.interCounter);
    field("showHomeCounter", ReadInteger<std::int32_t>, data.showHomeCounter);
    field("showRateCounter", ReadInteger<std::int32_t>, data.showRateCounter);
    field("resources", ReadResources, data.resources);
    field("highestLevel", ReadString, data.highestLevel);
    field("passedLevel", ReadList, data.passedLevel);
    field("giftLevelClaimed", ReadList, data.giftLevelClaimed);
    field("curBall", ReadString, data.curBall);
    field("ballOwned", ReadList, data.ballOwned);
    field("curProtector", ReadString, data.curProtector);
    field("protectorOwned", ReadList, data.protectorOwned);
    field("soundVolume", ReadFloat, data.soundVolume);
    field("musicVolume", ReadFloat, data.musicVolume);
    field("isVibrateOn", ReadBool, data.isVibrateOn);
    if (!ok)
        return std::nullopt;
    return data;
}

bool GameData::operator==(const GameData& o) const {
    return lastUpdated == o.lastUpdated && lastSaveTime == o.lastSaveTime &&
           isTutorialCompleted == o.isTutorialCompleted && curGiftIndex == o.curGiftIndex &&
           curGiftProcess == o.curGiftProcess && interCounter == o.interCounter &&
           showHomeCounter == o.showHomeCounter && showRateCounter == o.showRateCounter &&
           resources == o.resources && highestLevel == o.highestLevel && passedLevel == o.passedLevel &&
           giftLevelClaimed == o.giftLevelClaimed && curBall == o.curBall && ballOwned == o.ballOwned &&
           curProtector == o.curProtector && protectorOwned == o.protectorOwned &&
           soundVolume == o.soundVolume && musicVolume == o.musicVolume && isVibrateOn == o.isVibrateOn;
}
