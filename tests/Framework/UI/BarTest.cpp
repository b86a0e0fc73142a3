#include "Framework/Code/Common/UI/Bar.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"

#include "tests/Support/LayoutSprites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qrn {
namespace bar_test {

using test::AddSpriteDefinition;
using test::SpriteChild;

// The crop of a picture as (x, y, width, height) fractions of its source.
fpRect CropOf(const Sprite& image)
{
    return fpRect(image.cropOrigin.x, image.cropOrigin.y, image.cropSize.x, image.cropSize.y);
}

// Bars over 8 x 8 pictures: "bar_fill" holds the fill picture "fill"; the cap's box is 20 wide
// with its 8 wide picture at x 2; the frame bar has 10 frames.
class BarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MenuItem::RegisterBuiltinTypes();
        SpriteSet& set = sprites_.Set();
        AddSpriteDefinition(set, "picture", {}, 1, "white");
        AddSpriteDefinition(set, "bar_fill", {SpriteChild("fill", "picture")});
        sprites_.AddBox("cap", 20, 20, {{"cap_picture", "picture", {2, 0}}});
        sprites_.AddBox("plain", 200, 20, {{"bar", "bar_fill"}});
        sprites_.AddBox("capped", 200, 20, {{"bar", "bar_fill"}, {"bar_endcap", "cap"}});
        sprites_.AddBox("framed", 200, 20, {{"picture_f", "picture"}}, 10);
        sprites_.AddBox("menu_test", 400, 300,
                        {{"bar_plain", "plain", {10, 10}},
                         {"bar_capped", "capped", {10, 50}},
                         {"bar_framed", "framed", {10, 100}},
                         {"bar_bare", "cap", {10, 150}}});
        manager_ = sprites_.Load();
        NewRoot();
    }
    // A fresh tree of new bars.
    void NewRoot()
    {
        MenuItemDescription description;
        description.Parse("menu_test");
        root_ = std::make_shared<MenuItem>(nullptr, nullptr, description,
                                           SpriteRef(manager_->CreateSpriteAt("menu_test", fpVector2(0, 0))));
    }

    Bar& BarNamed(const char* name)
    {
        Bar* bar = dynamic_cast<Bar*>(root_->FindChild(name));
        EXPECT_NE(bar, nullptr) << name;
        return *bar;
    }
    static Sprite& Fill(Bar& bar) { return *bar.sprite.sprite->FindChild("bar")->GetVisibleChild(); }

    test::LayoutSprites sprites_;
    std::shared_ptr<SpriteManager> manager_;
    std::shared_ptr<MenuItem> root_;
};

TEST_F(BarTest, LayoutNamesMakeBarsThatNeverTakeTheFocus)
{
    Bar& plain = BarNamed("bar_plain");
    EXPECT_FALSE(plain.CanFocus());
    EXPECT_EQ(plain.endcap, nullptr);
    EXPECT_EQ(plain.value, 1.0f);
    EXPECT_FALSE(plain.endcapMode);
    EXPECT_FALSE(plain.frameMode);
    Bar& capped = BarNamed("bar_capped");
    ASSERT_NE(capped.endcap, nullptr);
    EXPECT_EQ(capped.endcap, capped.FindChild("bar_endcap"));
    EXPECT_EQ(capped.endcap->screenRect, fpRect(10, 50, 20, 20));
}

// A vertical bar fills upwards from the bottom: the crop keeps the picture's lower part.
TEST_F(BarTest, VerticalFillKeepsTheBottomPartOfThePicture)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float first;
        float then;
        float stored;
        fpRect crop;
    } cases[] = {
        {0.5f, 0.25f, 0.25f, {0, 0.75f, 1, 0.25f}},  {0.5f, 2.0f, 1.0f, {0, 0, 1, 1}},
        {0.5f, -1.0f, 0.0f, {0, 1, 1, 0}},           {0.5f, nan, 0.0f, {0, 1, 1, 0}},
        {0.25f, 0.75f, 0.75f, {0, 0.25f, 1, 0.75f}},
    };
    for (const auto& c : cases) {
        NewRoot();
        Bar& bar = BarNamed("bar_plain");
        bar.SetValue(c.first);
        bar.SetValue(c.then);
        EXPECT_EQ(bar.GetValue(), c.stored) << c.then;
        EXPECT_EQ(CropOf(Fill(bar)), c.crop) << c.then;
    }
}

TEST_F(BarTest, TheStoredValueAgainChangesNothingEvenBeforeClamping)
{
    Bar& bar = BarNamed("bar_plain");
    Sprite& fill = Fill(bar);
    const fpRect untouched(0.1f, 0.2f, 0.3f, 0.4f);
    fill.cropOrigin = fpVector2(untouched.x, untouched.y);
    fill.cropSize = fpVector2(untouched.width, untouched.height);
    // A new bar holds 1 already.
    bar.SetValue(1.0f);
    EXPECT_EQ(CropOf(fill), untouched);
    // 2 is not the stored 1, so it is clamped and the full crop applied again.
    bar.SetValue(2.0f);
    EXPECT_EQ(CropOf(fill), fpRect(0, 0, 1, 1));
    bar.SetValue(0.25f);
    fill.cropOrigin = fpVector2(untouched.x, untouched.y);
    fill.cropSize = fpVector2(untouched.width, untouched.height);
    bar.SetValue(0.25f);
    EXPECT_EQ(CropOf(fill), untouched);
}

TEST_F(BarTest, EndcapModeWithoutACapFillsFromTheLeft)
{
    Bar& bar = BarNamed("bar_plain");
    bar.endcapMode = true;
    bar.SetValue(0.25f);
    EXPECT_EQ(CropOf(Fill(bar)), fpRect(0, 0, 0.25f, 1));
    bar.SetValue(0.0f);
    EXPECT_EQ(CropOf(Fill(bar)), fpRect(0, 0, 0, 1));
}

// Bar 200 wide, cap 20 wide with its 8 wide picture at x 2: the fill stops short of the bar's end
// by the cap's width right of its picture, and the cap's visible right edge rides at the fill's end.
TEST_F(BarTest, TheCapRidesAtTheEndOfTheFill)
{
    const struct
    {
        float value;
        float fill;
        fpRect capCrop;
        float capX; // relative to the bar
    } cases[] = {
        // Cap picture whole, inset 2: fill 0.5 * (1 - 18 / 200).
        {0.5f, 0.455f, {0, 0, 1, 1}, 200 * 0.455f - 2 - 0.5f},
        // The fill (10) is half the cap: its right half shows, inset (8 - 2) * 0.5 = 3.
        {0.05f, 0.0455f, {0.5f, 0, 0.5f, 1}, 200 * 0.0455f - 3 - 0.5f},
        // Empty: the cap is cropped to nothing, inset 6.
        {0.0f, 0.0f, {1, 0, 0, 1}, -6.5f},
        // Full: the cap ends inside the bar.
        {1.0f, 0.91f, {0, 0, 1, 1}, 179.5f},
    };
    for (const auto& c : cases) {
        NewRoot();
        Bar& bar = BarNamed("bar_capped");
        bar.endcapMode = true;
        // Away from each case's value first, so that 1 is applied too.
        bar.SetValue(0.5f);
        bar.SetValue(c.value);
        const fpRect fillCrop = CropOf(Fill(bar));
        EXPECT_NEAR(fillCrop.width, c.fill, 1e-6f) << c.value;
        EXPECT_EQ(fillCrop.x, 0.0f) << c.value;
        EXPECT_EQ(fillCrop.height, 1.0f) << c.value;
        const fpRect capCrop = CropOf(*bar.endcap->sprite.sprite->GetVisibleChild());
        EXPECT_EQ(capCrop, c.capCrop) << c.value;
        EXPECT_NEAR(bar.endcap->screenRect.x - bar.screenRect.x, c.capX, 1e-4f) << c.value;
        EXPECT_EQ(bar.endcap->screenRect.y, bar.screenRect.y) << c.value;
        EXPECT_EQ(bar.endcap->screenRect.width, 20.0f) << c.value;
        EXPECT_EQ(bar.endcap->screenRect.height, 20.0f) << c.value;
    }
}

// Ten frames: the fraction picks frame trunc((1 - v) * 10) and stops there; empty goes past the
// last frame, which the sprite holds at its last one.
TEST_F(BarTest, FrameModePicksTheFrameOfTheMissingPart)
{
    Bar& bar = BarNamed("bar_framed");
    bar.frameMode = true;
    Sprite& node = *bar.sprite.sprite;
    node.GotoAndPlay(7, false);
    // A new bar's 1 touches nothing.
    bar.SetValue(1.0f);
    EXPECT_EQ(node.frame, 7u);
    EXPECT_TRUE(node.playing);
    const struct
    {
        float value;
        uint32_t frame;
    } cases[] = {{0.55f, 4}, {1.0f, 0}, {0.95f, 0}, {0.5f, 5}, {0.0f, 9}, {0.05f, 9}, {0.11f, 8}};
    for (const auto& c : cases) {
        bar.SetValue(c.value);
        EXPECT_EQ(node.frame, c.frame) << c.value;
        EXPECT_FALSE(node.playing) << c.value;
    }
    // The frame bar leaves its pictures uncropped.
    EXPECT_EQ(CropOf(node.Child(0)), fpRect(0, 0, 1, 1));
}

TEST_F(BarTest, WithoutAFillPictureOrSpriteOnlyTheValueChanges)
{
    // The cap box has a picture but no "bar" below it.
    Bar& bare = BarNamed("bar_bare");
    bare.SetValue(0.25f);
    EXPECT_EQ(bare.value, 0.25f);
    EXPECT_EQ(CropOf(bare.sprite.sprite->Child(0)), fpRect(0, 0, 1, 1));

    Bar spriteless(nullptr, nullptr, MenuItemDescription(), SpriteRef());
    spriteless.frameMode = true;
    spriteless.SetValue(3.0f);
    EXPECT_EQ(spriteless.value, 1.0f);
    spriteless.SetValue(0.5f);
    EXPECT_EQ(spriteless.value, 0.5f);
}

} // namespace bar_test
} // namespace qrn
