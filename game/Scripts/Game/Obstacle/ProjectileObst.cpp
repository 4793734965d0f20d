/*
 * Checks a shot once per ManualUpdate against a line under the main camera's view and destroys its
 * object on the spot when it is lower. Callers must not touch the shot after that call unless they
 * look it up again.
 */
#include "game/Scripts/Game/Obstacle/ProjectileObst.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"

static const bool registered = eng::RegisterComponent<ProjectileObst>("ProjectileObst")
                                   .Base("Obstacle")
                                   .Field("rb2D", &ProjectileObst::rb2D)
                                   .Done();

void ProjectileObst::ManualUpdate() {
    SelfDestroy();
}

void ProjectileObst::AddForce(eng::Vec2 force) {
    if (rb2D)
        rb2D->AddForce(force, eng::ForceMode2D::Force);
}

void ProjectileObst::SelfDestroy() {
    const eng::Camera* cam = eng::Camera::main();
    if (!cam)
        return;
    // A camera at 10 with half-height 5 puts the line at 4.5; a shot at exactly 4.5 stays.
    const float killY = cam->transform()->position().y - cam->orthographicSize - kKillMargin;
    // Last statement: the object, this component with it, is gone when DestroyImmediate returns.
    if (transform()->position().y < killY)
        eng::DestroyImmediate(gameObject());
}
