/*
 * Turns JSON sprite descriptions into sheets whose sprites share one atlas texture, and image
 * files into single-sprite textures. Sheet text is first scanned to cut out the sprites' layer
 * lists; the rest is parsed, checked and packed into atlas places at once. The cut text and the
 * places stay in one description captured by the texture's pixel callback, which later parses the
 * layers, rasterises them and copies them into the atlas. The drawing threads only read that
 * description, so they share it without locks. Mistakes in one sprite or layer are logged, while
 * those that spoil the whole sheet come back through `error`.
 */
#include "engine/render/SpriteSheet.h"

#include "engine/assets/AssetSource.h"
#include "engine/assets/Assets.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/render/ImageLibrary.h"
#include "engine/render/Rasterizer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>
#include <thread>

namespace eng {

namespace {

// The bool exists so that its initialiser runs during static initialisation and registers both
// loaders without a call from elsewhere.
const bool registered = [] {
    Assets::RegisterKind("spritesheet", &SpriteSheet::Load);
    Assets::RegisterKind("texture", &SpriteSheet::LoadTexture);
    return true;
}();

// The largest sprite with the largest padding BuildSheet accepts takes 2048 + 2 * 64 = 2176
// pixels, so any one sprite fits a sheet side. Pack's shelves rely on that, so keep it true when
// changing either limit.
constexpr int kMaxSpriteSide = 2048;
constexpr int kMaxSheetSide = 4096;

// A finite number that a float holds (an overflowing 1e400 reads as infinite and is refused here).
bool ReadNumber(const Json& j, float& out) {
    // Strings, booleans and null are turned away here, before get<double>() could throw on them.
    if (!j.is_number())
        return false;
    double d = j.get<double>();
    // The range is checked before the cast because converting a double beyond float's range is
    // undefined. 1e39 is a finite double but larger than the greatest float, about 3.4e38, so it
    // is refused.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        return false;
    out = static_cast<float>(d);
    return true;
}

// Accepts a pair or one number that counts for both axes: 64 reads as (64, 64), [64, 32] as (64,
// 32). Callers that must have a real pair have to check for an array themselves, as the "points"
// reader in ParseLayer does.
bool ReadVec2(const Json& j, Vec2& out) {
    if (j.is_number()) {
        float v = 0;
        if (!ReadNumber(j, v))
            return false;
        out = {v, v};
        return true;
    }
    if (!j.is_array() || j.size() != 2)
        return false;
    return ReadNumber(j[0], out.x) && ReadNumber(j[1], out.y);
}

// Colours come as a hex string or as three or four numbers. The numbers are taken as they are,
// with no clamping to 0..1.
bool ReadColor(const Json& j, Color& out) {
    if (j.is_string())
        return Color::FromHex(j.get<std::string>().c_str(), out);
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Starting from all ones makes a three-number colour opaque, since the loop then leaves
        // the fourth entry alone.
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i)
            if (!ReadNumber(j[i], c[i]))
                return false;
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    return false;
}

// Reads a gradient's stops in order of t, filling `out` anew. Two stops may share the same t,
// since just a decreasing one is refused.
bool ReadStops(const Json& j, std::vector<GradientStop>& out, std::string& error) {
    // Here and in the other readers, the comma expression first assigns the message and then
    // yields false, so one statement both reports and fails.
    if (!j.is_array() || j.size() < 2)
        return error = "\"stops\" needs two or more entries", false;
    out.clear();
    for (size_t i = 0; i < j.size(); ++i) {
        GradientStop stop;
        // A stop without its own position is spread evenly by index: three plain colours get 0/2 =
        // 0, 1/2 = 0.5 and 2/2 = 1. The size check above keeps the divisor at 1 or more.
        stop.t = j.size() > 1 ? static_cast<float>(i) / static_cast<float>(j.size() - 1) : 0.0f;
        const Json& e = j[i];
        bool ok = false;
        if (e.is_string()) {
            // An entry that is an array must be a pair starting with a number, so a colour given
            // as numbers has to be wrapped with its position, as in [0.5, [1, 0, 0]]. A bare [1,
            // 0, 0] has three entries and is refused.
            ok = ReadColor(e, stop.color);
        } else if (e.is_array() && e.size() == 2 && e[0].is_number()) {
            ok = ReadNumber(e[0], stop.t) && ReadColor(e[1], stop.color);
        }
        if (!ok)
            return error = "stops[" + std::to_string(i) + "]: expected \"#RRGGBB[AA]\" or [t, colour]", false;
        // Clamping comes before the order check, so positions 1.2 and then 1.1 both become 1 and
        // pass as equal.
        stop.t = Mathf::Clamp01(stop.t);
        if (!out.empty() && stop.t < out.back().t)
            return error = "stops must be in increasing order of t", false;
        out.push_back(stop);
    }
    return true;
}

// The JSON type picks the reading: null resets the paint to its default, a string or array is a
// solid colour, and an object must be a gradient. ParseLayer puts the name of the key in front of
// any message set here.
bool ReadPaint(const Json& j, Paint& out, std::string& error) {
    if (j.is_null()) {
        out = Paint{};
        return true;
    }
    if (j.is_string() || j.is_array()) {
        Color c;
        if (!ReadColor(j, c))
            return error = "expected a colour \"#RRGGBB[AA]\"", false;
        out = Paint::Solid(c);
        return true;
    }
    if (!j.is_object())
        return error = "expected a colour or a gradient", false;
    // "linear" is looked up first, so an object holding both gradients is read as a linear one.
    if (auto it = j.find("linear"); it != j.end()) {
        out.kind = Paint::Kind::Linear;
        // The order of these tests matters: operator[] on a const Json needs the key to exist, so
        // contains() has to succeed before "from" and "to" are read.
        if (!it->is_object() || !it->contains("from") || !it->contains("to") ||
            !ReadVec2((*it)["from"], out.start) || !ReadVec2((*it)["to"], out.end))
            return error = "a linear gradient needs \"from\": [x, y] and \"to\": [x, y]", false;
        // Missing "stops" become a null Json, which ReadStops refuses with its own message, so
        // absence needs no separate test here.
        return ReadStops(it->value("stops", Json()), out.stops, error);
    }
    if (auto it = j.find("radial"); it != j.end()) {
        out.kind = Paint::Kind::Radial;
        if (!it->is_object() || !it->contains("center") || !ReadVec2((*it)["center"], out.start) ||
            !it->contains("radius") || !ReadNumber((*it)["radius"], out.radius) || out.radius <= 0.0f)
            return error = "a radial gradient needs \"center\": [x, y] and a positive \"radius\"", false;
        return ReadStops(it->value("stops", Json()), out.stops, error);
    }
    return error = "a gradient is {\"linear\": {...}} or {\"radial\": {...}}", false;
}

/// Replaces every "$name" string inside `j` with the template variable of that name.
bool Substitute(Json& j, const Json& vars, std::string& error) {
    // Just a whole string is replaced, so the variable's own type survives: with "vars": {"r":
    // 12}, the string "$r" becomes the number 12. "a$r" and a lone "$" stay as they are.
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s.size() > 1 && s[0] == '$') {
            auto it = vars.find(s.substr(1));
            if (it == vars.end())
                return error = "no value for the template variable \"" + s + "\"", false;
            // The assignment overwrites the string `s` refers to, so `s` must not be used after
            // it. The inserted value is not walked again, so a variable whose value is "$x" stays
            // that text and cannot start an endless replacement.
            j = *it;
        }
        return true;
    }
    if (j.is_array() || j.is_object())
        for (auto& e : j)
            if (!Substitute(e, vars, error))
                return false;
    return true;
}

/// Where in a sheet's file one sprite's "layers" list stands: read when the sheet is first drawn.
struct LayerText {
    // Offsets into the sheet's text rather than pointers, so they stay valid when the string is
    // moved. `begin` is at the opening bracket and `end` is one past the closing one.
    std::size_t begin = 0;
    std::size_t end = 0;
    /// How many layers the list holds.
    std::size_t count = 0;
};

// One sprite's checked description on its way to the atlas. BuildSheet fills it with sides of 1 to
// 2048 pixels, Pack sets `placed`, and DrawIntoAtlas reads it while drawing.
struct PendingSprite {
    std::string name;
    int w = 0;
    int h = 0;
    Vec2 pivot{0.5f, 0.5f};
    float ppu = 100.0f;
    SpriteBorder border;
    /// The layers, read and drawn when the sheet's pixels are first needed: either held as a parsed list
    /// (`deferred` false) or still as text in the sheet's file.
    Json layers;
    // Decides which source counts: when true `text` is used and `layers` stays null, when false
    // `layers` is used and `text` means nothing.
    bool deferred = false;
    LayerText text;
    // The sprite's own pixels in the atlas, without the padding around them.
    PixelRect placed;

    // Gives the number without parsing deferred text, which lets BuildAtlas weigh the sprites
    // before any layers are read.
    std::size_t layerCount() const { return deferred ? text.count : layers.is_array() ? layers.size() : 0; }
};

/// A sheet's sprites waiting for their pixels, with the file text their deferred layers stand in.
struct PendingSheet {
    // The name put in front of logged problems.
    std::string origin;
    // Filled just when layers were deferred; their offsets count from the start of this exact
    // text.
    std::string text;
    std::vector<PendingSprite> sprites;
    int padding = 2;
    int texW = 0;
    int texH = 0;
};

/// Reads one sprite's layers. Problems go to `problems` (logged by the caller, in sprite order).
std::vector<Shape> ReadLayers(const PendingSheet& sheet, const PendingSprite& ps,
                              std::vector<std::string>& problems) {
    const std::string where = sheet.origin + ": sprite '" + ps.name + "'";
    // Declared outside the branch because `list` may point at it until the loop below is done.
    Json parsed;
    const Json* list = &ps.layers;
    if (ps.deferred) {
        std::string why;
        const std::string_view text(sheet.text);
        if (!ParseContentJson(text.substr(ps.text.begin, ps.text.end - ps.text.begin), parsed, why)) {
            // Broken text costs this one sprite its layers. It keeps its atlas place and size, so
            // the sheet's other sprites are not affected.
            problems.push_back(where + ": \"layers\": " + why + "; the sprite is left empty");
            return {};
        }
        list = &parsed;
    }
    std::vector<Shape> shapes;
    // Covers a sprite without any "layers", whose list is still null: it gives no shapes and so
    // draws nothing.
    if (!list->is_array())
        return shapes;
    shapes.reserve(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
        Shape shape;
        std::string why;
        if (!SpriteSheet::ParseLayer((*list)[i], shape, why)) {
            // A bad layer is dropped and the rest still draw in their order; the index in the
            // message is the one in the list as parsed.
            problems.push_back(where + ", layers[" + std::to_string(i) + "]: " + why + "; layer skipped");
            continue;
        }
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

/// Reads and rasterises one sprite and lays it into its place in the atlas. Its padding repeats its edge
/// pixels, so bilinear sampling at the edge of a stretched sprite (a backdrop filling a stage) never fades
/// into the transparent gap: stacked stages stay seamless.
void DrawIntoAtlas(const PendingSheet& sheet, const PendingSprite& ps, std::vector<std::string>& problems,
                   std::vector<std::uint32_t>& atlas) {
    // May run on several threads at once: it reads the shared sheet, appends to a problem list
    // belonging to this sprite alone, and writes to this sprite's slot of the atlas.
    const std::vector<Shape> shapes = ReadLayers(sheet, ps, problems);
    Rasterizer raster(ps.w, ps.h);
    // Shapes are drawn in list order, so later ones are composited over what earlier ones left;
    // "erase" and "atop" layers depend on that order.
    for (const Shape& shape : shapes)
        raster.Draw(shape);
    const std::vector<std::uint32_t> pixels = raster.ToARGB();
    const int padding = sheet.padding, texW = sheet.texW, texH = sheet.texH;
    // The loops run over the padding as well as the sprite. With padding 2 and a width of 10, x
    // goes from -2 to 11.
    for (int y = -padding; y < ps.h + padding; ++y)
        for (int x = -padding; x < ps.w + padding; ++x) {
            int ax = ps.placed.x + x, ay = ps.placed.y + y;
            if (ax < 0 || ay < 0 || ax >= texW || ay >= texH)
                continue;
            // Clamping picks the nearest edge pixel for a padding position: for a width of 10, x =
            // -2 reads column 0 and x = 11 reads column 9. The corners of the padding repeat the
            // corner pixels.
            int sx = std::clamp(x, 0, ps.w - 1), sy = std::clamp(y, 0, ps.h - 1);
            atlas[static_cast<size_t>(ay) * texW + ax] = pixels[static_cast<size_t>(sy) * ps.w + sx];
        }
}

/// Below this many pixels times layers a sheet is drawn on the calling thread alone.
constexpr std::size_t kParallelWork = 256 * 256;
// A ceiling for machines with many cores; the calling thread counts towards it.
constexpr unsigned kMaxRasterThreads = 8;

/// Reads every sprite's layers and rasterises it into the atlas. Sprites own disjoint parts of it (padding
/// included), so a sheet with enough to draw is shared among a few threads, the calling one too, biggest
/// sprites first; each sprite's pixels are the same whichever thread draws it. The layers' problems are
/// logged afterwards on the calling thread, in the file's order.
std::vector<std::uint32_t> BuildAtlas(const PendingSheet& sheet) {
    const std::vector<PendingSprite>& pending = sheet.sprites;
    // Starts out as all zero bits, so places that no sprite or padding covers stay transparent.
    std::vector<std::uint32_t> atlas(static_cast<size_t>(sheet.texW) * sheet.texH, 0u);
    // One list per sprite, created up front, so threads can report without a lock and the messages
    // can be logged in sprite order however the work was shared.
    std::vector<std::vector<std::string>> problems(pending.size());
    // A sprite's cost: its pixels times its layers.
    auto cost = [&](std::size_t i) {
        // The first factor is widened to size_t so the whole product is computed in it. A sprite
        // without layers still counts as one, since its pixels are rasterised and copied anyway.
        // For example, 128 x 128 with 4 layers costs 65536, exactly kParallelWork and so enough
        // for threads.
        return static_cast<std::size_t>(pending[i].w) * pending[i].h *
               std::max<std::size_t>(1, pending[i].layerCount());
    };
    std::size_t work = 0;
    std::vector<std::size_t> order(pending.size());
    for (std::size_t i = 0; i < pending.size(); ++i) {
        order[i] = i;
        work += cost(i);
    }
    // hardware_concurrency() may return 0 when it cannot tell, hence the max with 1. More threads
    // than sprites would find nothing to do, as a sprite is the smallest piece of work; a sheet
    // with one sprite is drawn by the caller alone.
    const unsigned threads = std::min<unsigned>({std::max(1u, std::thread::hardware_concurrency()),
                                                 kMaxRasterThreads, static_cast<unsigned>(pending.size())});
    if (threads <= 1 || work < kParallelWork) {
        for (std::size_t i = 0; i < pending.size(); ++i)
            DrawIntoAtlas(sheet, pending[i], problems[i], atlas);
    } else {
        // Starting the costly sprites first keeps a big one from being picked up last, when the
        // other threads have run out of work and could just wait for it.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return cost(a) > cost(b); });
        std::atomic<std::size_t> next{0};
        auto drain = [&] {
            // fetch_add hands out each index once, so no two threads draw the same sprite. A
            // thread stops when the index it gets is past the end.
            for (std::size_t i; (i = next.fetch_add(1)) < order.size();)
                DrawIntoAtlas(sheet, pending[order[i]], problems[order[i]], atlas);
        };
        std::vector<std::thread> helpers;
        // Counts from 1 because the calling thread is one of the workers.
        for (unsigned t = 1; t < threads; ++t) {
            try {
                helpers.emplace_back(drain);
            } catch (const std::system_error&) {
                break; // no thread to be had: the calling thread draws the rest
            }
        }
        // The caller empties the queue too, so the atlas is completed even when no helper could be
        // started.
        drain();
        // The helpers use this function's locals by reference, so they must be joined before
        // `problems` is read and before the atlas is returned.
        for (auto& helper : helpers)
            helper.join();
    }
    for (const auto& list : problems)
        for (const std::string& problem : list)
            Log::Error(problem);
    return atlas;
}

/// Shelf packing, tallest first: fine for the few dozen sprites of a sheet.
bool Pack(std::vector<PendingSprite>& sprites, int padding, int& outW, int& outH) {
    // Finds the broadest slot, padding on both sides included. No trial width is below it, so a
    // sprite that opens a new shelf fits there.
    int widest = 1;
    for (auto& s : sprites)
        widest = std::max(widest, s.w + 2 * padding);
    // Pointers are sorted instead of the sprites, so the caller's order is kept and the places are
    // written straight into its entries. The vector must not grow while they are in use.
    std::vector<PendingSprite*> order;
    for (auto& s : sprites)
        order.push_back(&s);
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->h > b->h; });
    // Tries powers of two from 64, or from the first one that holds the widest slot, up to the
    // sheet limit. Example: two 60 x 60 sprites with padding 2 need 64 x 64 slots, so at width 64
    // they take two shelves and the sheet becomes 64 x 128.
    for (int width = std::max(64, static_cast<int>(std::bit_ceil(static_cast<unsigned>(widest))));
         width <= kMaxSheetSide; width *= 2) {
        int x = 0, y = 0, shelf = 0;
        for (auto* s : order) {
            int sw = s->w + 2 * padding, sh = s->h + 2 * padding;
            // The slot does not fit on this shelf any more, so a new one starts below, lower by
            // the height of the tallest slot just placed.
            if (x + sw > width) {
                y += shelf;
                x = 0;
                shelf = 0;
            }
            // The place is moved in by the padding, leaving the strip DrawIntoAtlas fills. A
            // later, wider try overwrites it, so the places that count are those of the try that
            // succeeds.
            s->placed = {x + padding, y + padding, s->w, s->h};
            x += sw;
            shelf = std::max(shelf, sh);
        }
        int height = y + shelf;
        // Besides the limit, a layout may be at most twice as tall as wide; this moves on to the
        // next width rather than accept a long thin strip.
        if (height <= kMaxSheetSide && height <= width * 2) {
            outW = width;
            outH = std::max(height, 1);
            return true;
        }
    }
    return false;
}

// The array order is left, bottom, right, top, for sheets and for texture entries alike.
bool ReadBorder(const Json& j, SpriteBorder& out) {
    if (!j.is_array() || j.size() != 4)
        return false;
    return ReadNumber(j[0], out.left) && ReadNumber(j[1], out.bottom) && ReadNumber(j[2], out.right) &&
           ReadNumber(j[3], out.top);
}

} // namespace

// An unknown name gives null, and looking it up with find() does not create an entry.
SpritePtr SpriteSheet::Find(const std::string& name) const {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

// Adding a name again replaces the sprite but keeps the name's first position in `names`, so that
// list stays free of duplicates. A null sprite is ignored.
void SpriteSheet::Add(SpritePtr sprite) {
    if (!sprite)
        return;
    if (!byName.count(sprite->name))
        names.push_back(sprite->name);
    // std::move is just a cast here: the pointer is emptied inside the assignment, after its name
    // has served as the key.
    byName[sprite->name] = std::move(sprite);
}

// Fills `s` from one layer object in three steps: the geometry its "shape" asks for, the paints
// and effects common to all shapes, then a check for unknown keys. On false, `error` says why and
// the shape is not to be used; ReadLayers drops it.
bool SpriteSheet::ParseLayer(const Json& j, Shape& s, std::string& error) {
    if (!j.is_object())
        return error = "expected an object", false;
    auto shapeIt = j.find("shape");
    if (shapeIt == j.end() || !shapeIt->is_string())
        return error = "\"shape\" must name a shape (circle, ellipse, rect, polygon, star, line)", false;
    const std::string kind = shapeIt->get<std::string>();
    // Looks up a required key and names both shape and key when it is missing. The three readers
    // below go through it, so for an optional key the caller tests contains() first.
    auto need = [&](const char* key) -> const Json* {
        auto it = j.find(key);
        if (it == j.end()) {
            error = "\"" + kind + "\" needs \"" + key + "\"";
            return nullptr;
        }
        return &*it;
    };
    auto vec = [&](const char* key, Vec2& out) {
        const Json* v = need(key);
        if (!v)
            return false;
        if (!ReadVec2(*v, out))
            return error = std::string("\"") + key + "\": expected [x, y]", false;
        return true;
    };
    auto num = [&](const char* key, float& out) {
        const Json* v = need(key);
        if (!v)
            return false;
        if (!ReadNumber(*v, out))
            return error = std::string("\"") + key + "\": expected a number", false;
        return true;
    };
    // `least` is the fewest points that make the shape: 3 for a polygon, 2 for a line.
    auto points = [&](std::vector<Vec2>& out, size_t least) {
        const Json* v = need("points");
        if (!v)
            return false;
        if (!v->is_array() || v->size() < least)
            return error = "\"points\": expected a list of at least " + std::to_string(least) + " [x, y]",
                   false;
        out.clear();
        for (auto& p : *v) {
            Vec2 q;
            // ReadVec2 would take a single number as a point with equal coordinates; the array
            // test refuses that here.
            if (!ReadVec2(p, q) || !p.is_array())
                return error = "\"points\": expected [x, y] entries", false;
            out.push_back(q);
        }
        return true;
    };

    if (kind == "circle") {
        s.kind = Shape::Kind::Circle;
        float r = 0;
        if (!vec("center", s.center) || !num("radius", r))
            return false;
        // A circle is kept with equal radii on both axes, the same form an ellipse uses.
        s.radius = {r, r};
    } else if (kind == "ellipse") {
        s.kind = Shape::Kind::Ellipse;
        if (!vec("center", s.center) || !vec("radius", s.radius))
            return false;
    } else if (kind == "rect" || kind == "roundrect") {
        s.kind = Shape::Kind::Rect;
        // A rectangle comes either as "rect": [x, y, w, h] or as "center" with "size"; when "rect"
        // is present it wins. Both end as a centre and half sizes.
        if (j.contains("rect")) {
            const Json& r = j["rect"];
            float v[4];
            if (!r.is_array() || r.size() != 4 || !ReadNumber(r[0], v[0]) || !ReadNumber(r[1], v[1]) ||
                !ReadNumber(r[2], v[2]) || !ReadNumber(r[3], v[3]))
                return error = "\"rect\": expected [x, y, w, h]", false;
            // The centre uses the signed size and the half size its absolute value, so a negative
            // width extends the other way: x = 10 with w = -4 gives centre 8 and half width 2,
            // covering 6 to 10.
            s.center = {v[0] + v[2] * 0.5f, v[1] + v[3] * 0.5f};
            s.radius = {std::fabs(v[2]) * 0.5f, std::fabs(v[3]) * 0.5f};
        } else {
            Vec2 size;
            if (!vec("center", s.center) || !vec("size", size))
                return false;
            s.radius = {std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
        }
        // For rectangles "radius" is one number for the corners, unlike the required radius of a
        // circle or ellipse.
        if (j.contains("radius") && !num("radius", s.cornerRadius))
            return false;
    } else if (kind == "polygon") {
        s.kind = Shape::Kind::Polygon;
        if (!points(s.points, 3))
            return false;
    } else if (kind == "star") {
        // A star has no kind of its own: it is turned into polygon points here, so the rasteriser
        // needs nothing extra for it.
        s.kind = Shape::Kind::Polygon;
        Vec2 c;
        float outer = 0, inner = 0, count = 5;
        if (!vec("center", c) || !num("radius", outer) || !num("innerRadius", inner))
            return false;
        // "points" is the number of tips for a star, whereas polygons and lines take a list under
        // the same key.
        if (j.contains("points") && !num("points", count))
            return false;
        // Clamped before the cast, so huge numbers cannot overflow the int. A fraction is cut off:
        // 5.9 gives 5 tips, and 1 is raised to 2.
        int n = static_cast<int>(std::clamp(count, 2.0f, 64.0f));
        s.points.clear();
        // Tips and notches alternate, two points per tip. Five tips give 10 points, 36 degrees
        // apart, with even ones at the outer radius and odd ones at the inner.
        for (int i = 0; i < 2 * n; ++i) {
            // The first tip points straight up.
            float angle = Mathf::PI * 0.5f + Mathf::PI * static_cast<float>(i) / static_cast<float>(n);
            float r = (i % 2 == 0) ? outer : inner;
            s.points.push_back({c.x + std::cos(angle) * r, c.y + std::sin(angle) * r});
        }
    } else if (kind == "line") {
        s.kind = Shape::Kind::Polyline;
        if (!points(s.points, 2))
            return false;
        float width = 1.0f;
        if (j.contains("width") && !num("width", width))
            return false;
        // This width is set before the common "stroke" handling further down, so a "width" inside
        // a "stroke" object replaces it.
        s.strokeWidth = width;
        // A line's paint may be given as "color" or as "stroke".
        if (j.contains("color") && !ReadPaint(j["color"], s.stroke, error))
            return error = "color: " + error, false;
    } else {
        return error = "unknown shape \"" + kind + "\" (circle, ellipse, rect, polygon, star, line)", false;
    }

    // A present "fill" is read even when it is null, which sets the default paint. That differs
    // from leaving the key out, as the white fallback below shows.
    if (auto it = j.find("fill"); it != j.end() && !ReadPaint(*it, s.fill, error))
        return error = "fill: " + error, false;
    if (auto it = j.find("stroke"); it != j.end()) {
        // An object under "stroke" may be a description with "width" or "color", or a gradient.
        // Either of those two keys marks it as a description; any other object goes to ReadPaint.
        if (it->is_object() && (it->contains("width") || it->contains("color"))) {
            if (it->contains("width") && !ReadNumber((*it)["width"], s.strokeWidth))
                return error = "stroke.width: expected a number", false;
            if (it->contains("color") && !ReadPaint((*it)["color"], s.stroke, error))
                return error = "stroke.color: " + error, false;
            // A stroke given by width alone gets black. For a line, a visible paint already read
            // from "color" is kept.
            if (!s.stroke.visible())
                s.stroke = Paint::Solid(Color::Black());
        } else if (!ReadPaint(*it, s.stroke, error)) {
            return error = "stroke: " + error, false;
        }
        // A stroke that was asked for but has no positive width gets 1 pixel. Lines are left out
        // because their width was settled above.
        if (s.strokeWidth <= 0.0f && kind != "line")
            s.strokeWidth = 1.0f;
    }
    // Covers a line that names no visible paint at all, which would otherwise draw nothing.
    if (kind == "line" && !s.stroke.visible())
        s.stroke = Paint::Solid(Color::Black());
    if (auto it = j.find("shadow"); it != j.end()) {
        if (!it->is_object())
            return error = "shadow: expected {\"offset\", \"blur\", \"color\"}", false;
        // The presence of the object is enough to turn the shadow on; parts it leaves out keep the
        // values the shape started with.
        s.shadow = true;
        if (it->contains("offset") && !ReadVec2((*it)["offset"], s.shadowOffset))
            return error = "shadow.offset: expected [x, y]", false;
        if (it->contains("blur") && (!ReadNumber((*it)["blur"], s.shadowBlur) || s.shadowBlur < 0.0f))
            return error = "shadow.blur: expected a number from 0", false;
        if (it->contains("color") && !ReadColor((*it)["color"], s.shadowColor))
            return error = "shadow.color: expected \"#RRGGBB[AA]\"", false;
    }
    // num() goes through need(), which finds the key since contains() was just tested, so the one
    // way to fail is a value that is not a number.
    if (j.contains("rotation") && !num("rotation", s.rotation))
        return false;
    if (j.contains("opacity")) {
        if (!num("opacity", s.opacity))
            return false;
        s.opacity = Mathf::Clamp01(s.opacity);
    }
    if (auto it = j.find("blend"); it != j.end()) {
        // Anything but a string becomes an empty name, which matches none of the modes and ends in
        // the error.
        std::string b = it->is_string() ? it->get<std::string>() : "";
        if (b == "normal")
            s.blend = LayerBlend::Normal;
        else if (b == "erase")
            s.blend = LayerBlend::Erase;
        else if (b == "atop")
            s.blend = LayerBlend::Atop;
        else
            return error = "blend: expected \"normal\", \"erase\" or \"atop\"", false;
    }
    // Filled shapes with neither fill nor stroke given are white, so a bare shape still shows.
    if (!s.fill.visible() && !s.stroke.visible() && !j.contains("fill"))
        s.fill = Paint::Solid(Color::White());
    // One list serves all shapes: a misspelt key is refused, but a known key that this shape does
    // not use passes unnoticed. A new key read above must be added here too, or layers using it
    // will be rejected.
    static const char* known[] = {"shape",       "center",  "radius", "rect",   "size",   "points",
                                  "innerRadius", "width",   "color",  "fill",   "stroke", "shadow",
                                  "rotation",    "opacity", "blend",  "comment"};
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }) ==
            std::end(known))
            return error = "unknown key \"" + it.key() + "\"", false;
    return true;
}

namespace {

/// A strict reading of a sheet's JSON text that, on the way, finds each sprite's "layers" lists (but a
/// template's sprite's, which are merged with the template's), so they can stay text until the sheet is
/// first drawn. Whatever it is unsure of (a "\u" escape, a byte outside ASCII, nesting deeper than
/// kMaxJsonDepth, any syntax error) makes it give up: the whole file is then parsed as one, and a bad file
/// is reported exactly as ever. Repeated keys need no care: the lists are replaced where they stand.
class LayerSplitter {
public:
    // Keeps a view, so the text must outlive the splitter.
    explicit LayerSplitter(std::string_view text) : t(text) {}

    // Goes down just two levels by name, the top object's "sprites" and then each sprite, and
    // reads the rest without keeping it. `lists` is filled in text order, which FromText needs for
    // its cutting, and counts for something just when the result is true.
    bool Run(std::vector<LayerText>& lists) {
        if (!Peek('{'))
            return false;
        const bool ok = Members([&](std::string_view key) {
            if (key != "sprites" || !Peek('{'))
                return Value();
            return Members([&](std::string_view) { return Peek('{') ? Sprite(lists) : Value(); });
        });
        Ws();
        // The whole text must have been used up; anything after the closing brace makes the scan
        // fail.
        return ok && i == t.size();
    }

private:
    std::string_view t;
    std::size_t i = 0;
    // Goes down again just when an object or array closes properly. A failure leaves it raised,
    // which does not matter because the whole run ends there.
    std::size_t depth = 0;

    void Ws() {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r'))
            ++i;
    }
    // Skips white space first, so on success `i` stands exactly on the character. Sprite relies on
    // that for the start of a list.
    bool Peek(char c) {
        Ws();
        return i < t.size() && t[i] == c;
    }
    bool Eat(char c) {
        if (!Peek(c))
            return false;
        ++i;
        return true;
    }
    /// `raw` is the text between the quotes.
    bool String(std::string_view& raw) {
        // Escapes are checked but not decoded, so a key is compared by its raw text.
        if (!Peek('"'))
            return false;
        const std::size_t start = ++i;
        while (i < t.size()) {
            const unsigned char c = static_cast<unsigned char>(t[i]);
            if (c == '"') {
                raw = t.substr(start, i - start);
                ++i;
                return true;
            }
            if (c < 0x20 || c >= 0x80)
                return false;
            if (c == '\\') {
                // strchr also finds the string's own terminating zero, so a zero byte after the
                // backslash has to be excluded separately. "u" is not in the set, which is how
                // those escapes end the scan.
                if (i + 1 >= t.size() || std::strchr("\"\\/bfnrt", t[i + 1]) == nullptr || t[i + 1] == '\0')
                    return false;
                ++i;
            }
            ++i;
        }
        return false;
    }
    bool Digits() {
        const std::size_t start = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        return i > start;
    }
    // Needs `i` to be on a character, which Value has checked. After a leading 0 no more digits
    // are taken, so 01 stops at the 1 and fails on the comma or bracket the caller expects there.
    bool Number() {
        if (t[i] == '-')
            ++i;
        if (i < t.size() && t[i] == '0')
            ++i;
        else if (!Digits())
            return false;
        if (i < t.size() && t[i] == '.' && (++i, !Digits()))
            return false;
        if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
            ++i;
            if (i < t.size() && (t[i] == '+' || t[i] == '-'))
                ++i;
            if (!Digits())
                return false;
        }
        return true;
    }
    // What follows the word is not checked here: in "truex" the x is left over and fails the
    // caller's test for a comma or closing bracket.
    bool Word(std::string_view word) {
        if (t.substr(i, word.size()) != word)
            return false;
        i += word.size();
        return true;
    }
    bool Value() {
        Ws();
        if (i >= t.size())
            return false;
        switch (t[i]) {
        case '{':
            return Members([&](std::string_view) { return Value(); });
        case '[': {
            std::size_t count = 0;
            return Elements(count);
        }
        case '"': {
            std::string_view raw;
            return String(raw);
        }
        case 't':
            return Word("true");
        case 'f':
            return Word("false");
        case 'n':
            return Word("null");
        default:
            return (t[i] == '-' || (t[i] >= '0' && t[i] <= '9')) && Number();
        }
    }
    /// An object at `i`; `member(key)` reads each member's value.
    template <class Member>
    bool Members(Member&& member) {
        // Steps over the brace without looking at it, so callers must have seen it through Peek or
        // Value's switch.
        ++i;
        if (++depth > kMaxJsonDepth)
            return false;
        if (!Eat('}')) {
            // After a comma the loop asks for another key, so a trailing comma fails.
            do {
                std::string_view key;
                if (!String(key) || !Eat(':') || !member(key))
                    return false;
            } while (Eat(','));
            if (!Eat('}'))
                return false;
        }
        --depth;
        return true;
    }
    /// An array at `i`.
    bool Elements(std::size_t& count) {
        ++i;
        if (++depth > kMaxJsonDepth)
            return false;
        // Counted while scanning, so the cost of a sprite is known later without parsing its list.
        count = 0;
        if (!Eat(']')) {
            do {
                if (!Value())
                    return false;
                ++count;
            } while (Eat(','));
            if (!Eat(']'))
                return false;
        }
        --depth;
        return true;
    }
    bool Sprite(std::vector<LayerText>& lists) {
        bool templated = false;
        // "template" may come after "layers" in the object, so the lists are held back until the
        // whole sprite has been read.
        std::vector<LayerText> found;
        const bool ok = Members([&](std::string_view key) {
            // Stays true once set, whichever keys follow.
            templated = templated || key == "template";
            if (key != "layers" || !Peek('['))
                return Value();
            LayerText list;
            // Peek has just moved `i` to the opening bracket, and after Elements it is one past
            // the closing one, so the range is a complete JSON array that ReadLayers can parse by
            // itself.
            list.begin = i;
            if (!Elements(list.count))
                return false;
            list.end = i;
            found.push_back(list);
            return true;
        });
        if (!templated)
            lists.insert(lists.end(), found.begin(), found.end());
        return ok;
    }
};

/// Builds a sheet from a parsed description it may take apart. With `lists`, the strings "\0L<n>" standing in
/// for sprites' layers name the n-th list of `text` (SplitLayers).
std::shared_ptr<SpriteSheet> BuildSheet(Json& doc, const std::string& origin, std::string& error,
                                        std::string text, const std::vector<LayerText>* lists) {
    // A null result means no sheet at all and comes with `error`. Smaller mistakes are logged, and
    // then a default is used or that sprite is skipped.
    if (!doc.is_object()) {
        error = "a sprite description is a JSON object";
        return nullptr;
    }
    auto sprites = doc.find("sprites");
    if (sprites == doc.end() || !sprites->is_object() || sprites->empty()) {
        error = "expected \"sprites\": {name: description, ...} with at least one sprite";
        return nullptr;
    }
    float sheetPpu = 100.0f;
    if (doc.contains("pixelsPerUnit") && (!ReadNumber(doc["pixelsPerUnit"], sheetPpu) || sheetPpu <= 0.0f)) {
        Log::Error(origin + ": \"pixelsPerUnit\" must be a positive number; using 100");
        // ReadNumber may already have stored a zero or negative number, so the default has to be
        // put back.
        sheetPpu = 100.0f;
    }
    int padding = 2;
    if (doc.contains("padding")) {
        // Read as long long and checked against the range before it is narrowed to int. 2.5 is a
        // number but not an integer and falls to the message.
        if (doc["padding"].is_number_integer() && doc["padding"].get<long long>() >= 0 &&
            doc["padding"].get<long long>() <= 64)
            padding = doc["padding"].get<int>();
        else
            Log::Error(origin + ": \"padding\" must be a whole number 0..64; using 2");
    }
    FilterMode filter = FilterMode::Bilinear;
    if (doc.contains("filter")) {
        std::string f = doc["filter"].is_string() ? doc["filter"].get<std::string>() : "";
        if (f == "point")
            filter = FilterMode::Point;
        else if (f != "bilinear")
            Log::Error(origin + ": \"filter\" is \"point\" or \"bilinear\"; using bilinear");
    }
    // A missing "templates" becomes an empty object, so a sprite asking for one fails the
    // contains() test below in the ordinary way.
    const Json templates = doc.value("templates", Json::object());

    std::vector<PendingSprite> pending;
    for (auto it = sprites->begin(); it != sprites->end(); ++it) {
        const std::string& name = it.key();
        const std::string where = origin + ": sprite '" + name + "'";
        if (name.empty() || name.find_first_of("[]") != std::string::npos) {
            Log::Error(where + ": a sprite name may not be empty or hold brackets; skipped");
            continue;
        }
        // The sprite's description is read in place; only a template's sprite is put together in `merged`.
        Json* described = &it.value();
        Json merged;
        if (!described->is_object()) {
            Log::Error(where + ": expected an object; skipped");
            continue;
        }
        // A template gives the sprite its size, pivot and first layers; "vars" fill its "$names".
        if (auto t = described->find("template"); t != described->end()) {
            const Json& desc = *described;
            if (!t->is_string() || !templates.contains(t->get<std::string>()) ||
                !templates[t->get<std::string>()].is_object()) {
                Log::Error(where + ": no template named " + t->dump() + "; skipped");
                continue;
            }
            // A copy, since several sprites may use the same template with different variables. It
            // is filled in before the sprite's own keys are merged, so a "$name" among those keys
            // is not replaced.
            merged = templates[t->get<std::string>()];
            std::string why;
            if (!Substitute(merged, desc.value("vars", Json::object()), why)) {
                Log::Error(where + ": " + why + "; skipped");
                continue;
            }
            Json extra = desc.value("layers", Json::array());
            // The sprite's own keys override the template's. Layers are the exception: the
            // template's come first and the sprite's are appended, so they are drawn on top.
            for (auto k = desc.begin(); k != desc.end(); ++k)
                if (k.key() != "template" && k.key() != "vars" && k.key() != "layers")
                    merged[k.key()] = k.value();
            if (!merged.contains("layers"))
                merged["layers"] = Json::array();
            if (!merged["layers"].is_array()) {
                Log::Error(where + ": the template's \"layers\" must be a list; skipped");
                continue;
            }
            if (extra.is_array())
                for (auto& l : extra)
                    merged["layers"].push_back(l);
            described = &merged;
        }
        Json& desc = *described;
        PendingSprite ps;
        ps.name = name;
        Vec2 size;
        // The limits are checked before rounding and are whole numbers themselves, so the rounded
        // sides stay within 1..2048. 10.5 rounds to 11.
        if (!desc.contains("size") || !ReadVec2(desc["size"], size) || size.x < 1.0f || size.y < 1.0f ||
            size.x > kMaxSpriteSide || size.y > kMaxSpriteSide) {
            Log::Error(where + ": \"size\" must be [w, h] in pixels, 1.." + std::to_string(kMaxSpriteSide) +
                       "; skipped");
            continue;
        }
        ps.w = static_cast<int>(std::lround(size.x));
        ps.h = static_cast<int>(std::lround(size.y));
        if (desc.contains("pivot") && !ReadVec2(desc["pivot"], ps.pivot))
            Log::Error(where + ": \"pivot\" must be [x, y]; using the centre");
        ps.ppu = sheetPpu;
        if (desc.contains("pixelsPerUnit") &&
            (!ReadNumber(desc["pixelsPerUnit"], ps.ppu) || ps.ppu <= 0.0f)) {
            Log::Error(where + ": \"pixelsPerUnit\" must be a positive number; using the sheet's");
            // Puts the sheet's value back, as the refused number may already be in ps.ppu.
            ps.ppu = sheetPpu;
        }
        if (desc.contains("border") && !ReadBorder(desc["border"], ps.border))
            Log::Error(where + ": \"border\" must be [left, bottom, right, top] in pixels; ignored");
        // The layers are read with the pixels, when the sheet is first drawn.
        if (auto listed = desc.find("layers"); listed != desc.end()) {
            // A string counts as a marker just when lists were cut out. Without them it is an
            // ordinary mistake, reported below.
            if (lists && listed->is_string()) {
                const std::string& marker = listed->get_ref<const std::string&>();
                if (marker.size() > 2 && marker[0] == '\0' && marker[1] == 'L') {
                    ps.deferred = true;
                    ps.text = (*lists)[std::stoul(marker.substr(2))];
                }
            }
            if (!ps.deferred && !listed->is_array())
                Log::Error(where + ": \"layers\" must be a list; the sprite is left empty");
            else if (!ps.deferred)
                ps.layers = std::move(*listed);
        }
        pending.push_back(std::move(ps));
    }
    // Skipped sprites are tolerated as long as one is left.
    if (pending.empty()) {
        error = "no sprite of the description could be made";
        return nullptr;
    }
    int texW = 0, texH = 0;
    // Packing has to come before the texture and the sprites are made, since both need the final
    // places and the sheet's size.
    if (!Pack(pending, padding, texW, texH)) {
        error = "the sprites do not fit in one " + std::to_string(kMaxSheetSide) + "-pixel texture";
        return nullptr;
    }
    auto sheet = std::make_shared<SpriteSheet>();
    // The sprites are placed, sized and pivoted now; their layers and pixels wait for the sheet's first draw.
    auto shared = std::make_shared<PendingSheet>();
    shared->origin = origin;
    shared->padding = padding;
    shared->texW = texW;
    shared->texH = texH;
    // `pending` is empty after this, which is why the loop below goes over shared->sprites.
    shared->sprites = std::move(pending);
    if (lists)
        shared->text = std::move(text);
    // The callback owns a share of the description, so the text and layers live as long as it
    // does, independent of the sheet. From here on it is const, which the drawing threads rely on.
    sheet->texture = std::make_shared<Texture>(
        texW, texH, [shared = std::shared_ptr<const PendingSheet>(shared)] { return BuildAtlas(*shared); });
    sheet->texture->filterMode = filter;
    for (const auto& ps : shared->sprites) {
        // The sprites share the one texture and differ in their rectangles, so they can be used
        // before a single pixel exists.
        auto sprite = std::make_shared<Sprite>(sheet->texture, ps.placed, ps.pivot, ps.ppu, ps.border);
        sprite->name = ps.name;
        sheet->Add(std::move(sprite));
    }
    return sheet;
}

} // namespace

std::shared_ptr<SpriteSheet> SpriteSheet::FromJson(const Json& description, const std::string& origin,
                                                   std::string& error) {
    // BuildSheet moves layers out of the document, so it gets a copy and the caller's description
    // stays whole.
    Json doc = description;
    // No text and no lists: the layers are already parsed and are kept that way.
    return BuildSheet(doc, origin, error, {}, nullptr);
}

std::shared_ptr<SpriteSheet> SpriteSheet::FromText(std::string text, const std::string& origin,
                                                   std::string& error) {
    // Mostly the layers: all but their lists is parsed now, in a copy of the text where each list is a
    // string naming it.
    std::vector<LayerText> lists;
    // The splitter just views `text`, which is not moved until the skeleton has parsed, so the
    // fallback below still has it whole. Without any list to cut there is nothing to gain and the
    // text is parsed as it is.
    if (LayerSplitter(text).Run(lists) && !lists.empty()) {
        std::string skeleton;
        skeleton.reserve(text.size() / 4);
        std::size_t at = 0;
        for (std::size_t n = 0; n < lists.size(); ++n) {
            skeleton.append(text, at, lists[n].begin - at);
            skeleton += "\"\\u0000L" + std::to_string(n) + "\"";
            at = lists[n].end;
        }
        // The rest after the last list, closing braces included.
        skeleton.append(text, at, std::string::npos);
        Json doc;
        std::string why;
        // If the skeleton does not parse, the full text is parsed below, so the message concerns
        // the text as it was given rather than the shortened copy.
        if (ParseContentJson(skeleton, doc, why))
            return BuildSheet(doc, origin, error, std::move(text), &lists);
    }
    Json doc;
    std::string why;
    if (!ParseContentJson(text, doc, why)) {
        error = origin + ": " + why;
        return nullptr;
    }
    return BuildSheet(doc, origin, error, {}, nullptr);
}

// The file's bytes are read unchanged in binary mode, and just the file name, without its folder,
// goes into messages.
AssetPtr SpriteSheet::Load(const AssetSource& source, std::string& error) {
    if (source.file.empty()) {
        error = "a spritesheet entry needs a \"file\"";
        return nullptr;
    }
    std::ifstream in(source.file, std::ios::binary);
    if (!in) {
        error = "cannot open " + source.file.string();
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto sheet = FromText(std::move(text).str(), source.file.filename().string(), error);
    // The texture takes the asset's address; the sheet's sprites keep the names from the
    // description.
    if (sheet && sheet->texture)
        sheet->texture->address = source.address;
    return sheet;
}

// Makes a texture with one sprite covering the whole image. Unlike a sheet's, its pixels are read
// right away.
AssetPtr SpriteSheet::LoadTexture(const AssetSource& source, std::string& error) {
    if (source.file.empty()) {
        error = "a texture entry needs a \"file\" (a PNG image)";
        return nullptr;
    }
    SDL_Surface* loaded = ImageLibrary::Load(source.file.string().c_str());
    if (!loaded) {
        error = std::string("cannot read the image: ") + IMG_GetError();
        return nullptr;
    }
    // Brings any source format to 32 bits per pixel, which the copy below counts on. The
    // conversion makes a new surface, so the loaded one is freed whether or not it worked.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) {
        error = std::string("cannot convert the image: ") + SDL_GetError();
        return nullptr;
    }
    // From here the converted surface belongs to this function, so the early return has to free it
    // as well.
    if (argb->w > kMaxSheetSide || argb->h > kMaxSheetSide) {
        SDL_FreeSurface(argb);
        error = "the image is larger than " + std::to_string(kMaxSheetSide) + " pixels on a side";
        return nullptr;
    }
    std::vector<std::uint32_t> pixels(static_cast<size_t>(argb->w) * argb->h);
    SDL_LockSurface(argb);
    // Rows are copied one by one because a surface's pitch may be larger than width * 4; the
    // vector has no gaps between rows.
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * argb->w],
                    static_cast<const char*>(argb->pixels) + y * argb->pitch,
                    static_cast<size_t>(argb->w) * 4);
    SDL_UnlockSurface(argb);
    auto texture = std::make_shared<Texture>(argb->w, argb->h, std::move(pixels));
    texture->address = source.address;
    // Width and height are taken before the surface is freed on the next line.
    PixelRect rect{0, 0, argb->w, argb->h};
    SDL_FreeSurface(argb);

    const Json& e = source.entry;
    Vec2 pivot{0.5f, 0.5f};
    float ppu = 100.0f;
    SpriteBorder border;
    if (e.contains("pivot") && !ReadVec2(e["pivot"], pivot))
        Log::Error(source.address + ": \"pivot\" must be [x, y]; using the centre");
    if (e.contains("pixelsPerUnit") && (!ReadNumber(e["pixelsPerUnit"], ppu) || ppu <= 0.0f)) {
        Log::Error(source.address + ": \"pixelsPerUnit\" must be a positive number; using 100");
        // Puts back the default that a zero or negative number may have replaced.
        ppu = 100.0f;
    }
    if (e.contains("border") && !ReadBorder(e["border"], border))
        Log::Error(source.address + ": \"border\" must be [left, bottom, right, top]; ignored");
    if (e.value("filter", std::string()) == "point")
        texture->filterMode = FilterMode::Point;
    auto sprite = std::make_shared<Sprite>(texture, rect, pivot, ppu, border);
    // The sprite is what is returned, and it bears the same address as its texture.
    sprite->name = source.address;
    return sprite;
}

} // namespace eng
