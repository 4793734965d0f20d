#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Color.h"
#include "engine/ui/PointerEvents.h"

namespace eng {

class Graphic;

/// Base of the widgets that take input (buttons, toggles): interactable switch, pointer state and the colour
/// tint of a target graphic for the normal, highlighted, pressed and disabled states.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    enum class Transition { None = 0, ColorTint = 1 };
    enum class State { Normal, Highlighted, Pressed, Disabled };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    /// The graphic the tint applies to (usually the widget's background image).
    Handle<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// Multiplies the state colours.
    float colorMultiplier = 1.0f;

    /// Interactable, and every canvas group above allows interaction.
    bool IsInteractable() const;
    State CurrentState() const;
    bool isPointerDown() const { return pointerDown; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;

protected:
    /// Applies the tint of the current state to the target graphic.
    void ApplyTransition();

    bool pointerDown = false;
    bool pointerInside = false;
};

} // namespace eng
