/*
 * Runs the hand hint as one endless tween, restarted from the start point at each call.
 */
#include "game/Scripts/Game/Tuts.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

void Tuts::ShowTutorial(eng::Vec2 startPos, eng::Vec2 endPos, eng::LoopType loopType) {
    eng::Transform* picture = hand.Get();
    if (!picture)
        return;
    // An endless tween left running would fight the new one over the position.
    eng::Tween::Kill(picture);
    picture->SetPosition(startPos);
    eng::Tween::Move(picture, endPos, 1.0f).SetLoops(-1, loopType).SetEase(eng::Ease::Linear).SetUpdate(true);
}

namespace {
const bool registered = eng::RegisterComponent<Tuts>("Tuts").Field("hand", &Tuts::hand).Done();
} // namespace
