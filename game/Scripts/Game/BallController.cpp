/*
 * Carries the balloon through binding, bursting and revival, and answers which stage it is over.
 * Setup has to run first, since it finds the collider that the shield, the stage query and the
 * size all use. An obstacle contact starts IEOnDead, which sets isDead, shows the burst and, after
 * a delay, passes control to GameController. Setup or OnRevice clears the flag again. Both stage
 * lookups go through BackdropUnder and work from the balloon's current position, so nothing is
 * cached between calls.
 */
#include "game/Scripts/Game/BallController.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SkeletonAnimation.h"
#include "game/PluginPackages/TabulaImpl/Ball.h"
#include "game/Scripts/Game/Background.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/Obstacle/Obstacle.h"
#include "game/Scripts/Game/SoundController.h"
#include "game/Scripts/Game/Stage.h"
#include "game/Scripts/Global/GlobalFunction.h"

static const bool registered = eng::RegisterComponent<BallController>("BallController")
                                   .Field("view", &BallController::view)
                                   .Field("deadVFX", &BallController::deadVFX)
                                   .Done();

namespace {

constexpr const char* kNoCollider = "<color=red>Ball has no circle collider!!!</color>";
constexpr const char* kNoView = "<color=red>Ball has no view!!!</color>";
constexpr const char* kRespawnTag = "Respawn";
constexpr const char* kBackgroundLayer = "Background";
/// A balloon without its collider still asks about the point it stands on.
constexpr float kPointQueryRadius = 0.01f;

} // namespace

// A null row is accepted: the collider is still bound, but LoadSkin returns early and the skeleton
// keeps its present skin and visibility.
void BallController::Setup(const TabulaImpl::Ball* ball) {
    data = ball;
    isDead = false;
    eng::SkeletonAnimation* skeleton = view.Get();
    circleCollider = skeleton ? skeleton->GetComponent<eng::CircleCollider2D>() : nullptr;
    if (!skeleton)
        eng::Log::Info(kNoView);
    else if (!circleCollider)
        eng::Log::Info(kNoCollider);
    // Keeps the balloon animating while the game's time scale is slowed or zero.
    if (skeleton)
        skeleton->unscaledTime = true;
    LoadSkin();
}

void BallController::LoadSkin() {
    if (!data || data->SkinName.empty())
        return;
    eng::SkeletonAnimation* skeleton = view.Get();
    if (!skeleton)
        return;
    skeleton->animationState.SetAnimation(0, kAnimationName, true);
    skeleton->skeleton.SetSkin(data->SkinName);
    // The reset makes the slots take their attachments from the new skin instead of keeping those
    // of the old one. It also discards the animated pose, so the animation is applied again before
    // the view is switched on.
    skeleton->skeleton.SetSlotsToSetupPose();
    skeleton->animationState.Apply(skeleton->skeleton);
    skeleton->SetEnabled(true);
}

// Leaves the collider alone; within this class only ShieldDeactive switches it back on.
void BallController::OnRevice() {
    isDead = false;
    if (eng::SkeletonAnimation* skeleton = view.Get())
        skeleton->SetEnabled(true);
    std::vector<eng::ParticleEmitter*> effects = GetComponentsInChildren<eng::ParticleEmitter>(false);
    // Removes each emitter's whole object, so an emitter found under the balloon for any other
    // purpose goes as well.
    for (auto it = effects.rbegin(); it != effects.rend(); ++it)
        eng::Destroy((*it)->gameObject());
}

void BallController::ShieldActive() {
    if (eng::CircleCollider2D* c = circleCollider.Get())
        c->SetEnabled(false);
}

void BallController::ShieldDeactive() {
    if (eng::CircleCollider2D* c = circleCollider.Get())
        c->SetEnabled(true);
}

// The radius is a stored value, so the stage query keeps its size while the shield has the
// collider switched off.
float BallController::QueryRadius() const {
    const eng::CircleCollider2D* c = circleCollider.Get();
    return c ? c->radius : kPointQueryRadius;
}

Background* BallController::BackdropUnder() const {
    const int mask = eng::LayerMask::GetMask({kBackgroundLayer});
    // One hit decides: where the circle touches two backdrops, the physics query picks which is
    // reported. The Background must sit on the same object as the collider that was hit.
    eng::Collider2D* hit = eng::Physics2D::OverlapCircle(transform()->position(), QueryRadius(), mask);
    return hit ? hit->GetComponent<Background>() : nullptr;
}

void BallController::GetPlayingLevel(int& stageIndex, std::string& levelId) const {
    // Both outputs are reset first, so a caller's old values never survive a miss.
    stageIndex = -1;
    levelId.clear();
    if (const Background* backdrop = BackdropUnder()) {
        levelId = backdrop->levelId;
        stageIndex = backdrop->stageIndex;
    }
}

Stage* BallController::GetPlayingStage() const {
    const Background* backdrop = BackdropUnder();
    // Also null when the backdrop has no Stage above it in the hierarchy.
    return backdrop ? backdrop->GetComponentInParent<Stage>() : nullptr;
}

eng::Vec2 BallController::GetCenterPos() const {
    const eng::SkeletonAnimation* skeleton = view.Get();
    return skeleton ? skeleton->bounds().Center() : transform()->position();
}

float BallController::GetColliderSize() const {
    const eng::CircleCollider2D* c = circleCollider.Get();
    // Unlike QueryRadius, which falls back to a tiny radius so that its query still works, this
    // reports the missing collider as 0.
    if (!c) {
        eng::Log::Info(kNoCollider);
        return 0.0f;
    }
    return c->radius;
}

eng::Routine BallController::IEOnDead() {
    // Set before the wait, so that further contacts during the delay are ignored.
    isDead = true;
    GlobalFunction::Instance()->Vibrator(ImpactFeedbackStyle::Heavy);
    SoundController::PlaySFX(SFX::SFXBreakBall, 1.0f, false);
    if (deadVFX) {
        // The effect is made a child of the balloon, which is how OnRevice finds it later.
        if (eng::GameObject* effect = deadVFX->Instantiate(transform())) {
            effect->transform()->SetLocalRotation(0.0f);
            effect->transform()->SetLocalPosition({0.0f, 0.0f});
        }
    }
    if (eng::SkeletonAnimation* skeleton = view.Get())
        skeleton->SetEnabled(false);
    // Real time, so the delay ends even if the game's time scale is zero.
    co_await eng::WaitForSecondsRealtime{kDeathDelay};
    GameController::Instance()->OnDead();
}

void BallController::OnCollisionEnter2D(const eng::Collision2D& collision) {
    if (!collision.gameObject || !collision.gameObject->GetComponent<Obstacle>())
        return;
    if (isDead || GameController::Instance()->booster == Booster::Shield)
        return;
    // Keeps a single death routine running, and with it OnDead called once per burst. It also ends
    // any other routine started on this component.
    StopAllCoroutines();
    StartCoroutine(IEOnDead());
}

void BallController::OnTriggerEnter2D(eng::Collider2D* other) {
    if (!other || !other->gameObject() || !other->gameObject()->CompareTag(kRespawnTag))
        return;
    // The touched marker is used up, so it does not report the same spawn position again later.
    eng::Destroy(other->gameObject());
    GameController::Instance()->OnReachSpawnPos();
}
