// Every content file loads: the catalogue files merge without a problem and every address in them loads
// without a single error line (prefabs and scenes with no problem of their own either, sprite sheets not
// when first drawn either: their layers are read then).

#include "tests/content/ContentFixture.h"

#include "engine/assets/AssetSource.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/core/SceneAsset.h"
#include "engine/render/SpriteSheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

using contenttest::ContentTest;

TEST_F(ContentTest, CatalogueFilesMergeWithoutAProblem) {
    for (const eng::LogEntry& e : h->log().Entries())
        if (e.level >= eng::LogLevel::Warning)
            ADD_FAILURE() << "while reading the catalogue: " << e.message;
    EXPECT_FALSE(eng::Assets::Addresses().empty());
}

TEST_F(ContentTest, EveryAddressLoadsWithoutAnErrorLine) {
    for (const std::string& address : eng::Assets::Addresses()) {
        SCOPED_TRACE(address);
        h->log().Clear();
        eng::AssetPtr asset = eng::Assets::LoadSync(address);
        EXPECT_NE(asset, nullptr) << address << " does not load";
        if (auto sheet = std::dynamic_pointer_cast<eng::SpriteSheet>(asset); sheet && sheet->texture)
            sheet->texture->pixels();
        for (const eng::LogEntry& e : h->log().Entries())
            if (e.level >= eng::LogLevel::Warning)
                ADD_FAILURE() << address << ": " << e.message;
        if (auto prefab = std::dynamic_pointer_cast<eng::Prefab>(asset)) {
            EXPECT_EQ(prefab->ProblemCount(), 0) << address;
        }
        if (auto scene = std::dynamic_pointer_cast<eng::SceneAsset>(asset)) {
            EXPECT_EQ(scene->ProblemCount(), 0) << address;
        }
    }
}

// A file in the content folders that no catalogue entry names is dead weight or a forgotten entry.
TEST_F(ContentTest, EveryContentFileIsInTheCatalogue) {
    std::set<std::string> named;
    for (const std::string& address : eng::Assets::Addresses()) {
        eng::AssetSource source;
        if (eng::Assets::Describe(address, source) && !source.file.empty())
            named.insert(std::filesystem::weakly_canonical(source.file).string());
    }
    const std::filesystem::path root = eng::Assets::ContentDir();
    for (const char* folder : {"prefabs", "scenes", "sprites", "sounds"}) {
        if (!std::filesystem::exists(root / folder))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file())
                continue;
            const std::string file = std::filesystem::weakly_canonical(entry.path()).string();
            EXPECT_TRUE(named.count(file)) << std::filesystem::relative(entry.path(), root).string()
                                           << " is named by no catalogue entry";
        }
    }
}

} // namespace
