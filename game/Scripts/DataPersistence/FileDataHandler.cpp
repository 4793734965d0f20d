#include "game/Scripts/DataPersistence/FileDataHandler.h"

#include "engine/core/Log.h"
#include "engine/storage/AtomicWriteFile.h"
#include "game/Scripts/DataPersistence/DateValue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A profile is a few kilobytes; anything this large is not a save and is not read into memory.
constexpr std::uintmax_t kMaxSaveFileBytes = 64u * 1024u * 1024u;

bool ReadWholeFile(const fs::path& path, std::string& out, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::string("cannot open the file for reading: ") + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        why = std::string("cannot read the file size: ") + std::strerror(errno);
        ::close(fd);
        return false;
    }
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    if (size > kMaxSaveFileBytes) {
        why = "the file is too large to be a save (" + std::to_string(size) + " bytes)";
        ::close(fd);
        return false;
    }
    out.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = std::string("reading the file failed: ") + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break; // shorter than its size said: what is there is the file
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    ::close(fd);
    return true;
}

// The text the writer makes of an everyday record: printable ASCII only (every string escaped, nothing to
// decode) and no number in exponent form (the only form in which a float can lie outside what the reader
// takes). Such a text is a JSON object whose every value fits its field, so once the file's bytes are
// checked to be exactly these, parsing it again proves nothing more. Any other text is parsed as a load
// would parse it.
bool IsEverydayRecordText(std::string_view text) {
    // Eight bytes at a time: a byte with its high bit set, below 0x20, or 0x7F in any of them.
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    auto hasByteBelow = [](std::uint64_t word, std::uint64_t n) {
        return ((word - kOnes * n) & ~word & kHigh) != 0;
    };
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        if ((word & kHigh) != 0 || hasByteBelow(word, 0x20) || hasByteBelow(word ^ (kOnes * 0x7F), 1))
            return false;
    }
    for (; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    // An exponent is a sign after 'e' or 'E'; signs are few (a negative number), so look for those.
    for (const char sign : {'+', '-'})
        for (std::size_t at = text.find(sign, 1); at != std::string_view::npos; at = text.find(sign, at + 1))
            if (text[at - 1] == 'e' || text[at - 1] == 'E')
                return false;
    return !text.empty() && text.front() == '{' && text.back() == '}';
}

bool IsFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
    fs::path p = path;
    p += std::string(suffix);
    return p;
}

/// Something is at `path` that is not a file (a folder, a device): nothing can be read from it or
/// renamed over it.
bool IsObstacle(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    return fs::exists(status) && !fs::is_regular_file(status);
}

/// Moves `path` to "<path>.damaged" (or "<path>.damaged-2", "-3" ... when that is taken, so an earlier
/// damaged copy is never replaced). Returns the new name, or an empty path (logged) when it could not move.
fs::path KeepAside(const fs::path& path, const std::string& what) {
    fs::path kept;
    std::string error;
    if (eng::RenameToFreeName(path, path.string() + ".damaged", kept, error))
        return kept;
    eng::Log::Error("Could not keep the " + what + " aside: " + error);
    return {};
}

/// Something that is not a file (a folder, a device) where a save file belongs would fail every save of
/// the run: it is moved aside once, with one warning.
void MoveObstacleAside(const fs::path& path, const std::string& what, const std::string& then) {
    if (!IsObstacle(path))
        return;
    const fs::path kept = KeepAside(path, "obstacle in place of " + path.string());
    if (!kept.empty())
        eng::Log::Warning(what + " " + path.string() + " is not a file; it was moved aside to " +
                          kept.string() + then);
}

} // namespace

FileDataHandler::FileDataHandler(std::string dataDirPath, std::string dataFileName, bool useEncryption,
                                 std::string_view codeWord)
    : dataDirPath(std::move(dataDirPath)), dataFileName(std::move(dataFileName)),
      useEncryption(useEncryption) {
    if (IsValidCodeWord(codeWord)) {
        encryptionCodeWord = std::string(codeWord);
    } else {
        eng::Log::Error("Save file scramble mask \"" + std::string(codeWord).substr(0, 16) +
                        "\" is not four lowercase letters; using the built-in mask");
        encryptionCodeWord = std::string(kDefaultEncryptionCodeWord);
    }
}

bool FileDataHandler::IsValidCodeWord(std::string_view codeWord) {
    return codeWord.size() == 4 &&
           std::all_of(codeWord.begin(), codeWord.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

bool FileDataHandler::IsValidProfileId(std::string_view id) {
    if (id.empty() || id == "." || id == "..")
        return false;
    return id.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool FileDataHandler::CheckProfileId(const std::string& profileId, const char* operation) const {
    if (profileId.empty())
        return false; // no profile selected: nothing to do
    if (IsValidProfileId(profileId))
        return true;
    eng::Log::Error(std::string(operation) + " refused: the profile id \"" + profileId +
                    "\" is not a single folder name under " + dataDirPath);
    return false;
}

fs::path FileDataHandler::DataFilePath(const std::string& profileId) const {
    return fs::path(dataDirPath) / profileId / dataFileName;
}

std::string FileDataHandler::EncryptDecrypt(std::string_view data) const {
    // Records are ASCII, where code units are bytes; other text goes through UTF-16. The mask's
    // letters only touch the low 7 bits, so every unit keeps its UTF-8 length.
    // Eight bytes at a time: the mask repeats every four, so each whole word takes the same eight.
    char pattern[8];
    for (std::size_t k = 0; k < 8; ++k)
        pattern[k] = encryptionCodeWord[k % 4];
    std::uint64_t mask = 0;
    std::memcpy(&mask, pattern, 8);
    // Scrambled as ASCII while looking for a byte that is not; the rare other text is done again below.
    std::string out(data);
    std::uint64_t high = 0;
    std::size_t j = 0;
    for (; j + 8 <= out.size(); j += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, out.data() + j, 8);
        high |= word;
        word ^= mask;
        std::memcpy(out.data() + j, &word, 8);
    }
    for (; j < out.size(); ++j) {
        high |= static_cast<unsigned char>(out[j]);
        out[j] = static_cast<char>(out[j] ^ encryptionCodeWord[j % 4]);
    }
    if ((high & 0x8080808080808080ull) == 0)
        return out;
    out.clear();

    std::vector<char16_t> units;
    units.reserve(data.size());
    for (std::size_t i = 0; i < data.size();) {
        const auto c = static_cast<unsigned char>(data[i]);
        char32_t cp = 0xFFFD;
        std::size_t length = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 || (c & 0xF0) == 0xE0 || (c & 0xF8) == 0xF0) {
            const std::size_t extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : 3;
            char32_t value = c & (extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07);
            bool good = i + extra < data.size();
            for (std::size_t k = 1; good && k <= extra; ++k) {
                const auto cc = static_cast<unsigned char>(data[i + k]);
                if ((cc & 0xC0) != 0x80)
                    good = false;
                value = (value << 6) | (cc & 0x3F);
            }
            if (good) {
                const char32_t minimum = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
                if (value >= minimum && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
                    cp = value;
                    length = extra + 1;
                }
            }
        }
        // A malformed byte becomes U+FFFD, as a text reader would make of it.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(cp));
        }
        i += length;
    }

    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(units[i] ^ static_cast<char16_t>(encryptionCodeWord[i % 4]));

    out.reserve(data.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t cp = units[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::optional<GameData> FileDataHandler::ReadRecord(const fs::path& path, std::string& why,
                                                    std::string* bytes) const {
    std::string text;
    try {
        if (!ReadWholeFile(path, text, why))
            return std::nullopt;
        if (bytes)
            *bytes = text;
        if (useEncryption)
            text = EncryptDecrypt(text);
        return GameData::FromJson(text, why);
    } catch (const std::exception& e) {
        why = e.what();
        return std::nullopt;
    }
}

std::optional<GameData> FileDataHandler::Load(const std::string& profileId, bool allowRestoreFromBackup) {
    if (!CheckProfileId(profileId, "Loading a profile"))
        return std::nullopt;
    const fs::path fullPath = DataFilePath(profileId);
    const fs::path backupPath = WithSuffix(fullPath, backupExtension);

    if (allowRestoreFromBackup) {
        // Writes killed before their rename leave their temporary files; the saves beside them are whole.
        eng::RemoveAtomicWriteLeftovers(fullPath);
        eng::RemoveAtomicWriteLeftovers(backupPath);
    }

    // A folder (or anything else that is not a file) where the data file belongs would make every save of
    // the run fail: move it out of the way once, and go on as if the file were missing.
    if (allowRestoreFromBackup)
        MoveObstacleAside(fullPath, "Data file", " and the backup is used");

    if (!IsFile(fullPath)) {
        // A data file lost while its backup survived (a cleaner, a half-finished copy): the backup
        // holds the last good save, so use it rather than start the player over.
        if (allowRestoreFromBackup && IsFile(backupPath)) {
            eng::Log::Warning("Data file is missing at: " + fullPath.string() + ". Attempting to roll back.");
            if (AttemptRollback(fullPath))
                return Load(profileId, false);
        }
        return std::nullopt;
    }

    std::string why;
    if (std::optional<GameData> data = ReadRecord(fullPath, why))
        return data;

    if (allowRestoreFromBackup) {
        eng::Log::Warning("Failed to load data file. Attempting to roll back.\n" + why);
        // Keep the damaged file for a look later instead of overwriting it with the backup; if it cannot
        // be moved, nothing is written over it either.
        if (KeepAside(fullPath, "damaged data file " + fullPath.string()).empty())
            return std::nullopt;
        if (AttemptRollback(fullPath))
            return Load(profileId, false);
        return std::nullopt;
    }
    eng::Log::Error("Error occured when trying to load file at path: " + fullPath.string() +
                    " and backup did not work.\n" + why);
    return std::nullopt;
}

bool FileDataHandler::AttemptRollback(const fs::path& fullPath) {
    const fs::path backupPath = WithSuffix(fullPath, backupExtension);
    const std::string failure =
        "Error occured when trying to roll back to backup file at: " + backupPath.string() + "\n";
    if (!IsFile(backupPath)) {
        eng::Log::Error(failure + "Tried to roll back, but no backup file exists to roll back to.");
        return false;
    }
    // Only a backup that reads back is copied over the data file. A damaged one is moved aside too, so
    // that a fresh profile started next never writes over the last copy of the player's progress.
    std::string why;
    std::string text;
    if (!ReadRecord(backupPath, why, &text)) {
        const fs::path kept = KeepAside(backupPath, "damaged backup " + backupPath.string());
        eng::Log::Error("Error occured when trying to load file at path: " + fullPath.string() +
                        " and backup did not work.\n" + why +
                        (kept.empty() ? std::string() : "\nThe damaged backup is kept as " + kept.string()));
        return false;
    }
    if (!eng::AtomicWriteFile(fullPath, text, why)) {
        eng::Log::Error(failure + why);
        return false;
    }
    eng::Log::Warning("Had to roll back to backup file at: " + backupPath.string());
    return true;
}

bool FileDataHandler::Save(const GameData& data, const std::string& profileId) {
    if (!CheckProfileId(profileId, "Saving a profile"))
        return false;
    ProfileFiles& files = FilesFor(profileId);
    try {
        const std::string json = data.ToJson();
        const std::string scrambled = useEncryption ? EncryptDecrypt(json) : std::string();
        const std::string_view text = useEncryption ? std::string_view(scrambled) : std::string_view(json);

        // One descriptor of the profile folder serves both files, the check between them and the flush.
        std::string why;
        const int folder = files.OpenFolder(why);
        if (folder < 0)
            throw std::runtime_error(why);
        if (!WriteSaveFile(folder, files.dataWriter, "Data file", text, why))
            throw std::runtime_error(why);

        // Verify what is in the file now, without touching the backup: only a file that reads back as the
        // record just written may replace the last good backup. The file must hold exactly the bytes
        // written, and they must read as a record. (An ASCII record unscrambles to exactly `json`.)
        bool verified = files.dataWriter.Holds(text, readBack, why);
        if (verified && !IsEverydayRecordText(json)) {
            const std::string plain = useEncryption ? EncryptDecrypt(text) : std::string(text);
            verified = GameData::FromJson(plain, why).has_value();
        }
        // The backup is flushed like the data file: after a power cut it must still hold a good save.
        const bool backedUp = verified && WriteSaveFile(folder, files.backupWriter, "Backup", text, why);

        // One flush of the folder makes both swaps last (a power cut before it leaves each name with its
        // old file or its new one, each whole), and lets each writer reuse its spare next time.
        if (eng::FlushFolder(folder)) {
            files.dataWriter.FolderFlushed();
            files.backupWriter.FolderFlushed();
        }
        if (!verified)
            throw std::runtime_error("Save file could not be verified and backup could not be created.");
        if (!backedUp)
            throw std::runtime_error("the backup could not be written: " + why);
        return true;
    } catch (const std::exception& e) {
        eng::Log::Error("Error occured when trying to save data to file: " + files.data.string() + "\n" +
                        e.what());
        return false;
    }
}

bool FileDataHandler::WriteSaveFile(int folder, eng::AtomicFileWriter& writer, const char* what,
                                    std::string_view bytes, std::string& why) {
    if (writer.Write(folder, bytes, why, false))
        return true;
    // Something that is not a file in the file's place (made while the game ran) would fail every save of
    // the run: it is moved aside, once, and the file written again.
    MoveObstacleAside(writer.Path(), what, "");
    return writer.Write(folder, bytes, why, false);
}

FileDataHandler::ProfileFiles::ProfileFiles(const fs::path& dataPath, const fs::path& backupPath)
    : folder(dataPath.parent_path()), data(dataPath), backup(backupPath), dataWriter(dataPath),
      backupWriter(backupPath) {}

FileDataHandler::ProfileFiles::~ProfileFiles() {
    if (folderFd >= 0)
        ::close(folderFd);
}

int FileDataHandler::ProfileFiles::OpenFolder(std::string& why) {
    struct stat info {};
    if (folderFd >= 0 && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_dev == folderDevice && info.st_ino == folderInode)
        return folderFd;
    // Not opened yet, or the folder was removed, replaced or moved away since: the path decides.
    if (folderFd >= 0)
        ::close(folderFd);
    const auto open = [&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); };
    folderFd = open();
    if (folderFd < 0 && errno == ENOENT) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        folderFd = open();
    }
    if (folderFd >= 0 && ::fstat(folderFd, &info) != 0) {
        ::close(folderFd);
        folderFd = -1;
    }
    if (folderFd < 0) {
        why = "cannot open the folder " + folder.string() + ": " + std::strerror(errno);
        return -1;
    }
    folderDevice = info.st_dev;
    folderInode = info.st_ino;
    return folderFd;
}

FileDataHandler::ProfileFiles& FileDataHandler::FilesFor(const std::string& profileId) {
    auto it = profiles.find(profileId);
    if (it == profiles.end()) {
        const fs::path data = DataFilePath(profileId);
        it = profiles.try_emplace(profileId, data, WithSuffix(data, backupExtension)).first;
    }
    return it->second;
}

bool FileDataHandler::HasSaveFiles(const std::string& profileId) const {
    if (!IsValidProfileId(profileId))
        return false;
    const fs::path fullPath = DataFilePath(profileId);
    struct stat info {};
    return ::lstat(fullPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::lstat(WithSuffix(fullPath, backupExtension).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void FileDataHandler::Delete(const std::string& profileId) {
    if (!CheckProfileId(profileId, "Deleting a profile"))
        return;
    const fs::path fullPath = DataFilePath(profileId);
    profiles.erase(profileId); // the files its writers keep open go with the folder
    try {
        if (IsFile(fullPath) || IsFile(WithSuffix(fullPath, backupExtension))) {
            // The profile's own folder; the id check above keeps it from being the data folder itself.
            fs::remove_all(fs::path(dataDirPath) / profileId);
        } else {
            eng::Log::Warning("Tried to delete profile data, but data was not found at path: " +
                              fullPath.string());
        }
    } catch (const std::exception& e) {
        eng::Log::Error("Failed to delete profile data for profileId: " + profileId +
                        " at path: " + fullPath.string() + "\n" + e.what());
    }
}

std::vector<std::pair<std::string, GameData>> FileDataHandler::LoadAllProfiles() {
    std::vector<std::pair<std::string, GameData>> profiles;
    std::vector<std::string> ids;
    std::error_code ec;
    for (fs::directory_iterator it(dataDirPath, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError))
            ids.push_back(it->path().filename().string());
    }
    // Name order, so the choice among equally recent profiles is the same on every file system.
    std::sort(ids.begin(), ids.end());

    for (const std::string& profileId : ids) {
        if (!IsValidProfileId(profileId))
            continue;
        const fs::path fullPath = DataFilePath(profileId);
        if (!IsFile(fullPath) && !IsFile(WithSuffix(fullPath, backupExtension))) {
            eng::Log::Warning(
                "Skipping directory when loading all profiles because it does not contain data: " +
                profileId);
            continue;
        }
        std::optional<GameData> data = Load(profileId, true);
        if (data) {
            profiles.emplace_back(profileId, std::move(*data));
        } else {
            eng::Log::Error("Tried to load profile but something went wrong. ProfileId: " + profileId);
        }
    }
    return profiles;
}

std::optional<std::string> FileDataHandler::GetMostRecentlyUpdatedProfileId() {
    std::optional<std::string> mostRecent;
    std::int64_t mostRecentTicks = 0;
    for (const auto& [profileId, data] : LoadAllProfiles()) {
        // Compare instants, not local wall-clock times, so saves either side of a daylight-saving
        // change keep their order.
        const std::int64_t ticks = DateValue::Ticks(data.lastUpdated);
        if (!mostRecent || ticks > mostRecentTicks) {
            mostRecent = profileId;
            mostRecentTicks = ticks;
        }
    }
    return mostRecent;
}
