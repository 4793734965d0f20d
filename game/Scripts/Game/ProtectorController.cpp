/*
 * Turns the first touch into a speed-limited, screen-bound move of the protector's body. Setup
 * must run first, since it stores the row, the edge margin and the camera's half extents that each
 * drag step reads. ManualUpdate then clears the body's velocity and calls Move, which fills a
 * MoveSystem with plain values, runs it and passes the result to the body.
 */
#include "game/Scripts/Game/ProtectorController.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/PluginPackages/TabulaImpl/Protector.h"

#include <algorithm>
#include <cmath>

static const bool registered = eng::RegisterComponent<ProtectorController>("ProtectorController")
                                   .Field("view", &ProtectorController::view)
                                   .Field("rb2D", &ProtectorController::rb2D)
                                   .Done();

void ProtectorController::MoveSystem::Execute() {
    // The clamp comes after the step, so a finger beyond the view still slides the protector along
    // the edge.
    if (!nextPos)
        return;
    *nextPos = ClaimInScreen(MoveTowards(curPos, targetPos, moveSpeed * deltaTime), protectorSize);
}

eng::Vec2 ProtectorController::MoveSystem::MoveTowards(eng::Vec2 current, eng::Vec2 target,
                                                       float maxDistanceDelta) {
    const eng::Vec2 d = target - current;
    const float q = d.y * d.y + d.x * d.x;
    // A zero distance must return here, or the division below would be by zero. From (0, 0)
    // towards (3, 4) with a limit of 1, q is 25 and the step ends at (0.6, 0.8); with a limit of 5
    // or more the target itself is returned, so there is no overshoot.
    if (q == 0.0f || (maxDistanceDelta >= 0.0f && q <= maxDistanceDelta * maxDistanceDelta))
        return target;
    return current + d / std::sqrt(q) * maxDistanceDelta;
}

eng::Vec2 ProtectorController::MoveSystem::ClaimInScreen(eng::Vec2 point, eng::Vec2 size) const {
    // With the camera at 0, a half-width of 5 and a margin of 1, an x of 7 becomes 4 and an x of
    // -7 becomes -4.
    return {std::max(camPos.x - camSize.x + size.x, std::min(camPos.x + camSize.x - size.x, point.x)),
            std::max(camPos.y - camSize.y + size.y, std::min(camPos.y + camSize.y - size.y, point.y))};
}

void ProtectorController::Setup(const TabulaImpl::Protector* protector) {
    data = protector;
    eng::SpriteRenderer* picture = view.Get();
    if (picture) {
        const eng::Rect b = picture->bounds();
        // The bounds are read before the row's scale is set below, so the margin reflects the
        // scale the picture had on entry.
        size = (b.w + b.h) * 0.5f;
    }
    eng::Camera* cam = eng::Camera::main();
    if (cam)
        camSize = {cam->orthographicSize * cam->aspect(), cam->orthographicSize};
    if (picture && data)
        picture->transform()->SetLocalScale({data->Size, data->Size});
    if (!data)
        eng::Log::Info("<color=red>Protector data is null!</color>");
    if (cam)
        transform()->SetPosition(cam->transform()->position());
}

void ProtectorController::ManualUpdate() {
    // Done even without a touch, so a push from a contact does not leave the protector drifting
    // between drags.
    if (eng::Rigidbody2D* body = rb2D.Get())
        body->SetVelocity({0.0f, 0.0f});
    Move();
}

void ProtectorController::Move() {
    if (eng::Input::touchCount() == 0)
        return;
    eng::Camera* cam = eng::Camera::main();
    if (!cam)
        return;
    const eng::Touch touch = eng::Input::GetTouch(0);
    const eng::Vec2 finger = cam->ScreenToWorldPoint(touch.position);
    const eng::Vec2 here = transform()->position();
    // On the first frame finger plus offset equals the current position, so the protector does not
    // jump under the finger.
    if (touch.phase == eng::TouchPhase::Began)
        offset = here - finger;

    eng::Vec2 result{};
    MoveSystem job;
    job.targetPos = finger + offset;
    job.curPos = here;
    job.protectorSize = {size, size};
    job.nextPos = &result;
    job.camSize = camSize;
    job.camPos = cam->transform()->position();
    job.deltaTime = eng::Time::deltaTime();
    // Without a row the speed is 0: the protector stays where it is, apart from being clamped into
    // the view.
    job.moveSpeed = data ? data->MoveSpeed : 0.0f;
    job.Execute();

    if (eng::Rigidbody2D* body = rb2D.Get())
        body->MovePosition(result);
}

void ProtectorController::ShieldActive() {
    if (eng::SpriteRenderer* picture = view.Get())
        if (auto* collider = picture->GetComponent<eng::Collider2D>())
            collider->SetEnabled(false);
}

void ProtectorController::ShieldDeactive() {
    if (eng::SpriteRenderer* picture = view.Get())
        if (auto* collider = picture->GetComponent<eng::Collider2D>())
            collider->SetEnabled(true);
}
