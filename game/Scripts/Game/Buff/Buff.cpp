/*
 * Lets the protector collect a pickup by touch, logging the kind and running its effect before the
 * object is destroyed.
 */
#include "game/Scripts/Game/Buff/Buff.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Scripts/Game/Buff/Freeze.h"
#include "game/Scripts/Game/Buff/Shield.h"
#include "game/Scripts/Game/Buff/ShockWave.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/Scripts/Game/SoundController.h"
#include "game/Scripts/Global/Constant.h"

namespace {

// The kind is read from the object's dynamic type, as Buff has no field for it. ShockWave reports
// as "Bomb", and a new subclass reports "None" until it gets a cast here.
const char* KindName(const Buff& buff) {
    if (dynamic_cast<const Shield*>(&buff))
        return "Shield";
    if (dynamic_cast<const ShockWave*>(&buff))
        return "Bomb";
    if (dynamic_cast<const Freeze*>(&buff))
        return "Freeze";
    return "None";
}

} // namespace

void Buff::OnTriggerEnter2D(eng::Collider2D* other) {
    // A pickup already marked for destruction ignores further touches; otherwise a second contact
    // before it disappears would run Active twice.
    if (!other || !other->gameObject() || gameObject()->destroyRequested())
        return;
    if (!other->gameObject()->CompareTag(std::string(Constant::TAG_PROTECTOR)))
        return;
    SoundController::PlaySFX(SFX::SFXHitBooster, 1.0f, false);
    RunEvents::Post("booster_picked", {{"kind", KindName(*this)}});
    Active();
    eng::Destroy(gameObject());
}

namespace {
const bool registered = eng::RegisterComponent<Buff>("Buff")
                            .Field("view", &Buff::view)
                            .Field("rb2D", &Buff::rb2D)
                            .Field("buffVFX", &Buff::buffVFX)
                            .Done();
// Statics in one source file initialise from top to bottom, so "Buff" is registered before it is
// named as the base here.
const bool freezeRegistered = eng::RegisterComponent<Freeze>("Freeze").Base("Buff").Done();
} // namespace
