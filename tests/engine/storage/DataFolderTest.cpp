/*
 * Checks how the data folder's path is chosen and when the folder comes into being. One test adds
 * sources for the path from weakest to strongest and resolves it as it goes; the other follows the
 * path into the default key-value store. Both change process-wide state, the environment or the
 * override, so a scope object undoes those changes when the test ends.
 */
#include "StorageFolder.h"

#include "engine/storage/DataFolder.h"
#include "engine/storage/KeyValueStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace eng;

namespace {

/// Sets (or clears) environment variables for one test and puts them back afterwards.
class EnvironmentScope {
public:
    void Set(const char* name, const char* value) {
        // Only the first call for a name records the old value. XDG_DATA_HOME is set three times
        // in one test, and recording it again would make the destructor restore the test's own
        // value.
        if (!saved.count(name)) {
            const char* old = std::getenv(name);
            saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvironmentScope() {
        for (auto& [name, value] : saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        DataFolder::SetOverride({});
    }

private:
    // An empty optional marks a variable that did not exist before, so the destructor removes it
    // instead of leaving it set to empty text.
    std::map<std::string, std::optional<std::string>> saved;
};

TEST(DataFolder, TheFlagWinsThenTheEnvironmentThenTheUsersDataDirectory) {
    EnvironmentScope env;
    env.Set("HOME", "/home/player");
    env.Set("XDG_DATA_HOME", nullptr);
    env.Set("BG_DATA_DIR", nullptr);
    EXPECT_EQ(DataFolder::Resolve(), "/home/player/.local/share/balloon-guard");

    env.Set("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(DataFolder::Resolve(), "/home/player/.local/share/balloon-guard");
    env.Set("XDG_DATA_HOME", "/xdg/data");
    EXPECT_EQ(DataFolder::Resolve(), "/xdg/data/balloon-guard");

    env.Set("BG_DATA_DIR", "/env/data");
    EXPECT_EQ(DataFolder::Resolve(), "/env/data");

    DataFolder::SetOverride("/flag/data");
    EXPECT_EQ(DataFolder::Resolve(), "/flag/data");
    DataFolder::SetOverride("relative/flag");
    // A relative override is joined to the current directory, unlike a relative XDG_DATA_HOME,
    // which is passed over.
    EXPECT_EQ(DataFolder::Resolve(), std::filesystem::current_path() / "relative/flag");

    DataFolder::SetOverride({});
    EXPECT_EQ(DataFolder::Resolve(), "/env/data");
}

TEST(DataFolder, IsCreatedOnFirstUseAndTheGamesStoreLivesInIt) {
    StorageFolder folder;
    EnvironmentScope env;
    const auto data = folder / "deep/data";
    DataFolder::SetOverride(data);
    EXPECT_FALSE(std::filesystem::exists(data));
    // Setting the override creates nothing. Path() makes the folder, along with its missing parent
    // "deep".
    EXPECT_EQ(DataFolder::Path(), data);
    EXPECT_TRUE(std::filesystem::is_directory(data));

    KeyValueStore::Default().SetInt("CountOpenGame", 2);
    EXPECT_EQ(KeyValueStore::Default().File(), data / "prefs.json");
    EXPECT_EQ(KeyValueStore(data / "prefs.json").GetInt("CountOpenGame"), 2);

    // Another data folder opens that folder's store.
    DataFolder::SetOverride(folder / "other");
    // The default store has to follow the override: if it stayed with the first folder's store,
    // the key would still be found here.
    EXPECT_FALSE(KeyValueStore::Default().HasKey("CountOpenGame"));
}

} // namespace
