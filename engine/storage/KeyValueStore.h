#pragma once

#include "engine/storage/AtomicWriteFile.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace eng {

/// Small typed values by key, kept in one JSON file ("prefs.json" in the data folder for the game's own
/// store). Each value remembers the type it was written as: reading it as another type gives the default.
///
/// Changes are written to the file (AtomicFileWriter: atomically, the file it replaces kept as the spare the
/// next write goes over) at the end of the frame they were made in, all of a frame's in one write
/// (SaveQueue; at once when no engine does saves), unless auto-save is turned off for a batch and Save() is
/// called after it. Changes that leave the file's text as it was written last are not written again. A
/// file that cannot be read as a store is logged, moved aside as "<name>.damaged-<UTC time>" and the store
/// starts empty; temporary files (a spare, or a write that never finished) are removed when the store is
/// loaded and never read.
class KeyValueStore {
public:
    using DateTime = std::chrono::system_clock::time_point;

    /// Opens the store kept in `file`; a missing file is an empty store.
    explicit KeyValueStore(std::filesystem::path file);
    /// Writes unsaved changes.
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    /// The game's store, "prefs.json" in DataFolder::Path(); opened again when the data folder changes.
    static KeyValueStore& Default();
    static constexpr const char* kDefaultFileName = "prefs.json";

    std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) const;
    std::int64_t GetLong(const std::string& key, std::int64_t defaultValue = 0) const;
    bool GetBool(const std::string& key, bool defaultValue = false) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    double GetDouble(const std::string& key, double defaultValue = 0.0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
    /// A moment in time (kept as UTC to the nanosecond).
    DateTime GetDateTime(const std::string& key, DateTime defaultValue) const;

    void SetInt(const std::string& key, std::int32_t value);
    void SetLong(const std::string& key, std::int64_t value);
    void SetBool(const std::string& key, bool value);
    void SetFloat(const std::string& key, float value);
    void SetDouble(const std::string& key, double value);
    void SetString(const std::string& key, const std::string& value);
    void SetDateTime(const std::string& key, DateTime value);

    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    /// Writes the store now if it has unsaved changes. Returns false (logged) when the file cannot be
    /// written; the changes then stay unsaved and the file keeps its previous content.
    bool Save();
    /// With auto-save off, changes wait for Save() (or the destructor). On by default.
    void SetAutoSave(bool on) { autoSave = on; }
    bool HasUnsavedChanges() const { return dirty; }
    const std::filesystem::path& File() const { return file; }
    /// Reads the file again, dropping unsaved changes.
    void Reload();

    /// The text a date-time is written as: "2026-11-01T09:30:05.123456789Z".
    static std::string FormatDateTime(DateTime moment);
    /// Parses FormatDateTime's text; false for anything else or a moment the clock cannot hold.
    static bool ParseDateTime(const std::string& text, DateTime& out);

private:
    using Value = std::variant<std::int32_t, std::int64_t, bool, float, double, std::string, DateTime>;
    template <class T> T Read(const std::string& key, T defaultValue) const;
    void Write(const std::string& key, Value value);
    void Changed();
    void Load();
    void KeepAside(const std::string& why);

    std::filesystem::path file;
    AtomicFileWriter writer;
    std::map<std::string, Value> values;
    bool dirty = false;
    bool autoSave = true;
    std::string savedText; // the file's text as this store last wrote it
};

} // namespace eng
