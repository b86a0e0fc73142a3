/*
 * Checks what a rectangle menu item sends to the drawing batches for a given layout name. Make
 * builds an item from the name and places it, and DrawInto draws it while a texture batch is
 * already begun. The tests then read the vertices recorded by the primitive batch and the state
 * left in the texture batch. A Drawn serves one draw only, so its counts belong to that draw.
 */
#include "Framework/Code/Common/UI/Primitive.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"

#include "tests/Framework/Engine/RecordingBatches.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace qrn {
namespace primitive_test {

std::shared_ptr<Primitive> Make(const std::string& layoutName)
{
    MenuItemDescription description;
    description.Parse(layoutName);
    auto item = std::make_shared<Primitive>(nullptr, nullptr, description, SpriteRef());
    // 100 wide and 50 high from (10, 20): the right edge is at 110 and the bottom at 70, the
    // numbers the corner checks use.
    item->SetRectUnanchored(fpRect(10, 20, 100, 50));
    return item;
}

// Draws the item into fresh batches; the texture batch was begun with a translation.
struct Drawn
{
    testing::RecordingPrimitiveBatch primitives;
    QuadBatch quads{8};
};

void DrawInto(MenuItem& item, Drawn& drawn)
{
    RenderContext context;
    context.quadBatch = &drawn.quads;
    context.primitiveBatch = &drawn.primitives;
    // The translation by (5, 5) is a marker: it must not show in the rectangle's vertices, and its
    // absence afterwards tells that the batch was begun again.
    drawn.quads.Begin(Matrix4::Translation(5, 5, 0), 1);
    item.Draw(context);
}

TEST(PrimitiveTest, ModeWordsGiveFillOrOutline)
{
    const struct
    {
        const char* name;
        // The mode word is matched exactly, including case, and a missing or unknown word gives
        // fill: both Outline and lines end as kFill.
        int32_t mode;
        bool canFocus;
    } cases[] = {
        {"primitive_a", Primitive::kFill, false},
        {"primitive_a__mode$fill", Primitive::kFill, false},
        {"primitive_a__mode$outline", Primitive::kOutline, false},
        {"primitive_a__mode$Outline", Primitive::kFill, false},
        {"primitive_a__mode$lines", Primitive::kFill, false},
    };
    for (const auto& c : cases) {
        const auto item = Make(c.name);
        EXPECT_EQ(item->mode, c.mode) << c.name;
        EXPECT_EQ(item->CanFocus(), c.canFocus) << c.name;
    }
}

TEST(PrimitiveTest, AFilledRectangleCoversTheItemInItsColourNotPremultiplied)
{
    const auto item = Make("primitive_a");
    item->colour = Color4(1.0f, 0.5f, 0.0f, 0.5f);
    Drawn drawn;
    DrawInto(*item, drawn);
    ASSERT_EQ(drawn.primitives.flushes.size(), 1u);
    const auto& record = drawn.primitives.flushes[0];
    EXPECT_TRUE(record.transform.IsIdentity());
    EXPECT_EQ(record.blend, 1);
    ASSERT_EQ(record.commands.size(), 1u);
    EXPECT_EQ(record.commands[0].kind, PrimitiveKind::Triangles);
    ASSERT_EQ(record.commands[0].vertices.size(), 6u);
    // Two triangles make 6 vertices with 2 corners shared; a set drops the repeats, so the check
    // holds for either diagonal and any order.
    std::set<std::pair<float, float>> corners;
    for (const auto& vertex : record.commands[0].vertices) {
        corners.emplace(vertex.position.x, vertex.position.y);
        // 0.5 x 255 = 127.5 is cut to 127. Red stays at 255 beside an alpha of 127; premultiplied
        // it would be about 127.
        EXPECT_EQ(vertex.color, PackedColor(255, 127, 0, 127));
    }
    EXPECT_EQ(corners, (std::set<std::pair<float, float>>{{10, 20}, {110, 20}, {110, 70}, {10, 70}}));
}

// Four lines around the rectangle: each corner starts one line and ends another.
TEST(PrimitiveTest, AnOutlineDrawsFourLinesAroundTheItem)
{
    const auto item = Make("primitive_a__mode$outline");
    item->colour = Color4(0.0f, 1.0f, 0.0f, 1.0f);
    Drawn drawn;
    DrawInto(*item, drawn);
    ASSERT_EQ(drawn.primitives.flushes.size(), 1u);
    const auto& commands = drawn.primitives.flushes[0].commands;
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].kind, PrimitiveKind::Lines);
    ASSERT_EQ(commands[0].vertices.size(), 8u);
    // A multiset keeps the repeats: 4 lines with 2 ends each are 8 entries, so each of the 4
    // corners must be counted twice.
    std::multiset<std::pair<float, float>> ends;
    for (const auto& vertex : commands[0].vertices) {
        ends.emplace(vertex.position.x, vertex.position.y);
        EXPECT_EQ(vertex.color, PackedColor(0, 255, 0, 255));
    }
    for (const auto& corner : std::set<std::pair<float, float>>{{10, 20}, {110, 20}, {110, 70}, {10, 70}})
        EXPECT_EQ(ends.count(corner), 2u) << corner.first << " " << corner.second;
}

// The texture batch is open again afterwards, without its transform.
TEST(PrimitiveTest, TheTextureBatchIsBegunAgainWithTheIdentity)
{
    const auto item = Make("primitive_a");
    Drawn drawn;
    DrawInto(*item, drawn);
    EXPECT_TRUE(drawn.quads.active);
    EXPECT_TRUE(drawn.quads.transformIsIdentity);
    EXPECT_EQ(drawn.quads.blendMode, 1);
}

TEST(PrimitiveTest, HiddenCulledOrWithoutBatchesNothingIsDrawn)
{
    const auto item = Make("primitive_a");
    item->hidden = true;
    Drawn hidden;
    DrawInto(*item, hidden);
    EXPECT_TRUE(hidden.primitives.flushes.empty());
    // Cleared before the next flag is set, so that each draw tests one reason alone.
    item->hidden = false;
    item->culled = true;
    Drawn culled;
    DrawInto(*item, culled);
    EXPECT_TRUE(culled.primitives.flushes.empty());
    item->culled = false;
    // With no batches there is nothing to read back; the check is that Draw returns.
    RenderContext none;
    item->Draw(none);
}

} // namespace primitive_test
} // namespace qrn
