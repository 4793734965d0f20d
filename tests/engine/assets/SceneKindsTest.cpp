/*
 * Writes a prefab, a scene and a catalogue to a temporary folder, then loads both assets by
 * catalogue address. The files must exist before Assets::Init reads the folder. The world's
 * LoadScene goes by the same addresses and puts the scene's roots in the world.
 */
#include "ContentFolder.h"

#include "engine/assets/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

TEST(SceneKinds, PrefabsAndScenesLoadByAddressAndLoadSceneUsesThem) {
    ContentFolder content;
    content.Write("prefabs/Box.json", R"({"name": "Box"})");
    content.Write("scenes/Level.json", R"({"roots": [{"name": "Ground"}, {"name": "Sky"}]})");
    content.Write("catalogue/x.json", R"({
        "Box": {"kind": "prefab", "file": "prefabs/Box.json"},
        "Level": {"kind": "scene", "file": "scenes/Level.json"}
    })");
    Engine engine;
    ASSERT_TRUE(Assets::Init(content.root));

    auto box = Assets::LoadSync<Prefab>("Box");
    ASSERT_NE(box, nullptr);
    GameObject* copy = box->Instantiate();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "Box");

    Scene* level = engine.world().LoadScene("Level");
    ASSERT_NE(level, nullptr);
    EXPECT_NE(engine.world().Find("Ground"), nullptr);
    EXPECT_NE(engine.world().Find("Sky"), nullptr);

    // Capturing starts only here, so the error checked below comes from the failed load and not
    // from the setup.
    LogCapture log;
    EXPECT_EQ(engine.world().LoadScene("NoSuchScene"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'NoSuchScene' could not be loaded"));
    Assets::Shutdown();
}

} // namespace
