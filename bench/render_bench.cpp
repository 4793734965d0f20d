// Headless software rendering at the game's screen size: the frame the render goal is set for (400 sprites
// and 20 text labels at 540 x 960), and its parts.
#include "engine/assets/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteSheet.h"
#include "engine/render/TextMesh.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace eng;

/// A small deterministic stream, so every run draws the same scene.
struct Lcg {
    std::uint32_t state = 12345u;
    float Next() {
        // Unsigned arithmetic wraps at 2^32, which is the generator's modulus. The first call
        // turns 12345 into 87628868.
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, as many as a float holds exactly, so the quotient
        // stays below 1. The first value is 342300 / 16777216, about 0.0204.
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

/// A scene like a busy stage: two gradient backdrops, then sprites of the test and example sheets
/// scattered over the view (some turned, some mirrored), and world labels with colour tags and a coin.
class Scene {
public:
    Scene(int sprites, int labels) {
        Log::SetConsoleEnabled(false);
        RenderOptions options;
        options.headless = true;
        options.width = 540;
        options.height = 960;
        InitRender(engine, options);
        Assets::Init(Assets::ResolveContentDir());
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        Camera* camera = cam->AddComponent<Camera>();
        // With an aspect of 540 / 960 = 0.5625 this gives 4.8, the figure the backdrops and the
        // sprite ranges below are laid out for.
        camera->orthographicSize = 2.7f / camera->aspect();

        auto gradient = Assets::LoadSync<Material>("Gradient");
        auto white = Assets::LoadSync<Sprite>("EngineTestSprites[White]");
        std::vector<SpritePtr> pictures;
        for (const char* a : {"ExampleBalloons[Skin01]", "ExampleBalloons[Skin02]", "ExampleBalloons[Skin04]",
                              "EngineTestSprites[Coin]", "EngineTestSprites[Dot]", "EngineTestSprites[Panel]",
                              "EngineTestSprites[String]"})
            if (auto s = Assets::LoadSync<Sprite>(a))
                pictures.push_back(s);
        coin = Assets::LoadSync<Sprite>("EngineTestSprites[Coin]");

        Lcg rng;
        // Shared by both loops, so the backdrops count towards the requested sprites: 400 means 2
        // backdrops and up to 398 pictures, and 0 means neither.
        int made = 0;
        for (int i = 0; i < 2 && made < sprites; ++i, ++made) {
            GameObject* go = GameObject::Create("Backdrop");
            // The centres are y = -2.4 and y = 2.4, as far apart as the 4.8 vertical scale.
            go->transform()->SetPosition({0.0f, -2.4f + 4.8f * static_cast<float>(i)});
            go->transform()->SetLocalScale({5.4f, 4.8f});
            auto* r = go->AddComponent<SpriteRenderer>();
            r->sprite = white;
            // BM_RenderFrameEverySpriteTurning recognises the backdrops by this value, so change
            // it in both places.
            r->sortingOrder = -99;
            r->sharedMaterial = gradient;
            MaterialPropertyBlock block;
            block.SetColor(Material::kGradientBottom, Color(1.0f, 0.75f, 0.5f));
            block.SetColor(Material::kGradientTop, Color(0.35f, 0.6f, 1.0f));
            r->SetPropertyBlock(block);
        }
        // Without any loaded picture the loop makes nothing, which also keeps the modulo below
        // from dividing by zero.
        for (; made < sprites && !pictures.empty(); ++made) {
            GameObject* go = GameObject::Create("Sprite");
            // Braces evaluate left to right, so x takes the first draw of the stream and y the
            // second. Adding, removing or reordering draws moves everything placed afterwards,
            // labels included, and makes results incomparable with earlier runs.
            go->transform()->SetPosition({rng.Range(-2.6f, 2.6f), rng.Range(-4.6f, 4.6f)});
            float scale = rng.Range(0.4f, 0.9f);
            go->transform()->SetLocalScale({scale, scale});
            // Sprites 10, 20 and so on up to 390 are turned, 39 of 400. Each takes one extra draw
            // from the stream.
            if (made % 10 == 0)
                go->transform()->SetRotation(rng.Range(0.0f, 360.0f));
            auto* r = go->AddComponent<SpriteRenderer>();
            r->sprite = pictures[static_cast<size_t>(made) % pictures.size()];
            r->flipX = made % 7 == 0;
            // Orders 0 to 4 mix the pictures in depth, above the backdrops at -99 and below the
            // labels at 10.
            r->sortingOrder = made % 5;
        }
        for (int i = 0; i < labels; ++i) {
            GameObject* go = GameObject::Create("Label");
            go->transform()->SetPosition({rng.Range(-2.0f, 2.0f), rng.Range(-4.4f, 4.4f)});
            auto* t = go->AddComponent<TextMesh>();
            // Odd labels are plain, such as "Level 2" for i = 1; even ones carry tags, such as a
            // yellow "+200" and a sprite for i = 2.
            t->text = i % 2 ? "Level " + std::to_string(i + 1)
                            : "<color=yellow>+" + std::to_string(100 * i) + "</color> <sprite=0>";
            t->sprites = {coin};
            t->fontSize = 0.3f;
            t->sortingOrder = 10;
        }
        device = RenderModuleDevice();
        // One frame first: glyphs are rendered and textures made on first use.
        RenderSystem::RenderFrame(*device);
    }
    ~Scene() {
        // The body runs before the members are destroyed, so the engine still exists here. Objects
        // go first, while the renderer and the assets they use are still up. The coin member keeps
        // its own reference until after Assets::Shutdown.
        engine.world().Clear();
        ShutdownRender();
        Assets::Shutdown();
    }

    Engine engine;
    RenderDevice* device = nullptr;
    SpritePtr coin;
};

void BM_RenderFrame(benchmark::State& state) {
    // The arguments are sprites, then labels. Building the scene, with its warm-up frame, happens
    // outside the timed loop.
    Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!scene.device) {
        state.SkipWithError("no headless device");
        return;
    }
    for (auto _ : state)
        RenderSystem::RenderFrame(*scene.device);
    // Read after the loop, so the counters describe the last frame alone and not a sum over
    // iterations. The scene never changes, so that frame stands for the others.
    auto stats = RenderSystem::LastFrame();
    state.counters["drawn"] = stats.renderers;
    state.counters["calls"] = static_cast<double>(stats.drawCalls);
}
// The goal frame, then sprites alone, labels alone, and an empty frame (clear and present).
BENCHMARK(BM_RenderFrame)
    ->Args({400, 20})
    ->Args({400, 0})
    ->Args({0, 20})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond);

// The worst case for the software path: every sprite turns every frame, so no baked copy is ever reused.
void BM_RenderFrameEverySpriteTurning(benchmark::State& state) {
    Scene scene(400, 20);
    // Collected once before timing, so the search is not measured. The pointers stay usable
    // because the loop destroys no objects.
    std::vector<Transform*> turning;
    for (SpriteRenderer* r : scene.engine.world().FindObjectsOfType<SpriteRenderer>())
        if (r->sortingOrder != -99)
            turning.push_back(r->transform());
    float angle = 0.0f;
    for (auto _ : state) {
        // All sprites share one angle that grows by 1 per frame. The SetRotation calls are inside
        // the loop and count towards the measured time.
        angle += 1.0f;
        for (Transform* t : turning)
            t->SetRotation(angle);
        RenderSystem::RenderFrame(*scene.device);
    }
}
BENCHMARK(BM_RenderFrameEverySpriteTurning)->Unit(benchmark::kMillisecond);

void BM_VisibilityPass(benchmark::State& state) {
    // Nothing moves between iterations, so this times the pass over an unchanged scene of the goal
    // frame's size.
    Scene scene(400, 20);
    for (auto _ : state)
        RenderSystem::UpdateVisibility();
}
BENCHMARK(BM_VisibilityPass)->Unit(benchmark::kMicrosecond);

void BM_LoadSpriteSheet(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    // No engine is needed, since LoadSync does its work inside the call and waits for no frame.
    Assets::Init(Assets::ResolveContentDir());
    for (auto _ : state) {
        auto sheet = Assets::LoadSync("ExampleBalloons");
        benchmark::DoNotOptimize(sheet);
        // Takes the load count from 1 back to 0, which removes the cache entry. Without it, the
        // second and later iterations would time a cache lookup instead of the sheet's loader.
        Assets::Release("ExampleBalloons");
    }
    Assets::Shutdown();
}
BENCHMARK(BM_LoadSpriteSheet)->Unit(benchmark::kMillisecond);

} // namespace
