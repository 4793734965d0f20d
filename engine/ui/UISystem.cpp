/*
 * Keeps one resolved layout frame for the whole UI and turns its batches into painter calls.
 * InitUI hooks two steps into the engine's frame: one updates the layout and feeds pointer events,
 * the other updates it again and matches painter overlays to batches. When the painter runs an
 * overlay, that batch's graphics fill a draw list, whose commands are then drawn in order. Hooks,
 * overlays, the frame and cached text layouts live in one static state, which ShutdownUI empties.
 */
#include "engine/ui/UISystem.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PrefabLoader.h"
#include "engine/core/Time.h"
#include "engine/render/Painter.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextLayout.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace eng {

namespace {

struct CachedText {
    TextLayout layout;
    long long lastFrame = 0;
};

struct UIState {
    Engine* engine = nullptr;
    std::vector<int> hooks;
    /// One render overlay per batch slot: slot k draws the k-th batch of the current frame.
    std::vector<int> overlays;
    UIFrame frame;
    bool pointerEvents = true;
    // Keyed by the drawing object's instance id; commands without a source share key 0.
    std::unordered_map<std::uint64_t, CachedText> texts;
};

UIState& S() {
    static UIState s;
    return s;
}

// Screen pixels per local unit along the map (uniform scale assumed for text).
float PixelScale(const Affine2& m) {
    // The determinant is the area factor, so its root is a length factor: scaling by 2 both ways
    // gives 4, then 2. Mirrored maps have a negative determinant, hence fabs.
    return std::sqrt(std::fabs(m.Determinant()));
}

PixelRect SourceRect(const Sprite& sprite, const Rect& uv) {
    const PixelRect& r = sprite.rect;
    PixelRect out;
    out.x = r.x + static_cast<int>(std::lround(uv.x * static_cast<float>(r.w)));
    out.w = static_cast<int>(std::lround(uv.w * static_cast<float>(r.w)));
    // uv counts up from the bottom, pixel rows down from the top. With r.y 20, r.h 100, uv.y 0.25
    // and uv.h 0.5, the source starts at row 20 + 25 = 45 and is 50 high.
    out.y = r.y + static_cast<int>(std::lround((1.0f - uv.y - uv.h) * static_cast<float>(r.h)));
    out.h = static_cast<int>(std::lround(uv.h * static_cast<float>(r.h)));
    return out;
}

PixelRect SourceRect(const Texture& texture, const Rect& uv) {
    PixelRect out;
    float w = static_cast<float>(texture.width()), h = static_cast<float>(texture.height());
    out.x = static_cast<int>(std::lround(uv.x * w));
    out.w = static_cast<int>(std::lround(uv.w * w));
    out.y = static_cast<int>(std::lround((1.0f - uv.y - uv.h) * h));
    out.h = static_cast<int>(std::lround(uv.h * h));
    return out;
}

void DrawQuad(Painter& painter, const UIDrawCommand& cmd) {
    Affine2 quad = cmd.transform * Affine2::FromRect(cmd.rect);
    if (!cmd.texture) {
        painter.FillQuad(quad, cmd.color);
        return;
    }
    // A null picture was a flat fill; a sprite without a texture, or an asset of another type,
    // draws nothing.
    if (auto* sprite = dynamic_cast<const Sprite*>(cmd.texture.get())) {
        if (!sprite->texture)
            return;
        // Slicing works from the local rectangle and transform, not the combined quad, and does
        // not read cmd.uv.
        if (cmd.sliced) {
            painter.DrawSpriteSliced(*sprite, cmd.rect, cmd.color, cmd.borderScale, cmd.transform);
            return;
        }
        PixelRect src = SourceRect(*sprite, cmd.uv);
        // A sliver of uv can round to no pixels: 0.004 of 100 is 0.
        if (src.w <= 0 || src.h <= 0)
            return;
        painter.DrawTexture(*sprite->texture, src, quad, cmd.color);
        return;
    }
    if (auto* texture = dynamic_cast<const Texture*>(cmd.texture.get())) {
        PixelRect src = SourceRect(*texture, cmd.uv);
        if (src.w <= 0 || src.h <= 0)
            return;
        painter.DrawTexture(*texture, src, quad, cmd.color);
    }
}

void DrawMesh(Painter& painter, const UIDrawCommand& cmd) {
    const Texture* texture = nullptr;
    PixelRect region{0, 0, 1, 1};
    float texW = 1.0f, texH = 1.0f;
    if (auto* sprite = dynamic_cast<const Sprite*>(cmd.texture.get()); sprite && sprite->texture) {
        texture = sprite->texture.get();
        region = sprite->rect;
        texW = static_cast<float>(texture->width());
        texH = static_cast<float>(texture->height());
    }
    std::vector<PainterVertex> vertices;
    std::vector<int> indices;
    vertices.reserve(cmd.vertices.size());
    for (const UIVertex& v : cmd.vertices) {
        // Maps the sprite's uv into its region of the texture: u 0.5 in a 64-wide region at x 128
        // of a 256-wide texture becomes 160 / 256 = 0.625. Without a texture it stays zero.
        Vec2 uv{0.0f, 0.0f};
        if (texture)
            uv = {(static_cast<float>(region.x) + v.uv.x * static_cast<float>(region.w)) / texW,
                  (static_cast<float>(region.y) + (1.0f - v.uv.y) * static_cast<float>(region.h)) / texH};
        vertices.push_back({v.position, uv, cmd.color});
        // Indices simply count 0, 1, 2 and so on, so each three vertices form a triangle and none
        // are shared.
        indices.push_back(static_cast<int>(indices.size()));
    }
    painter.DrawTriangles(texture, vertices, indices);
}

void DrawText(Painter& painter, const UIDrawCommand& cmd) {
    float s = PixelScale(cmd.transform);
    // Both values end up in divisions or scales below, so a collapsed transform or an empty font
    // size must leave here.
    if (s <= 1e-6f || cmd.fontSize <= 0.0f)
        return;
    TextStyle style;
    style.fontSize = cmd.fontSize;
    // Glyphs are rendered at a whole pixel size; the layout is scaled back to the label's units.
    int px = std::clamp(static_cast<int>(std::lround(cmd.fontSize * s)), 1, 512);
    // Font size 20 at scale 1.33 is 26.6 pixels, rounded to 27, so the layout uses 1.35 pixels per
    // unit.
    style.pixelsPerUnit = static_cast<float>(px) / cmd.fontSize;
    // Alpha is left out of the style and applied in Draw, so a fading label does not change its
    // style each frame.
    style.color = cmd.color.WithAlpha(1.0f);
    style.bold = cmd.bold;
    int column = AnchorColumn(cmd.alignment);
    style.alignment = column == 0   ? TextAlignment::Left
                      : column == 1 ? TextAlignment::Center
                                    : TextAlignment::Right;
    style.wrapWidth = cmd.wrap && cmd.rect.w > 0.0f ? cmd.rect.w : 0.0f;
    style.lineSpacing = cmd.lineSpacing;
    style.richText = cmd.richText;
    std::vector<SpritePtr> sprites;
    for (const AssetPtr& a : cmd.inlineSprites)
        sprites.push_back(std::dynamic_pointer_cast<Sprite>(a));
    std::uint64_t key = cmd.source ? cmd.source->InstanceId() : 0;
    CachedText& cached = S().texts[key];
    cached.lastFrame = Time::frameCount();
    if (!cached.layout.Matches(cmd.text, style, &sprites))
        cached.layout.Build(cmd.text, style, &sprites);
    const TextLayout& layout = cached.layout;
    float perPixel = 1.0f / style.pixelsPerUnit;
    Vec2 f = AnchorFraction(cmd.alignment);
    const Rect& box = cmd.rect;
    Vec2 point{box.x + f.x * box.w, box.yMax() - f.y * box.h};
    // The box runs upwards, so half the text height is added for centred text. Around point (0,
    // 0), an 80 by 20 pixel layout at 0.5 units per pixel starts at (-20, 5).
    Vec2 topLeft{point.x - f.x * layout.alignWidth() * perPixel, point.y + f.y * layout.size().y * perPixel};
    // The negative y scale turns the layout's downward rows into the label's upward axis.
    Affine2 toLocal{perPixel, 0.0f, 0.0f, -perPixel, topLeft.x, topLeft.y};
    layout.Draw(painter, cmd.transform * toLocal, Color(1.0f, 1.0f, 1.0f, cmd.color.a));
}

// Overlay slots follow the frame's batches: slot k draws batch k, at its sorting order.
void SyncOverlays() {
    UIState& s = S();
    size_t want = s.frame.batches.size();
    while (s.overlays.size() < want) {
        size_t slot = s.overlays.size();
        int order = s.frame.batches[slot].sortingOrder;
        int id = Painter::AddOverlay(
            order,
            [slot](Painter& painter) {
                // The batch is looked up when drawing, as layout may have rebuilt the frame since
                // the overlay was added; it may also hold fewer batches by then.
                const UIFrame& frame = S().frame;
                if (slot >= frame.batches.size())
                    return;
                UISystem::Draw(painter, UISystem::BuildDrawList(frame.batches[slot]));
            },
            "ui canvas " + std::to_string(slot));
        s.overlays.push_back(id);
    }
    // Slots go from the end, so the remaining ids still match their batch indices.
    while (s.overlays.size() > want) {
        Painter::RemoveOverlay(s.overlays.back());
        s.overlays.pop_back();
    }
    // A kept slot may now hold another canvas, so its order is set again.
    for (size_t i = 0; i < want; ++i)
        Painter::SetOverlayOrder(s.overlays[i], s.frame.batches[i].sortingOrder);
    // Text layouts of labels not drawn for a while are dropped.
    long long now = Time::frameCount();
    // A label last drawn in frame 100 is kept through frame 220 and dropped at 221.
    std::erase_if(s.texts, [now](const auto& kv) { return now - kv.second.lastFrame > 120; });
}

} // namespace

// Returns false for a missing file without logging, and for unreadable or malformed settings with
// an error. Options are written only once the value has passed, so a failure leaves them as they
// were; a file without safeArea succeeds and changes nothing.
bool LoadUISettings(const std::filesystem::path& file, UIOptions& options) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return false;
    std::string name = PrefabLoader::DisplayName(file);
    Json json;
    std::string error;
    if (!PrefabLoader::ReadJsonFile(file, name, json, error)) {
        Log::Error(error);
        return false;
    }
    if (!json.is_object()) {
        Log::Error(name + ": expected an object of UI settings");
        return false;
    }
    if (auto it = json.find("safeArea"); it != json.end()) {
        SafeAreaInsets insets;
        bool ok = false;
        if (it->is_string()) {
            ok = SafeArea::Parse(it->get<std::string>(), insets);
        } else if (it->is_array() && it->size() == 4) {
            ok = true;
            float v[4];
            for (size_t i = 0; i < 4; ++i) {
                // Once one entry fails, ok stays false and later entries are not read. The number
                // test comes before the conversion.
                ok = ok && (*it)[i].is_number() && (*it)[i].get<float>() >= 0.0f;
                v[i] = ok ? (*it)[i].get<float>() : 0.0f;
            }
            insets = {v[0], v[1], v[2], v[3]};
        }
        if (!ok) {
            Log::Error(name + ": safeArea: expected \"L,T,R,B\" or [L, T, R, B] of pixels from 0 up");
            return false;
        }
        options.safeArea = insets;
    }
    return true;
}

void InitUI(Engine& engine, const UIOptions& options) {
    // Clears an earlier setup first, so a second call does not stack hooks.
    ShutdownUI();
    UIState& s = S();
    s.engine = &engine;
    s.pointerEvents = options.pointerEvents;
    SafeArea::SetInsets(options.safeArea);
    EventSystem::Reset();
    s.hooks.push_back(engine.AddHook(
        FramePhase::Update,
        [] {
            // Layout comes before events, so hit tests see current rectangles.
            UILayout::Update(S().frame);
            if (S().pointerEvents)
                EventSystem::Process(S().frame);
        },
        "ui events"));
    s.hooks.push_back(engine.AddHook(
        FramePhase::LateUpdate,
        [] {
            // Picks up what event handlers and other updates changed, before overlays are matched
            // to the batches.
            UILayout::Update(S().frame);
            SyncOverlays();
        },
        "ui layout"));
}

void ShutdownUI() {
    UIState& s = S();
    // The stored engine is used only while it is still the current one; the comparison itself does
    // not touch the object.
    if (s.engine && Engine::Current() == s.engine)
        for (int id : s.hooks)
            s.engine->RemoveHook(id);
    s.hooks.clear();
    for (int id : s.overlays)
        Painter::RemoveOverlay(id);
    s.overlays.clear();
    s.frame = {};
    // The frame has just been emptied, and Update refills it only on a change, so the kept trees
    // must go too.
    UILayout::ForgetTrees();
    s.texts.clear();
    s.engine = nullptr;
}

const UIFrame& UISystem::CurrentFrame() {
    return S().frame;
}

// The reference points at the shared frame, so later layout passes change what the caller sees.
const UIFrame& UISystem::Resolve() {
    UILayout::Update(S().frame);
    return S().frame;
}

UIDrawList UISystem::BuildDrawList(const UIBatch& batch) {
    UIDrawList list;
    list.sortingOrder = batch.sortingOrder;
    for (const auto& e : batch.graphics) {
        Graphic* g = e.handle.Get();
        // A graphic destroyed or disabled after the layout pass is still listed in the batch.
        if (!g || !g->isActiveAndEnabled())
            continue;
        // An exception costs only this graphic: the rest still draw, and commands it had already
        // added stay in the list.
        try {
            g->Populate(list, e.node);
        } catch (const std::exception& ex) {
            Log::Exception(ex.what(), g->name() + " Populate");
        } catch (...) {
            Log::Exception("unknown exception", g->name() + " Populate");
        }
    }
    return list;
}

std::vector<UIDrawList> UISystem::BuildDrawLists() {
    std::vector<UIDrawList> out;
    for (const UIBatch& b : S().frame.batches)
        out.push_back(BuildDrawList(b));
    return out;
}

void UISystem::Draw(Painter& painter, const UIDrawList& list) {
    for (const UIDrawCommand& cmd : list.commands) {
        if (cmd.clipped) {
            // Leaving before PushClip keeps pushes and pops paired.
            if (cmd.clip.w <= 0.0f || cmd.clip.h <= 0.0f)
                continue;
            painter.PushClip(cmd.clip);
        }
        switch (cmd.kind) {
        case UIDrawCommand::Kind::Quad:
            DrawQuad(painter, cmd);
            break;
        case UIDrawCommand::Kind::Mesh:
            DrawMesh(painter, cmd);
            break;
        case UIDrawCommand::Kind::Text:
            DrawText(painter, cmd);
            break;
        }
        if (cmd.clipped)
            painter.PopClip();
    }
}

// Draws the frame as it stands, bottom batch first, without updating the layout or going through
// the overlays.
void UISystem::DrawAll(Painter& painter) {
    for (const UIDrawList& list : BuildDrawLists())
        Draw(painter, list);
}

} // namespace eng
