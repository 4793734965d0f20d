#include "game/Scripts/UI/UIActiveObject.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "game/Scripts/Observer.h"

namespace {
constexpr const char* kTopic = "ACTIVE_UI";

KilnBase::DesignPattern::Observer::CallBackObserver Callback(UIActiveObject* self) {
    return KilnBase::DesignPattern::Observer::CallBackObserver::Bind<&UIActiveObject::OnSetActiveUI>(self);
}
} // namespace

void UIActiveObject::Start() {
    canvasGroup = gameObject()->AddComponent<eng::CanvasGroup>();
    KilnBase::DesignPattern::Observer::Instance().AddObserver(kTopic, Callback(this));
    subscribed = true;
}

void UIActiveObject::OnDestroy() {
    if (!subscribed)
        return;
    KilnBase::DesignPattern::Observer::Instance().RemoveObserver(kTopic, Callback(this));
    subscribed = false;
}

void UIActiveObject::OnSetActiveUI(const std::any& data) {
    const bool* show = std::any_cast<bool>(&data);
    if (!show) {
        // A payload of the wrong type is a sender's mistake: say so and leave the element as it is, rather
        // than throwing through the observer and cutting off the other subscribers.
        eng::Log::Error("UIActiveObject '" + name() + "': \"ACTIVE_UI\" payload is not a bool; ignored");
        return;
    }
    if (eng::CanvasGroup* group = canvasGroup.Get())
        group->alpha = *show ? 1.0f : 0.0f;
}

namespace {
const bool registered = eng::RegisterComponent<UIActiveObject>("UIActiveObject").Done();
} // namespace
