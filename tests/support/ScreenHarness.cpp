/*
 * Builds a headless engine module by module, drives it a frame at a time and takes it down again.
 * Much of the state it sets up is reached through static calls (clock, random generator, assets,
 * input, data folder override), so two harnesses alive at once would disturb each other, and the
 * destructor resets much of it for the next test. Waiting goes through RunUntil, which steps
 * frames between checks; input is injected first and takes effect in the frames stepped after it.
 * Path lookups all go through Find, so tapping, measuring and reading labels agree on which object
 * a path means.
 */
#include "tests/support/ScreenHarness.h"

#include "engine/assets/Assets.h"
#include "engine/assets/SceneKinds.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/math/Random.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderModule.h"
#include "engine/storage/DataFolder.h"
#include "engine/time/TimeModule.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UISystem.h"

#include <atomic>
#include <sstream>
#include <unistd.h>

namespace bgtest {

namespace {

// Drops empty pieces, so "/ScreenGame//btnPause" gives "ScreenGame" and "btnPause", while "" and
// "/" give an empty list, which Find answers with null.
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream in(path);
    std::string part;
    while (std::getline(in, part, '/'))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

// The first active descendant (depth first) named `name`.
eng::GameObject* FindBelow(eng::GameObject* from, const std::string& name) {
    for (auto& child : from->children()) {
        // An inactive child is skipped together with everything below it.
        if (!child->activeInHierarchy())
            continue;
        if (child->name == name)
            return child.get();
        // The search goes down before it goes sideways: a match deep under the first child wins
        // over a direct second child of the same name.
        if (eng::GameObject* deeper = FindBelow(child.get(), name))
            return deeper;
    }
    return nullptr;
}

// The process id keeps test processes running side by side apart, and the counter separates
// harnesses within one process.
std::filesystem::path MakeDataFolder() {
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("bg-harness-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Process ids get reused, so a folder left by an earlier run that ended without clean-up may
    // already have this name; its files must not leak into this test.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

ScreenHarness::ScreenHarness(HarnessOptions opts) : options(std::move(opts)) {
    // Capturing starts before any set-up, so lines logged while the modules start are kept too.
    capture = std::make_unique<eng::LogCapture>();
    eng::Time::Reset();
    // Seeded ahead of the modules, so random values drawn during set-up repeat from run to run as
    // well.
    eng::Random::InitState(options.seed);
    eng::Screen::SetFallbackSize(options.width, options.height);
    dataDir = MakeDataFolder();
    eng::DataFolder::SetOverride(dataDir);

    enginePtr = std::make_unique<eng::Engine>();
    eng::Engine& e = *enginePtr;
    e.headless = true;
    auto content = options.contentDir.empty() ? eng::Assets::ResolveContentDir() : options.contentDir;
    eng::Assets::Init(content);
    eng::Assets::AttachTo(e);
    eng::InstallSceneLoader(e.world());
    eng::InitTime(e);
    eng::InitTween(e);
    eng::InputOptions input;
    input.screenSize = {static_cast<float>(options.width), static_cast<float>(options.height)};
    eng::InitInput(e, input);
    eng::AudioOptions audio;
    audio.backend = eng::AudioOptions::Backend::Recording;
    eng::InitAudio(e, audio);
    eng::PlatformOptions platform;
    platform.headless = true;
    // The test process keeps its own signal handling.
    platform.installSignalHandlers = false;
    eng::InitPlatform(e, platform);
    eng::InitPhysics(e, content);
    if (options.render) {
        eng::RenderOptions render;
        render.headless = true;
        render.width = options.width;
        render.height = options.height;
        eng::InitRender(e, render);
    }
    eng::UIOptions ui;
    ui.safeArea = options.safeArea;
    eng::InitUI(e, ui);

    if (options.navigator) {
        eng::GameObject* go = eng::GameObject::Create("Navigator");
        go->AddComponent<eng::Navigator>();
    }
}

ScreenHarness::~ScreenHarness() {
    // The UI and render modules are shut down while the engine still exists; the static state is
    // reset only after the engine and its world are gone.
    eng::ShutdownUI();
    eng::ShutdownRender();
    enginePtr.reset();
    eng::Input::Reset();
    eng::Assets::Shutdown();
    eng::EventSystem::Reset();
    eng::SafeArea::Reset();
    eng::Platform::Reset();
    eng::DataFolder::SetOverride({});
    // With an error code the removal reports failure instead of throwing, since an exception
    // leaving a destructor would end the test process.
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
    capture.reset();
}

eng::Navigator* ScreenHarness::navigator() const {
    return eng::Navigator::Instance();
}

void ScreenHarness::Step(int frames) {
    enginePtr->StepFrames(frames);
}

bool ScreenHarness::RunUntil(const std::function<bool()>& predicate, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (predicate())
            return true;
        Step(1);
    }
    // Checks once more after the last frame: with maxFrames 3 the predicate is tested up to four
    // times, and with 0 it is tested once and no frame runs.
    return predicate();
}

bool ScreenHarness::RunUntilIdle(int maxFrames) {
    return RunUntil(
        [this] {
            eng::Navigator* n = navigator();
            // Without a navigator there is nothing to wait for, so this counts as idle at once.
            return !n || (n->PendingRequests() == 0 && !n->IsBusy() && !n->IsShieldRaised());
        },
        maxFrames);
}

bool ScreenHarness::OpenScreen(const std::string& name, int maxFrames) {
    eng::Navigator* n = navigator();
    if (!n)
        return false;
    n->OpenScreen(name);
    // Going idle is not enough: the name is compared too, so a request that ended on another
    // screen returns false.
    return RunUntilIdle(maxFrames) && n->CurrentScreen() == name;
}

bool ScreenHarness::OpenPopup(const std::string& name, int maxFrames) {
    eng::Navigator* n = navigator();
    if (!n)
        return false;
    n->OpenPopup(name);
    return RunUntilIdle(maxFrames) && TopScene() == name;
}

eng::GameObject* ScreenHarness::Find(const std::string& path) const {
    auto parts = Split(path);
    if (parts.empty())
        return nullptr;
    eng::GameObject* at = nullptr;
    // A scene held by the navigator takes precedence over a world object of the same name; an
    // inactive scene is passed over and the world is searched instead.
    if (eng::Navigator* n = navigator())
        if (eng::GameObject* scene = n->FindScene(parts[0]); scene && scene->activeInHierarchy())
            at = scene;
    if (!at)
        at = eng::World::Get().Find(parts[0]);
    // Stops at the first name that is not found, so the result is null and never a partial match.
    for (size_t i = 1; at && i < parts.size(); ++i) {
        eng::Transform* exact = at->transform()->Find(parts[i]);
        // A direct child is preferred to a deeper one. If that child is inactive, the search below
        // can still find an active object with the same name.
        eng::GameObject* next =
            exact && exact->gameObject()->activeInHierarchy() ? exact->gameObject() : nullptr;
        at = next ? next : FindBelow(at, parts[i]);
    }
    return at;
}

eng::Rect ScreenHarness::ScreenRect(const std::string& path) const {
    eng::GameObject* go = Find(path);
    if (!go || !go->rectTransform())
        return {};
    // Layout is resolved before the rectangle is read, so changes made since the last frame count.
    eng::UISystem::Resolve();
    return eng::UILayout::ScreenRect(go->rectTransform());
}

bool ScreenHarness::Tap(const std::string& path) {
    eng::GameObject* go = Find(path);
    if (!go) {
        eng::Log::Error("harness: nothing active at '" + path + "' to tap");
        return false;
    }
    eng::Rect r = ScreenRect(path);
    // Also catches an object without a rect transform, for which ScreenRect returns an empty
    // rectangle.
    if (r.w <= 0.0f || r.h <= 0.0f) {
        eng::Log::Error("harness: '" + path + "' has no rectangle on screen to tap");
        return false;
    }
    TapAt(r.Center());
    return true;
}

void ScreenHarness::TapAt(eng::Vec2 p) {
    eng::Input::InjectPointerDown(p, 0);
    eng::Input::InjectPointerUp(p, 0);
    // The input module spreads a press and a release that arrive together over two frames.
    Step(2);
}

void ScreenHarness::Drag(eng::Vec2 from, eng::Vec2 to, int frames) {
    // Zero or a negative count still gives one move, which lands on the end point.
    frames = std::max(1, frames);
    eng::Input::InjectPointerDown(from, 0);
    Step(1);
    // Starts at 1 because the press already covers the start point: with 4 frames the moves fall
    // at 0.25, 0.5, 0.75 and 1 of the way. Press and release add a frame each, so the default 10
    // runs 12 frames.
    for (int i = 1; i <= frames; ++i) {
        eng::Input::InjectPointerMove(
            eng::Vec2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(frames)), 0);
        Step(1);
    }
    eng::Input::InjectPointerUp(to, 0);
    Step(1);
}

void ScreenHarness::PressBack() {
    eng::Input::InjectKey(eng::Input::kBackKey, true);
    eng::Input::InjectKey(eng::Input::kBackKey, false);
    Step(2);
}

std::string ScreenHarness::LabelText(const std::string& path) const {
    eng::GameObject* go = Find(path);
    if (!go)
        return {};
    // The object's own label comes first, then one below it, so the path of a button is enough to
    // read its caption.
    if (auto* label = go->GetComponent<eng::Label>())
        return label->text;
    if (auto* label = go->GetComponentInChildren<eng::Label>())
        return label->text;
    return {};
}

std::string ScreenHarness::TopScene() const {
    eng::Navigator* n = navigator();
    eng::GameObject* top = n ? n->TopScene() : nullptr;
    return top ? top->name : std::string();
}

std::string ScreenHarness::CurrentScreen() const {
    eng::Navigator* n = navigator();
    return n ? n->CurrentScreen() : std::string();
}

std::vector<std::string> ScreenHarness::PopupStack() const {
    eng::Navigator* n = navigator();
    return n ? n->PopupStack() : std::vector<std::string>{};
}

bool ScreenHarness::Screenshot(const std::string& path, std::string* error) {
    std::string why;
    eng::RenderDevice* device = eng::RenderModuleDevice();
    bool ok = device && device->SaveScreenshot(path, why);
    // Replaces the empty reason when no device was there to give one; on success the caller's
    // error string is left untouched.
    if (!device)
        why = "no render device (the harness was made with render off, or the device failed)";
    if (!ok && error)
        *error = why;
    return ok;
}

} // namespace bgtest
