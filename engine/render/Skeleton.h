#pragma once

#include "engine/core/Asset.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"
#include "engine/render/Affine2.h"
#include "engine/render/Sprite.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Painter;
struct AssetSource;
using Json = nlohmann::ordered_json;

/// A slot of the skeleton's setup pose: where its picture sits and which picture it shows by default.
struct SkeletonSlotData {
    std::string name;
    /// The picture of the setup pose (null: none).
    SpritePtr attachment;
    /// Position in skeleton space (world units), rotation in degrees, scale.
    Vec2 position{};
    float rotation = 0.0f;
    Vec2 scale{1.0f, 1.0f};
    Color color = Color::White();
};

/// Keys of one property of one slot over an animation.
struct SkeletonTimeline {
    enum class Property { Translate, Rotate, Scale, Color, Attachment };
    struct Key {
        float time = 0.0f;
        Vec2 vector{};
        float number = 0.0f;
        eng::Color color = eng::Color::White();
        /// Attachment keys: the picture shown from this key on (null hides the slot).
        SpritePtr sprite;
    };
    int slot = 0;
    Property property = Property::Translate;
    /// In increasing time.
    std::vector<Key> keys;
};

struct SkeletonEventData {
    float time = 0.0f;
    std::string name;
};

/// A named animation of the skeleton.
struct SkeletonAnimationData {
    std::string name;
    /// Length in seconds.
    float duration = 0.0f;
    std::vector<SkeletonTimeline> timelines;
    std::vector<SkeletonEventData> events;
};

/// The stand-in for skeletal animation data (kind "skeleton", a JSON file; docs/content-formats.md): slots
/// drawn in order, skins that pick the picture of each slot, and named animations that move, turn, scale,
/// tint and swap the slots' pictures over time.
class SkeletonData : public Asset {
public:
    std::vector<SkeletonSlotData> slots;
    /// Skin name -> slot index -> picture (null hides the slot).
    std::map<std::string, std::map<int, SpritePtr>> skins;
    std::vector<SkeletonAnimationData> animations;

    const SkeletonAnimationData* FindAnimation(const std::string& name) const;
    /// -1 when there is no such slot.
    int FindSlot(const std::string& name) const;
    bool HasSkin(const std::string& name) const { return skins.count(name) != 0; }

    /// Builds the data from a parsed file; sprites are loaded by address through the asset catalogue.
    /// Bad parts are logged (naming `origin`) and left out; null with `error` when the document is unusable.
    static std::shared_ptr<SkeletonData> FromJson(const Json& doc, const std::string& origin,
                                                  std::string& error);
    /// Kind "skeleton".
    static AssetPtr Load(const AssetSource& source, std::string& error);
};

using SkeletonDataPtr = std::shared_ptr<const SkeletonData>;

/// The live state of one slot.
struct SkeletonSlot {
    const SkeletonSlotData* data = nullptr;
    SpritePtr attachment;
    Vec2 position{};
    float rotation = 0.0f;
    Vec2 scale{1.0f, 1.0f};
    Color color = Color::White();
};

/// A posed instance of skeleton data: its skin and the current state of every slot.
class Skeleton {
public:
    Skeleton() = default;
    explicit Skeleton(SkeletonDataPtr data);

    const SkeletonDataPtr& data() const { return skeletonData; }
    /// Picks the skin ("" or "default": the setup pictures only) and shows its pictures at once. An
    /// unknown skin is logged and changes nothing; returns false then.
    bool SetSkin(const std::string& name);
    const std::string& skinName() const { return skin; }
    /// Pictures from the skin and colours from the setup pose.
    void SetSlotsToSetupPose();
    /// Positions, rotations and scales from the setup pose.
    void SetBonesToSetupPose();
    void SetToSetupPose() {
        SetBonesToSetupPose();
        SetSlotsToSetupPose();
    }
    /// The picture the skin (else the setup pose) gives slot `index`.
    SpritePtr SkinAttachment(int index) const;

    std::vector<SkeletonSlot>& slots() { return slotStates; }
    const std::vector<SkeletonSlot>& slots() const { return slotStates; }
    SkeletonSlot* FindSlot(const std::string& name);

    /// Multiplies every slot's colour.
    Color color = Color::White();

    /// Box around every shown picture in skeleton space (an empty box at the origin when nothing shows).
    Rect LocalBounds() const;
    /// Draws the slots in order through `toTarget` (skeleton space to target pixels).
    void Draw(Painter& painter, const Affine2& toTarget, Color tint = Color::White()) const;

private:
    SkeletonDataPtr skeletonData;
    std::string skin;
    std::vector<SkeletonSlot> slotStates;
};

} // namespace eng
