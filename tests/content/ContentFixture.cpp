/*
 * Gives each content test a harness of its own, the registered data table kind and a tagged main
 * camera, and spawns prefabs for it by address, turning a failed load into a test failure.
 */
#include "tests/content/ContentFixture.h"

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/render/Camera.h"
#include "game/PluginPackages/TabulaImpl/SheetAsset.h"

namespace contenttest {

void ContentTest::SetUp() {
    bgtest::HarnessOptions options;
    options.navigator = false;
    h = std::make_unique<bgtest::ScreenHarness>(options);
    // The data tables' kind is the game's own; the game registers it when it first loads them.
    TabulaImpl::SheetAsset::Register();
    eng::GameObject* cam = eng::GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    camera = cam->AddComponent<eng::Camera>();
    // Half the height of the view: 4.8 shows 9.6 units from bottom to top.
    camera->orthographicSize = 4.8f;
}

void ContentTest::TearDown() {
    h.reset();
}

eng::GameObject* ContentTest::Spawn(const std::string& address) {
    auto prefab = eng::Assets::LoadSync<eng::Prefab>(address);
    if (!prefab) {
        ADD_FAILURE() << address << " does not load as a prefab";
        return nullptr;
    }
    return prefab->Instantiate();
}

} // namespace contenttest
