/*
 * Turns a camera's position, orthographicSize and output size into mappings between world units
 * and output pixels, and picks cameras from the RenderSystem's list. pixelWidth and pixelHeight
 * choose the output, aspect and pixelsPerUnit derive from them, and WorldViewRect and
 * WorldToPixels build on those. Nothing is cached, so a moved object or a resized output shows in
 * the next call.
 */
#include "engine/render/Camera.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"

#include <algorithm>

namespace eng {

namespace {

std::uint64_t nextSerial = 1;

const bool registered = RegisterComponent<Camera>("Camera")
                            .Field("orthographicSize", &Camera::orthographicSize)
                            .Field("backgroundColor", &Camera::backgroundColor)
                            .Field("clearFlags", &Camera::clearFlags)
                            .Field("depth", &Camera::depth)
                            .Field("cullingMask", &Camera::cullingMask)
                            .Field("targetTexture", &Camera::targetTexture)
                            .Done();

} // namespace

Camera::Camera() : creationSerial(nextSerial++) {
    receivesUpdates = false;
    RenderSystem::RegisterCamera(this);
}

// The RenderSystem's list holds plain pointers, which main and allCameras dereference, so a camera
// has to leave it before its memory goes.
Camera::~Camera() {
    RenderSystem::UnregisterCamera(this);
}

int Camera::pixelWidth() const {
    return targetTexture ? targetTexture->width() : Screen::width();
}
int Camera::pixelHeight() const {
    return targetTexture ? targetTexture->height() : Screen::height();
}

float Camera::aspect() const {
    int h = pixelHeight();
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

float Camera::pixelsPerUnit() const {
    // The floor keeps the division finite for a zero or negative size.
    float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
    return static_cast<float>(pixelHeight()) / (2.0f * size);
}

Rect Camera::WorldViewRect() const {
    Vec2 c = transform() ? transform()->position() : Vec2{};
    float halfH = orthographicSize;
    float halfW = halfH * aspect();
    return {c.x - halfW, c.y - halfH, 2.0f * halfW, 2.0f * halfH};
}

Affine2 Camera::WorldToPixels() const {
    Rect view = WorldViewRect();
    float ppu = pixelsPerUnit();
    // Moves the view's bottom-left corner to pixel (0, 0). With size 5, a 2000 x 1000 output and
    // the camera at the origin, the view starts at (-10, -5), ppu is 100 and world (0, 0) lands on
    // pixel (1000, 500).
    return {ppu, 0.0f, 0.0f, ppu, -view.x * ppu, -view.y * ppu};
}

Vec2 Camera::ScreenToWorldPoint(Vec2 screen) const {
    return WorldToPixels().Inverse().Apply(screen);
}

Vec2 Camera::WorldToScreenPoint(Vec2 world) const {
    return WorldToPixels().Apply(world);
}

Vec2 Camera::WorldToViewportPoint(Vec2 world) const {
    Rect view = WorldViewRect();
    return {(world.x - view.x) / view.w, (world.y - view.y) / view.h};
}

Vec2 Camera::ViewportToWorldPoint(Vec2 viewport) const {
    Rect view = WorldViewRect();
    return {view.x + viewport.x * view.w, view.y + viewport.y * view.h};
}

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : RenderSystem::Cameras()) {
        if (!c->isActiveAndEnabled() || c->destroyed)
            continue;
        if (c->gameObject()->CompareTag("MainCamera"))
            return c;
        // Remembered as the fallback while the search for a tagged camera goes on; depth plays no
        // part.
        if (!first)
            first = c;
    }
    return first;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : RenderSystem::Cameras())
        if (c->isActiveAndEnabled() && !c->destroyed)
            out.push_back(c);
    return out;
}

} // namespace eng
