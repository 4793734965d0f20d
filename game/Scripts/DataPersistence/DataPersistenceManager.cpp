#include "game/Scripts/DataPersistence/DataPersistenceManager.h"

#include "engine/assets/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "game/Scripts/DataPersistence/DateValue.h"
#include "game/Scripts/Game/UserInfo.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <exception>
#include <fstream>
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

bool DataPersistenceManager::LoadSettings(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        eng::Log::Warning("Persistence settings " + file.string() +
                          " cannot be read; using the built-in settings");
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const nlohmann::json root = nlohmann::json::parse(text.str(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        eng::Log::Error("Persistence settings " + file.string() +
                        " is not a JSON object; using the built-in settings");
        return false;
    }

    bool ok = true;
    auto bad = [&](const std::string& key, const std::string& why) {
        eng::Log::Error("Persistence settings " + file.string() + ": \"" + key + "\" " + why +
                        "; it is left as it was");
        ok = false;
    };
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& value = it.value();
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
                bad(key, "must be true or false");
        } else if (text) {
            if (!value.is_string()) {
                bad(key, "must be a string");
            } else if (key != "encryptionCodeWord" &&
                       !FileDataHandler::IsValidProfileId(value.get<std::string>())) {
                bad(key, "must be one file or folder name, got \"" + value.get<std::string>() + "\"");
            } else {
                *text = value.get<std::string>();
            }
        } else if (key == "autoSaveTimeSeconds") {
            if (value.is_number() && std::isfinite(value.get<double>()) &&
                value.get<double>() >= kMinAutoSavePeriod)
                autoSaveTimeSeconds = value.get<float>();
            else
                bad(key, "must be a number of seconds, at least 1");
        } else {
            eng::Log::Warning("Persistence settings " + file.string() + ": unknown key \"" + key +
                              "\" ignored");
        }
    }
    return ok;
}

fs::path DataPersistenceManager::DataFolder() const {
    return dataDirPath.empty() ? eng::DataFolder::Path() : fs::path(dataDirPath);
}

void DataPersistenceManager::Initialize() {
    eng::Log::Info("DataPersistence Init");
    if (!settingsFile.empty())
        LoadSettings(eng::Assets::ContentDir() / settingsFile);
    if (!FileDataHandler::IsValidProfileId(fileName)) {
        eng::Log::Warning("The save file name \"" + fileName + "\" is not a file name; using \"" +
                          std::string(kDefaultFileName) + "\"");
        fileName = std::string(kDefaultFileName);
    }
    dataHandler =
        std::make_unique<FileDataHandler>(DataFolder().string(), fileName, useEncryption, encryptionCodeWord);
    isFirstLoadData = false;
    InitializeSelectedProfileId();
    FindAllDataPersistenceObjects();
    AddDataInterface();
    LoadGameData();
    StartAutoSaving();
}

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

void DataPersistenceManager::FindAllDataPersistenceObjects() {
    dataPersistenceObjects.clear();
    eng::World* world = eng::World::Current();
    if (!world)
        return;
    for (eng::Component* component : world->FindObjectsOfType<eng::Component>(true)) {
        if (auto* object = dynamic_cast<IDataPersistence*>(component))
            dataPersistenceObjects.push_back({eng::Handle<eng::Component>(component), true, object});
    }
}

void DataPersistenceManager::AddDataInterface() {
    dataPersistenceObjects.push_back({{}, false, &UserInfo::Instance()});
}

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
    PushData();
    SaveGameData();
}

void DataPersistenceManager::PushData() {
    isFirstLoadData = true;
    for (IDataPersistence* object : LiveDataObjects())
        object->LoadData(*gameData);
}

void DataPersistenceManager::SaveData() {
    for (IDataPersistence* object : LiveDataObjects())
        object->SaveData(*gameData);
}

bool DataPersistenceManager::SaveGameData() {
    if (!isFirstLoadData || disableDataPersistence || !dataHandler)
        return false;
    if (!gameData) {
        eng::Log::Warning("No data was found. A New Game needs to be started before data can be saved.");
        return false;
    }
    SaveData();
    gameData->lastUpdated = DateValue::FromTimePoint(std::chrono::system_clock::now());
    gameData->lastSaveTime = GetTimeStampFromDateTime(std::chrono::system_clock::now());
    return dataHandler->Save(*gameData, selectedProfileId);
}

double DataPersistenceManager::GetTimeStampFromDateTime(std::chrono::system_clock::time_point dateTime) {
    return DateValue::LocalTimeStamp(dateTime);
}

void DataPersistenceManager::StartAutoSaving() {
    if (autoSaveRoutine)
        StopCoroutine(autoSaveRoutine);
    autoSaveRoutine = StartCoroutine(AutoSave());
}

eng::Routine DataPersistenceManager::AutoSave() {
    for (;;) {
        // The period is read afresh each time, and the wait stands still while the game is paused.
        const float period = std::isfinite(autoSaveTimeSeconds) && autoSaveTimeSeconds >= kMinAutoSavePeriod
                                 ? autoSaveTimeSeconds
                                 : kMinAutoSavePeriod;
        co_await eng::WaitForSeconds{period};
        if (SaveGameData())
            eng::Log::Info("Auto Saved Game");
    }
}

void DataPersistenceManager::ChangeSelectedProfileId(const std::string& newProfileId) {
    selectedProfileId = newProfileId;
    LoadGameData();
}

void DataPersistenceManager::DeleteProfileData(const std::string& profileId) {
    if (!dataHandler)
        return;
    dataHandler->Delete(profileId);
    InitializeSelectedProfileId();
    LoadGameData();
}

void DataPersistenceManager::DeleteData() {
    const fs::path path = DataFolder() / testSelectedProfileId / fileName;
    try {
        std::error_code ec;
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
    SaveGameData();
}
