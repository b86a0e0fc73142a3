/*
 * Checks how the text builders turn a marked-up string into positioned elements: glyphs, pictures
 * and prompts, each with a line number, a pen position and perhaps a colour. The tests build a
 * layout, reduce it to a short string with bars between lines, and compare that with a table;
 * positions and errors are checked where the string cannot show them. Create makes a single line,
 * CreateLines breaks at feeds and the right edge, CreateWrapped breaks at words, and CreateFitted
 * tries smaller scales. Suspension, the indicator factory, the language and the item table are
 * shared state, so tests that change them also restore them.
 */
#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Framework/Code/Common/Graphics/TextSuspension.h"

#include "Framework/Code/Common/Graphics/FontFormat.h"
#include "Framework/Code/Common/Graphics/IIndicator.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/TextDefinitions.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Framework/Code/Common/Services/WorkQueue.h"

#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/TestFont.h"
#include "tests/Support/TextureContent.h"
#include "tests/Support/XmlText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qrn {
namespace text_layout_test {

using testing::TestFont;
using Layout = boost::intrusive_ptr<TextLayout>;

// At the origin with alignment 8 the offsets are zero, so tests can compare plain pen positions.
const fpRect kWide(0, 0, 1000, 1000);

// The elements as text: the glyph's code, '#' for a picture, '@' for a prompt, '|' between lines.
std::string Shown(const TextLayout& layout)
{
    std::string out;
    // Starting from the first element's own line avoids a leading bar, and the test for empty
    // keeps front() from being called on nothing.
    int32_t line = layout.elements.empty() ? 0 : layout.elements.front().line;
    for (const TextElement& element : layout.elements) {
        // One bar is written per change of number, however large the step.
        if (element.line != line) {
            out += '|';
            line = element.line;
        }
        // A glyph stands for itself through its code. Without one, the indicator decides between a
        // prompt and a picture.
        if (element.glyph != nullptr)
            out += static_cast<char>(element.glyph->code);
        else
            out += element.indicator ? '@' : '#';
    }
    return out;
}

// The three builders that read braces, each with a box too big to break in.
struct Builder
{
    const char* name;
    // Returns a raw pointer, which the test puts straight into a Layout so that it is released at
    // the end of the scope.
    std::function<TextLayout*(const std::string&, const Font*)> build;
};
// The builders take the same values in different orders, which the lambdas hide. No texture
// handler is passed, since these cases use no pictures.
const Builder kBuilders[] = {
    {"Create", [](const std::string& t, const Font* f) { return TextLayout::Create(t, nullptr, f, kWide, 8); }},
    {"CreateLines",
     [](const std::string& t, const Font* f) { return TextLayout::CreateLines(t, nullptr, f, kWide, 8, 0); }},
    {"CreateWrapped",
     [](const std::string& t, const Font* f) {
         return TextLayout::CreateWrapped(nullptr, f, t, kWide, 8, 0, nullptr, nullptr);
     }},
};

class TextLayoutTest : public ::testing::Test
{
protected:
    TestFont font;
    const Font* f = font.font.get();
};

TEST_F(TextLayoutTest, BracesTagsAndInvalidUtf8ReadAlikeInEveryBuilder)
{
    struct Case
    {
        const char* text;
        const char* shown;
    };
    // A doubled brace gives one literal brace, and a lone brace at the very end also stays. The
    // text after \xFF is a separate literal because c and d are hex digits and would be read as
    // part of the escape. \xE3\x81 is the start of a three-byte character whose last byte is
    // absent, so only the x before it is shown.
    const Case cases[] = {
        {"a{{b", "a{b"},
        {"a{b", "ab"}, // no closing brace: only the brace goes
        {"ab{", "ab{"},
        {"a{bold}b", "ab"},
        {"a{ color 1,0,0,1 }b{}c", "abc"},
        {"ab\xFF"
         "cd",
         "ab"}, // the valid prefix, no exception
        {"x\xE3\x81", "x"},
        {"", ""},
    };
    for (const Builder& builder : kBuilders)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(builder.name) + " " + c.text);
            const Layout layout(builder.build(c.text, f));
            EXPECT_EQ(Shown(*layout), c.shown);
            // The layout keeps the source string as given, with its tags and invalid bytes,
            // whatever ends up visible.
            EXPECT_EQ(layout->text, c.text);
            EXPECT_EQ(layout->font, f);
        }
}

TEST_F(TextLayoutTest, GlyphsAdvanceByWholeKerningAndTagsStopIt)
{
    TestFont kerned(20, {}, {{KerningKey('A', 'V'), -2.5f}, {KerningKey('V', 'A'), 1.0f}});
    // The unknown tag {x} shows nothing and moves nothing; it only separates A from the V behind
    // it.
    const Layout layout(TextLayout::Create("AVA{x}VA", nullptr, kerned.font.get(), kWide, 8));
    ASSERT_EQ(layout->elements.size(), 5u);
    // Quad x = pen + xoffset + kerning; the pen moves by advance + truncated kerning.
    EXPECT_FLOAT_EQ(layout->elements[0].position.x, 1.0f);
    // The quad moves by the full -2.5, but the pen by 8 - 2 = 6, to 14, as truncation goes towards
    // zero; rounding down would leave it at 13. The next A adds a whole 1, so the pen reaches 14 +
    // 9 = 23.
    EXPECT_FLOAT_EQ(layout->elements[1].position.x, 8.0f + 1.0f - 2.5f);
    EXPECT_FLOAT_EQ(layout->elements[2].position.x, 14.0f + 1.0f + 1.0f);
    // No kerning across the tag ('A' then 'V' would take 2.5 off).
    EXPECT_FLOAT_EQ(layout->elements[3].position.x, 23.0f + 1.0f);
    EXPECT_FLOAT_EQ(layout->elements[4].position.x, 31.0f + 1.0f + 1.0f);
    EXPECT_FLOAT_EQ(layout->elements[0].position.y, 2.0f);
    for (const TextElement& element : layout->elements) {
        EXPECT_EQ(element.line, 0);
        EXPECT_EQ(element.scale, 1.0f);
        EXPECT_FALSE(element.hasColor);
    }
    // A line feed is an ordinary (default) glyph in the one-line builder.
    const Layout feed(TextLayout::Create("a\nb", nullptr, f, kWide, 8));
    // The font has no glyph for the feed, so the default one, shown as a question mark, takes its
    // place.
    EXPECT_EQ(Shown(*feed), "a?b");
}

TEST_F(TextLayoutTest, ColorTagsColourWhatFollowsUntilReset)
{
    // Tabs, repeated spaces and line ends inside the braces are accepted around the tag's name and
    // values.
    const Layout layout(
        TextLayout::Create("{color 1,0,0,1}ab{color reset}c{ \t color  0,1,0,0.5 \r\n}d", nullptr, f, kWide, 8));
    ASSERT_EQ(Shown(*layout), "abcd");
    const auto& e = layout->elements;
    EXPECT_TRUE(e[0].hasColor);
    EXPECT_EQ(e[0].color.value, 0xFF0000FFu);
    EXPECT_EQ(e[1].color.value, 0xFF0000FFu);
    EXPECT_FALSE(e[2].hasColor);
    EXPECT_TRUE(e[3].hasColor);
    // The channels are multiplied by alpha: green 1 x 0.5 x 255 = 127.5 becomes 127, the same as
    // alpha itself.
    EXPECT_EQ(e[3].color, PackedColor(0, 127, 0, 127));
    // A colour does not outlive its string.
    const Layout next(TextLayout::Create("x", nullptr, f, kWide, 8));
    EXPECT_FALSE(next->elements[0].hasColor);
}

TEST_F(TextLayoutTest, CreateIsEmptyWhileTextsAreSuspended)
{
    // Create reads this flag while building, so the layout made now stays empty even after the
    // flag is cleared.
    SetTextSuspended(true);
    const Layout held(TextLayout::Create("abc", nullptr, f, kWide, 8));
    // The other builders do not look at the flag.
    const Layout lines(TextLayout::CreateLines("abc", nullptr, f, kWide, 8, 0));
    // Restored before the checks, so that no result below can leave texts suspended for the tests
    // that follow.
    SetTextSuspended(false);
    const Layout free(TextLayout::Create("abc", nullptr, f, kWide, 8));
    SetTextSuspended(false);
    EXPECT_TRUE(held->elements.empty());
    // Text and font are kept although there are no elements, so the layout still says what it was
    // made from.
    EXPECT_EQ(held->text, "abc");
    EXPECT_EQ(held->font, f);
    EXPECT_EQ(held->bounds, fpRect());
    EXPECT_EQ(Shown(*lines), "abc");
    EXPECT_EQ(Shown(*free), "abc");
}

TEST_F(TextLayoutTest, CreateLinesBreaksAtFeedsAndTheRightEdgeAndStopsBelowTheBox)
{
    // A glyph fits while 6 + pen + 1 <= width; line height 20.
    struct Case
    {
        const char* text;
        fpRect rect;
        const char* shown;
    };
    // In 23 the letters end at 7, 15 and 23, and the fourth would end at 31. In a height of 30 the
    // lines start at 0, 20 and 40: the second is kept although it reaches 40, because only its top
    // must lie inside the box, and the third is dropped.
    const Case cases[] = {
        {"ab\ncd", kWide, "ab|cd"},
        {"abcde", fpRect(0, 0, 23, 100), "abc|de"},
        {"a\n\nb", kWide, "a|b"}, // an empty line keeps its line number
        {"a\nb\nc", fpRect(0, 0, 100, 30), "a|b"},
        {"abc", fpRect(0, 0, 3, 100), "a|b|c"}, // wider than the box: one per line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Layout layout(TextLayout::CreateLines(c.text, nullptr, f, c.rect, 8, 0));
        EXPECT_EQ(Shown(*layout), c.shown);
    }
    const Layout gap(TextLayout::CreateLines("a\n\nb", nullptr, f, kWide, 8, 0));
    EXPECT_EQ(gap->elements[1].line, 1);
    EXPECT_FLOAT_EQ(gap->elements[1].position.y, 40.0f + 2.0f);
}

TEST_F(TextLayoutTest, CreateLinesEndsWithTooWideGlyphsAtLineHeightZero)
{
    // With no line height the pen never gets below the box, so that check cannot end the loop. It
    // ends because each line accepts at least one glyph, even a too wide one, and so uses up text.
    TestFont flat(0);
    const Layout layout(TextLayout::CreateLines("abcd", nullptr, flat.font.get(), fpRect(0, 0, 3, 10), 8, 0));
    EXPECT_EQ(Shown(*layout), "a|b|c|d");
}

TEST_F(TextLayoutTest, CreateWrappedBreaksAtTheSpaceBeforeTheWordOrInsideALongWord)
{
    // In "ab cd" the space fits, ending at 23, and c does not, so the builder goes back to the
    // space and drops it. In "ab   cd" the second space is the first thing that does not fit, so
    // the break falls there and the first space stays. A word without a space before it, such as
    // "abcdef", is cut where the room ends.
    struct Case
    {
        const char* text;
        float width;
        const char* shown;
    };
    // Three glyphs fit in 23.
    const Case cases[] = {
        {"ab cd", 23, "ab|cd"},
        {"abcdef", 23, "abc|def"},
        {"ab   cd", 23, "ab |cd"}, // the space that fitted stays; the next line skips the rest
        {"ab\xC2\xA0"
         "cd",
         23, "ab|cd"}, // the no-break space breaks too
        {"a\nb", 100, "a|b"},
        {"abc d", 23, "abc|d"},
        {"abc}", 23, "abc|}"},   // a closing brace that does not fit is an ordinary glyph
        {"a}bcd", 23, "a}|bcd"}, // a stray one ends the line like a tag
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The height of 1000 leaves only the width to decide the breaks, so none of these cases
        // may overflow.
        const Layout layout(
            TextLayout::CreateWrapped(nullptr, f, c.text, fpRect(0, 0, c.width, 1000), 8, 0, nullptr, nullptr));
        EXPECT_EQ(Shown(*layout), c.shown);
        EXPECT_FALSE(layout->overflow);
    }
    const Layout layout(TextLayout::CreateWrapped(nullptr, f, "ab cd", fpRect(0, 0, 23, 1000), 8, 0, nullptr, nullptr));
    // The second line starts at pen 0 one line down.
    EXPECT_FLOAT_EQ(layout->elements[2].position.x, 1.0f);
    EXPECT_FLOAT_EQ(layout->elements[2].position.y, 22.0f);
}

TEST_F(TextLayoutTest, CreateWrappedInJapaneseBreaksAtTheFirstCharacterThatDoesNotFit)
{
    // The thread and the work queues are set up before any service, and the inner scope ends the
    // services and the temporary folder before the queues are destroyed.
    RecordMainThread();
    CreateWorkQueues();
    {
        TempEnvironment env;
        // The strings are written before the file handler opens the folder, with a tab between key
        // and text in spite of the extension.
        test::WriteContentFile(env.ContentDir(), "ja.csv", "hello\tkonnichiwa\n");
        FileHandler::Initialize(env.ContentDir());
        LocalizationHandler localization;
        PumpedWorkQueue queue;
        ASSERT_TRUE(localization.LoadLanguage("ja", {}, queue));
        // The builder is given no language; it follows the localization handler that is alive, so
        // this must be false for the case to mean anything.
        ASSERT_FALSE(localization.BreakAtSpaces());
        const Layout layout(
            TextLayout::CreateWrapped(nullptr, f, "ab cd", fpRect(0, 0, 23, 1000), 8, 0, nullptr, nullptr));
        // Here c starts the next line and nothing is taken back, so the space that fitted stays;
        // with breaking at spaces the same text gives "ab|cd".
        EXPECT_EQ(Shown(*layout), "ab |cd");
        FileHandler::Shutdown();
    }
    DestroyWorkQueues();
}

TEST_F(TextLayoutTest, CreateWrappedOverflowsAndReportsWhatItCouldNotShow)
{
    std::string error;
    // Lower than one line: the first line is still built.
    const Layout low(TextLayout::CreateWrapped(nullptr, f, "ab", fpRect(0, 0, 100, 10), 8, 0, nullptr, &error));
    EXPECT_EQ(Shown(*low), "ab");
    // A box 10 high cannot hold a line of 20, which sets the flag. The message stays empty because
    // every character was still placed.
    EXPECT_TRUE(low->overflow);
    EXPECT_EQ(error, "");

    const Layout cut(TextLayout::CreateWrapped(nullptr, f, "ab cd ef", fpRect(0, 0, 23, 40), 8, 0, nullptr, &error));
    // 40 holds exactly two lines, so "ef" is left over, and this time there is a message as well
    // as the flag.
    EXPECT_EQ(Shown(*cut), "ab|cd");
    EXPECT_TRUE(cut->overflow);
    EXPECT_EQ(error, "Could not display full string");

    std::string fits = "unchanged";
    const Layout all(TextLayout::CreateWrapped(nullptr, f, "ab cd", fpRect(0, 0, 23, 40), 8, 0, nullptr, &fits));
    EXPECT_FALSE(all->overflow);
    // A full success does not touch the caller's string, so a caller who reuses one must clear it
    // first.
    EXPECT_EQ(fits, "unchanged");
}

TEST_F(TextLayoutTest, CreateWrappedReportsMissingCharactersAndShowsTheDefaultGlyph)
{
    auto physical = std::make_shared<PhysicalTexture>();
    physical->name = "Fonts/test_0.png";
    TestFont paged(20, Texture::FromPhysical(physical));
    std::string error;
    // The bytes E3 81 82 encode U+3042, which is 12354 in decimal. The b is a separate literal
    // because it would otherwise be read as another hex digit of \x82.
    const Layout layout(TextLayout::CreateWrapped(nullptr, paged.font.get(),
                                                  "a\xE3\x81\x82"
                                                  "b",
                                                  kWide, 8, 0, nullptr, &error));
    EXPECT_EQ(Shown(*layout), "a?b");
    EXPECT_EQ(error, "Missing character 12354 in font: Fonts/test_0.png");

    // This font has no named page, so fixed words replace the name. The message of the first call
    // is overwritten, not extended.
    const Layout unnamed(TextLayout::CreateWrapped(nullptr, f, "\xE3\x81\x82", kWide, 8, 0, nullptr, &error));
    EXPECT_EQ(error, "Missing character 12354 in font: missing font name");
}

TEST_F(TextLayoutTest, SuffixEndsACutTextAndComesBackWithTheRest)
{
    // "..." measures 24; on the last line a glyph fits while 6 + pen + 1 + 24 <= 47.
    std::string suffix = "...";
    std::string error;
    // The suffix goes both ways: it brings in the text to append and takes out the part that was
    // not shown. The room for it is held back only on the last line, so the pen may reach 47 - 24
    // - 7 = 16, which admits a, b and c.
    const Layout cut(TextLayout::CreateWrapped(nullptr, f, "abcdef ghi", fpRect(0, 0, 47, 20), 8, 0, &suffix, &error));
    EXPECT_EQ(Shown(*cut), "abc...");
    EXPECT_EQ(suffix, "def ghi");
    EXPECT_TRUE(cut->overflow);
    EXPECT_EQ(error, ""); // a suffix stands for the message
    // Behind the last glyph's right edge: truncate(17 + 6) = 23, plus xoffset.
    EXPECT_FLOAT_EQ(cut->elements[3].position.x, 24.0f);
    // The dots follow one another by the normal advance: 23 + 2 x 8 + 1 = 40.
    EXPECT_FLOAT_EQ(cut->elements[5].position.x, 40.0f);
    EXPECT_EQ(cut->elements[5].line, 0);

    std::string unused = "...";
    const Layout fits(TextLayout::CreateWrapped(nullptr, f, "abc", fpRect(0, 0, 100, 20), 8, 0, &unused, nullptr));
    EXPECT_EQ(Shown(*fits), "abc");
    // If everything fits, the suffix is not drawn and comes back empty, so an empty value tells
    // the caller that nothing is left.
    EXPECT_EQ(unused, "");
}

TEST_F(TextLayoutTest, AppendSuffixStopsAtAFeedOrTheLimit)
{
    Layout layout(new TextLayout(""));
    // AppendSuffix takes no font argument, so the layout must have one before the call.
    layout->font = f;
    const std::string suffix = "abc\nde";
    struct Case
    {
        float limit;
        int32_t added;
        size_t consumed;
    };
    // Glyph i fits while 6 + 8i + 1 <= limit.
    for (const Case& c : {Case{6.0f, 0, 0u}, Case{15.0f, 2, 2u}, Case{1000.0f, 3, 4u}}) {
        SCOPED_TRACE(c.limit);
        layout->elements.clear();
        iVector2 pen;
        int32_t previous = -1;
        auto position = suffix.cbegin();
        // Pen, previous glyph and position are all passed in as variables; the checks below read
        // the pen and the position after the call.
        EXPECT_EQ(TextLayout::AppendSuffix(*layout, pen, previous, position, suffix.cend(), 2, c.limit, MarkupColor{}),
                  c.added);
        EXPECT_EQ(static_cast<size_t>(position - suffix.cbegin()), c.consumed);
        EXPECT_EQ(layout->elements.size(), static_cast<size_t>(c.added));
        EXPECT_EQ(pen.x, 8 * c.added);
    }
    // Looks at the elements left by the last case; the line number is the one passed in.
    EXPECT_EQ(layout->elements[0].line, 2);
}

TEST_F(TextLayoutTest, CreateFittedTriesScalesFromBaseToMinimum)
{
    // Eleven letters, one line of height 20: a scale fits when 7 + 80 <= width / s.
    const std::string text = "abcdefghijk";
    struct Case
    {
        float width;
        int32_t attempts;
        float scale;
        bool overflow;
    };
    // Three attempts split the way from 1 to 0.5 into steps of 1/6. For a width of 75, 75 / 1 is
    // below 87 but 75 / 0.8333 = 90 is enough. For 60 the second try gives 72 and the third 90.
    // For 20 the minimum gives a box of 40 x 40, room for two lines of five letters, one short of
    // eleven.
    const Case cases[] = {
        {100, 3, 1.0f, false},      {75, 3, 0.8333333f, false},
        {60, 3, 0.6666667f, false}, {20, 3, 0.5f, true}, // never fits: the last try
        {75, 0, 1.0f, true},                             // no attempts: the base only
        {60, 1, 0.5f, false},                            // 1.0, then the minimum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " " << c.attempts);
        std::string error = "old";
        const Layout layout(TextLayout::CreateFitted(fpRect(5, 6, c.width, 20), 1.0f, 0.5f, c.attempts, nullptr, f,
                                                     text, 8, 0, &error));
        EXPECT_FLOAT_EQ(layout->scale, c.scale);
        EXPECT_EQ(layout->overflow, c.overflow);
        // The stored rectangle is in text units, before scaling, so its width grows as the scale
        // falls; its corner is not divided.
        EXPECT_FLOAT_EQ(layout->rect.width, c.width / layout->scale);
        EXPECT_FLOAT_EQ(layout->rect.x, 5.0f);
        // Unlike CreateWrapped, this builder clears an old message when the text fits.
        EXPECT_EQ(error, c.overflow ? "Could not display full string" : "");
    }
}

// A prompt of a fixed size that records what the layout told it.
class FakeIndicator : public IIndicator
{
public:
    explicit FakeIndicator(float size) : size_(size) {}
    void Draw(ITextureBatch&) override { ++draws; }
    // The height is half the width, so a prompt asked for at 24 measures 24 by 12.
    fpRect GetBounds() const override { return fpRect(0, 0, size_, size_ / 2); }
    void SetPosition(const fpVector2& p) override { position = p; }
    void SetColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) override { color = PackedColor(r, g, b, a); }

    fpVector2 position;
    PackedColor color;
    int draws = 0;

private:
    float size_;
};

TEST_F(TextLayoutTest, IndicatorTagsAskTheFactoryAtTheLineSizeAndWrapLikePictures)
{
    std::vector<std::pair<std::string, int32_t>> asked;
    // The factory notes each request, so the test can check the order and the size, 24 for a line
    // height of 20. For "none" it returns null, which leaves no element and no gap.
    IndicatorFactory factory = [&](const std::string& action, int32_t size) -> std::shared_ptr<IIndicator> {
        asked.emplace_back(action, size);
        if (action == "none")
            return nullptr;
        return std::make_shared<FakeIndicator>(static_cast<float>(size));
    };
    // Only the address is passed and the factory is a local variable, so the pointer has to be set
    // back to null before the test ends.
    SetTextIndicatorFactory(&factory);
    const Layout layout(
        TextLayout::CreateLines("a{indicator accept}b{indicator none}c", nullptr, f, fpRect(0, 0, 1000, 1000), 8, 0));
    // Wraps: 8 + 24 crosses 30, so the prompt starts line 1.
    const Layout wrapped(TextLayout::CreateLines("a{indicator accept}", nullptr, f, fpRect(0, 0, 30, 1000), 8, 0));
    // A factory object that holds no function must be noticed before it is called; its tag is then
    // skipped like an unknown one.
    IndicatorFactory empty;
    SetTextIndicatorFactory(&empty);
    const Layout ignored(TextLayout::Create("a{indicator accept}b", nullptr, f, kWide, 8));
    SetTextIndicatorFactory(nullptr);

    EXPECT_EQ(asked, (std::vector<std::pair<std::string, int32_t>>{{"accept", 24}, {"none", 24}, {"accept", 24}}));
    ASSERT_EQ(Shown(*layout), "a@bc");
    const TextElement& prompt = layout->elements[1];
    // The pen is at 8 after a; half the prompt's width, 12, and half the line height, 10, are
    // added. The next line shows that the prompt itself was told the same place.
    EXPECT_EQ(prompt.position, fpVector2(8 + 12, 10));
    EXPECT_EQ(static_cast<FakeIndicator&>(*prompt.indicator).position, fpVector2(8 + 12, 10));
    // The pen moved by the full 24, from 8 to 32, and c at 40 shows that the refused prompt took
    // no room.
    EXPECT_FLOAT_EQ(layout->elements[2].position.x, 32 + 1);
    EXPECT_FLOAT_EQ(layout->elements[3].position.x, 40 + 1);
    EXPECT_EQ(Shown(*wrapped), "a|@");
    // On the new line the pen is back at 0, so x is 12 and y is 20 + 10.
    EXPECT_EQ(wrapped->elements[1].position, fpVector2(12, 30));
    EXPECT_EQ(Shown(*ignored), "ab");
}

// "Definitions/textitems.xml" with one picture loaded and one that is not.
class TextImageTest : public TextLayoutTest
{
protected:
    // The files are written before the file handler opens the folder, and the texture handler
    // comes after it. Only coin is requested: gem has a file and a definition, but its texture is
    // never loaded.
    void SetUp() override
    {
        test::WriteTextureContent(env.ContentDir());
        // Four bytes per pixel, all 255, for a 16 x 8 image.
        const std::vector<uint8_t> pixels(16 * 8 * 4, 255);
        const std::vector<uint8_t> png = EncodePngImage(pixels.data(), 16, 8, {});
        test::WriteContentFile(env.ContentDir(), "UI/coin.png", std::string(png.begin(), png.end()));
        test::WriteContentFile(env.ContentDir(), "UI/gem.png", std::string(png.begin(), png.end()));
        FileHandler::Initialize(env.ContentDir());
        textures = std::make_unique<TextureHandler>();
        coin = textures->GetTexture("UI/coin");
        const std::string items = R"(<TextItemDefinitions>
  <TextItem><Name>coin</Name><Image>UI/coin</Image><CenterOffsetY>-3</CenterOffsetY><Scale>1.5</Scale>
    <Tintable>true</Tintable></TextItem>
  <TextItem><Name>gem</Name><Image>UI/gem</Image></TextItem>
</TextItemDefinitions>)";
        // This table is shared by the whole process, and TearDown empties it so that other tests
        // do not find these items.
        DefinitionLoader::LoadFileBytes(&TextItemDefinition::Table(), "Definitions/textitems.xml",
                                        test::CopyBytes(items), items.size());
    }
    void TearDown() override
    {
        TextItemDefinition::Table().Clear();
        // Goes backwards through the setup: the texture is let go before its handler, and the
        // handler before the file handler.
        coin = Texture();
        textures.reset();
        FileHandler::Shutdown();
    }

    TempEnvironment env;
    std::unique_ptr<TextureHandler> textures;
    Texture coin;
};

TEST_F(TextImageTest, ImageTagsPlaceLoadedPicturesOnly)
{
    // Without a loaded coin the tag would be skipped and the checks below would index the wrong
    // elements.
    ASSERT_TRUE(coin.physical);
    const Layout layout(TextLayout::CreateLines("{color 1,0,0,1}a{image coin}b{image gem}{image nothing}c",
                                                textures.get(), f, kWide, 8, 0));
    ASSERT_EQ(Shown(*layout), "a#bc");
    const TextElement& picture = layout->elements[1];
    // Width 1.5 x 16 = 24 from pen 8; centre at half a line plus the item's offset.
    EXPECT_EQ(picture.position, fpVector2(8 + 12, 10 - 3));
    EXPECT_EQ(picture.texture.physical, coin.physical);
    EXPECT_EQ(picture.scale, 1.5f);
    EXPECT_TRUE(picture.tintable);
    // The picture takes over the colour in force at its tag, just as a glyph does.
    EXPECT_TRUE(picture.hasColor);
    EXPECT_EQ(picture.color.value, 0xFF0000FFu);
    // The pen moved by the picture; the unloaded picture and the unknown item moved nothing.
    EXPECT_FLOAT_EQ(layout->elements[2].position.x, 32 + 1);
    EXPECT_FLOAT_EQ(layout->elements[3].position.x, 40 + 1);
    EXPECT_EQ(layout->elements[3].line, 0);
}

TEST_F(TextImageTest, WrappedPicturesBreakAtTheirTagAndAreUndoneOnTheLastLine)
{
    // Three glyphs fit in 23: the picture (24 wide) starts a new line after "ab".
    const Layout layout(TextLayout::CreateWrapped(textures.get(), f, "ab{image coin}cd", fpRect(0, 0, 23, 1000), 8, 0,
                                                  nullptr, nullptr));
    EXPECT_EQ(Shown(*layout), "ab|#|cd");
    // A word after a picture goes to the next line whole, the picture stays.
    const Layout word(TextLayout::CreateWrapped(textures.get(), f, "{image coin}abcde", fpRect(0, 0, 40, 1000), 8, 0,
                                                nullptr, nullptr));
    EXPECT_EQ(Shown(*word), "#|abcde");
    // On the last line the tag is taken back and the text overflows.
    std::string error;
    // A height of 20 leaves no second line for the picture, so it disappears with everything
    // behind it.
    const Layout last(
        TextLayout::CreateWrapped(textures.get(), f, "ab{image coin}cd", fpRect(0, 0, 23, 20), 8, 0, nullptr, &error));
    EXPECT_EQ(Shown(*last), "ab");
    EXPECT_TRUE(last->overflow);
    EXPECT_EQ(error, "Could not display full string");
}

} // namespace text_layout_test
} // namespace qrn
