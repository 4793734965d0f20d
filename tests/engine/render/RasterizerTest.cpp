/*
 * Tests shape drawing on a small canvas and the sprite sheets built on top of it. The first tests
 * draw shapes or ask for paint colours and distances directly, with expected values worked out
 * from geometry at pixel centres. The sheet tests build sheets from JSON, then read the texture,
 * and that first read is what rasterises the layers. So placement, names and sizes can be checked
 * before any drawing, while errors inside layers are looked for only after the pixels have been
 * read. The last test holds the text reader to the results of the document reader.
 */
#include "engine/render/Rasterizer.h"

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteSheet.h"
#include "engine/render/Texture.h"
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <thread>

using namespace eng;

namespace {

// The radius is stored as a pair of half sizes, one per axis, which is why r is given twice.
Shape Circle(Vec2 c, float r, Color fill) {
    Shape s;
    s.kind = Shape::Kind::Circle;
    s.center = c;
    s.radius = {r, r};
    s.fill = Paint::Solid(fill);
    return s;
}

TEST(Rasterizer, CircleIsSolidInsideClearOutsideAndSmoothOnTheEdge) {
    Rasterizer r(64, 64);
    r.Draw(Circle({32, 32}, 30, Color::Red()));
    Color centre = r.PixelAt(32, 32);
    EXPECT_FLOAT_EQ(centre.a, 1.0f);
    EXPECT_FLOAT_EQ(centre.r, 1.0f);
    EXPECT_FLOAT_EQ(centre.g, 0.0f);
    // The corner pixels' centres are about 44.5 from the middle, well past the radius of 30, so
    // not even a soft edge may reach them.
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}})
        EXPECT_EQ(r.PixelAt(x, y).a, 0.0f);
    // The edge pixel straddling the circle (its centre 0.5 px inside) is partly covered.
    float edge = r.PixelAt(61, 32).a;
    EXPECT_GT(edge, 0.2f);
    EXPECT_LT(edge, 1.0f);
    // Texture rows run from the top: the canvas's bottom row is the last one.
    auto argb = r.ToARGB();
    // Pixels are packed as 0xAARRGGBB, so opaque red reads 0xFFFF0000 and a shift by 24 leaves the
    // alpha alone.
    EXPECT_EQ(argb[32 * 64 + 32], 0xFFFF0000u);
    EXPECT_EQ(argb[0] >> 24, 0u);
}

TEST(Rasterizer, LinearGradientRunsFromStartToEnd) {
    Rasterizer r(10, 100);
    Shape s;
    s.kind = Shape::Kind::Rect;
    s.center = {5, 50};
    // For a rectangle the radius holds half the width and half the height, so this one covers the
    // whole 10 x 100 canvas.
    s.radius = {5, 50};
    s.fill.kind = Paint::Kind::Linear;
    s.fill.start = {0, 0};
    s.fill.end = {0, 100};
    s.fill.stops = {{0.0f, Color::Black()}, {1.0f, Color::White()}};
    r.Draw(s);
    // The gradient is sampled at pixel centres: row 0 lies at 0.5 / 100 = 0.005, row 50 at 0.505
    // and row 99 at 0.995, so neither end reaches pure black or white.
    EXPECT_NEAR(r.PixelAt(5, 0).r, 0.005f, 0.01f);
    EXPECT_NEAR(r.PixelAt(5, 99).r, 0.995f, 0.01f);
    EXPECT_NEAR(r.PixelAt(5, 50).r, 0.505f, 0.01f);
    EXPECT_FLOAT_EQ(r.PixelAt(5, 50).a, 1.0f);
}

TEST(Rasterizer, RadialGradientAndStopsBetween) {
    Paint p;
    p.kind = Paint::Kind::Radial;
    p.start = {0, 0};
    p.radius = 10;
    p.stops = {{0.0f, Color::Red()}, {0.5f, Color::Green()}, {1.0f, Color::Blue()}};
    // The position along the stops is the distance from the start divided by the radius. (5, 0)
    // gives 0.5, exactly the green stop; (0, -30) gives 3, past the end, and keeps the last
    // colour; (2.5, 0) gives 0.25, halfway from red to green.
    EXPECT_EQ(p.At({0, 0}), Color::Red());
    EXPECT_EQ(p.At({5, 0}), Color::Green());
    EXPECT_EQ(p.At({0, -30}), Color::Blue());
    Color quarter = p.At({2.5f, 0});
    EXPECT_NEAR(quarter.r, 0.5f, 1e-4f);
    EXPECT_NEAR(quarter.g, 0.5f, 1e-4f);
}

// Distances are signed: negative inside a shape, positive outside. The expected values can be
// checked by hand, and the tolerance of 0.05 applies to every shape.
TEST(Rasterizer, DistancesOfTheShapes) {
    struct Case {
        const char* what;
        Shape shape;
        Vec2 point;
        float distance;
    };
    Shape rounded;
    rounded.kind = Shape::Kind::Rect;
    rounded.center = {0, 0};
    rounded.radius = {10, 5};
    // A corner radius equal to the half height turns the short sides into half circles centred at
    // (-5, 0) and (5, 0). The box corner (10, 5) is therefore outside the shape, 5 * sqrt(2) - 5 =
    // 2.07 from its edge.
    rounded.cornerRadius = 5;
    Shape ellipse;
    ellipse.kind = Shape::Kind::Ellipse;
    ellipse.center = {0, 0};
    ellipse.radius = {20, 10};
    Shape square;
    square.kind = Shape::Kind::Polygon;
    square.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    Shape clockwise = square;
    // The same square with its points in the opposite order: the sign of the distance must come
    // from being inside, not from the winding.
    clockwise.points = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    Shape line;
    line.kind = Shape::Kind::Polyline;
    // An open line has no inside, so its distance is to the nearest point of the segment. From
    // (13, 4) that is the end (10, 0), which gives the 3-4-5 triangle its 5.
    line.points = {{0, 0}, {10, 0}};
    Shape turned = rounded;
    // A quarter turn swaps the half sizes to 5 x 10, so (0, 12) lies 2 beyond the rounded end.
    turned.rotation = 90;
    const Case cases[] = {
        {"circle outside", Circle({0, 0}, 5, Color::White()), {8, 0}, 3},
        {"circle inside", Circle({0, 0}, 5, Color::White()), {1, 0}, -4},
        {"rounded rect side", rounded, {12, 0}, 2},
        {"rounded rect corner", rounded, {10, 5}, 5 * 1.41421356f - 5},
        {"ellipse on its long axis", ellipse, {25, 0}, 5},
        {"ellipse on its short axis", ellipse, {0, 4}, -6},
        {"polygon inside", square, {5, 5}, -5},
        {"polygon outside", square, {15, 5}, 5},
        {"polygon wound the other way", clockwise, {5, 2}, -2},
        {"line beside", line, {5, 3}, 3},
        {"line past its end", line, {13, 4}, 5},
        {"rotated rect", turned, {0, 12}, 2},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Rasterizer::Distance(c.shape, c.point), c.distance, 0.05f) << c.what;
}

TEST(Rasterizer, ShadowEraseAndAtop) {
    Rasterizer r(40, 40);
    Shape body = Circle({20, 24}, 10, Color::White());
    body.shadow = true;
    // y runs upwards on the canvas, so this moves the shadow down, to a circle around (20, 16).
    // The pixel at (20, 10) is 13.5 from the body's centre, outside it, but only 5.5 from the
    // shadow's, well away from the blurred rim.
    body.shadowOffset = {0, -8};
    body.shadowBlur = 2;
    body.shadowColor = Color(0, 0, 0, 0.5f);
    r.Draw(body);
    // Below the circle the offset shadow shows; the circle itself stays white.
    Color under = r.PixelAt(20, 10);
    EXPECT_NEAR(under.a, 0.5f, 0.1f);
    EXPECT_NEAR(under.r, 0.0f, 1e-3f);
    EXPECT_EQ(r.PixelAt(20, 24), Color::White());
    // A highlight painted atop keeps the alpha below it and paints nothing outside.
    Shape shine = Circle({30, 24}, 6, Color::Red());
    // Atop depends on what is already on the canvas, so the body must be drawn first. Pixel (28,
    // 24) lies in both circles and turns red; (34, 24) lies in the highlight but outside body and
    // shadow, so it stays clear.
    shine.blend = LayerBlend::Atop;
    r.Draw(shine);
    EXPECT_EQ(r.PixelAt(28, 24).a, 1.0f);
    EXPECT_NEAR(r.PixelAt(28, 24).r, 1.0f, 1e-3f);
    EXPECT_NEAR(r.PixelAt(28, 24).g, 0.0f, 1e-3f);
    EXPECT_EQ(r.PixelAt(34, 24).a, 0.0f);
    // Erase cuts a hole.
    Shape hole = Circle({20, 24}, 3, Color::White());
    hole.blend = LayerBlend::Erase;
    r.Draw(hole);
    EXPECT_EQ(r.PixelAt(20, 24).a, 0.0f);
}

TEST(SpriteSheet, DescriptionWithTemplatesPacksNamedSprites) {
    // Red and Blue share one template and differ in the value put in for "$c". Blue also overrides
    // the sheet's pixelsPerUnit, so the same 20 pixels measure 20 / 50 = 0.4 units for Red and 20
    // / 20 = 1 for Blue.
    Json doc = Json::parse(R"({
        "pixelsPerUnit": 50,
        "templates": {"dot": {"size": [20, 20], "pivot": [0.5, 0],
                              "layers": [{"shape": "circle", "center": [10, 10], "radius": 9, "fill": "$c"}]}},
        "sprites": {
            "Red": {"template": "dot", "vars": {"c": "#FF0000"}},
            "Blue": {"template": "dot", "vars": {"c": "#0000FF"}, "pixelsPerUnit": 20},
            "Bar": {"size": [60, 10], "border": [4, 2, 4, 2],
                    "layers": [{"shape": "rect", "rect": [0, 0, 60, 10], "radius": 3, "fill": "#00FF00"}]}
        }})");
    std::string error;
    auto sheet = SpriteSheet::FromJson(doc, "test.json", error);
    ASSERT_TRUE(sheet) << error;
    // Names keep the order of the document; sorting them would put Bar first.
    EXPECT_EQ(sheet->names, (std::vector<std::string>{"Red", "Blue", "Bar"}));
    SpritePtr red = sheet->Find("Red");
    SpritePtr blue = std::dynamic_pointer_cast<Sprite>(sheet->GetSubAsset("Blue"));
    ASSERT_TRUE(red && blue);
    EXPECT_EQ(red->texture, blue->texture);
    EXPECT_FLOAT_EQ(red->size().x, 0.4f);
    EXPECT_FLOAT_EQ(blue->size().x, 1.0f);
    EXPECT_EQ(red->pivot.y, 0.0f);
    EXPECT_FLOAT_EQ(sheet->Find("Bar")->border.left, 4.0f);
    // Placing and sizing need no pixels: the sheet is rasterised only when its texture is first read.
    EXPECT_TRUE(red->texture->pixelsPending());
    // The first GetPixel rasterises the whole shared sheet, so the check for pending pixels has to
    // come before the first call of this lambda. The middle of a dot is inside its circle, away
    // from the soft edge.
    auto centre = [&](const SpritePtr& s) {
        return s->texture->GetPixel(s->rect.x + s->rect.w / 2, s->rect.y + s->rect.h / 2);
    };
    EXPECT_EQ(centre(red), 0xFFFF0000u);
    EXPECT_EQ(centre(blue), 0xFF0000FFu);
    EXPECT_FALSE(red->texture->pixelsPending());
    EXPECT_EQ(red->texture->pixels().size(), static_cast<std::size_t>(red->texture->width()) *
                                                 static_cast<std::size_t>(red->texture->height()));
    EXPECT_EQ(sheet->GetSubAsset("Missing"), nullptr);
    // Sprites never overlap in the packed texture.
    const PixelRect a = red->rect, b = blue->rect, c = sheet->Find("Bar")->rect;
    // Rectangles are half-open, so two that only touch count as apart: one ending at x = 20 and
    // another starting at 20 share no pixel.
    auto apart = [](PixelRect p, PixelRect q) {
        return p.x + p.w <= q.x || q.x + q.w <= p.x || p.y + p.h <= q.y || q.y + q.h <= p.y;
    };
    EXPECT_TRUE(apart(a, b) && apart(a, c) && apart(b, c));
}

// A sheet with enough to draw is shared among threads: every sprite and its padding must still come out
// exactly as the sprite drawn alone, wherever the packing put it.
// A texture's pixels made ahead on another thread are the ones its first use would make, made once.
TEST(SpriteSheet, PixelsMadeAheadAreThePixelsOfTheFirstUse) {
    Json doc = Json::parse(R"({"sprites": {
        "Dot": {"size": [40, 40], "layers": [{"shape": "circle", "center": [20, 20], "radius": 15, "fill": "#3366CC"}]},
        "Bar": {"size": [60, 10], "layers": [{"shape": "rect", "rect": [0, 0, 60, 10], "radius": 3, "fill": "#00FF00"}]}
    }})");
    std::string error;
    auto onFirstUse = SpriteSheet::FromJson(doc, "a.json", error);
    auto ahead = SpriteSheet::FromJson(doc, "b.json", error);
    ASSERT_TRUE(onFirstUse && ahead) << error;
    // Only one of two equal sheets is prepared ahead, so the comparison below sets the other
    // thread's pixels against those made on first use.
    ahead->texture->MakePixelsAhead();
    EXPECT_TRUE(ahead->texture->pixelsPending()) << "pending until used";
    EXPECT_EQ(ahead->texture->pixels(), onFirstUse->texture->pixels());
    EXPECT_FALSE(ahead->texture->pixelsPending());

    // Written by the maker on another thread through references, so both are declared before the
    // texture and read only after GetPixel has returned the finished pixels.
    int runs = 0;
    std::thread::id maker;
    Texture counted(2, 1, [&] {
        ++runs;
        maker = std::this_thread::get_id();
        return std::vector<std::uint32_t>{0xFF112233u, 0xFF445566u};
    });
    counted.MakePixelsAhead();
    counted.MakePixelsAhead(); // already being made
    EXPECT_EQ(counted.GetPixel(1, 0), 0xFF445566u);
    counted.MakePixelsAhead(); // made: nothing to do
    EXPECT_EQ(runs, 1);
    EXPECT_NE(maker, std::this_thread::get_id());
    // Pixels set while the others are being made replace them.
    Texture replaced(1, 1, [] { return std::vector<std::uint32_t>{0xFF000000u}; });
    replaced.MakePixelsAhead();
    // The new pixels must win whether the maker has already finished or is still running; either
    // order can happen here.
    replaced.SetPixels({0xFFFFFFFFu});
    EXPECT_EQ(replaced.GetPixel(0, 0), 0xFFFFFFFFu);
}

TEST(SpriteSheet, ABigSheetHoldsEverySpriteAsDrawnAlone) {
    Json sprites = Json::object();
    std::vector<std::pair<std::string, Json>> layers;
    for (int i = 0; i < 24; ++i) {
        // Widths run from 60 to 88 and heights from 50 to 83. The periods 5 and 4 have no common
        // factor, so a pair of sizes repeats only after 20 sprites.
        const int w = 60 + 7 * (i % 5), h = 50 + 11 * (i % 4); // mixed sizes, so shelves differ
        // Room for '#', six hex digits and the closing zero. Every channel stays within 0 to 255
        // for i up to 23, so two digits are enough: the green ends at 255 - 207 = 48.
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02X%02X%02X", 10 * i, 255 - 9 * i, (37 * i) % 256);
        // nlohmann makes an object of a braced list only if each item is a pair headed by a
        // string, so the outer braces become objects while "size", "layers" and "stops" become
        // lists.
        Json sprite = {
            {"size", {w, h}},
            {"layers",
             {{{"shape", "rect"}, {"rect", {0, 0, w, h}}, {"radius", 6}, {"fill", colour}},
              {{"shape", "circle"},
               {"center", {w / 2, h / 2}},
               {"radius", 15 + i % 9},
               {"fill",
                {{"radial",
                  {{"center", {w / 2, h / 2}}, {"radius", 20}, {"stops", {"#FFFFFF", colour}}}}}}}}}};
        layers.emplace_back("S" + std::to_string(i), sprite["layers"]);
        sprites["S" + std::to_string(i)] = sprite;
    }
    std::string error;
    auto sheet = SpriteSheet::FromJson(Json{{"padding", 2}, {"sprites", sprites}}, "big.json", error);
    ASSERT_TRUE(sheet) << error;
    // All sprites of a sheet lie in one texture, so the one found through S0 serves for every name
    // below.
    const Texture& texture = *sheet->Find("S0")->texture;
    for (const auto& [name, spriteLayers] : layers) {
        SpritePtr sprite = sheet->Find(name);
        ASSERT_TRUE(sprite) << name;
        const PixelRect r = sprite->rect;
        // A canvas of the sprite's own size gives the reference, with nothing beside it that could
        // bleed in.
        Rasterizer alone(r.w, r.h);
        for (const Json& layer : spriteLayers) {
            Shape shape;
            ASSERT_TRUE(SpriteSheet::ParseLayer(layer, shape, error)) << error;
            alone.Draw(shape);
        }
        const std::vector<std::uint32_t> expected = alone.ToARGB();
        int wrong = 0;
        // The sprite and the two-pixel ring that repeats its edge.
        for (int y = -2; y < r.h + 2; ++y)
            for (int x = -2; x < r.w + 2; ++x) {
                // Clamping maps a ring pixel to the nearest pixel of the sprite: x = -2 and x = -1
                // both read column 0, and x = r.w + 1 reads column r.w - 1. The ring is as wide as
                // the padding of 2 given to the sheet.
                const int sx = std::clamp(x, 0, r.w - 1), sy = std::clamp(y, 0, r.h - 1);
                wrong += texture.GetPixel(r.x + x, r.y + y) != expected[static_cast<size_t>(sy) * r.w + sx];
            }
        EXPECT_EQ(wrong, 0) << name;
    }
}

TEST(SpriteSheet, BadPartsAreReportedAndSkipped) {
    // A sheet whose sprite A has a problem, and a part of the error expected in the log. A null
    // text means that no message is looked for and that A must still be there.
    struct Case {
        const char* json;
        const char* logged;
    };
    // B is sound in every entry, so finding it shows that one bad sprite doesn't take the sheet
    // down. 1e400 is too large even for a double and is reported, whereas the star's 3e38 still
    // fits a float: there the sheet only has to load, draw and keep A.
    const Case cases[] = {
        {R"({"sprites": {"A": {"size": [8, 8], "layers": [{"shape": "hexagon"}]}, "B": {"size": [4, 4]}}})",
         "sprite 'A', layers[0]: unknown shape \"hexagon\""},
        {R"({"sprites": {"A": {"size": [8, 8], "layers": [{"shape": "circle", "center": [4, 4]}]}, "B": {"size": [4, 4]}}})",
         "\"circle\" needs \"radius\""},
        {R"({"sprites": {"A": {"size": [8, 8], "layers": [{"shape": "circle", "center": [4, 4], "radius": 2, "fill": "red"}]}, "B": {"size": [4, 4]}}})",
         "fill: expected a colour"},
        {R"({"sprites": {"A": {"size": [0, 8]}, "B": {"size": [4, 4]}}})", "sprite 'A': \"size\" must be"},
        {R"({"sprites": {"A": {"template": "nope"}, "B": {"size": [4, 4]}}})", "no template named"},
        {R"({"templates": {"t": {"size": [4, 4], "layers": [{"shape": "circle", "center": [2, 2], "radius": 1, "fill": "$c"}]}},
             "sprites": {"A": {"template": "t"}, "B": {"size": [4, 4]}}})",
         "no value for the template variable \"$c\""},
        {R"({"sprites": {"A[1]": {"size": [4, 4]}, "B": {"size": [4, 4]}}})",
         "may not be empty or hold brackets"},
        {R"({"sprites": {"A": {"size": [8, 8], "layers": [{"shape": 5}]}, "B": {"size": [4, 4]}}})",
         "bad.json: sprite 'A', layers[0]: \"shape\" must name a shape"},
        {R"({"sprites": {"A": {"size": [8, 8], "layers": [{"shape": "circle", "center": [4, 4], "radius": 1e400}]}, "B": {"size": [4, 4]}}})",
         "bad.json: sprite 'A', layers[0]: \"radius\": expected a number"},
        {R"({"sprites": {"A": {"size": [8, 8], "layers": [{"shape": "star", "center": [4, 4], "radius": 3, "innerRadius": 1, "points": 3e38}]}, "B": {"size": [4, 4]}}})",
         nullptr},
        {R"({"templates": {"t": {"size": [4, 4], "layers": 3}}, "sprites": {"A": {"template": "t", "layers": [{"shape": "circle"}]}, "B": {"size": [4, 4]}}})",
         "bad.json: sprite 'A': the template's \"layers\" must be a list"},
    };
    for (const Case& c : cases) {
        // Read from a parsed document and from the text, as the loader reads files (where an overflowing
        // number reaches the layer that holds it).
        for (const bool fromText : {false, true}) {
            SCOPED_TRACE(fromText ? "from the text" : "from the document");
            // A new capture for each way of reading, so a message logged by one can't satisfy the
            // check of the other.
            LogCapture log;
            std::string error;
            Json doc;
            // Json::parse would throw on the overflowing 1e400. This parser has to accept it, so
            // that the error can name the layer that holds the number.
            ASSERT_TRUE(ParseContentJson(c.json, doc, error)) << error;
            auto sheet = fromText ? SpriteSheet::FromText(c.json, "bad.json", error)
                                  : SpriteSheet::FromJson(doc, "bad.json", error);
            ASSERT_TRUE(sheet) << c.json << ": " << error;
            EXPECT_TRUE(sheet->Find("B")) << c.json;
            // A layer is read with the sheet's pixels: its problems show by the first draw.
            sheet->Find("B")->texture->pixels();
            if (!c.logged) {
                EXPECT_TRUE(sheet->Find("A")) << c.json;
                continue;
            }
            EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged)) << c.json;
            EXPECT_TRUE(log.Contains(LogLevel::Error, "bad.json")) << c.json;
        }
    }
    std::string error;
    // With no sprites at all the sheet itself fails: the result is null, and the reason comes back
    // in the error string instead of being looked up in the log.
    EXPECT_FALSE(SpriteSheet::FromJson(Json::parse(R"({"sprites": {}})"), "empty.json", error));
    EXPECT_NE(error.find("at least one sprite"), std::string::npos);
}

// The loader reads a file's text and leaves the layers' lists unparsed until the first draw. Whatever the
// text holds (parts it reads ahead, parts that make it parse the file whole, bad parts), the sheet, its
// pixels and its log lines are those of the parsed document, and a text that is not JSON fails as before.
TEST(SpriteSheet, ReadingTheTextGivesTheSheetOfTheDocument) {
    const char* layer = R"({"shape": "circle", "center": [4, 4], "radius": 3, "fill": "#FF0000"})";
    // Puts the layer in place of each @ so the texts stay short. The loop ends because the layer
    // holds no @ itself; one in there would be replaced for ever.
    auto text = [&](const std::string& inner) {
        std::string out = inner;
        for (std::size_t at; (at = out.find("@")) != std::string::npos;)
            out.replace(at, 1, layer);
        return out;
    };
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    const std::vector<std::string> texts = {
        text(R"({"padding": 1, "sprites": {"A": {"size": [8, 8], "layers": [@, @]}, "B": {"size": [6, 4],
                 "pivot": [0, 1], "layers": [@]}, "C": {"size": [9, 9]}, "D": {"layers": [@], "size": [3, 5]}}})"),
        // A template's sprite next to plain ones; a sprite whose layers are not a list.
        text(R"({"templates": {"t": {"size": [8, 8], "layers": [{"shape": "circle", "center": [4, 4],
                 "radius": 2, "fill": "$c"}]}}, "sprites": {"A": {"template": "t", "vars": {"c": "#00FF00"},
                 "layers": [@]}, "B": {"size": [4, 4], "layers": 7}, "C": {"size": [8, 8], "layers": [@]}}})"),
        // Escapes, a byte outside ASCII, repeated names and keys: the whole file is parsed.
        text(R"({"sprites": {"A": {"size": [8, 8], "lay\u0065rs": [@]}, "B": {"size": [8, 8], "layers": [@]}}})"),
        text(R"({"sprites": {"A": {"size": [8, 8], "layers": [@], "comment": "caf)" "\xC3\xA9" R"("}}})"),
        text(R"({"sprites": {"A": {"size": [8, 8], "layers": [{"shape": "circle", "center": [4, 4],
                 "radius": 3, "comment": "cut )" "\xC3" R"("}]}}})"),
        text(R"({"sprites": {"A": {"size": [8, 8], "layers": [@]}, "A": {"size": [4, 4], "layers": [@, @]}}})"),
        text(R"({"sprites": {"A": {"size": [8, 8], "layers": [@], "layers": []}, "B": {"size": [2, 2]}}})"),
        text(R"({"sprites": {"A": {"size": [8, 8], "layers": [{"shape": "circle", "center": [4, 4],
                 "radius": 3, "fill": "\u0023FF0000"}]}}})"),
        text(R"({"sprites": {"A": {"size": [8, 8], "layers": [{"shape": "circle", "comment": "\uD800"}]}}})"),
        text(R"({"sprites": {"A": {"size": [8, 8], "layers": [@]}}, "sprites": {"B": {"size": [2, 2]}}})"),
        // Bad layers, an overflowing number, a sprite without a size.
        text(R"({"sprites": {"A": {"size": [8, 8], "layers": [@, {"shape": "hexagon"}, {"shape": "circle",
                 "center": [4, 4], "radius": 1e400}]}, "B": {"layers": [@]}, "C": {"size": [4, 4],
                 "layers": [{"shape": "line", "points": [[0, 0], [4, 4]], "width": -1e999}]}}})"),
        // Not JSON, or too deep: the file fails with the reason it always gave.
        text(R"({"sprites": {"A": {"size": [8, 8], "layers": [@, ]}}})"),
        text(R"({"sprites": {"A": {"size": [8, 8], "layers": [@ @]}}})"),
        text(R"({"sprites": {"A": {"size": [8, 8], "layers": [01]}}})"),
        text(R"({"sprites": {"A": {"size": [8, 8], "layers": ["tab	inside"]}}})"),
        text(R"({"sprites": {"A": {"size": [8, 8], "layers": [@]}}} x)"),
        text(R"({"sprites": {"A": {"size": [8, 8], "layers": [@]}})"),
        text(R"({"sprites": {"A": {"size": [8, 8], "layers": [)" + deep + R"(]}}})"),
        text(R"({"sprites": {}})"),
        text(R"([@])"),
    };
    // Everything observable from one reading, kept so that two readings can be compared after
    // their log captures have ended.
    struct Read {
        std::shared_ptr<SpriteSheet> sheet;
        std::string error;
        std::vector<std::string> log;
    };
    auto read = [](const std::string& t, bool fromText) {
        Read r;
        // Has to be alive for both the loading and the first read of the pixels, since problems in
        // layers are logged only when the layers are drawn.
        LogCapture log;
        Json doc;
        if (fromText) {
            r.sheet = SpriteSheet::FromText(t, "same.json", r.error);
        } else if (!ParseContentJson(t, doc, r.error)) {
            // FromText reports errors with the file name in front, but the parser isn't given one,
            // so it is added here to make the two messages comparable.
            r.error = "same.json: " + r.error;
        } else {
            r.sheet = SpriteSheet::FromJson(doc, "same.json", r.error);
        }
        if (r.sheet)
            r.sheet->texture->pixels();
        // Only the messages are kept, in the order logged, so a reader that reports the same
        // problems in another order fails too.
        for (const LogEntry& e : log.Entries())
            r.log.push_back(e.message);
        return r;
    };
    for (const std::string& t : texts) {
        SCOPED_TRACE(t);
        const Read want = read(t, false), got = read(t, true);
        EXPECT_EQ(got.error, want.error);
        EXPECT_EQ(got.log, want.log);
        // Both sheets must exist or both be null. It is fatal because the lines below would
        // otherwise use a null pointer; when both are null, the equal errors and logs are all
        // there is to compare.
        ASSERT_EQ(static_cast<bool>(got.sheet), static_cast<bool>(want.sheet));
        if (!want.sheet)
            continue;
        EXPECT_EQ(got.sheet->names, want.sheet->names);
        for (const std::string& name : want.sheet->names) {
            // The names were compared without stopping the test, so the lookup in the sheet read
            // from text may still fail and is asserted before use.
            const SpritePtr a = got.sheet->Find(name), b = want.sheet->Find(name);
            ASSERT_TRUE(a) << name;
            EXPECT_TRUE(a->rect.x == b->rect.x && a->rect.y == b->rect.y && a->rect.w == b->rect.w &&
                        a->rect.h == b->rect.h && a->pivot.x == b->pivot.x && a->pivot.y == b->pivot.y &&
                        a->pixelsPerUnit == b->pixelsPerUnit)
                << name;
        }
        // The pixel lists alone don't give the shape: 2 x 8 and 4 x 4 both hold 16 pixels, so
        // width and height are compared as well.
        EXPECT_EQ(got.sheet->texture->width(), want.sheet->texture->width());
        EXPECT_EQ(got.sheet->texture->height(), want.sheet->texture->height());
        EXPECT_TRUE(got.sheet->texture->pixels() == want.sheet->texture->pixels());
    }
}

} // namespace
