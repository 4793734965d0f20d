#pragma once

#include "engine/core/Coroutine.h"
#include "engine/core/Scene.h"
#include "game/Scripts/DataPersistence/FileDataHandler.h"
#include "game/Scripts/DataPersistence/GameData.h"
#include "game/Scripts/DataPersistence/IDataPersistence.h"
#include "game/Scripts/Global/MonoSingleton.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// Decides when the profile is read from and written to its save file: once at start-up, then every
/// auto-save period of game time, when the application is paused or resumed, and when it quits.
///
/// The configuration comes from the settings file content/settings/persistence.json (read by
/// Initialize), over the code defaults below; a scene object may also set the fields.
class DataPersistenceManager : public MonoSingleton<DataPersistenceManager> {
public:
    // Debugging
    /// When true, nothing is ever loaded or written.
    bool disableDataPersistence = false;
    /// When no record is found at start-up, start a new one and save it.
    bool initializeDataIfNull = false;
    /// Use testSelectedProfileId instead of the most recently saved profile.
    bool overrideSelectedProfileId = false;
    std::string testSelectedProfileId = "test";

    // File Storage Config
    /// Name of the save file inside the profile folder.
    std::string fileName;
    /// Scramble the save file.
    bool useEncryption = false;
    /// The scramble mask: four lowercase letters.
    std::string encryptionCodeWord = std::string(FileDataHandler::kDefaultEncryptionCodeWord);
    /// The data folder; empty means the engine's persistent data folder.
    std::string dataDirPath;
    /// Settings file, relative to the content folder; empty reads none.
    std::string settingsFile = "settings/persistence.json";

    // Auto Saving Configuration
    /// Auto-save period, seconds of game time.
    float autoSaveTimeSeconds = 60.0f;

    /// The profile used when there is no saved profile yet (and the test override is off).
    static constexpr std::string_view kDefaultProfileId = "default";
    /// Save file name used when the settings give none.
    static constexpr std::string_view kDefaultFileName = "data.game";

    /// Reads the configuration keys present in a settings file (a JSON object named like the fields
    /// above). False when the file cannot be read (missing, not JSON, a number out of range) or a known
    /// key has a value of the wrong type or range: each problem is an error naming the file, the key and
    /// the reason, and `error` (when given) gets the first. An unknown key is a warning only.
    bool LoadSettings(const std::filesystem::path& file, std::string* error = nullptr);

    /// Start-up: settings, profile selection, load (or a new record), auto-save. Synchronous. When the
    /// settings file cannot be read nothing is loaded or saved for the rest of the run, the current
    /// engine is asked to exit with status 1 (Engine::RequestExit), and the result is false.
    bool Initialize();
    void LoadGameData();
    void NewGameData();
    void PushData();
    /// Pulls the record from the data objects and writes it now, unless the save file already holds it (the
    /// last record this manager wrote, to the same profile, with nothing but its save times differing, and
    /// both files still there). True when the file holds the record: written and verified now, or unchanged.
    /// Does the save asked for by RequestSave, if one is pending.
    bool SaveGameData();
    /// Asks for SaveGameData at the end of this frame: however often asked during a frame, it is done once
    /// (eng::SaveQueue; at once when no engine does saves).
    void RequestSave();
    void StartAutoSaving();
    /// Appends the profile (UserInfo) to the data objects.
    void AddDataInterface();

    /// Seconds since 1970-01-01 00:00 on the local wall clock at that moment, with fractions.
    static double GetTimeStampFromDateTime(std::chrono::system_clock::time_point dateTime);

    void ChangeSelectedProfileId(const std::string& newProfileId);
    void DeleteProfileData(const std::string& profileId);
    /// Deletes the test profile's folder; the profile in memory is kept.
    void DeleteData();
    bool HasGameData() const { return gameData.has_value(); }
    std::vector<std::pair<std::string, GameData>> GetAllProfilesGameData();
    /// Kept for a scene-load hook; it is not subscribed to scene loading and does nothing: the profile
    /// is loaded once, by Initialize.
    void OnSceneLoaded(eng::Scene* scene, bool additive);

    const std::string& SelectedProfileId() const { return selectedProfileId; }
    const std::optional<GameData>& CurrentGameData() const { return gameData; }
    /// The data folder in use.
    std::filesystem::path DataFolder() const;

    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    /// A save still asked for is done before the manager goes.
    void OnDestroy() override;
    ~DataPersistenceManager() override;

private:
    enum class SaveOutcome { Refused, Failed, Unchanged, Written };
    SaveOutcome Save();
    /// Forgets the last record written, so the next save writes whatever it holds.
    void ForgetLastWritten() { lastWritten.reset(); }

    struct DataObject {
        eng::Handle<eng::Component> component; // empty for plain objects such as the profile
        bool isComponent = false;
        IDataPersistence* object = nullptr;
    };

    void InitializeSelectedProfileId();
    void FindAllDataPersistenceObjects();
    void SaveData();
    std::vector<IDataPersistence*> LiveDataObjects() const;
    eng::Routine AutoSave();

    std::optional<GameData> gameData;
    std::vector<DataObject> dataPersistenceObjects;
    std::unique_ptr<FileDataHandler> dataHandler;
    std::string selectedProfileId;
    eng::CoroutineHandle autoSaveRoutine;
    bool isFirstLoadData = false;
    /// The record as this manager last wrote it, and to which profile.
    std::optional<GameData> lastWritten;
    std::string lastWrittenProfile;
};
