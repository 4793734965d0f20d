/*
 * Ties a renderer's lifetime to the RenderSystem registry: construction gives it a creation serial
 * and adds it to the lists, destruction takes it out again, so the visibility and draw passes do
 * not walk a destroyed object. The remaining functions answer layer and colour lookups and save
 * the current device's picture.
 */
#include "engine/render/Renderer.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"

namespace eng {

namespace {

// Drawing uses the serial as its last tie-breaker, because the registry's own order shifts
// whenever a renderer is removed.
std::uint64_t nextSerial = 1;

const bool registered = RegisterComponent<Renderer>("Renderer")
                            .Field("sortingLayerName", &Renderer::sortingLayerName)
                            .Field("sortingOrder", &Renderer::sortingOrder)
                            .Field("sharedMaterial", &Renderer::sharedMaterial)
                            .Done();

} // namespace

Renderer::Renderer() : creationSerial(nextSerial++) {
    receivesUpdates = false;
    // Register stores the pointer and sets the slots without a virtual call, which matters because
    // the derived part is not built yet.
    RenderSystem::Register(this);
}

Renderer::~Renderer() {
    RenderSystem::Unregister(this);
}

int Renderer::sortingLayerValue() const {
    return RenderSystem::SortingLayerValue(sortingLayerName);
}

Color Renderer::MaterialColor(const char* name, Color fallback) const {
    if (propertyBlock.HasColor(name))
        return propertyBlock.GetColor(name);
    if (sharedMaterial)
        return sharedMaterial->GetColor(name, fallback);
    return fallback;
}

bool Renderer::SaveScreenshot(const std::string& path) {
    RenderDevice* device = RenderDevice::Current();
    if (!device) {
        Log::Error("Screenshot " + path + " not written: rendering is not set up (InitRender)");
        return false;
    }
    std::string error;
    if (!device->SaveScreenshot(path, error)) {
        Log::Error("Screenshot " + path + " not written: " + error);
        return false;
    }
    Log::Info("Screenshot written to " + path + " (" + std::to_string(device->width()) + "x" +
              std::to_string(device->height()) + ")");
    return true;
}

} // namespace eng
