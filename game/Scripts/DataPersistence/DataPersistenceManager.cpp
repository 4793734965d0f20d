/*
 * Keeps one player record in step between a save file and the game objects that use it. Initialize
 * reads the settings, builds the file handler, picks a profile, collects the data objects, loads
 * the record and starts the auto-save loop, in that order because later steps use what earlier
 * ones set up. gameData is the shared record: PushData hands it to the objects and SaveData
 * gathers their state back into it. Explicit, requested and timed saves all meet in Save, which
 * refuses until a record has been pushed and skips the write when only the save times differ from
 * lastWritten.
 */
#include "game/Scripts/DataPersistence/DataPersistenceManager.h"

#include "engine/assets/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/SaveQueue.h"
#include "game/Scripts/DataPersistence/DateValue.h"
#include "game/Scripts/Game/UserInfo.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <exception>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Shortest auto-save period accepted; anything shorter would save every frame.
constexpr float kMinAutoSavePeriod = 1.0f;

const bool registered =
    eng::RegisterComponent<DataPersistenceManager>("DataPersistenceManager")
        .Field("disableDataPersistence", &DataPersistenceManager::disableDataPersistence)
        .Field("initializeDataIfNull", &DataPersistenceManager::initializeDataIfNull)
        .Field("overrideSelectedProfileId", &DataPersistenceManager::overrideSelectedProfileId)
        .Field("testSelectedProfileId", &DataPersistenceManager::testSelectedProfileId)
        .Field("fileName", &DataPersistenceManager::fileName)
        .Field("useEncryption", &DataPersistenceManager::useEncryption)
        .Field("encryptionCodeWord", &DataPersistenceManager::encryptionCodeWord)
        .Field("settingsFile", &DataPersistenceManager::settingsFile)
        .Field("autoSaveTimeSeconds", &DataPersistenceManager::autoSaveTimeSeconds)
        .Done();

} // namespace

// Reading goes on past a bad key, so one run logs every bad value. Good keys are assigned even
// when the result is false; a bad or absent key leaves its field as it was.
bool DataPersistenceManager::LoadSettings(const fs::path& file, std::string* error) {
    // Every problem is an error naming the file, the key and the reason: a setting that cannot be read
    // (the scramble switch above all) would make the saves read as damaged.
    std::string firstError;
    auto fail = [&](const std::string& key, const std::string& why) {
        const std::string message =
            "Persistence settings " + file.string() + ": " + (key.empty() ? "" : "\"" + key + "\" ") + why;
        eng::Log::Error(message);
        if (firstError.empty())
            firstError = message;
        return false;
    };
    auto finish = [&] {
        if (error)
            *error = firstError;
        return firstError.empty();
    };

    std::ifstream in(file, std::ios::binary);
    if (!in) {
        fail("", "cannot be read: no such file or it cannot be opened");
        return finish();
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The key being read when the parser stopped, so that a truncated file or a number out of range
    // (1e999) names where it went wrong.
    std::string lastKey;
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text.str(), [&lastKey](int depth, nlohmann::json::parse_event_t event,
                                                            nlohmann::json& parsed) {
            // Depth 1 is the settings object itself, so a key nested inside some value does not
            // replace the name to be reported.
            if (depth == 1 && event == nlohmann::json::parse_event_t::key && parsed.is_string())
                lastKey = parsed.get<std::string>();
            // True keeps the parsed element; false would drop it from the result.
            return true;
        });
    } catch (const nlohmann::json::exception& e) {
        fail(lastKey, std::string(lastKey.empty() ? "" : "(the last key read) ") +
                          "cannot be read: " + e.what());
        return finish();
    }
    if (!root.is_object()) {
        fail("", "cannot be read: it is not a JSON object");
        return finish();
    }

    // The JSON object iterates in key order, not file order: with both fileName and useEncryption
    // wrong, the error handed back is the one for fileName.
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& value = it.value();
        // A key matches at most one of the two tables, so flag and text are never both set; with
        // neither set, the key is the auto-save period or unknown.
        bool* flag = key == "disableDataPersistence"      ? &disableDataPersistence
                     : key == "initializeDataIfNull"      ? &initializeDataIfNull
                     : key == "overrideSelectedProfileId" ? &overrideSelectedProfileId
                     : key == "useEncryption"             ? &useEncryption
                                                          : nullptr;
        std::string* text = key == "testSelectedProfileId" ? &testSelectedProfileId
                            : key == "fileName"            ? &fileName
                            : key == "encryptionCodeWord"  ? &encryptionCodeWord
                                                           : nullptr;
        if (flag) {
            if (value.is_boolean())
                *flag = value.get<bool>();
            else
                fail(key, "must be true or false, not " + value.dump());
        } else if (text) {
            if (!value.is_string()) {
                // fileName is held to the profile id rule: not empty, not "." or "..", and without
                // a slash, backslash or NUL. A value such as "../x" therefore cannot lead out of
                // the profile folder.
                fail(key, "must be a string, not " + value.dump());
            } else if (key == "encryptionCodeWord" ? !FileDataHandler::IsValidCodeWord(value.get<std::string>())
                                                   : !FileDataHandler::IsValidProfileId(value.get<std::string>())) {
                fail(key, key == "encryptionCodeWord"
                              ? "must be four lowercase letters, not " + value.dump()
                              : "must be one file or folder name, not " + value.dump());
            } else {
                *text = value.get<std::string>();
            }
        } else if (key == "autoSaveTimeSeconds") {
            // The range is tested as a double before narrowing: 1e39 is finite as a double but
            // beyond the largest float, so it is rejected here instead of being converted. 0.5
            // fails the lower bound.
            if (value.is_number() && std::isfinite(value.get<double>()) &&
                value.get<double>() >= kMinAutoSavePeriod &&
                value.get<double>() <= std::numeric_limits<float>::max())
                autoSaveTimeSeconds = value.get<float>();
            else
                fail(key, "must be a number of seconds, at least 1, not " + value.dump());
        } else {
            eng::Log::Warning("Persistence settings " + file.string() + ": unknown key \"" + key +
                              "\" ignored");
        }
    }
    return finish();
}

// Worked out at each call, while the handler keeps the path it was built with: changing
// dataDirPath after Initialize moves DeleteData but not loads and saves.
fs::path DataPersistenceManager::DataFolder() const {
    return dataDirPath.empty() ? eng::DataFolder::Path() : fs::path(dataDirPath);
}

bool DataPersistenceManager::Initialize() {
    eng::Log::Info("DataPersistence Init");
    // Cleared before anything can fail: with no handler and no pushed record, Save refuses and
    // LoadGameData returns, even if an auto-save loop from an earlier Initialize is still running.
    dataHandler.reset();
    isFirstLoadData = false;
    ForgetLastWritten();
    if (!settingsFile.empty()) {
        std::string error;
        if (!LoadSettings(eng::Assets::ContentDir() / settingsFile, &error)) {
            // Playing on with other settings than the shipped ones (the scramble switch) would read the
            // player's save as damaged: nothing is loaded or saved, and the run ends.
            if (eng::Engine* engine = eng::Engine::Current())
                engine->RequestExit(1, error + "; the game cannot start without its persistence settings");
            return false;
        }
    }
    // Needed although LoadSettings checks the name too: a scene can set the field directly, and it
    // stays empty when the settings do not mention it.
    if (!FileDataHandler::IsValidProfileId(fileName)) {
        eng::Log::Warning("The save file name \"" + fileName + "\" is not a file name; using \"" +
                          std::string(kDefaultFileName) + "\"");
        fileName = std::string(kDefaultFileName);
    }
    // The handler holds its own copies of these settings, so later changes to the fields count
    // only after another Initialize.
    dataHandler =
        std::make_unique<FileDataHandler>(DataFolder().string(), fileName, useEncryption, encryptionCodeWord);
    // Selection needs the handler. The search clears the object list, so the profile object is
    // appended after it, and loading comes last because PushData reaches only objects already
    // listed.
    InitializeSelectedProfileId();
    FindAllDataPersistenceObjects();
    AddDataInterface();
    LoadGameData();
    // The profile just read is what its file holds: a run that changes nothing need not write it again. (It
    // is already the most recently saved profile, so not saving it keeps the choice at the next start.)
    if (gameData && isFirstLoadData && !lastWritten) {
        // A new record whose requested save is still pending also passes through here. Save writes
        // it all the same when HasSaveFiles finds the data file or the backup missing.
        lastWritten = *gameData;
        lastWrittenProfile = selectedProfileId;
    }
    StartAutoSaving();
    return true;
}

// Needs dataHandler. The scan loads every profile with restoring allowed, so choosing one can
// already roll a damaged file back to its backup, even when the test override then replaces the
// choice.
void DataPersistenceManager::InitializeSelectedProfileId() {
    selectedProfileId = dataHandler->GetMostRecentlyUpdatedProfileId().value_or("");
    if (overrideSelectedProfileId) {
        selectedProfileId = testSelectedProfileId;
        eng::Log::Warning("Overrode selected profile id with test id: " + testSelectedProfileId);
    }
    // A fresh install has no profile folder yet; without a profile to write to, nothing would ever be
    // saved, so the first launch starts the default profile.
    if (selectedProfileId.empty())
        selectedProfileId = std::string(kDefaultProfileId);
}

// Takes a snapshot: a component created later receives no loads and no saves until the search runs
// again.
void DataPersistenceManager::FindAllDataPersistenceObjects() {
    dataPersistenceObjects.clear();
    eng::World* world = eng::World::Current();
    if (!world)
        return;
    for (eng::Component* component : world->FindObjectsOfType<eng::Component>(true)) {
        // The handle is stored beside the raw interface pointer because the pointer alone cannot
        // tell whether its component still exists.
        if (auto* object = dynamic_cast<IDataPersistence*>(component))
            dataPersistenceObjects.push_back({eng::Handle<eng::Component>(component), true, object});
    }
}

void DataPersistenceManager::AddDataInterface() {
    // Added last, so it loads and saves after the components. It has no handle and counts as live
    // at all times; a second call without a new search would list it twice.
    dataPersistenceObjects.push_back({{}, false, &UserInfo::Instance()});
}

// Run afresh for each push and pull, so that the raw pointer of a component destroyed since the
// search is not used.
std::vector<IDataPersistence*> DataPersistenceManager::LiveDataObjects() const {
    std::vector<IDataPersistence*> live;
    for (const DataObject& d : dataPersistenceObjects)
        if (!d.isComponent || d.component.Get())
            live.push_back(d.object);
    return live;
}

void DataPersistenceManager::LoadGameData() {
    if (disableDataPersistence || !dataHandler)
        return;
    // When nothing can be loaded this empties gameData, yet isFirstLoadData may still be true from
    // an earlier profile; Save tests gameData separately for that case.
    gameData = dataHandler->Load(selectedProfileId, true);
    if (gameData) {
        PushData();
    } else if (initializeDataIfNull) {
        NewGameData();
    } else {
        eng::Log::Info("No data was found. A New Game needs to be started before data can be loaded.");
    }
}

void DataPersistenceManager::NewGameData() {
    gameData = GameData{};
    // The defaults must reach the objects before the save is asked for, or SaveData would gather
    // their old state into the new record.
    PushData();
    // Written at the end of the frame (at start-up, the first one), as the run's first save.
    RequestSave();
}

void DataPersistenceManager::PushData() {
    // Opens the gate in Save. Before this the objects hold no loaded state, and saving them could
    // replace good progress on disk. gameData must be set when this is called.
    isFirstLoadData = true;
    for (IDataPersistence* object : LiveDataObjects())
        object->LoadData(*gameData);
}

void DataPersistenceManager::SaveData() {
    for (IDataPersistence* object : LiveDataObjects())
        object->SaveData(*gameData);
}

bool DataPersistenceManager::SaveGameData() {
    const SaveOutcome outcome = Save();
    return outcome == SaveOutcome::Written || outcome == SaveOutcome::Unchanged;
}

void DataPersistenceManager::RequestSave() {
    eng::SaveQueue::Request(this, [this] { Save(); });
}

DataPersistenceManager::SaveOutcome DataPersistenceManager::Save() {
    // This save writes the state of now: a save asked for earlier has nothing left to do.
    eng::SaveQueue::Cancel(this);
    if (!isFirstLoadData || disableDataPersistence || !dataHandler)
        return SaveOutcome::Refused;
    if (!gameData) {
        eng::Log::Warning("No data was found. A New Game needs to be started before data can be saved.");
        return SaveOutcome::Refused;
    }
    // Gathered before the comparison, since gameData does not show what the objects changed until
    // they have written to it.
    SaveData();
    if (lastWritten && lastWrittenProfile == selectedProfileId) {
        // Compared with the save times of the last write: only the rest is the player's progress.
        GameData& now = *gameData;
        const auto updated = now.lastUpdated;
        const auto saveTime = now.lastSaveTime;
        // The old save times are borrowed so that the record's own equality can be used, then put
        // back, leaving a skipped save without any trace in the record.
        now.lastUpdated = lastWritten->lastUpdated;
        now.lastSaveTime = lastWritten->lastSaveTime;
        const bool same = now == *lastWritten;
        now.lastUpdated = updated;
        now.lastSaveTime = saveTime;
        // An unchanged record is still written if its data file or backup disappeared during play.
        if (same && dataHandler->HasSaveFiles(selectedProfileId))
            return SaveOutcome::Unchanged;
    }
    // Stamped only once a write is due, because lastUpdated decides which profile the next start
    // selects.
    gameData->lastUpdated = DateValue::FromTimePoint(std::chrono::system_clock::now());
    gameData->lastSaveTime = GetTimeStampFromDateTime(std::chrono::system_clock::now());
    if (!dataHandler->Save(*gameData, selectedProfileId)) {
        // After a failure the files may hold the new record, the old one or a mix, such as a new
        // data file beside an old backup. Forgetting makes the next save write even if nothing
        // changed.
        ForgetLastWritten();
        return SaveOutcome::Failed;
    }
    lastWritten = *gameData;
    lastWrittenProfile = selectedProfileId;
    return SaveOutcome::Written;
}

double DataPersistenceManager::GetTimeStampFromDateTime(std::chrono::system_clock::time_point dateTime) {
    return DateValue::LocalTimeStamp(dateTime);
}

void DataPersistenceManager::StartAutoSaving() {
    // Starting again replaces the running loop; otherwise two loops would save side by side.
    if (autoSaveRoutine)
        StopCoroutine(autoSaveRoutine);
    autoSaveRoutine = StartCoroutine(AutoSave());
}

eng::Routine DataPersistenceManager::AutoSave() {
    // Waits first, so the first timed save comes one period after the start. A period set directly
    // on the field may be NaN, infinite or too short; 0.2, for example, is taken as 1 second.
    for (;;) {
        // The period is read afresh each time, and the wait stands still while the game is paused.
        const float period = std::isfinite(autoSaveTimeSeconds) && autoSaveTimeSeconds >= kMinAutoSavePeriod
                                 ? autoSaveTimeSeconds
                                 : kMinAutoSavePeriod;
        co_await eng::WaitForSeconds{period};
        if (Save() == SaveOutcome::Written)
            eng::Log::Info("Auto Saved Game");
    }
}

// Saves nothing first: call SaveGameData beforehand to keep the current progress, since loading
// overwrites the objects' state.
void DataPersistenceManager::ChangeSelectedProfileId(const std::string& newProfileId) {
    selectedProfileId = newProfileId;
    LoadGameData();
}

// Whichever profile is deleted, the choice is made anew and the record in memory is replaced by
// what that profile's file holds.
void DataPersistenceManager::DeleteProfileData(const std::string& profileId) {
    if (!dataHandler)
        return;
    ForgetLastWritten();
    dataHandler->Delete(profileId);
    InitializeSelectedProfileId();
    LoadGameData();
}

void DataPersistenceManager::DeleteData() {
    ForgetLastWritten();
    const fs::path path = DataFolder() / testSelectedProfileId / fileName;
    try {
        std::error_code ec;
        // The id check matters because the parent folder is what gets removed: "test" gives the
        // test folder, but an empty id would give the whole data folder.
        if (!FileDataHandler::IsValidProfileId(testSelectedProfileId) || !fs::is_regular_file(path, ec)) {
            eng::Log::Warning("Tried to delete profile data, but data was not found at path: " +
                              path.string());
            return;
        }
        eng::Log::Info("Deleted data");
        fs::remove_all(path.parent_path());
    } catch (const std::exception& e) {
        eng::Log::Error("Failed to delete profile data for profileId: " + testSelectedProfileId +
                        " at path: " + path.string() + "\n" + e.what());
    }
}

std::vector<std::pair<std::string, GameData>> DataPersistenceManager::GetAllProfilesGameData() {
    if (!dataHandler)
        return {};
    // Read from disk, so the current profile appears as last saved, without later changes in
    // memory.
    return dataHandler->LoadAllProfiles();
}

void DataPersistenceManager::OnSceneLoaded(eng::Scene* scene, bool additive) {
    (void)scene;
    (void)additive;
}

void DataPersistenceManager::OnApplicationPause(bool paused) {
    // Both saves are refused inside SaveGameData until a record has been pushed.
    if (paused || isFirstLoadData)
        SaveGameData();
}

void DataPersistenceManager::OnApplicationQuit() {
    // Saved directly rather than through RequestSave, so it does not depend on another frame
    // ending.
    SaveGameData();
}

void DataPersistenceManager::OnDestroy() {
    eng::SaveQueue::DoNow(this);
}

DataPersistenceManager::~DataPersistenceManager() {
    // The queued callback captures this, so no request may outlive the object.
    eng::SaveQueue::Cancel(this);
}
