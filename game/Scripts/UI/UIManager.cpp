/*
 * Flips a stored flag on each press and broadcasts the new value through the observer, where
 * UIActiveObject turns it into opacity.
 */
#include "game/Scripts/UI/UIManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/PersistentCall.h"
#include "game/Scripts/Observer.h"

void UIManager::OnClickActiveUI() {
    enabledUI = !enabledUI;
    eng::Log::Error("click enabled UI");
    // The payload must stay a plain bool: UIActiveObject ignores other types.
    KilnBase::DesignPattern::Observer::Instance().Notify("ACTIVE_UI", enabledUI);
}

namespace {
const bool registered =
    eng::RegisterComponent<UIManager>("UIManager").Field("enabledUI", &UIManager::enabledUI).Done();
const bool methods =
    eng::UIMethods::Register<UIManager>("UIManager", "OnClickActiveUI", &UIManager::OnClickActiveUI);
} // namespace
