/*
 * Tests how a label turns a text key with arguments, or a literal text, into a laid out text.
 * Setters mark the layout dirty and UpdateTextLayout rebuilds it later, so the tests set
 * something, update, and compare the layout pointer: the same pointer means reuse, another one a
 * rebuild. A plain move is carried by textTransform instead, and loading a language marks living
 * labels dirty. The last test draws one label over many frames and compares its queued quads with
 * quads placed from scratch.
 */
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"

#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/LayoutSprites.h"
#include "tests/Support/LocalizedContent.h"
#include "tests/Support/QueuedQuads.h"
#include "tests/Support/TestFont.h"
#include "tests/Support/TextureContent.h"

#include <gtest/gtest.h>

namespace qrn {
namespace label_test {

// A label without sprite at (10, 20, 200, 40) with the test font, and an English and a German
// table.
class LabelTest : public ::testing::Test
{
protected:
    // The rectangle is set by hand because there is no sprite to take one from. The font is passed
    // as a raw pointer out of the fixture's font_.
    std::shared_ptr<Label> Make(const std::string& spriteName = "label_x")
    {
        MenuItemDescription description;
        description.Parse(spriteName);
        auto label = std::make_shared<Label>(nullptr, nullptr, description, SpriteRef(), kMenuItemNeverFocus);
        label->font = font_.font.get();
        label->SetRect(fpRect(10, 20, 200, 40));
        return label;
    }

    // German swaps the two arguments of "pair", so a text still built from the English pattern
    // cannot pass for the German one. English applies until a test loads another language.
    test::LocalizedContent texts_{{{"en", "plain\tHello\n"
                                          "pair\t%1% / %2%\n"
                                          "one\tscore %1%\n"
                                          "percent\t50%.\n"
                                          "other\tOther\n"},
                                   {"de", "plain\tHallo\n"
                                          "pair\t%2% von %1%\n"
                                          "percent\t50%.\n"}}};
    testing::TestFont font_;
};

TEST_F(LabelTest, TextComesFromKeyArgumentsOrLiteral)
{
    struct Case
    {
        const char* name;
        std::function<void(Label&)> set;
        const char* shown;
    };
    // Argument indexes count from 0 while the patterns count from 1, so SetArgument(0, "a") fills
    // %1%. Setting index 1 alone leaves index 0 blank and gives " / b", but setting index 0 alone
    // leaves "pair" one argument short and gives kLabelMissingArgs.
    const Case cases[] = {
        {"key from the name", [](Label&) {}, "Hello"},
        {"pair with one argument", [](Label& l) { l.SetTextKey("pair"), l.SetArgument(0, "a"); }, kLabelMissingArgs},
        {"pair with both",
         [](Label& l) {
             l.SetTextKey("pair");
             l.SetArgument(0, "a");
             l.SetArgument(1, "b");
         },
         "a / b"},
        {"extra arguments ignored",
         [](Label& l) {
             l.SetTextKey("one");
             // Index 2 would be %3%, which "score %1%" does not use. It is set first to show that
             // neither the gap nor the order of the calls matters.
             l.SetArgument(2, "z");
             l.SetArgument(0, "7");
         },
         "score 7"},
        {"second argument only", [](Label& l) { l.SetTextKey("pair"), l.SetArgument(1, "b"); }, " / b"},
        {"literal keeps its percent signs", [](Label& l) { l.SetText("%1% done"), l.SetArgument(0, "x"); }, "%1% done"},
        {"literal then key", [](Label& l) { l.SetText("lit"), l.SetTextKey("other"); }, "Other"},
        {"key then literal", [](Label& l) { l.SetTextKey("other"), l.SetText("lit"); }, "lit"},
        {"missing key", [](Label& l) { l.SetTextKey("nowhere"); }, ""},
        {"empty key", [](Label& l) { l.SetTextKey(""); }, ""},
        // A "%" that is no directive is plain text, not a format that throws.
        {"lone percent", [](Label& l) { l.SetTextKey("percent"); }, "50%."},
    };
    for (const Case& c : cases) {
        // A fresh label for each case keeps arguments and formats of the case before out of the
        // result. The key in its name is what the case without a setter shows.
        std::shared_ptr<Label> label = Make("label_x__text$plain");
        c.set(*label);
        EXPECT_EQ(label->BuildText(), c.shown) << c.name;
        // BuildText returns the string without needing a layout; the layout exists after this
        // call. An empty text gives a null layout, not an empty one.
        label->UpdateTextLayout();
        if (*c.shown == 0) {
            EXPECT_EQ(label->layout, nullptr) << c.name;
        } else {
            ASSERT_NE(label->layout, nullptr) << c.name;
            EXPECT_EQ(label->layout->text, c.shown) << c.name;
        }
    }
}

TEST_F(LabelTest, KeyWithoutPercentGetsNoFormatAndLonePercentNeitherThrowsNorFormats)
{
    std::shared_ptr<Label> label = Make();
    label->SetTextKey("plain");
    EXPECT_EQ(label->format, nullptr);
    label->SetTextKey("pair");
    EXPECT_NE(label->format, nullptr);
    EXPECT_NO_THROW(label->SetTextKey("percent"));
    // The format made for "pair" has to go when a key without directives follows, otherwise the
    // label would keep showing the old pattern.
    EXPECT_EQ(label->format, nullptr);
    label->UpdateTextLayout();
    ASSERT_NE(label->layout, nullptr);
    EXPECT_EQ(label->layout->text, "50%.");
}

TEST_F(LabelTest, SettersCompareBeforeTheyMarkTheLayoutDirty)
{
    std::shared_ptr<Label> label = Make("label_x__text$plain");
    label->UpdateTextLayout();
    ASSERT_FALSE(label->layoutDirty);
    // Holding a reference keeps the first layout alive, so a rebuilt one cannot land at the same
    // address and look unchanged.
    const boost::intrusive_ptr<TextLayout> first = label->layout;

    label->SetTextKey("plain");
    label->UpdateTextLayout();
    EXPECT_EQ(label->layout, first);

    label->SetArgument(0, "x"); // no format: nothing visible changes, but it is rebuilt
    EXPECT_TRUE(label->layoutDirty);
    label->UpdateTextLayout();
    EXPECT_NE(label->layout, first);
    const boost::intrusive_ptr<TextLayout> second = label->layout;
    // The same value at the same index is no change, so the flag stays clear after the update
    // above.
    label->SetArgument(0, "x");
    EXPECT_FALSE(label->layoutDirty);

    label->SetText("lit");
    label->UpdateTextLayout();
    const boost::intrusive_ptr<TextLayout> third = label->layout;
    EXPECT_NE(third, second);
    label->SetText("lit");
    EXPECT_FALSE(label->layoutDirty);
}

TEST_F(LabelTest, MoveShiftsTheLayoutAndResizeRebuildsIt)
{
    std::shared_ptr<Label> label = Make("label_x__text$plain");
    // Asking for the bounds is enough to build the layout; no UpdateTextLayout call comes before
    // it.
    const fpRect before = label->GetTextBounds();
    const boost::intrusive_ptr<TextLayout> first = label->layout;
    ASSERT_NE(first, nullptr);
    ASSERT_GT(before.width, 0.0f);

    // From (10, 20) to (13, 15) with the same size: the layout object stays, and the offset of +3
    // and -5 ends up in the translation of textTransform.
    label->SetRect(fpRect(13, 15, 200, 40));
    const fpRect moved = label->GetTextBounds();
    EXPECT_EQ(label->layout, first);
    EXPECT_FLOAT_EQ(moved.x, before.x + 3);
    EXPECT_FLOAT_EQ(moved.y, before.y - 5);
    EXPECT_FLOAT_EQ(moved.width, before.width);
    EXPECT_FLOAT_EQ(label->textTransform.m[12], 3.0f);
    EXPECT_FLOAT_EQ(label->textTransform.m[13], -5.0f);

    // Below the tolerance in every component: nothing at all.
    label->SetRect(fpRect(13.000001f, 15, 200, 40));
    // Written straight into the field, past SetRect, so that UpdateTextLayout itself has to judge
    // the difference. As a float, 13.000001 is the next value after 13.
    label->screenRect = fpRect(13.000001f, 15, 200.000001f, 40);
    label->UpdateTextLayout();
    EXPECT_EQ(label->layout, first);
    EXPECT_FLOAT_EQ(label->textTransform.m[12], 3.0f);

    // Any width change rebuilds, with a fresh transform.
    label->SetRect(fpRect(13, 15, 200.5f, 40));
    label->UpdateTextLayout();
    EXPECT_NE(label->layout, first);
    // The new layout is built at the current place, so keeping the old offset of (3, -5) would
    // shift the text twice.
    EXPECT_TRUE(label->textTransform.IsIdentity());
}

TEST_F(LabelTest, WithoutFontThereIsNoLayoutAndNoBounds)
{
    std::shared_ptr<Label> label = Make("label_x__text$plain__font$nosuchfont");
    // Make has assigned the test font whatever the name asks for, so it is taken away again here.
    label->font = nullptr;
    label->UpdateTextLayout();
    EXPECT_EQ(label->layout, nullptr);
    const fpRect bounds = label->GetTextBounds();
    EXPECT_EQ(bounds.x, 0.0f);
    EXPECT_EQ(bounds.y, 0.0f);
    EXPECT_EQ(bounds.width, 0.0f);
    EXPECT_EQ(bounds.height, 0.0f);
}

TEST_F(LabelTest, LanguageChangeRebuildsWithTheNewPattern)
{
    std::shared_ptr<Label> plain = Make("label_x__text$plain");
    std::shared_ptr<Label> formatted = Make("label_y__text$pair");
    formatted->SetArgument(0, "1");
    formatted->SetArgument(1, "2");
    plain->UpdateTextLayout();
    formatted->UpdateTextLayout();
    ASSERT_EQ(formatted->layout->text, "1 / 2");

    // Loading marks the labels dirty but leaves the rebuilding to their next UpdateTextLayout.
    ASSERT_TRUE(texts_.Load("de"));
    EXPECT_TRUE(plain->layoutDirty);
    EXPECT_TRUE(formatted->layoutDirty);
    plain->UpdateTextLayout();
    formatted->UpdateTextLayout();
    EXPECT_EQ(plain->layout->text, "Hallo");
    // The arguments "1" and "2" survive the change of language; "%2% von %1%" puts them in
    // reverse.
    EXPECT_EQ(formatted->layout->text, "2 von 1");

    // Gone labels are no longer called.
    formatted.reset();
    // This load would reach into a destroyed label if the label's registration outlived it.
    ASSERT_TRUE(texts_.Load("en"));
    plain->UpdateTextLayout();
    EXPECT_EQ(plain->layout->text, "Hello");
}

TEST_F(LabelTest, AttributesSetAlignment)
{
    // A missing and an unknown direction both give 0.
    const std::pair<const char*, int32_t> cases[] = {
        {"label_x", 0}, {"label_x__textalign$w", 7}, {"label_x__textalign$ne", 2}, {"label_x__textalign$bogus", 0}};
    for (const auto& [name, alignment] : cases)
        EXPECT_EQ(Make(name)->alignment, alignment) << name;
}

// A label kept from one frame to the next draws exactly what it would draw with its text placed
// anew: a text, place or colour change never shows the quads of the frame before.
TEST(LabelDrawTest, EveryFrameShowsTheCurrentTextPlaceAndColour)
{
    test::LayoutSprites sprites;
    sprites.AddBox("lbl", 200, 40);
    const std::shared_ptr<SpriteManager> manager = sprites.Load();
    MenuItemDescription description;
    description.Parse("label_x");
    auto label =
        std::make_shared<Label>(nullptr, nullptr, description,
                                SpriteRef(manager->CreateSpriteAt("lbl", fpVector2(10, 20))), kMenuItemNeverFocus);
    auto page = std::make_shared<PhysicalTexture>();
    page->width = 1024.0f;
    page->height = 16.0f;
    page->uScale = 1.0f / page->width;
    page->vScale = 1.0f / page->height;
    testing::TestFont font(20, Texture::FromPhysical(page));
    label->font = font.font.get();
    label->SetText("Hello");

    // Draws one frame into a new batch and returns just that frame's quads. With placedAnew the
    // recorded quads are dropped after the update, so Draw has to place the text again.
    const auto draw = [&label](bool placedAnew) {
        label->Update(FrameParams{0.0f});
        if (placedAnew)
            label->textQuads.Clear();
        QuadBatch batch(64);
        RenderContext context;
        context.quadBatch = &batch;
        batch.Begin(Matrix4::Identity(), 1);
        label->Draw(context);
        return test::QueuedQuads(batch);
    };
    struct Case
    {
        const char* name;
        std::function<void(Label&)> change;
    };
    // One label goes through all cases, so the changes add up and their order counts: "World?"
    // follows "World!" to have the same length with another last letter, and the alpha case
    // repeats the colour before it so that alpha alone differs.
    const Case cases[] = {
        {"text", [](Label& l) { l.SetText("World!"); }},
        {"text of the same length", [](Label& l) { l.SetText("World?"); }},
        {"moved",
         [](Label& l) {
             const fpRect r = l.screenRect;
             l.SetRect(fpRect(r.x + 3, r.y - 5, r.width, r.height));
         }},
        {"colour", [](Label& l) { l.sprite.sprite->SetColor(1.0f, 0.5f, 0.25f, 1.0f); }},
        {"alpha", [](Label& l) { l.sprite.sprite->SetColor(1.0f, 0.5f, 0.25f, 0.5f); }},
    };
    for (const Case& c : cases) {
        // The label draws twice before the change, so that there are recorded quads which could
        // wrongly be shown again.
        draw(false);
        const test::QueuedQuads before = draw(false);
        ASSERT_TRUE(label->textQuads.IsRecorded()) << c.name;
        c.change(*label);
        const test::QueuedQuads shown = draw(false);
        // This draw must come after the one for "shown", because it clears the recorded quads that
        // the other one is meant to test.
        const test::QueuedQuads placed = draw(true);
        // Without a visible difference from the old frame, the comparison below would pass even
        // for stale quads.
        ASSERT_NE(placed, before) << c.name;
        EXPECT_EQ(shown, placed) << c.name;
    }
}

} // namespace label_test
} // namespace qrn
