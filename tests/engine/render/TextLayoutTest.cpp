/*
 * Builds text layouts and checks their line counts, sizes and quads against each other rather than
 * against fixed font measures. The fixture needs the fonts but starts neither an engine nor a
 * renderer. Tests vary a base style from Style, build or measure a text with it, and compare the
 * outcome with a plain variant.
 */
#include "RenderTestSupport.h"

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/TextLayout.h"

using namespace eng;
using rendertest::SolidSprite;

namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so a machine without the fonts
        // reports skipped tests, not failures.
        if (!FontLibrary::Available())
            GTEST_SKIP() << "the DejaVu fonts are not installed";
    }
    TextStyle Style(float size = 32.0f) {
        TextStyle s;
        s.fontSize = size;
        return s;
    }
};

TEST_F(TextLayoutTest, LineBreaksAndWrapping) {
    TextLayout one, two, wrapped;
    one.Build("Get 200 coins", Style());
    two.Build("Get\n200 coins", Style());
    EXPECT_EQ(one.lineCount(), 1);
    EXPECT_EQ(two.lineCount(), 2);
    EXPECT_NEAR(two.size().y, 2.0f * one.size().y, 1.0f);
    // The width is that of the longest line, and "200 coins" is shorter than the whole text.
    EXPECT_LT(two.size().x, one.size().x);

    TextStyle narrow = Style();
    // Taken from the measured width, so the text must wrap whatever the font's exact metrics are.
    narrow.wrapWidth = one.size().x * 0.6f;
    wrapped.Build("Get 200 coins", narrow);
    EXPECT_EQ(wrapped.lineCount(), 2);
    EXPECT_LE(wrapped.size().x, narrow.wrapWidth);
    // Wrapped text is aligned within the wrap width, even where its longest line is narrower.
    EXPECT_FLOAT_EQ(wrapped.alignWidth(), narrow.wrapWidth);
    // A word longer than the line breaks between its letters instead of running out.
    TextStyle tiny = Style();
    tiny.wrapWidth = 40.0f;
    TextLayout word;
    word.Build("Balloooooooon", tiny);
    EXPECT_GT(word.lineCount(), 2);
    EXPECT_LE(word.size().x, 40.0f);
}

TEST_F(TextLayoutTest, SizeTagsAndBoldChangeTheMetrics) {
    Vec2 small = TextLayout::Measure("88", Style(20));
    Vec2 large = TextLayout::Measure("88", Style(40));
    EXPECT_NEAR(large.x / small.x, 2.0f, 0.25f);
    Vec2 tagged = TextLayout::Measure("<size=40>88</size>", Style(20));
    // A plain number in the tag replaces the base size of 20, so the result matches text set at
    // 40.
    EXPECT_NEAR(tagged.x, large.x, 1.0f);
    EXPECT_GE(TextLayout::Measure("<b>WWW</b>", Style()).x, TextLayout::Measure("WWW", Style()).x);
    EXPECT_EQ(TextLayout::Measure("", Style()).x, 0.0f);
}

TEST_F(TextLayoutTest, AlignmentPlacesLinesInTheBlock) {
    TextStyle centred = Style();
    centred.alignment = TextAlignment::Center;
    TextStyle right = Style();
    right.alignment = TextAlignment::Right;
    TextLayout c, r;
    c.Build("WWWWWW\ni", centred);
    r.Build("WWWWWW\ni", right);
    const float width = c.alignWidth();
    // Quads follow the text, so the last one is the lone "i" on the short second line, where
    // alignment shows.
    auto lastGlyph = [](const TextLayout& l) { return l.quads().back().rect; };
    EXPECT_NEAR(lastGlyph(c).Center().x, width * 0.5f, 3.0f);
    EXPECT_NEAR(lastGlyph(r).xMax(), width, 4.0f);
    // Layout y grows downwards, unlike world y.
    EXPECT_GT(lastGlyph(c).y, c.quads().front().rect.y) << "the second line is below the first";
}

TEST_F(TextLayoutTest, InlineSpritesSitInTheLine) {
    // The second sprite is twice as wide as high: at font size 30 it becomes 30 high and 30 * 40 /
    // 20 = 60 wide. Both tags in the text, by index and by name, lead to it.
    std::vector<SpritePtr> sprites = {SolidSprite(Color::Red(), 20, 20), SolidSprite(Color::Blue(), 40, 20)};
    sprites[1]->name = "coin";
    TextLayout layout;
    layout.Build("x3 <sprite=1> and <sprite name=\"coin\">", Style(30), &sprites);
    int spriteQuads = 0;
    for (const auto& q : layout.quads())
        if (q.sprite) {
            ++spriteQuads;
            EXPECT_EQ(q.texture, sprites[1]->texture);
            EXPECT_NEAR(q.rect.h, 30.0f, 1.0f);
            EXPECT_NEAR(q.rect.w, 60.0f, 1.5f) << "keeps the sprite's aspect";
        }
    EXPECT_EQ(spriteQuads, 2);

    LogCapture log;
    TextLayout missing;
    // Index 7 is past the two sprites: the tag yields no quad, only a warning.
    missing.Build("<sprite=7>", Style(), &sprites);
    EXPECT_TRUE(missing.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no sprite 7"));
}

TEST_F(TextLayoutTest, RebuildsOnlyWhenSomethingChanged) {
    TextLayout layout;
    TextStyle style = Style();
    layout.Build("Level 12", style);
    EXPECT_TRUE(layout.Matches("Level 12", style, nullptr));
    EXPECT_FALSE(layout.Matches("Level 13", style, nullptr));
    // The text is still the same, so the style alone has to cause the mismatch.
    style.bold = true;
    EXPECT_FALSE(layout.Matches("Level 12", style, nullptr));
    // Malformed UTF-8 is drawn as replacement glyphs, never read past the end.
    layout.Build(std::string("ab\xE2\x82", 4), Style());
    // E2 82 is the start of a three-byte character with its last byte cut off. "a", "b" and at
    // least one replacement make 3.
    EXPECT_GE(layout.quads().size(), 3u);
}

} // namespace
