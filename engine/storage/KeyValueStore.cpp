/*
 * Keeps typed values in a map and mirrors them to a JSON document. The setters go through Write,
 * which ignores a value that is already there; Changed then marks the store dirty and asks
 * SaveQueue for a Save, which encodes the whole map and hands the text to the writer. Load goes
 * the other way: a broken outer structure sends the file aside, while a bad entry costs just its
 * own key. The dirty flag stays set until a save succeeds, so a failed one can be tried again.
 * Nothing here locks, so calls on one store must not overlap.
 */
#include "engine/storage/KeyValueStore.h"

#include "engine/core/Log.h"
#include "engine/storage/AtomicWriteFile.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/SaveQueue.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>

namespace eng {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Load moves a file with another number aside, so raising this discards existing stores unless
// Load also learns to read the older number.
constexpr int kFormat = 1;
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;

// The type names written beside each value, in the order of KeyValueStore::Value's alternatives.
constexpr const char* kTypeNames[] = {"int", "long", "bool", "float", "double", "string", "datetime"};

/// JSON has no NaN or infinity: those are written as text.
template <class F> Json EncodeReal(F value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // Widening a float is exact, so Load's narrowing gives the same float back: 0.1f is written as
    // 0.10000000149011612.
    return static_cast<double>(value);
}

// Takes what EncodeReal writes, and also whole numbers, so 2 reads as 2.0. Other text is refused
// and leaves `out` alone.
bool DecodeReal(const Json& j, double& out) {
    if (j.is_number())
        return out = j.get<double>(), true;
    if (!j.is_string())
        return false;
    const std::string& s = j.get_ref<const std::string&>();
    if (s == "nan")
        return out = std::numeric_limits<double>::quiet_NaN(), true;
    if (s == "inf")
        return out = std::numeric_limits<double>::infinity(), true;
    if (s == "-inf")
        return out = -std::numeric_limits<double>::infinity(), true;
    return false;
}

bool DecodeInteger(const Json& j, std::int64_t low, std::int64_t high, std::int64_t& out) {
    // The parser keeps non-negative integers as unsigned. Comparing before the cast refuses
    // 9223372036854775808, which would otherwise turn negative. `low` needs no test here because
    // both callers pass a negative one.
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(high))
            return false;
        out = static_cast<std::int64_t>(u);
        return true;
    }
    // Negative integers are what is left to accept. A number with a fraction or exponent, even
    // 3.0, is refused, and so is one too large for 64 bits, which the parser stores as a
    // floating-point number.
    if (!j.is_number_integer())
        return false;
    out = j.get<std::int64_t>();
    return out >= low && out <= high;
}

// Rounds down where C++ division rounds toward zero, so that moments before 1970 fall in the right
// second and day: -1 / 86400 is 0 with remainder -1, the signs differ, and the result is -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Goes down to whole seconds, so two calls within one second give the same text; KeepAside relies
// on RenameToFreeName to tell such names apart.
std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

} // namespace

std::string KeyValueStore::FormatDateTime(DateTime moment) {
    // Plain integer arithmetic: the clock's whole range (about 1677 to 2262) formats without overflow.
    const std::int64_t nanos =
        std::chrono::duration_cast<std::chrono::nanoseconds>(moment.time_since_epoch()).count();
    const std::int64_t seconds = FloorDiv(nanos, kNanosPerSecond);
    // Not nanos - seconds * 1e9: near the clock's earliest moment that product does not fit.
    std::int64_t fraction = nanos % kNanosPerSecond;
    // The remainder takes the sign of `nanos`, while `seconds` was rounded down. For nanos = -1,
    // seconds is -1 and the fraction becomes 999999999, which prints as
    // 1969-12-31T23:59:59.999999999Z.
    if (fraction < 0)
        fraction += kNanosPerSecond;
    const std::int64_t days = FloorDiv(seconds, kSecondsPerDay);
    // Between 0 and 86399 even before 1970, because `days` was rounded down.
    const std::int64_t ofDay = seconds - days * kSecondsPerDay;
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days}}};
    char text[48];
    // The zero-padded widths put each field at the fixed position where ParseDateTime looks for
    // it; change the two together.
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%09lldZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(ofDay / 3600), static_cast<int>(ofDay / 60 % 60),
                  static_cast<int>(ofDay % 60), static_cast<long long>(fraction));
    return text;
}

bool KeyValueStore::ParseDateTime(const std::string& text, DateTime& out) {
    // Exactly "YYYY-MM-DDTHH:MM:SS.fffffffffZ" (the fraction may be shorter or left out).
    auto digits = [&](std::size_t at, std::size_t count, int& value) {
        if (at + count > text.size())
            return false;
        value = 0;
        for (std::size_t i = at; i < at + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            value = value * 10 + (text[i] - '0');
        }
        return true;
    };
    int year, month, day, hour, minute, second;
    // The length test has to come first, since the separators are then indexed without a check of
    // their own. The shortest text accepted has 20 characters, as in "1970-01-01T00:00:00Z".
    if (text.size() < 20 || !digits(0, 4, year) || text[4] != '-' || !digits(5, 2, month) || text[7] != '-' ||
        !digits(8, 2, day) || text[10] != 'T' || !digits(11, 2, hour) || text[13] != ':' ||
        !digits(14, 2, minute) || text[16] != ':' || !digits(17, 2, second))
        return false;
    std::size_t at = 19;
    std::int64_t fraction = 0;
    if (text[at] == '.') {
        std::size_t count = 0;
        ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && count < 9) {
            fraction = fraction * 10 + (text[at] - '0');
            ++at;
            ++count;
        }
        if (count == 0)
            return false;
        // Scales a short fraction up to nanoseconds: ".5" gives fraction 5 and count 1, and eight
        // more steps make it 500000000.
        for (; count < 9; ++count)
            fraction *= 10;
    }
    // A tenth fraction digit ends up here, because the loop stops after nine, and is refused for
    // not being 'Z'. The length is compared first so that text ending without a 'Z' is not read
    // past its end.
    if (at + 1 != text.size() || text[at] != 'Z')
        return false;
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    // Turns down month 13 or 30 February, which pass the digit checks, before the date is
    // converted to days.
    if (!date.ok())
        return false;
    const std::int64_t days = std::chrono::sys_days{date}.time_since_epoch().count();
    std::int64_t seconds = days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
    // Before 1970 the whole seconds alone may lie past the clock's range while the moment itself does not
    // (the clock's earliest moment is such a case).
    if (seconds < 0 && fraction > 0) {
        // Moves one second into the fraction without changing the sum: 1969-12-31T23:59:58.5 has
        // seconds -2 and fraction 500000000, which become -1 and -500000000, still -1.5 s.
        seconds += 1;
        fraction -= kNanosPerSecond;
    }
    std::int64_t nanos = 0;
    // Four-digit years reach far beyond what 64-bit nanoseconds can hold, so a date in year 9999
    // overflows here and is refused instead of wrapping.
    if (__builtin_mul_overflow(seconds, kNanosPerSecond, &nanos) ||
        __builtin_add_overflow(nanos, fraction, &nanos))
        return false;
    out = DateTime{std::chrono::duration_cast<DateTime::duration>(std::chrono::nanoseconds{nanos})};
    return true;
}

// `file` is declared before `writer` and is therefore already set when the writer is built from
// it; the order of the two members matters.
KeyValueStore::KeyValueStore(fs::path path) : file(std::move(path)), writer(file) {
    Load();
}

KeyValueStore::~KeyValueStore() {
    // The queued request captures `this`, so it is withdrawn even when nothing is unsaved and
    // cannot run on a destroyed store.
    SaveQueue::Cancel(this);
    if (dirty)
        Save();
}

KeyValueStore& KeyValueStore::Default() {
    // Left alive at exit on purpose: every change is already on disk, and a store that logged during static
    // destruction could outlive the logger.
    static KeyValueStore* store = nullptr;
    // Worked out on each call so that a changed data folder is noticed. The old store is then
    // deleted, which writes its unsaved changes to its own file and ends the life of references
    // handed out earlier, so fetch the store anew instead of keeping one.
    const fs::path path = DataFolder::Path() / kDefaultFileName;
    if (!store || store->File() != path) {
        delete store;
        store = new KeyValueStore(path);
    }
    return *store;
}

template <class T> T KeyValueStore::Read(const std::string& key, T defaultValue) const {
    auto it = values.find(key);
    if (it == values.end())
        return defaultValue;
    // get_if gives null for another alternative and nothing is converted: after SetInt("n", 5),
    // GetLong("n", 0) returns 0.
    const T* value = std::get_if<T>(&it->second);
    return value ? *value : defaultValue;
}

std::int32_t KeyValueStore::GetInt(const std::string& key, std::int32_t d) const {
    return Read(key, d);
}
std::int64_t KeyValueStore::GetLong(const std::string& key, std::int64_t d) const {
    return Read(key, d);
}
bool KeyValueStore::GetBool(const std::string& key, bool d) const {
    return Read(key, d);
}
float KeyValueStore::GetFloat(const std::string& key, float d) const {
    return Read(key, d);
}
double KeyValueStore::GetDouble(const std::string& key, double d) const {
    return Read(key, d);
}
std::string KeyValueStore::GetString(const std::string& key, const std::string& d) const {
    return Read(key, d);
}
KeyValueStore::DateTime KeyValueStore::GetDateTime(const std::string& key, DateTime d) const {
    return Read(key, d);
}

void KeyValueStore::SetInt(const std::string& key, std::int32_t v) {
    Write(key, v);
}
void KeyValueStore::SetLong(const std::string& key, std::int64_t v) {
    Write(key, v);
}
void KeyValueStore::SetBool(const std::string& key, bool v) {
    Write(key, v);
}
void KeyValueStore::SetFloat(const std::string& key, float v) {
    Write(key, v);
}
void KeyValueStore::SetDouble(const std::string& key, double v) {
    Write(key, v);
}
void KeyValueStore::SetString(const std::string& key, const std::string& v) {
    Write(key, v);
}
void KeyValueStore::SetDateTime(const std::string& key, DateTime v) {
    Write(key, v);
}

bool KeyValueStore::HasKey(const std::string& key) const {
    // Looks at the key alone, so it can be true while a getter of another type still returns its
    // default.
    return values.count(key) != 0;
}

void KeyValueStore::DeleteKey(const std::string& key) {
    // Removing a missing key leaves the store clean and queues no save.
    if (values.erase(key) != 0)
        Changed();
}

void KeyValueStore::DeleteAll() {
    if (values.empty())
        return;
    values.clear();
    Changed();
}

void KeyValueStore::Write(const std::string& key, Value value) {
    // Writing what is already there costs no disk write. NaN never equals itself, so it is compared apart.
    auto it = values.find(key);
    // With equal indexes the std::get below cannot throw. A different index skips the comparison,
    // so SetLong over an int replaces it even when the number is the same.
    if (it != values.end() && it->second.index() == value.index()) {
        const bool same = std::visit(
            [&](const auto& old) {
                using T = std::decay_t<decltype(old)>;
                const T& now = std::get<T>(value);
                if constexpr (std::is_floating_point_v<T>)
                    if (std::isnan(old) && std::isnan(now))
                        return true;
                return old == now;
            },
            it->second);
        if (same)
            return;
    }
    values[key] = std::move(value);
    Changed();
}

void KeyValueStore::Changed() {
    // Set before the request, because the save may run at once and Save returns early on a clean
    // store.
    dirty = true;
    // Changes made together (in one frame) are written together, at its end.
    if (autoSave)
        SaveQueue::Request(this, [this] { Save(); });
}

bool KeyValueStore::Save() {
    // This call does the queued save's work, so the request is dropped, also when there turns out
    // to be nothing to write.
    SaveQueue::Cancel(this);
    if (!dirty)
        return true;
    // The map iterates in key order and ordered_json keeps the order of insertion, so equal values
    // give equal text, which the comparison with savedText depends on.
    Json entries = Json::object();
    for (const auto& [key, value] : values) {
        Json encoded;
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
                    encoded = EncodeReal(v);
                else if constexpr (std::is_same_v<T, DateTime>)
                    encoded = FormatDateTime(v);
                else
                    encoded = v;
            },
            value);
        // An int 3 under "lives" becomes "lives": {"int": 3}. The variant's index picks the name,
        // so kTypeNames must follow the order of Value's alternatives and match the names Load
        // compares with.
        entries[key] = Json::object({{kTypeNames[value.index()], std::move(encoded)}});
    }
    const Json root = Json::object({{"format", kFormat}, {"entries", std::move(entries)}});

    // The result is not looked at: if the folder cannot be made, the write below fails and reports
    // it.
    std::error_code ec;
    if (file.has_parent_path())
        fs::create_directories(file.parent_path(), ec);
    std::string text = root.dump(2) + "\n";
    // Changes that came back to what the file holds need no write.
    struct stat info {};
    // Covers a value that goes from 3 to 4 and back to 3 before the save. The lstat makes sure a
    // regular file of that length is still there, so a deleted one is written again. Load empties
    // savedText, so the first save of a change after it always goes to the writer.
    if (text == savedText && ::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::size_t>(info.st_size) == text.size()) {
        dirty = false;
        return true;
    }
    std::string error;
    if (!writer.Write(text, error)) {
        Log::Error("Key-value store " + file.string() + " could not be saved: " + error +
                   "; the file keeps its previous content");
        // dirty stays set and no new request is made here; the next change, an explicit Save or
        // the destructor tries again.
        return false;
    }
    savedText = std::move(text);
    dirty = false;
    return true;
}

void KeyValueStore::Reload() {
    // A save still queued is not cancelled, but it finds dirty cleared and writes nothing. Load
    // also removes the writer's spare from the folder; the writer checks that name before reusing
    // the spare and makes a fresh temporary file instead.
    Load();
}

void KeyValueStore::KeepAside(const std::string& why) {
    fs::path target;
    std::string error;
    // The rename frees the store's path, so the next save creates a new file there and the damaged
    // one stays available for inspection.
    if (!RenameToFreeName(file, file.string() + ".damaged-" + UtcStamp(), target, error))
        Log::Error("Key-value store " + file.string() + " is damaged (" + why +
                   ") and could not be moved aside: " + error + "; starting empty");
    else
        Log::Error("Key-value store " + file.string() + " is damaged (" + why + "); kept as " +
                   target.string() + ", starting empty");
}

void KeyValueStore::Load() {
    // The state is reset before the file is looked at, so each early return below leaves an empty
    // store with nothing unsaved.
    values.clear();
    dirty = false;
    savedText.clear();
    std::error_code ec;

    // A temporary file is only ever a write that did not finish: the store file is still the last good one.
    RemoveAtomicWriteLeftovers(file);

    const fs::file_status status = fs::status(file, ec);
    if (!fs::exists(status))
        return;
    // Only a file can be damaged: anything else in its place is not ours to move.
    if (!fs::is_regular_file(status)) {
        Log::Error("Key-value store " + file.string() +
                   " is not a file; starting empty, and saving will fail");
        return;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text;
    if (in.is_open())
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Failing to read says nothing about the content, so the file stays where it is instead of
    // being moved aside as damaged.
    if (!in.is_open() || in.bad()) {
        Log::Error("Key-value store " + file.string() + " cannot be read: " + std::strerror(errno) +
                   "; starting empty");
        return;
    }

    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::exception& e) {
        KeepAside(std::string("not valid JSON: ") + e.what());
        return;
    }
    if (!root.is_object())
        return KeepAside("the file does not hold an object");
    auto format = root.find("format");
    // The type is tested before get<int>(), which throws on a string or object, and the try block
    // has already ended here.
    if (format == root.end() || !format->is_number_integer() || format->get<int>() != kFormat)
        return KeepAside("\"format\" is not " + std::to_string(kFormat));
    auto entries = root.find("entries");
    if (entries == root.end() || !entries->is_object())
        return KeepAside("\"entries\" is not an object");

    // Rejected entries do not mark the store dirty: they stay in the file until a later change is
    // saved, and that save leaves them out.
    for (auto it = entries->begin(); it != entries->end(); ++it) {
        const std::string& key = it.key();
        const Json& entry = it.value();
        std::string why;
        // The size is checked before begin() is dereferenced below, since an empty object has no
        // first member.
        if (!entry.is_object() || entry.size() != 1) {
            why = "expected {\"<type>\": value}";
        } else {
            const std::string& type = entry.begin().key();
            const Json& v = entry.begin().value();
            std::int64_t whole = 0;
            double real = 0;
            DateTime moment;
            // Each test pairs the type name with a check of the value, so an unknown type and a
            // value out of range, such as {"int": 2147483648}, both fall through to the same
            // warning.
            if (type == "int" && DecodeInteger(v, INT32_MIN, INT32_MAX, whole))
                values[key] = static_cast<std::int32_t>(whole);
            else if (type == "long" && DecodeInteger(v, INT64_MIN, INT64_MAX, whole))
                values[key] = whole;
            else if (type == "bool" && v.is_boolean())
                values[key] = v.get<bool>();
            else if (type == "float" && DecodeReal(v, real))
                values[key] = static_cast<float>(real);
            else if (type == "double" && DecodeReal(v, real))
                values[key] = real;
            else if (type == "string" && v.is_string())
                values[key] = v.get<std::string>();
            else if (type == "datetime" && v.is_string() && ParseDateTime(v.get<std::string>(), moment))
                values[key] = moment;
            else
                why = "value " + v.dump() + " is not a valid \"" + type + "\"";
        }
        if (!why.empty())
            Log::Warning("Key-value store " + file.string() + ": key '" + key + "': " + why + "; left out");
    }
}

} // namespace eng
