// Lets tweens fade UI elements (Tween::Fade on an object, TweenAnimation of type Fade): a canvas group is
// taken first, so a panel with one fades as a whole; otherwise the object's graphic (image, label, raw
// image).

#include "engine/tween/FadeTargets.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace eng {

namespace {
bool Register() {
    FadeTargets::Register<CanvasGroup>([](const CanvasGroup& g) { return g.alpha; },
                                       [](CanvasGroup& g, float a) { g.alpha = a; });
    FadeTargets::Register<Graphic>([](const Graphic& g) { return g.GetAlpha(); },
                                   [](Graphic& g, float a) { g.SetAlpha(a); });
    return true;
}
const bool registered = Register();
} // namespace

} // namespace eng
