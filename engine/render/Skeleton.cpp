/*
 * Turns a JSON document into shared skeleton data and keeps posed instances of it. Load reads the
 * file and FromJson resolves it in order: slots first, then skins and animations, which refer to
 * slots by name and are stored by index. A Skeleton holds that data and one live state per slot.
 * The setup-pose methods and SetSkin reset those states, code outside may change them through
 * slots(), and LocalBounds and Draw read whatever they hold at that moment. Bad entries are logged
 * and dropped, so one mistake does not lose the whole skeleton.
 */
#include "engine/render/Skeleton.h"

#include "engine/assets/AssetSource.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/Painter.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace eng {

namespace {

// Initialising this constant runs the lambda during static initialisation, which ties the kind
// "skeleton" to its loader without a call from elsewhere. The value itself carries no information.
const bool registered = [] {
    Assets::RegisterKind("skeleton", &SkeletonData::Load);
    return true;
}();

bool Number(const Json& j, float& out) {
    if (!j.is_number())
        return false;
    // The finite check comes after the narrowing, because a number such as 1e300 fits a double but
    // not a float.
    out = j.get<float>();
    return std::isfinite(out);
}

// Exactly two numbers are accepted, so [1, 2, 3] is refused rather than cut short.
bool Pair(const Json& j, Vec2& out) {
    return j.is_array() && j.size() == 2 && Number(j[0], out.x) && Number(j[1], out.y);
}

bool ColorValue(const Json& j, Color& out) {
    return j.is_string() && Color::FromHex(j.get<std::string>().c_str(), out);
}

/// Loads a picture by address; null (logged by the loader and here) when it cannot.
SpritePtr Picture(const Json& j, const std::string& where, bool& ok) {
    // Here ok tells whether the JSON value has a legal form, not whether a picture was found. Null
    // and an address that fails to load both return a null sprite with ok still true, so callers
    // store "shows nothing"; only a value of another type, such as 5, clears it.
    ok = true;
    if (j.is_null())
        return nullptr;
    if (!j.is_string()) {
        ok = false;
        Log::Error(where + ": a picture is a sprite address such as \"Sheet[name]\", or null");
        return nullptr;
    }
    SpritePtr sprite = Assets::LoadSync<Sprite>(j.get<std::string>());
    if (!sprite)
        Log::Error(where + ": the slot shows nothing instead of \"" + j.get<std::string>() + "\"");
    return sprite;
}

} // namespace

const SkeletonAnimationData* SkeletonData::FindAnimation(const std::string& name) const {
    for (const auto& a : animations)
        if (a.name == name)
            return &a;
    return nullptr;
}

int SkeletonData::FindSlot(const std::string& name) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == name)
            return static_cast<int>(i);
    return -1;
}

std::shared_ptr<SkeletonData> SkeletonData::FromJson(const Json& doc, const std::string& origin,
                                                     std::string& error) {
    // The one condition that makes the whole document unusable. An empty "slots" array passes and
    // gives a skeleton without slots.
    if (!doc.is_object() || !doc.contains("slots") || !doc["slots"].is_array()) {
        error = "a skeleton is an object with \"slots\": [...]";
        return nullptr;
    }
    auto data = std::make_shared<SkeletonData>();
    for (size_t i = 0; i < doc["slots"].size(); ++i) {
        const Json& s = doc["slots"][i];
        const std::string where = origin + ": slots[" + std::to_string(i) + "]";
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() ||
            s["name"].get<std::string>().empty()) {
            Log::Error(where + ": a slot needs a \"name\"; skipped");
            continue;
        }
        SkeletonSlotData slot;
        slot.name = s["name"].get<std::string>();
        // Skins and timelines find slots by name, so names have to be unique; the first slot with
        // a name wins.
        if (data->FindSlot(slot.name) >= 0) {
            Log::Error(where + ": a second slot named '" + slot.name + "'; skipped");
            continue;
        }
        bool good = true;
        if (s.contains("attachment"))
            slot.attachment = Picture(s["attachment"], where, good);
        if (s.contains("position") && !Pair(s["position"], slot.position))
            Log::Error(where + ": \"position\" must be [x, y]; using [0, 0]");
        if (s.contains("rotation") && !Number(s["rotation"], slot.rotation))
            Log::Error(where + ": \"rotation\" must be a number; using 0");
        if (s.contains("scale") && !Pair(s["scale"], slot.scale))
            Log::Error(where + ": \"scale\" must be [x, y]; using [1, 1]");
        if (s.contains("color") && !ColorValue(s["color"], slot.color))
            Log::Error(where + ": \"color\" must be \"#RRGGBB[AA]\"; using white");
        // A skipped slot leaves no gap, so an index into data->slots can differ from the index in
        // the file. With a, a nameless entry and c, slot c is slots[2] in log messages but index 1
        // here. Skins, timelines and live states use the latter, and the order is also the drawing
        // order.
        data->slots.push_back(std::move(slot));
    }
    if (auto skins = doc.find("skins"); skins != doc.end()) {
        if (!skins->is_object())
            Log::Error(origin + ": \"skins\" must be an object of skin: {slot: picture}");
        // The object test is repeated in the loop condition because key() throws on iterators of
        // anything but an object.
        for (auto it = skins->begin(); skins->is_object() && it != skins->end(); ++it) {
            // The entry is created even if no slot ends up in it. HasSkin then finds the skin, and
            // its slots fall back as SkinAttachment describes.
            auto& skin = data->skins[it.key()];
            if (!it->is_object()) {
                Log::Error(origin + ": skin '" + it.key() + "' must be an object of slot: picture");
                continue;
            }
            for (auto entry = it->begin(); entry != it->end(); ++entry) {
                int slot = data->FindSlot(entry.key());
                const std::string where = origin + ": skin '" + it.key() + "', slot '" + entry.key() + "'";
                if (slot < 0) {
                    Log::Error(where + ": no such slot; ignored");
                    continue;
                }
                bool good = true;
                SpritePtr picture = Picture(entry.value(), where, good);
                // A null picture is stored on purpose: it hides the slot, whereas leaving the slot
                // out makes it fall back to another picture.
                if (good)
                    skin[slot] = picture;
            }
        }
    }
    if (auto anims = doc.find("animations"); anims != doc.end()) {
        if (!anims->is_object())
            Log::Error(origin + ": \"animations\" must be an object of name: animation");
        for (auto it = anims->begin(); anims->is_object() && it != anims->end(); ++it) {
            const std::string where = origin + ": animation '" + it.key() + "'";
            SkeletonAnimationData anim;
            anim.name = it.key();
            // contains() has to come before the lookup, since operator[] on const JSON must not be
            // given a missing key. A duration of 0 is accepted.
            if (!it->is_object() || !it->contains("duration") || !Number((*it)["duration"], anim.duration) ||
                anim.duration < 0.0f) {
                Log::Error(where + ": needs a \"duration\" in seconds (0 or more); skipped");
                continue;
            }
            for (const Json& t : it->value("timelines", Json::array())) {
                SkeletonTimeline line;
                std::string prop = t.value("property", std::string());
                int slot = t.contains("slot") && t["slot"].is_string()
                               ? data->FindSlot(t["slot"].get<std::string>())
                               : -1;
                if (slot < 0) {
                    Log::Error(where + ": a timeline names no known \"slot\"; skipped");
                    continue;
                }
                line.slot = slot;
                if (prop == "translate")
                    line.property = SkeletonTimeline::Property::Translate;
                else if (prop == "rotate")
                    line.property = SkeletonTimeline::Property::Rotate;
                else if (prop == "scale")
                    line.property = SkeletonTimeline::Property::Scale;
                else if (prop == "color")
                    line.property = SkeletonTimeline::Property::Color;
                else if (prop == "attachment")
                    line.property = SkeletonTimeline::Property::Attachment;
                else {
                    Log::Error(where + ": unknown timeline property \"" + prop +
                               "\" (translate, rotate, scale, color, attachment); skipped");
                    continue;
                }
                // A timeline without keys is refused, so stored timelines have at least one key.
                // When the test fails, the loop below runs over an empty array.
                bool good = t.contains("keys") && t["keys"].is_array() && !t["keys"].empty();
                for (const Json& k : good ? t["keys"] : Json::array()) {
                    SkeletonTimeline::Key key;
                    if (!k.is_array() || k.size() != 2 || !Number(k[0], key.time)) {
                        good = false;
                        break;
                    }
                    const Json& v = k[1];
                    switch (line.property) {
                    case SkeletonTimeline::Property::Translate:
                    case SkeletonTimeline::Property::Scale:
                        good = Pair(v, key.vector);
                        break;
                    case SkeletonTimeline::Property::Rotate:
                        good = Number(v, key.number);
                        break;
                    case SkeletonTimeline::Property::Color:
                        good = ColorValue(v, key.color);
                        break;
                    case SkeletonTimeline::Property::Attachment:
                        // A picture that cannot be loaded still makes a valid key, one that hides
                        // the slot from its time on.
                        key.sprite = Picture(v, where, good);
                        break;
                    }
                    // Times may repeat but not go back: 0, 0.5, 0.5 is accepted, while 0, 0.5, 0.2
                    // fails at the third key.
                    if (!good || (!line.keys.empty() && key.time < line.keys.back().time)) {
                        good = false;
                        break;
                    }
                    line.keys.push_back(std::move(key));
                }
                // One bad key drops the entire timeline, not just that key; the animation keeps
                // its other timelines.
                if (!good) {
                    Log::Error(where + ", slot '" + data->slots[slot].name + "' " + prop +
                               ": keys must be [[time, value], ...] in increasing time; skipped");
                    continue;
                }
                anim.timelines.push_back(std::move(line));
            }
            for (const Json& e : it->value("events", Json::array())) {
                SkeletonEventData ev;
                if (!e.is_object() || !e.contains("time") || !Number(e["time"], ev.time) ||
                    !e.contains("name") || !e["name"].is_string()) {
                    Log::Error(where + ": an event is {\"time\": seconds, \"name\": \"...\"}; skipped");
                    continue;
                }
                ev.name = e["name"].get<std::string>();
                anim.events.push_back(std::move(ev));
            }
            // Unlike keys, events may be listed in any order. The stable sort keeps events that
            // share a time in file order.
            std::stable_sort(
                anim.events.begin(), anim.events.end(),
                [](const SkeletonEventData& a, const SkeletonEventData& b) { return a.time < b.time; });
            data->animations.push_back(std::move(anim));
        }
    }
    return data;
}

// The error returns use the comma operator: the message is assigned first, then the null pointer
// is returned.
AssetPtr SkeletonData::Load(const AssetSource& source, std::string& error) {
    if (source.file.empty())
        return error = "a skeleton entry needs a \"file\"", nullptr;
    std::ifstream in(source.file, std::ios::binary);
    if (!in)
        return error = "cannot open " + source.file.string(), nullptr;
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions switched off, malformed text gives a discarded value, which is tested next.
    Json doc = Json::parse(text.str(), nullptr, false);
    if (doc.is_discarded())
        return error = source.file.string() + " is not valid JSON", nullptr;
    return FromJson(doc, source.file.filename().string(), error);
}

// Each live slot keeps a raw pointer into skeletonData->slots. The shared pointer held here keeps
// that vector alive, and its size must not change afterwards. The pointers are set before
// SetToSetupPose, which reads through them. With null data there are no slots, so the loops in the
// other methods do nothing.
Skeleton::Skeleton(SkeletonDataPtr data) : skeletonData(std::move(data)) {
    if (!skeletonData)
        return;
    slotStates.resize(skeletonData->slots.size());
    for (size_t i = 0; i < slotStates.size(); ++i)
        slotStates[i].data = &skeletonData->slots[i];
    SetToSetupPose();
}

// Both "" and "default" are stored as an empty name. Success replaces the picture of every slot,
// including one an animation had swapped in, but leaves colours and positions as they are.
bool Skeleton::SetSkin(const std::string& name) {
    if (!skeletonData)
        return false;
    if (!name.empty() && name != "default" && !skeletonData->HasSkin(name)) {
        Log::Error("Skeleton '" + skeletonData->address + "': no skin named '" + name +
                   "'; the skin stays '" + skin + "'");
        return false;
    }
    skin = name == "default" ? std::string() : name;
    for (size_t i = 0; i < slotStates.size(); ++i)
        slotStates[i].attachment = SkinAttachment(static_cast<int>(i));
    return true;
}

// Looks in the chosen skin, then in a skin called "default" if the data has one, then at the
// slot's own picture. The first entry found wins even when it is null: if skin "red" maps slot 2
// to null, slot 2 stays hidden although it has a setup picture.
SpritePtr Skeleton::SkinAttachment(int index) const {
    if (!skeletonData || index < 0 || static_cast<size_t>(index) >= skeletonData->slots.size())
        return nullptr;
    if (!skin.empty())
        if (auto s = skeletonData->skins.find(skin); s != skeletonData->skins.end())
            if (auto a = s->second.find(index); a != s->second.end())
                return a->second;
    if (auto s = skeletonData->skins.find("default"); s != skeletonData->skins.end())
        if (auto a = s->second.find(index); a != s->second.end())
            return a->second;
    return skeletonData->slots[index].attachment;
}

void Skeleton::SetSlotsToSetupPose() {
    for (size_t i = 0; i < slotStates.size(); ++i) {
        slotStates[i].attachment = SkinAttachment(static_cast<int>(i));
        slotStates[i].color = slotStates[i].data->color;
    }
}

void Skeleton::SetBonesToSetupPose() {
    for (auto& s : slotStates) {
        s.position = s.data->position;
        s.rotation = s.data->rotation;
        s.scale = s.data->scale;
    }
}

// The pointer leads into slotStates, so changes through it show in the next Draw; it is valid only
// while that vector is not resized or replaced.
SkeletonSlot* Skeleton::FindSlot(const std::string& name) {
    for (auto& s : slotStates)
        if (s.data->name == name)
            return &s;
    return nullptr;
}

Rect Skeleton::LocalBounds() const {
    bool any = false;
    Rect box;
    for (const auto& s : slotStates) {
        if (!s.attachment)
            continue;
        Rect r = Affine2::TRS(s.position, s.rotation, s.scale).TransformRect(s.attachment->localBounds());
        // The first box replaces the empty one instead of being joined to it; otherwise a lone
        // picture from (2, 2) to (3, 3) could give a box reaching back to the origin.
        box = any ? Rect::Union(box, r) : r;
        any = true;
    }
    return box;
}

void Skeleton::Draw(Painter& painter, const Affine2& toTarget, Color tint) const {
    for (const auto& s : slotStates) {
        if (!s.attachment || !s.attachment->texture)
            continue;
        // The three colours multiply, so alphas of 0.5, 0.5 and 1 draw at 0.25. A slot faded to
        // zero is skipped but still counts in LocalBounds.
        Color c = s.color * color * tint;
        if (c.a <= 0.0f)
            continue;
        // Read from right to left: the picture's rectangle around its pivot, then the slot's pose
        // in skeleton space, then the way to the target. Swapping factors would turn the picture
        // about the wrong point.
        Affine2 quad = toTarget * Affine2::TRS(s.position, s.rotation, s.scale) *
                       Affine2::FromRect(s.attachment->localBounds());
        painter.DrawSprite(*s.attachment, quad, c);
    }
}

} // namespace eng
