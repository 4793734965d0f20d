/*
 * Dresses a stage's backdrop in one pass: Awake runs Setup, which sets draw orders, gradient
 * material, cloud colours and finally sizes and positions. The public fields are the only input
 * and must be filled before Awake, since later changes show only when the matching step is called
 * again. Every step that touches the clouds first checks that the list has three entries, and
 * otherwise leaves them alone. The level id and stage index are just stored here; the balloon
 * reads them through its stage query.
 */
#include "game/Scripts/Game/Background.h"

#include "engine/assets/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/PluginPackages/AddressableImpl/AddressableConstant.h"
#include "game/Scripts/Game/GameController.h"

#include <cmath>

static const bool registered = eng::RegisterComponent<Background>("Background")
                                   .Field("scale", &Background::scale)
                                   .Field("offsetY", &Background::offsetY)
                                   .Field("txtLevelOffsetY", &Background::txtLevelOffsetY)
                                   .Field("topColor", &Background::topColor)
                                   .Field("botColor", &Background::botColor)
                                   .Field("txtLevel", &Background::txtLevel)
                                   .Field("clouds", &Background::clouds)
                                   .Field("screenSize", &Background::screenSize)
                                   .Field("camSize", &Background::camSize)
                                   .Field("levelId", &Background::levelId)
                                   .Field("stageIndex", &Background::stageIndex)
                                   .Done();

namespace {

// The orders run opposite to the clouds' height: cloud 1 sits lowest and has the highest order,
// cloud 0 sits highest and has the lowest of the three. The backdrop stays below them all.
constexpr int kBackdropOrder = -99;
constexpr int kCloud0Order = -98;
constexpr int kCloud2Order = -97;
constexpr int kCloud1Order = -96;

// The transform's own up direction as a unit vector in world space: rotation 0 gives (0, 1), 90
// degrees gives (-1, 0).
eng::Vec2 Up(const eng::Transform* t) {
    const float radians = t->rotation() * eng::Mathf::Deg2Rad;
    return {-std::sin(radians), std::cos(radians)};
}

float WorldHeight(const eng::SpriteRenderer* r) {
    return r ? r->bounds().h : 0.0f;
}

} // namespace

void Background::Awake() {
    Setup();
}

eng::SpriteRenderer* Background::Sprite() const {
    return GetComponent<eng::SpriteRenderer>();
}

// Counts entries only, so a handle in a list of three may still be empty and callers check each
// one. A wrong count is logged on every call, three times in one Setup.
bool Background::HasThreeClouds() const {
    if (clouds.size() == 3)
        return true;
    eng::Log::Info(kCloudsInvalid);
    return false;
}

void Background::Setup() {
    SetLayer();
    SetMaterial();
    SetCloudColor();
    OnScale();
}

void Background::SetLayer() {
    if (eng::SpriteRenderer* sprite = Sprite())
        sprite->sortingOrder = kBackdropOrder;
    if (!HasThreeClouds())
        return;
    if (auto* c = clouds[1].Get())
        c->sortingOrder = kCloud1Order;
    if (auto* c = clouds[2].Get())
        c->sortingOrder = kCloud2Order;
    if (auto* c = clouds[0].Get())
        c->sortingOrder = kCloud0Order;
}

void Background::SetMaterial() {
    eng::SpriteRenderer* sprite = Sprite();
    if (!sprite)
        return;
    sprite->color = eng::Color::White();
    eng::MaterialPtr material;
    // HasInstance comes first because Instance would create a controller merely to read its
    // material.
    if (GameController::HasInstance())
        material = GameController::Instance()->bgMat;
    // A backdrop made before the controller's copy of the material arrived would stay unshaded for its
    // whole life; the loader hands out the one shared material either way.
    if (!material) {
        const std::string address(AddressableImpl::AddressableConstant::MAT_GRADIENT);
        material = eng::Assets::LoadSync<eng::Material>(address);
        // Balances the load above, so it is skipped when the load returned nothing.
        if (material)
            eng::Assets::Release(address);
    }
    sprite->sharedMaterial = material;
    // The two colours go into this renderer's property block, not into the material, because the
    // material is shared: writing them there would recolour every backdrop using it.
    eng::MaterialPropertyBlock block;
    block.SetColor(eng::Material::kGradientBottom, botColor);
    block.SetColor(eng::Material::kGradientTop, topColor);
    sprite->SetPropertyBlock(block);
}

void Background::SetCloudColor() {
    if (!HasThreeClouds())
        return;
    // Cloud 0 is always half-transparent white; only the other two follow the gradient. Changing
    // topColor or botColor later therefore takes both SetMaterial and SetCloudColor to stay
    // matched.
    if (auto* c = clouds[0].Get())
        c->color = eng::Color(1.0f, 1.0f, 1.0f, 0.5f);
    if (auto* c = clouds[1].Get())
        c->color = topColor;
    if (auto* c = clouds[2].Get())
        c->color = botColor;
}

void Background::OnScale() {
    eng::Transform* self = transform();
    self->SetLocalScale(scale);
    const eng::Vec2 s = self->localScale();
    // Cancels the backdrop's scale per axis, so children are not stretched when the stage is not
    // square. With scale (2, 4) a child gets about (0.303, 0.152), which multiplies back to 0.606
    // on both axes. A zero axis gives 0 instead of a division by zero. Every direct child is
    // affected, not only the clouds.
    const eng::Vec2 childScale{s.x != 0.0f ? 1.0f / s.x * kChildScale : 0.0f,
                               s.y != 0.0f ? 1.0f / s.y * kChildScale : 0.0f};
    for (int i = 0; i < self->childCount(); ++i)
        self->GetChild(i)->SetLocalScale(childScale);
    if (!HasThreeClouds())
        return;
    eng::SpriteRenderer* cloud0 = clouds[0].Get();
    eng::SpriteRenderer* cloud1 = clouds[1].Get();
    eng::SpriteRenderer* cloud2 = clouds[2].Get();
    // One empty handle leaves all clouds and the label unplaced, because each position builds on
    // the one before.
    if (!cloud0 || !cloud1 || !cloud2)
        return;
    const eng::Vec2 up = Up(self);
    // Heights are measured after the scaling above, so they match the final sizes.
    const float H = WorldHeight(Sprite());
    const float h = WorldHeight(cloud1);
    // Half of both heights puts the cloud's lower edge on the backdrop's upper edge, then offsetY
    // lifts it. Unrotated at the origin with H = 10, h = 2 and offsetY = 0.5, cloud 1 lands at y
    // 6.5, cloud 2 at 6.85 and cloud 0 at 7.35.
    const eng::Vec2 cloud1Pos = self->position() + up * ((H + h) * 0.5f) + up * offsetY;
    cloud1->transform()->SetPosition(cloud1Pos);
    const eng::Vec2 cloud2Pos = cloud1Pos + up * kCloud2Rise;
    cloud2->transform()->SetPosition(cloud2Pos);
    cloud0->transform()->SetPosition(cloud2Pos + up * kCloud0Rise);
    if (eng::TextMesh* label = txtLevel.Get()) {
        // Read only after cloud 0 has been moved, as the label takes its x and derives its y from
        // it: local y 0.6 with txtLevelOffsetY 0.8 gives 0.2.
        const eng::Vec2 c0 = cloud0->transform()->localPosition();
        const eng::Vec2 anchored{c0.x, txtLevelOffsetY - c0.y};
        // Outside a canvas the anchors meet at the parent's origin, so the anchored position is the local
        // position: keep both, for the renderer and for anyone reading the transform.
        if (eng::RectTransform* rect = label->gameObject()->rectTransform())
            rect->SetAnchoredPosition(anchored);
        label->transform()->SetLocalPosition(anchored);
    }
}

void Background::SetTextLevel(const std::string& text) {
    eng::TextMesh* label = txtLevel.Get();
    if (!label)
        return;
    label->gameObject()->SetActive(!text.empty());
    label->SetText(text);
}

void Background::SetStageInfo(const std::string& _levelId, int _stageIndex) {
    levelId = _levelId;
    stageIndex = _stageIndex;
}

void Background::GetLevelInfo(std::string& outLevelId, int& outStageIndex) const {
    outLevelId = levelId;
    outStageIndex = stageIndex;
}

// The width is fixed and the height follows from the screen's shape: 1080 by 1920 with camSize 9
// gives (4.5, 8). A zero screen height counts as a square screen, a zero width gives a half height
// of 0.
eng::Vec2 Background::GuideHalfExtents() const {
    const float halfWidth = camSize * 0.5f;
    const float aspect = screenSize.y != 0.0f ? screenSize.x / screenSize.y : 1.0f;
    return {halfWidth, aspect != 0.0f ? halfWidth / aspect : 0.0f};
}
