#include "Framework/Code/Common/UI/IndicatorBar.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Indicator.h"
#include "Framework/Code/Common/UI/IndicatorBarButton.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"

#include "tests/Support/PromptContent.h"

namespace qrn {
namespace indicator_bar_test {

// Bars along the bottom of a 1280 x 720 view, on an xbox pad (prompt glyphs 40 or 90 wide, 30
// high; texts have no size without a font).
// Keeps the quads of the named textures the bar draws; the prompts' own quads pass through.
class BackdropQuads : public QuadBatch
{
public:
    struct Record
    {
        std::string texture;
        Matrix4 matrix;
        PackedColor color;
    };
    BackdropQuads() : QuadBatch(256) {}
    void AddQuad(const QuadDescription& d) override
    {
        if (d.texture != nullptr && !d.texture->name.empty())
            records.push_back(Record{d.texture->name.str(), d.matrix, d.color});
        QuadBatch::AddQuad(d);
    }
    std::vector<Record> records;
};

// The quads of one drawing of the named texture, in drawing order.
struct DrawnQuads
{
    std::vector<BackdropQuads::Record> Of(const std::string& texture) const
    {
        std::vector<BackdropQuads::Record> out;
        for (const BackdropQuads::Record& r : records)
            if (r.texture == texture)
                out.push_back(r);
        return out;
    }
    std::vector<BackdropQuads::Record> records;
};

// A picture of the size under a name of its own.
Texture Picture(const char* name, float width, float height)
{
    auto physical = std::make_shared<PhysicalTexture>();
    physical->width = width;
    physical->height = height;
    Texture texture = Texture::FromPhysical(physical);
    texture.name = mapped_const_string_ref::Intern(name);
    return texture;
}

class IndicatorBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedViews_ = GetScreenViews();
        ScreenView view;
        view.visibleArea = fpRect(0.0f, 0.0f, 1280.0f, 720.0f);
        GetScreenViews().assign(1, view);
        content_.SetDevice(DeviceKind::GamepadXbox);
    }
    void TearDown() override { GetScreenViews() = savedViews_; }

    std::shared_ptr<IndicatorBar> Make(float width, const char* name = "indicatorbar_bot",
                                       SpriteRef sprite = SpriteRef())
    {
        MenuItemDescription description;
        description.Parse(name);
        auto bar = std::make_shared<IndicatorBar>(&content_.components, nullptr, description, std::move(sprite));
        bar->SetRect(fpRect(0.0f, 660.0f, width, 60.0f));
        return bar;
    }
    // A bar whose layout sprite (a box with a white "bounds" outline) is tinted.
    std::shared_ptr<IndicatorBar> MakeTinted(float width, const char* name, const Color4& tint)
    {
        if (!layouts_) {
            layouts_ = std::make_shared<SpriteManager>();
            layouts_->Load("UI/Buttons/buttons_xbox", *content_.assets);
        }
        SpritePtr tree = layouts_->CreateSpriteAt("Gamepad.X", fpVector2(0.0f, 0.0f));
        EXPECT_NE(tree, nullptr);
        if (tree)
            tree->SetColor(tint.r, tint.g, tint.b, tint.a);
        return Make(width, name, SpriteRef(std::move(tree)));
    }
    // One frame as a menu runs it: input, then update.
    void Frame(IndicatorBar& bar)
    {
        bar.Update(FrameParams{});
        bar.HandleInput(content_.input.GetUserInput());
        bar.Update(FrameParams{});
    }
    static std::vector<float> Lefts(const IndicatorBar& bar)
    {
        std::vector<float> out;
        for (const auto& button : bar.buttons)
            out.push_back(button->screenRect.x);
        return out;
    }

    // The bar's backgrounds and separators of one draw.
    static DrawnQuads Draw(IndicatorBar& bar)
    {
        BackdropQuads quads;
        RenderContext context;
        context.quadBatch = &quads;
        quads.Begin(Matrix4::Identity(), 1);
        bar.Draw(context);
        return DrawnQuads{quads.records};
    }

    test::PromptContent content_;

private:
    std::shared_ptr<SpriteManager> layouts_;
    std::vector<ScreenView> savedViews_;
};

TEST_F(IndicatorBarTest, PromptsShareAFillBarOrKeepTheWidestNaturalWidthCentred)
{
    const std::shared_ptr<IndicatorBar> fill = Make(900.0f);
    for (int i = 0; i < 3; ++i)
        fill->entries.emplace_back("menu_accept", "accept", nullptr);
    Frame(*fill);
    EXPECT_EQ(Lefts(*fill), (std::vector<float>{0.0f, 300.0f, 600.0f}));
    for (const auto& button : fill->buttons)
        EXPECT_FLOAT_EQ(button->screenRect.width, 300.0f);

    // Natural widths 150 and 200 with the padding: both take 200, centred in 1000.
    const std::shared_ptr<IndicatorBar> centred = Make(1000.0f, "indicatorbar_bot__buttonfill$center");
    EXPECT_TRUE(centred->centerButtons);
    centred->entries.emplace_back("menu_accept", "accept", nullptr);
    centred->entries.emplace_back("menu_more", "accept", nullptr);
    Frame(*centred);
    ASSERT_EQ(centred->buttons.size(), 2u);
    const float wide = centred->buttons[1]->GetNaturalWidth();
    EXPECT_FLOAT_EQ(wide - centred->buttons[0]->GetNaturalWidth(), 50.0f);
    centred->buttonPadding = 200.0f - wide;
    centred->arrangedRect = fpRect();
    centred->Arrange();
    EXPECT_EQ(Lefts(*centred), (std::vector<float>{300.0f, 500.0f}));
    for (const auto& button : centred->buttons)
        EXPECT_FLOAT_EQ(button->screenRect.width, 200.0f);
}

TEST_F(IndicatorBarTest, BackEntriesAreSmallButtonsOnlyWhereTheMenusShowThem)
{
    const struct
    {
        bool showSmall;
        bool centerGroup;
        std::vector<float> lefts;
        std::vector<float> widths;
    } cases[] = {
        {false, false, {0.0f}, {900.0f}},
        {true, false, {0.0f, 70.0f}, {70.0f, 830.0f}},
        {true, true, {0.0f, 70.0f}, {70.0f, 830.0f}},
    };
    for (const auto& c : cases) {
        content_.components.options.showSmallIndicatorButtons = c.showSmall;
        const std::shared_ptr<IndicatorBar> bar = Make(900.0f);
        bar->centerGroup = c.centerGroup;
        bar->entries.push_back(IndicatorBarEntry::MakeCancel(nullptr));
        bar->entries.emplace_back("menu_accept", "accept", nullptr);
        Frame(*bar);
        EXPECT_EQ(Lefts(*bar), c.lefts) << c.showSmall;
        ASSERT_EQ(bar->buttons.size(), c.widths.size());
        for (size_t i = 0; i < c.widths.size(); ++i)
            EXPECT_FLOAT_EQ(bar->buttons[i]->screenRect.width, c.widths[i]) << c.showSmall << " #" << i;
        EXPECT_EQ(bar->entries[0].omitted, !c.showSmall);
        if (c.showSmall) {
            EXPECT_EQ(bar->buttons[0]->kind, IndicatorBarKind::Back);
            EXPECT_EQ(bar->buttons[0]->activateSound, "menu_cancel");
            EXPECT_EQ(bar->buttons[0]->indicator, nullptr);
        }
    }
}

TEST_F(IndicatorBarTest, WithoutPromptsTheIconsStayOnTheBar)
{
    // No prompts: no width is shared out (not the rest of the bar divided by zero), the group is
    // centred by its icons alone.
    content_.components.options.showSmallIndicatorButtons = true;
    const std::shared_ptr<IndicatorBar> bar = Make(900.0f);
    bar->centerGroup = true;
    bar->entries.push_back(IndicatorBarEntry::MakeCancel(nullptr));
    Frame(*bar);
    ASSERT_EQ(bar->buttons.size(), 1u);
    const fpRect& r = bar->buttons[0]->screenRect;
    EXPECT_TRUE(std::isfinite(r.x));
    EXPECT_FLOAT_EQ(r.x, (900.0f - 70.0f) / 2);
    EXPECT_FLOAT_EQ(r.width, 70.0f);
}

TEST_F(IndicatorBarTest, TheActionActivatesItsButtonAndPeekingLeavesThePress)
{
    for (const bool peek : {false, true}) {
        const std::shared_ptr<IndicatorBar> bar = Make(900.0f);
        int activated = 0;
        IndicatorBarEntry entry("menu_accept", "accept", [&activated] { ++activated; });
        entry.peekInput = peek;
        bar->entries.push_back(entry);
        Frame(*bar);
        UserInput& input = content_.input.GetUserInput();
        input.GetAction("menu_accept").Press();
        EXPECT_TRUE(bar->HandleInput(input));
        EXPECT_EQ(activated, 1) << peek;
        EXPECT_EQ(input.IsPressed("menu_accept"), peek);
        input.BeginFrame();
    }
}

TEST_F(IndicatorBarTest, SameCountsReuseTheButtonsAndTheBoundsSkipHiddenOnes)
{
    const std::shared_ptr<IndicatorBar> bar = Make(900.0f);
    bar->entries.emplace_back("menu_accept", "accept", nullptr);
    bar->entries.emplace_back("menu_back", "cancel", nullptr);
    Frame(*bar);
    ASSERT_EQ(bar->buttons.size(), 2u);
    // Held, so that a new button cannot take the old one's memory and address.
    const std::shared_ptr<IndicatorBarButton> held = bar->buttons[0];
    const IndicatorBarButton* first = held.get();
    ASSERT_NE(first->indicator, nullptr);
    EXPECT_EQ(first->indicator->text, "Accept");

    IndicatorBarEntry changed("menu_more", "cancel", nullptr);
    bar->SetEntry(changed, 0);
    Frame(*bar);
    EXPECT_EQ(bar->buttons[0].get(), first);
    EXPECT_EQ(first->indicator->action, "menu_more");
    EXPECT_EQ(first->indicator->text, "Back");

    fpRect bounds = bar->GetButtonsBounds();
    EXPECT_FLOAT_EQ(bounds.x, 0.0f);
    EXPECT_FLOAT_EQ(bounds.width, 900.0f);
    bar->SetEntryHidden(1, true);
    Frame(*bar);
    bounds = bar->GetButtonsBounds();
    EXPECT_FLOAT_EQ(bounds.width, 450.0f);
    bar->SetEntryHidden(0, true);
    Frame(*bar);
    bounds = bar->GetButtonsBounds();
    EXPECT_FLOAT_EQ(bounds.width, 0.0f);
    EXPECT_FLOAT_EQ(bounds.x, 0.0f);

    // Omitting one changes the counts: new buttons.
    bar->SetEntryOmitted(1, true);
    Frame(*bar);
    ASSERT_EQ(bar->buttons.size(), 1u);
    EXPECT_NE(bar->buttons[0].get(), first);
    EXPECT_EQ(bar->children.size(), 1u);
}

TEST_F(IndicatorBarTest, PromptsCentreTheirGlyphsAndTextInTheButton)
{
    const std::shared_ptr<IndicatorBar> bar = Make(900.0f);
    bar->entries.emplace_back("menu_accept", "accept", nullptr);
    Frame(*bar);
    const IndicatorBarButton& button = *bar->buttons[0];
    ASSERT_NE(button.indicator, nullptr);
    const fpRect glyphs = button.indicator->GetBoundsWithText();
    EXPECT_FLOAT_EQ(glyphs.x + glyphs.width / 2, 450.0f);
    EXPECT_FLOAT_EQ(glyphs.y + glyphs.height / 2, 690.0f);
}

// The fill background covers the bar in its tint (white without a layout colour); the top strip
// always runs along its top, the bottom one only when the bar is more than 3 units above the
// view's bottom edge.
TEST_F(IndicatorBarTest, FillBackgroundCoversTheBarWithStripsAwayFromTheScreenEdge)
{
    const struct
    {
        float y;
        bool bottomStrip;
    } cases[] = {{660.0f, false}, {657.0f, false}, {656.0f, true}, {300.0f, true}};
    for (const auto& c : cases) {
        const std::shared_ptr<IndicatorBar> bar = Make(900.0f);
        bar->SetRect(fpRect(0.0f, c.y, 900.0f, 60.0f));
        bar->background = Picture("bg", 16.0f, 8.0f);
        bar->barTop = Picture("top", 4.0f, 1.0f);
        const DrawnQuads quads = Draw(*bar);
        const auto backgrounds = quads.Of("bg");
        ASSERT_EQ(backgrounds.size(), 1u) << c.y;
        const Matrix4& m = backgrounds[0].matrix;
        EXPECT_FLOAT_EQ(m.m[0], 900.0f / 16.0f);
        EXPECT_FLOAT_EQ(m.m[5], 60.0f / 8.0f);
        EXPECT_EQ(m.m[12], 0.0f);
        EXPECT_EQ(m.m[13], c.y);
        EXPECT_EQ(backgrounds[0].color, PackedColor::White());
        const auto strips = quads.Of("top");
        ASSERT_EQ(strips.size(), c.bottomStrip ? 2u : 1u) << c.y;
        EXPECT_EQ(strips[0].matrix.m[13], c.y);
        for (const auto& strip : strips) {
            EXPECT_FLOAT_EQ(strip.matrix.m[0], 900.0f / 4.0f);
            EXPECT_FLOAT_EQ(strip.matrix.m[5], 3.0f);
        }
        if (c.bottomStrip) {
            EXPECT_EQ(strips[1].matrix.m[13], c.y + 57.0f);
        }
    }
}

// Minimal bars draw behind each prompt: the fill between two corners, the right corner
// mirrored onto the button's right edge; without both pictures nothing is drawn.
TEST_F(IndicatorBarTest, MinimalBackgroundsSitBehindEachPromptWithMirroredCorners)
{
    const std::shared_ptr<IndicatorBar> bar = Make(900.0f, "indicatorbar_bot__fill$minimal");
    ASSERT_EQ(bar->fillMode, IndicatorBarFill::Minimal);
    for (int i = 0; i < 3; ++i)
        bar->entries.emplace_back("menu_accept", "accept", nullptr);
    Frame(*bar);
    bar->fillTexture = Picture("fill", 10.0f, 30.0f);
    bar->cornerTexture = Picture("corner", 6.0f, 30.0f);
    const DrawnQuads quads = Draw(*bar);
    const auto fills = quads.Of("fill");
    const auto corners = quads.Of("corner");
    ASSERT_EQ(fills.size(), 3u);
    ASSERT_EQ(corners.size(), 6u);
    for (size_t i = 0; i < 3; ++i) {
        const float left = 300.0f * static_cast<float>(i);
        EXPECT_FLOAT_EQ(fills[i].matrix.m[12], left + 6.0f) << i;
        EXPECT_FLOAT_EQ(fills[i].matrix.m[0], 288.0f / 10.0f) << i;
        EXPECT_FLOAT_EQ(fills[i].matrix.m[5], 60.0f / 30.0f) << i;
        EXPECT_FLOAT_EQ(corners[2 * i].matrix.m[12], left) << i;
        EXPECT_FLOAT_EQ(corners[2 * i].matrix.m[0], 1.0f) << i;
        EXPECT_FLOAT_EQ(corners[2 * i + 1].matrix.m[12], left + 300.0f) << i;
        EXPECT_FLOAT_EQ(corners[2 * i + 1].matrix.m[0], -1.0f) << i;
        EXPECT_EQ(fills[i].color, PackedColor::White());
    }
    bar->cornerTexture = Texture();
    EXPECT_TRUE(Draw(*bar).Of("fill").empty());
}

// Separators stand centred on the bar's ends and the prompts' edges, once per position, except
// within 3 units of the view's sides; a bar spanning the view keeps only the inner ones.
TEST_F(IndicatorBarTest, SeparatorsMarkPromptEdgesAwayFromTheViewSides)
{
    const struct
    {
        float x, width;
        std::vector<float> lefts;
    } cases[] = {
        {0.0f, 900.0f, {298.0f, 598.0f, 898.0f}},
        {380.0f, 900.0f, {378.0f, 678.0f, 978.0f}},
        {1.0f, 1278.0f, {425.0f, 851.0f}},
    };
    for (const auto& c : cases) {
        const std::shared_ptr<IndicatorBar> bar = Make(c.width);
        bar->SetRect(fpRect(c.x, 660.0f, c.width, 60.0f));
        for (int i = 0; i < 3; ++i)
            bar->entries.emplace_back("menu_accept", "accept", nullptr);
        Frame(*bar);
        bar->separator = Picture("separator", 4.0f, 60.0f);
        std::vector<float> lefts;
        for (const auto& quad : Draw(*bar).Of("separator")) {
            lefts.push_back(quad.matrix.m[12]);
            EXPECT_EQ(quad.matrix.m[13], 660.0f);
            EXPECT_EQ(quad.color, PackedColor::White());
        }
        EXPECT_EQ(lefts, c.lefts) << c.x;
    }
}

// A tinted bar draws its backgrounds and its buttons' pictures in the tint premultiplied once,
// its prompts in their own colour times the tint, and its separators untinted.
TEST_F(IndicatorBarTest, BackgroundsAndButtonsTakeTheBarsTintOnceAndSeparatorsNone)
{
    const Color4 tint(0.8f, 0.4f, 0.2f, 0.5f);
    const PackedColor premultiplied = tint.ToPremultipliedRGBA8();
    // The tint is such that dropping the premultiplication or applying it twice shows.
    ASSERT_FALSE(premultiplied == tint.ToRGBA8());
    ASSERT_FALSE(premultiplied == (tint * tint).ToPremultipliedRGBA8());
    content_.components.options.showSmallIndicatorButtons = true;
    for (const char* name : {"indicatorbar_bot", "indicatorbar_bot__fill$minimal"}) {
        const std::shared_ptr<IndicatorBar> bar = MakeTinted(900.0f, name, tint);
        bar->entries.push_back(IndicatorBarEntry::MakeCancel(nullptr));
        bar->entries.emplace_back("menu_accept", "accept", nullptr);
        Frame(*bar);
        ASSERT_EQ(bar->GetColor(), tint) << name;
        ASSERT_EQ(bar->buttons.size(), 2u) << name;
        bar->background = Picture("bg", 16.0f, 8.0f);
        bar->barTop = Picture("top", 4.0f, 1.0f);
        bar->fillTexture = Picture("fill", 10.0f, 30.0f);
        bar->cornerTexture = Picture("corner", 6.0f, 30.0f);
        bar->separator = Picture("separator", 4.0f, 60.0f);
        bar->buttons[0]->icon = Picture("icon", 20.0f, 20.0f);

        const DrawnQuads quads = Draw(*bar);
        const bool minimal = bar->fillMode == IndicatorBarFill::Minimal;
        // The fill mode draws the background and its top strip, the minimal one a fill between
        // two corners behind each button; separators (at 70 and 900) only go with the fill mode.
        const struct
        {
            const char* texture;
            size_t count;
            PackedColor color;
        } expected[] = {
            {"bg", minimal ? 0u : 1u, premultiplied},
            {"top", minimal ? 0u : 1u, premultiplied},
            {"fill", minimal ? 2u : 0u, premultiplied},
            {"corner", minimal ? 4u : 0u, premultiplied},
            {"separator", minimal ? 0u : 2u, PackedColor::White()},
            {"icon", 1u, premultiplied},
        };
        for (const auto& e : expected) {
            const auto drawn = quads.Of(e.texture);
            EXPECT_EQ(drawn.size(), e.count) << name << " " << e.texture;
            for (const auto& quad : drawn)
                EXPECT_EQ(quad.color, e.color) << name << " " << e.texture;
        }
        const IndicatorBarButton& prompt = *bar->buttons[1];
        ASSERT_NE(prompt.indicator, nullptr) << name;
        EXPECT_EQ(prompt.colour, tint) << name;
        EXPECT_EQ(prompt.indicator->color, Color4(0.74f, 0.95f, 1.0f, 1.0f) * tint) << name;
    }
}

} // namespace indicator_bar_test
} // namespace qrn
