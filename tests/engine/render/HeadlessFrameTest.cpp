#include "RenderTestSupport.h"

#include "engine/assets/AssetSource.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Painter.h"
#include "engine/render/QuadCache.h"
#include "engine/render/QuadRaster.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteSheet.h"
#include "engine/render/TextMesh.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

using namespace eng;
using rendertest::HeadlessScene;
using rendertest::Near;
using rendertest::SolidSprite;

namespace {

const Color kSky{0.2f, 0.4f, 0.8f, 1.0f};

class HeadlessFrameTest : public HeadlessScene {
protected:
    void SetUp() override {
        // 80 pixels per unit: the view is x -0.5625..0.5625, y -1..1.
        Init(90, 160, 1.0f);
        camera->backgroundColor = kSky;
    }
    void TearDown() override {
        for (int id : overlays)
            Painter::RemoveOverlay(id);
        HeadlessScene::TearDown();
    }

    SpriteRenderer* Square(const char* name, Color color, Vec2 position, float size, int order) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        go->transform()->SetLocalScale({size, size});
        auto* r = go->AddComponent<SpriteRenderer>();
        r->sprite = SolidSprite(Color::White());
        r->color = color;
        r->sortingOrder = order;
        return r;
    }

    std::vector<int> overlays;
};

TEST_F(HeadlessFrameTest, SmallSceneShowsTheExpectedColours) {
    // The stage backdrop: one shared gradient material, the colours in the renderer's property block.
    SpriteRenderer* backdrop = Square("Backdrop", Color::White(), {0, 0.5f}, 1.0f, -99);
    backdrop->transform()->SetLocalScale({1.2f, 1.0f});
    backdrop->sharedMaterial = std::make_shared<Material>(ShaderKind::Gradient);
    MaterialPropertyBlock block;
    block.SetColor(Material::kGradientBottom, Color::Red());
    block.SetColor(Material::kGradientTop, Color::Green());
    backdrop->SetPropertyBlock(block);

    // Sorting order decides overlaps, whatever the creation order.
    Square("Yellow", Color::Yellow(), {-0.25f, -0.5f}, 0.5f, 0);
    Square("Magenta", Color(1, 0, 1, 1), {0.0f, -0.5f}, 0.5f, 1);
    Square("Cyan", Color(0, 1, 1, 1), {0.25f, -0.5f}, 0.5f, -1);
    Square("Glass", Color(1, 1, 1, 0.5f), {0.0f, -0.85f}, 0.2f, 0);
    SpriteRenderer* hidden = Square("Hidden", Color::Black(), {0.0f, -0.2f}, 0.2f, 5);
    hidden->SetEnabled(false);

    overlays.push_back(Painter::AddOverlay(5, [](Painter& p) {
        p.FillRect({0, 0, 10, 10}, Color::White());
    }));
    overlays.push_back(Painter::AddOverlay(1, [](Painter& p) {
        p.FillRect({0, 0, 20, 20}, Color::Black());
    }));
    Step();

    EXPECT_TRUE(Near(PixelAtWorld({0.3f, 0.03f}), Color::Red(), 25)) << "gradient bottom";
    EXPECT_TRUE(Near(PixelAtWorld({0.3f, 0.97f}), Color::Green(), 25)) << "gradient top";
    EXPECT_TRUE(Near(PixelAtWorld({0.3f, 0.5f}), Color(0.5f, 0.5f, 0), 12)) << "gradient middle";
    EXPECT_TRUE(Near(PixelAtWorld({-0.42f, -0.5f}), Color::Yellow())) << "yellow alone";
    EXPECT_TRUE(Near(PixelAtWorld({-0.1f, -0.5f}), Color(1, 0, 1))) << "magenta over yellow";
    EXPECT_TRUE(Near(PixelAtWorld({0.1f, -0.5f}), Color(1, 0, 1)))
        << "magenta over cyan (created later, order -1)";
    EXPECT_TRUE(Near(PixelAtWorld({0.42f, -0.5f}), Color(0, 1, 1))) << "cyan alone";
    EXPECT_TRUE(Near(PixelAtWorld({0.0f, -0.2f}), kSky)) << "a disabled renderer draws nothing";
    EXPECT_TRUE(Near(PixelAtWorld({0.0f, -0.85f}), Color(0.6f, 0.7f, 0.9f), 4)) << "half-transparent white";
    EXPECT_TRUE(Near(PixelAtWorld({-0.4f, -0.15f}), kSky)) << "background";
    // Overlays draw after the world, in sorting order, in screen pixels from the bottom-left.
    EXPECT_TRUE(Near(Pixel(2, 2), Color::White()));
    EXPECT_TRUE(Near(Pixel(15, 15), Color::Black()));
    EXPECT_TRUE(Near(Pixel(15, 158), Color::Green(), 25)) << "the overlays leave the rest alone";
}

TEST_F(HeadlessFrameTest, ScreenshotIsWrittenAsPng) {
    Square("Red", Color::Red(), {0, 0}, 0.5f, 0);
    Step();
    const auto path = std::filesystem::temp_directory_path() / "bg-render-shot.png";
    std::filesystem::remove(path);
    ASSERT_TRUE(Renderer::SaveScreenshot(path.string()));
    std::ifstream in(path, std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    EXPECT_GT(std::filesystem::file_size(path), 100u);
    std::filesystem::remove(path);

    LogCapture log;
    EXPECT_FALSE(Renderer::SaveScreenshot("/nonexistent-folder/shot.png"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "/nonexistent-folder/shot.png"));
}

TEST_F(HeadlessFrameTest, SoftwareCopiesAreReusedWhileSpritesOnlyMove) {
    QuadCache* cache = RenderDevice::Current()->quadCache();
    ASSERT_NE(cache, nullptr) << "a headless device draws in software";
    SpriteRenderer* a = Square("A", Color::Red(), {-0.2f, 0}, 0.3f, 0);
    Square("B", Color::Red(), {0.2f, 0}, 0.3f, 0)->sprite = a->sprite;
    Step();
    const std::size_t first = cache->bakes();
    EXPECT_EQ(first, 1u) << "two sprites of one picture, size and colour share one copy";
    for (int i = 0; i < 5; ++i) {
        a->transform()->Translate({0.0f, 0.013f});
        Step();
    }
    EXPECT_EQ(cache->bakes(), first);
    EXPECT_TRUE(Near(PixelAtWorld({-0.2f, 0.065f}), Color::Red()));
    // A new colour is a new copy; the old one goes once a frame passes without it.
    a->color = Color::Blue();
    Step();
    Step();
    EXPECT_EQ(cache->bakes(), first + 1);
    EXPECT_EQ(cache->entries(), 2u);
    a->gameObject()->SetActive(false);
    Step();
    Step();
    EXPECT_EQ(cache->entries(), 1u);
}

TEST_F(HeadlessFrameTest, ATurningSpriteLooksAsItsCopyAtRestAndKeepsItsPlaceInTheDrawOrder) {
    // An orange disc with a soft rim, three quarters opaque, over a green square and under a white dot.
    const int n = 40;
    std::vector<std::uint32_t> pixels(n * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float d = std::hypot(static_cast<float>(x) - 19.5f, static_cast<float>(y) - 19.5f);
            const auto a = static_cast<std::uint32_t>(std::clamp((18.0f - d) * 64.0f, 0.0f, 255.0f));
            pixels[static_cast<size_t>(y) * n + x] = a << 24 | 0xFF8000u;
        }
    Square("Under", Color::Green(), {0.0f, 0.0f}, 0.5f, 0);
    GameObject* disc = GameObject::Create("Disc");
    disc->transform()->SetPosition({0.1f, 0.0f});
    disc->transform()->SetLocalScale({1.5f, 1.5f});
    auto* r = disc->AddComponent<SpriteRenderer>();
    r->sprite = std::make_shared<Sprite>(std::make_shared<Texture>(n, n, pixels), PixelRect{0, 0, n, n});
    r->color = Color(1, 1, 1, 0.75f);
    r->sortingOrder = 1;
    Square("Dot", Color::White(), {0.1f, 0.0f}, 0.06f, 2);
    QuadCache* cache = RenderDevice::Current()->quadCache();
    ASSERT_NE(cache, nullptr);

    disc->transform()->SetRotation(10.0f);
    Step();
    const std::size_t direct = cache->directDraws();
    disc->transform()->SetRotation(33.0f);
    Step();
    Capture();
    const std::vector<std::uint32_t> turning = frame;
    EXPECT_EQ(cache->directDraws(), direct + 1) << "turning, it is drawn without a copy";
    EXPECT_TRUE(Near(PixelAtWorld({0.1f, 0.0f}), Color::White())) << "what comes after it stays on top";
    EXPECT_TRUE(Near(PixelAtWorld({0.1f, 0.15f}), Color(0.75f, 0.625f, 0.0f), 4)) << "over the green";
    EXPECT_TRUE(Near(PixelAtWorld({0.31f, 0.0f}), Color(0.8f, 0.475f, 0.2f), 4)) << "over the sky";

    const std::size_t bakes = cache->bakes();
    Step();
    Step();
    Capture();
    EXPECT_EQ(cache->bakes(), bakes + 1) << "at rest, it is baked";
    ASSERT_EQ(frame.size(), turning.size());
    int worst = 0;
    for (size_t i = 0; i < frame.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            worst = std::max(worst, std::abs(static_cast<int>((frame[i] >> shift) & 0xFF) -
                                             static_cast<int>((turning[i] >> shift) & 0xFF)));
    EXPECT_LE(worst, 3) << "drawn directly or through its copy, the picture is the same";
}

TEST_F(HeadlessFrameTest, AQuadDrawnWithoutACopyKeepsToTheClipAndItsBlend) {
    auto red = SolidSprite(Color::Red(), 8, 8);
    auto size = std::make_shared<float>(40.0f);
    overlays.push_back(Painter::AddOverlay(0, [red, size](Painter& p) {
        p.PushClip({0, 0, 45, 160});
        p.DrawSprite(*red, Affine2::FromRect(Rect(20, 60, *size, *size)), Color(1, 1, 1, 0.5f),
                     BlendMode::Additive);
        p.PopClip();
    }));
    Step();
    QuadCache* cache = RenderDevice::Current()->quadCache();
    const std::size_t direct = cache->directDraws();
    *size = 50.0f;
    Step();
    EXPECT_EQ(cache->directDraws(), direct + 1) << "growing, it is drawn without a copy";
    EXPECT_TRUE(Near(Pixel(30, 80), Color(0.7f, 0.4f, 0.8f), 3)) << "half the red added to the sky";
    EXPECT_TRUE(Near(Pixel(50, 80), kSky)) << "clipped";
    EXPECT_TRUE(Near(Pixel(15, 80), kSky)) << "outside the quad";
    EXPECT_TRUE(Near(Pixel(30, 112), kSky)) << "above the quad";
}

TEST_F(HeadlessFrameTest, TheScreenIsClearedUnlessAKeptOpaqueCopyCoversItAll) {
    Step();
    EXPECT_TRUE(Near(Pixel(45, 80), kSky)) << "a frame of nothing but the clear still shows it";
    SpriteRenderer* backdrop = Square("Backdrop", Color::Red(), {0, 0}, 2.5f, 0);
    Step(2);
    EXPECT_TRUE(Near(Pixel(45, 80), Color::Red()));
    EXPECT_EQ(RenderSystem::LastFrame().drawCalls, 1) << "nothing is filled under a full-screen opaque copy";
    backdrop->color = Color(1, 0, 0, 0.5f);
    Step(2);
    EXPECT_TRUE(Near(Pixel(45, 80), Color(0.6f, 0.2f, 0.4f), 3)) << "the clear shows through";
    EXPECT_EQ(RenderSystem::LastFrame().drawCalls, 2);
}

TEST_F(HeadlessFrameTest, KeptCopiesAreBlendedOntoTheScreenExactlyAsTheRendererBlendsThem) {
    // Opaque stripes under a picture of every alpha; drawn into a render texture the renderer blends the
    // kept copy itself, on the screen our own blend does.
    std::vector<std::uint32_t> under(90 * 160), over(16 * 16);
    for (size_t i = 0; i < under.size(); ++i)
        under[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    for (std::uint32_t i = 0; i < over.size(); ++i)
        over[i] = i << 24 | (i * 40503u & 0xFFFFFFu);
    Texture stripes(90, 160, under), picture(16, 16, over);
    auto offscreen = std::make_shared<RenderTexture>(90, 160);
    RenderDevice& device = *RenderDevice::Current();
    Step();
    for (bool vectors : {true, false}) {
        QuadRaster::SetVectorRows(vectors);
        Painter painter(device);
        for (const RenderTexture* target : {static_cast<const RenderTexture*>(offscreen.get()),
                                            static_cast<const RenderTexture*>(nullptr)}) {
            painter.SetTarget(target);
            painter.DrawTexture(stripes, Rect(0, 0, 90, 160));
            painter.DrawTexture(picture, PixelRect{0, 0, 16, 16}, Affine2::FromRect(Rect(5, 7, 77, 141)),
                                Color(1, 1, 1, 0.9f));
        }
        device.Present();
        std::vector<std::uint32_t> byRenderer;
        ASSERT_TRUE(offscreen->ReadPixels(byRenderer));
        Capture();
        ASSERT_EQ(frame.size(), byRenderer.size());
        int differ = 0;
        for (size_t i = 0; i < frame.size(); ++i)
            differ += frame[i] != byRenderer[i];
        EXPECT_EQ(differ, 0) << (vectors ? "eight at a time" : "one by one");
        EXPECT_NE(frame[80 * 90 + 45], under[80 * 90 + 45]) << "the picture is drawn";
    }
    QuadRaster::SetVectorRows(true);
}

TEST_F(HeadlessFrameTest, ScreenshotAtAFrameAndBackAsATexture) {
    // --screenshot FILE --at FRAME, then the PNG read back through the "texture" kind.
    SpriteRenderer* square = Square("Red", Color::Red(), {0, 0}, 0.5f, 0);
    const auto path = std::filesystem::temp_directory_path() / "bg-render-at-3.png";
    std::filesystem::remove(path);
    RequestScreenshot(path.string(), 3);
    Step(2);
    EXPECT_FALSE(std::filesystem::exists(path));
    square->color = Color::Green();
    Step(1);
    square->color = Color::Blue();
    Step(2);
    ASSERT_TRUE(std::filesystem::exists(path));

    AssetSource source;
    source.address = "Shot";
    source.kind = "texture";
    source.file = path;
    source.entry = Json{{"kind", "texture"}, {"pixelsPerUnit", 80}, {"filter", "point"}};
    std::string error;
    auto sprite = std::dynamic_pointer_cast<Sprite>(SpriteSheet::LoadTexture(source, error));
    ASSERT_TRUE(sprite) << error;
    EXPECT_EQ(sprite->rect.w, 90);
    EXPECT_EQ(sprite->rect.h, 160);
    EXPECT_FLOAT_EQ(sprite->size().y, 2.0f);
    EXPECT_TRUE(Near(sprite->texture->GetPixel(45, 80), Color::Green())) << "the picture of frame 3";
    EXPECT_TRUE(Near(sprite->texture->GetPixel(2, 2), kSky));
    std::filesystem::remove(path);

    source.file = path;
    EXPECT_FALSE(SpriteSheet::LoadTexture(source, error));
    EXPECT_NE(error.find("cannot read the image"), std::string::npos);
}

TEST_F(HeadlessFrameTest, FlipAndRotationMoveThePicture) {
    // A sprite whose left half is red and right half blue.
    std::vector<std::uint32_t> pixels(100 * 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            pixels[y * 100 + x] = x < 50 ? 0xFFFF0000u : 0xFF0000FFu;
    auto texture = std::make_shared<Texture>(100, 100, pixels);
    auto sprite = std::make_shared<Sprite>(texture, PixelRect{0, 0, 100, 100});
    auto make = [&](const char* name, Vec2 at) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        go->transform()->SetLocalScale({0.4f, 0.4f});
        auto* r = go->AddComponent<SpriteRenderer>();
        r->sprite = sprite;
        return r;
    };
    make("Plain", {0, 0.6f});
    make("Flipped", {0, 0.0f})->flipX = true;
    make("Turned", {0, -0.6f})->transform()->SetRotation(90.0f);
    Step();
    EXPECT_TRUE(Near(PixelAtWorld({-0.1f, 0.6f}), Color::Red()));
    EXPECT_TRUE(Near(PixelAtWorld({0.1f, 0.6f}), Color::Blue()));
    EXPECT_TRUE(Near(PixelAtWorld({-0.1f, 0.0f}), Color::Blue()));
    EXPECT_TRUE(Near(PixelAtWorld({0.1f, 0.0f}), Color::Red()));
    // A quarter turn counter-clockwise puts the left (red) half at the bottom.
    EXPECT_TRUE(Near(PixelAtWorld({0.0f, -0.7f}), Color::Red()));
    EXPECT_TRUE(Near(PixelAtWorld({0.0f, -0.5f}), Color::Blue()));
}

TEST_F(HeadlessFrameTest, CameraDrawsIntoRenderTextureForTheUi) {
    // The reward camera pictures one layer far from the play area; the main camera leaves that layer out.
    SpriteRenderer* balloon = Square("Balloon", Color::Red(), {100, 0}, 0.5f, 0);
    balloon->gameObject()->layer = 9;
    camera->cullingMask = ~(1 << 9);
    GameObject* rewardGo = GameObject::Create("RewardCamera");
    rewardGo->transform()->SetPosition({100, 0});
    Camera* reward = rewardGo->AddComponent<Camera>();
    reward->orthographicSize = 0.5f;
    reward->cullingMask = 1 << 9;
    reward->backgroundColor = Color::Clear();
    auto picture = std::make_shared<RenderTexture>(32, 32);
    reward->targetTexture = picture;
    // A raw image in the UI shows the picture in the top-right corner.
    overlays.push_back(
        Painter::AddOverlay(0, [picture](Painter& p) { p.DrawTexture(*picture, Rect(58, 128, 32, 32)); }));
    Step();

    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(picture->ReadPixels(pixels));
    EXPECT_TRUE(Near(pixels[16 * 32 + 16], Color::Red()));
    EXPECT_EQ(pixels[1 * 32 + 1] >> 24, 0u) << "cleared to transparent around the balloon";
    EXPECT_TRUE(Near(Pixel(74, 144), Color::Red())) << "the raw image shows the picture";
    EXPECT_TRUE(Near(Pixel(60, 130), kSky)) << "transparent parts of the picture show what is below";
}

TEST_F(HeadlessFrameTest, ClipRectanglesNest) {
    overlays.push_back(Painter::AddOverlay(0, [](Painter& p) {
        p.PushClip({0, 0, 30, 30});
        p.PushClip({10, 10, 40, 40}); // narrowed to 10..30
        p.FillRect({0, 0, 90, 160}, Color::Green());
        p.PopClip();
        p.FillRect({0, 0, 5, 5}, Color::White());
        // Left pushed on purpose: the next overlay must not inherit it.
        p.PushClip({0, 0, 1, 1});
    }));
    overlays.push_back(Painter::AddOverlay(1, [](Painter& p) {
        p.FillRect({80, 150, 10, 10}, Color::Red());
    }));
    Step();
    EXPECT_TRUE(Near(Pixel(20, 20), Color::Green()));
    EXPECT_TRUE(Near(Pixel(35, 35), kSky));
    EXPECT_TRUE(Near(Pixel(5, 25), kSky));
    EXPECT_TRUE(Near(Pixel(2, 2), Color::White()));
    EXPECT_TRUE(Near(Pixel(85, 155), Color::Red()));
}

TEST_F(HeadlessFrameTest, WorldTextDrawsInkInsideItsBounds) {
    GameObject* go = GameObject::Create("Label");
    auto* text = go->AddComponent<TextMesh>();
    text->text = "<b>88</b>";
    text->fontSize = 0.5f;
    text->color = Color::White();
    Step();
    if (text->TextSize().x <= 0.0f)
        GTEST_SKIP() << "the DejaVu fonts are not installed";
    Rect b = text->bounds();
    EXPECT_NEAR(b.Center().x, 0.0f, 0.05f);
    EXPECT_NEAR(b.Center().y, 0.0f, 0.05f);
    EXPECT_GT(b.h, 0.45f);
    int ink = 0, outside = 0;
    Capture();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool white = Near(Pixel(x, y), Color::White(), 40);
            Vec2 w = camera->ScreenToWorldPoint({x + 0.5f, y + 0.5f});
            if (white && b.Contains(w))
                ++ink;
            if (white && !b.Contains(w))
                ++outside;
        }
    EXPECT_GT(ink, 50);
    EXPECT_EQ(outside, 0);
}

} // namespace

namespace {

// Whatever a kept opaque copy over the whole screen hides is never drawn, and the frame looks the same;
// a clipped cover hides only what is inside its clip.
TEST_F(HeadlessFrameTest, AFullScreenOpaqueCopyHidesWhatWasDrawnBeforeIt) {
    Square("Left", Color::Green(), {-0.25f, 0.5f}, 0.25f, 0);
    Square("Right", Color(1, 1, 0, 0.5f), {0.25f, 0.5f}, 0.25f, 1);
    auto cover = SolidSprite(Color::Red(), 10, 10);
    auto top = SolidSprite(Color::Blue(), 10, 10);
    bool clipped = false;
    overlays.push_back(Painter::AddOverlay(0, [&](Painter& p) {
        if (clipped)
            p.PushClip(Rect(0, 0, 90, 80));
        p.DrawSprite(*cover, Rect(0, 0, 90, 160));
        if (clipped)
            p.PopClip();
        p.DrawSprite(*top, Rect(40, 20, 10, 10));
    }));
    QuadCache& cache = *RenderDevice::Current()->quadCache();
    Step(2);
    EXPECT_GT(cache.coveredDraws(), 0u);
    EXPECT_TRUE(Near(Pixel(25, 120), Color::Red())) << "the world is under the cover";
    EXPECT_TRUE(Near(Pixel(65, 120), Color::Red()));
    EXPECT_TRUE(Near(Pixel(45, 25), Color::Blue())) << "what comes after the cover is drawn";

    clipped = true;
    const std::size_t before = cache.coveredDraws();
    Step(2);
    EXPECT_EQ(cache.coveredDraws(), before) << "a clipped cover hides nothing it does not cover";
    EXPECT_TRUE(Near(Pixel(25, 120), Color::Green())) << "above the clip the world shows";
    EXPECT_TRUE(Near(Pixel(65, 120), Color(0.6f, 0.7f, 0.4f), 3));
    EXPECT_TRUE(Near(Pixel(25, 40), Color::Red()));
    EXPECT_TRUE(Near(Pixel(45, 25), Color::Blue()));
}

// Drawing into the screen may wait for the end of the frame: a picture changed after it was drawn still
// shows as it was when drawn.
TEST_F(HeadlessFrameTest, APictureChangedAfterItWasDrawnShowsAsItWasThen) {
    Texture picture(10, 10, std::vector<std::uint32_t>(100, 0xFFFF0000u));
    overlays.push_back(Painter::AddOverlay(0, [&](Painter& p) {
        picture.SetPixels(std::vector<std::uint32_t>(100, 0xFFFF0000u));
        p.DrawTexture(picture, Rect(10, 10, 10, 10));
        picture.SetPixels(std::vector<std::uint32_t>(100, 0xFF0000FFu));
        p.DrawTexture(picture, Rect(50, 10, 10, 10));
    }));
    Step();
    EXPECT_TRUE(Near(Pixel(15, 15), Color::Red()));
    EXPECT_TRUE(Near(Pixel(55, 15), Color::Blue()));
}

} // namespace
