#pragma once

#include "engine/storage/AtomicWriteFile.h"
#include "game/Scripts/DataPersistence/GameData.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// Reads and writes the save files: one folder per profile under the data folder, holding the data
/// file and its ".bak" backup.
///
/// A save is written with eng::AtomicFileWriter (the bytes flushed under a temporary name and swapped in
/// atomically), so a crash at any moment leaves either the old or the new file, never a torn one; the file
/// each save replaces stays beside it under its temporary name, to be written over by the next save. The
/// file is then read back: it must hold exactly the bytes written, and they must read as a record. Only a
/// file that reads back is copied to the backup (written the same way), so the backup always holds a good
/// save. The profile folder is flushed once, after both swaps, before the save is reported done. A data file that is missing or damaged is restored from the
/// backup when the backup reads back. Nothing that failed to read is ever written over: a damaged data
/// file, a damaged backup, or a folder in the data file's place is first kept aside as "<file>.damaged",
/// "<file>.bak.damaged" (numbered "-2", "-3" ... when such a copy is already there).
class FileDataHandler {
public:
    /// The scramble mask used unless the settings give another one.
    static constexpr std::string_view kDefaultEncryptionCodeWord = "kiln";

    /// `encryptionCodeWord` must be four lowercase ASCII letters; anything else is logged and the
    /// default is used.
    FileDataHandler(std::string dataDirPath, std::string dataFileName, bool useEncryption,
                    std::string_view encryptionCodeWord = kDefaultEncryptionCodeWord);

    /// The profile's record, or nothing when it has no save or neither file reads back (both are then
    /// kept aside, so that a new save starts a clean folder).
    std::optional<GameData> Load(const std::string& profileId, bool allowRestoreFromBackup = true);
    /// Writes, verifies and backs up the profile's file. Returns true when the new file was written
    /// and read back; failures are logged, and the backup is then left as it was.
    bool Save(const GameData& data, const std::string& profileId);
    /// True when the profile's save file and backup are both there (as files).
    bool HasSaveFiles(const std::string& profileId) const;
    /// Removes the profile's folder with everything in it.
    void Delete(const std::string& profileId);
    /// Every profile that has a save, as (profile id, record), in the order of the folder names.
    std::vector<std::pair<std::string, GameData>> LoadAllProfiles();
    /// The profile whose last save is the latest instant; the first in folder order on a tie.
    std::optional<std::string> GetMostRecentlyUpdatedProfileId();

    /// Scrambles (and, applied again, unscrambles) a text: each UTF-16 code unit is XORed with the
    /// mask's code unit at its position modulo 4. The result has as many code units as the input.
    std::string EncryptDecrypt(std::string_view data) const;

    /// A profile id names one folder directly under the data folder: one non-empty path component,
    /// not "." or "..".
    static bool IsValidProfileId(std::string_view profileId);
    /// A scramble mask: four lowercase ASCII letters.
    static bool IsValidCodeWord(std::string_view codeWord);

    std::filesystem::path DataFilePath(const std::string& profileId) const;
    const std::string& EncryptionCodeWord() const { return encryptionCodeWord; }

private:
    /// Copies the backup over the data file when the backup reads back; a damaged backup is kept aside.
    bool AttemptRollback(const std::filesystem::path& fullPath);
    /// The record in a file (unscrambled when the switch is on), or nothing with `why` set; `bytes` (when
    /// given) gets the file as stored.
    std::optional<GameData> ReadRecord(const std::filesystem::path& path, std::string& why,
                                       std::string* bytes = nullptr) const;
    bool CheckProfileId(const std::string& profileId, const char* operation) const;
    /// One profile's paths and the writers of its file and backup, kept so that their spares (and the
    /// files they keep open) are reused from save to save.
    struct ProfileFiles {
        ProfileFiles(const std::filesystem::path& data, const std::filesystem::path& backup);
        ~ProfileFiles();
        ProfileFiles(const ProfileFiles&) = delete;
        ProfileFiles& operator=(const ProfileFiles&) = delete;
        /// The profile folder's descriptor: the one kept from the last save while the path still names
        /// that folder (one look-up), else opened afresh (the folder made first when it is missing).
        /// -1, with `why` set, when it cannot be opened.
        int OpenFolder(std::string& why);

        std::filesystem::path folder;
        std::filesystem::path data;
        std::filesystem::path backup;
        eng::AtomicFileWriter dataWriter;
        eng::AtomicFileWriter backupWriter;
        int folderFd = -1;
        dev_t folderDevice = 0;
        ino_t folderInode = 0;
    };
    ProfileFiles& FilesFor(const std::string& profileId);
    /// Writes one save file or backup through the open profile folder, which the caller flushes; when the
    /// write fails, moves an obstacle in the file's place aside and writes again.
    static bool WriteSaveFile(int folder, eng::AtomicFileWriter& writer, const char* what,
                              std::string_view bytes, std::string& why);

    std::string dataDirPath;
    std::string dataFileName;
    bool useEncryption;
    std::string encryptionCodeWord;
    const std::string backupExtension = ".bak";
    std::map<std::string, ProfileFiles, std::less<>> profiles;
    std::string readBack; // the last save's bytes as read back, kept for the next one's buffer
};
