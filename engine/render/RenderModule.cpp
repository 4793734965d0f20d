/*
 * Ties one render device to an engine's frame loop through state shared by the whole process.
 * InitRender first drops the earlier hooks and device, then applies layers, fonts and the fallback
 * size, makes the new device and adds a visibility hook and a render hook. The render hook draws
 * the frame and then saves the screenshots that are due. The hooks can go by RemoveHooks or
 * together with their engine, and the state forgets the engine either way.
 */
#include "engine/render/RenderModule.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Font.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

#include <memory>

namespace eng {

namespace {

struct State {
    std::unique_ptr<RenderDevice> device;
    Engine* engine = nullptr;
    int visibilityHook = 0;
    int renderHook = 0;
    // Frame number and path of each screenshot still to be saved.
    std::vector<std::pair<long long, std::string>> screenshots;
};

State& Get() {
    // Never destroyed, so a HookToken that dies late in program exit can still reach it.
    static State* state = new State();
    return *state;
}

/// Lives inside the hooks: when the engine goes (and its hooks with it), the module forgets that engine.
struct HookToken {
    explicit HookToken(Engine* e) : engine(e) {}
    ~HookToken() {
        // The check keeps a token left from an earlier engine from wiping the state of the current
        // one.
        if (Get().engine == engine) {
            Get().engine = nullptr;
            Get().visibilityHook = Get().renderHook = 0;
        }
    }
    Engine* engine;
};

void RemoveHooks() {
    State& s = Get();
    if (!s.engine)
        return;
    Engine* engine = s.engine;
    int vis = s.visibilityHook, ren = s.renderHook;
    // Cleared before the hooks are removed, so a token destroyed by the removal finds no match and
    // changes nothing. The ids were copied above for the same reason.
    s.engine = nullptr;
    engine->RemoveHook(vis);
    engine->RemoveHook(ren);
}

} // namespace

bool InitRender(Engine& engine, const RenderOptions& options) {
    State& s = Get();
    RemoveHooks();
    s.device.reset();
    if (!options.sortingLayers.empty())
        RenderSystem::SetSortingLayers(options.sortingLayers);
    if (!options.fontRegular.empty() || !options.fontBold.empty())
        FontLibrary::SetFontFiles(options.fontRegular.empty() ? FontLibrary::kDefaultRegular
                                                              : options.fontRegular,
                                  options.fontBold.empty() ? FontLibrary::kDefaultBold : options.fontBold);
    Screen::SetFallbackSize(options.width, options.height);

    std::string error;
    if (options.headless) {
        s.device = RenderDevice::CreateHeadless(options.width, options.height, error);
    } else {
        RenderDevice::WindowOptions w;
        w.title = options.title;
        w.width = options.width;
        w.height = options.height;
        w.resizable = options.resizable;
        w.preferAccelerated = options.preferAccelerated;
        s.device = RenderDevice::CreateWindowed(w, error);
    }
    if (s.device)
        Log::Info("Render: " + std::string(options.headless ? "headless " : "window ") +
                  std::to_string(s.device->width()) + "x" + std::to_string(s.device->height()) +
                  ", renderer " + s.device->rendererName() +
                  (s.device->accelerated() ? " (accelerated)" : ""));
    else
        Log::Error("Render: " + std::string(options.headless ? "the headless surface" : "the window") +
                   " could not be made: " + error + "; running without drawing");

    // Both hooks share this token, so it dies when the last of them is destroyed.
    auto token = std::make_shared<HookToken>(&engine);
    s.engine = &engine;
    s.visibilityHook = engine.AddHook(
        FramePhase::Visibility, [token] { RenderSystem::UpdateVisibility(); }, "render.visibility");
    s.renderHook = engine.AddHook(
        FramePhase::Render,
        [token] {
            State& st = Get();
            if (!st.device)
                return;
            RenderSystem::RenderFrame(*st.device);
            if (st.screenshots.empty())
                return;
            // Saving may log, and a sink could ask for another screenshot: work from a copy.
            auto due = st.screenshots;
            st.screenshots.clear();
            for (auto& [frame, path] : due) {
                // After frame 9, a request for frame 3 is saved now, while one for frame 10 goes
                // back on the list.
                if (frame <= Time::frameCount())
                    Renderer::SaveScreenshot(path);
                else
                    st.screenshots.emplace_back(frame, path);
            }
        },
        "render.frame");
    return s.device != nullptr;
}

void ShutdownRender() {
    RemoveHooks();
    Get().device.reset();
    FontLibrary::Clear();
}

RenderDevice* RenderModuleDevice() {
    return Get().device.get();
}

void RequestScreenshot(const std::string& path, long long frame) {
    if (path.empty()) {
        Log::Error("RequestScreenshot: no file named; nothing will be saved");
        return;
    }
    // Neither InitRender nor ShutdownRender clears the list, so a request made before the device
    // exists waits for the first frame drawn.
    Get().screenshots.emplace_back(frame, path);
}

} // namespace eng
