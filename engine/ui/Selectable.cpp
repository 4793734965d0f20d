/*
 * Derives one of four states from the interactable switch, the canvas groups above and two pointer
 * flags, and writes the matching tint to the target graphic. The state itself is not stored:
 * pointer events flip a flag and reapply the tint at once, while LateUpdate reapplies it to catch
 * changes that raise no event, such as a group being switched off.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace eng {

bool Selectable::IsInteractable() const {
    if (!interactable)
        return false;
    // The walk starts at the object itself, so a group beside this component counts too. Disabled
    // groups have no say.
    for (const GameObject* g = gameObject(); g; g = g->parentObject()) {
        bool stop = false;
        for (const auto& component : g->components()) {
            const auto* group = FastCast<const CanvasGroup>(component.get());
            if (!group || !group->enabled())
                continue;
            if (!group->interactable)
                return false;
            // Only marks the stop, so the object's remaining components are still checked before
            // the walk ends.
            if (group->ignoreParentGroups)
                stop = true;
        }
        if (stop)
            break;
    }
    return true;
}

Selectable::State Selectable::CurrentState() const {
    if (!IsInteractable())
        return State::Disabled;
    // The order sets the priority: disabled beats any pointer state, and a press shows only while
    // the pointer is inside. Sliding off gives Normal, and sliding back before release gives
    // Pressed again.
    if (pointerDown && pointerInside)
        return State::Pressed;
    if (pointerInside)
        return State::Highlighted;
    return State::Normal;
}

void Selectable::Awake() {
    // A target assigned beforehand is kept; otherwise the graphic on the same object is used, if
    // there is one.
    if (!targetGraphic)
        targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    ApplyTransition();
}

void Selectable::OnDisable() {
    // Without this reset, a widget disabled in mid-press could come back looking pressed.
    pointerDown = false;
    pointerInside = false;
    if (Graphic* g = targetGraphic.Get(); g && transition == Transition::ColorTint)
        g->tint = Color::White();
}

void Selectable::LateUpdate() {
    ApplyTransition();
}

void Selectable::ApplyTransition() {
    if (transition != Transition::ColorTint)
        return;
    Graphic* g = targetGraphic.Get();
    if (!g)
        return;
    Color c = normalColor;
    switch (CurrentState()) {
    case State::Highlighted:
        c = highlightedColor;
        break;
    case State::Pressed:
        c = pressedColor;
        break;
    case State::Disabled:
        c = disabledColor;
        break;
    default:
        break;
    }
    // Alpha is scaled as well: the default disabledColor with colorMultiplier 0.5 gives 0.39 for
    // each colour channel and alpha 0.25.
    g->tint = {c.r * colorMultiplier, c.g * colorMultiplier, c.b * colorMultiplier, c.a * colorMultiplier};
}

void Selectable::OnPointerDown(PointerEventData&) {
    pointerDown = true;
    ApplyTransition();
}
void Selectable::OnPointerUp(PointerEventData&) {
    pointerDown = false;
    ApplyTransition();
}
void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside = true;
    ApplyTransition();
}
void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside = false;
    ApplyTransition();
}

template <> struct EnumNames<Selectable::Transition> {
    static const std::vector<std::pair<Selectable::Transition, const char*>>* Names() {
        static const std::vector<std::pair<Selectable::Transition, const char*>> names = {
            {Selectable::Transition::None, "None"}, {Selectable::Transition::ColorTint, "ColorTint"}};
        return &names;
    }
};

namespace {
const bool registered = RegisterComponent<Selectable>("Selectable")
                            .Field("interactable", &Selectable::interactable)
                            .Field("transition", &Selectable::transition)
                            .Field("targetGraphic", &Selectable::targetGraphic)
                            .Field("normalColor", &Selectable::normalColor)
                            .Field("highlightedColor", &Selectable::highlightedColor)
                            .Field("pressedColor", &Selectable::pressedColor)
                            .Field("disabledColor", &Selectable::disabledColor)
                            .Field("colorMultiplier", &Selectable::colorMultiplier)
                            .Done();
} // namespace

} // namespace eng
