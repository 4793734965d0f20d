#pragma once

struct GameData;

/// An object whose state lives in the save file: it takes the record after a load and fills it
/// before a save.
class IDataPersistence {
public:
    virtual ~IDataPersistence() = default;
    virtual void LoadData(const GameData& data) = 0;
    virtual void SaveData(GameData& data) = 0;
};
