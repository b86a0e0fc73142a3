/*
 * Checks ladders and shape objects, mainly that their saved blocks survive a round trip and that
 * damaged ones are refused. Objects are filled, written and read into a second one; the error
 * cases instead put bytes by hand behind a valid Entity block and compare the message. Ladders are
 * also asked which tile their foot stands on.
 */
#include <gtest/gtest.h>

#include <string>

#include "Game/World/Ladder.h"
#include "Game/World/ShapeObject.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn {
namespace shape_object_test {

TEST(LadderTest, ItsTileIsFoundFromTheMiddleOfItsFoot)
{
    Ladder ladder;
    EXPECT_EQ(ladder.type, EntityType::Ladder);
    EXPECT_EQ(ladder.pivot, fpVector2(0.5f, 1.0f));
    EXPECT_EQ(ladder.length, 0);
    // Rows here are 60 high and include their lower edge: y = 60 is row 0, 60.5 is row 1, 180 is
    // row 2, and y = 0 falls to row -1. Columns round down, so x = -1 is column -1 and not 0.
    struct Case
    {
        fpVector2 position;
        iVector2 tile;
    };
    // A foot on a row's lower edge belongs to that row, not the one below.
    const Case cases[] = {
        {{130.0f, 60.0f}, {1, 0}},
        {{130.0f, 60.5f}, {1, 1}},
        {{0.0f, 0.0f}, {0, -1}},
        {{-1.0f, 180.0f}, {-1, 2}},
    };
    for (const Case& c : cases) {
        ladder.SetPosition(c.position);
        EXPECT_EQ(ladder.GetTilePosition(), c.tile) << c.position.x << "," << c.position.y;
    }
}

TEST(LadderTest, BlockRoundTripAndErrors)
{
    Ladder ladder;
    ladder.id = Entity::ID(9);
    ladder.length = 6;
    ladder.SetPosition({120.0f, 240.0f});
    Ladder read;
    test::ExpectSameBytesAfterRoundTrip(ladder, read);
    EXPECT_EQ(read.length, 6);

    test::Bytes newer;
    newer.data = test::EntityBlockBytes(ladder);
    newer.Var(1).Raw(std::int32_t(6));
    Ladder newerRead;
    EXPECT_EQ(test::ReadError(newerRead, newer.data), "Invalid version");
    test::ExpectCutOrFlippedIsCorruptOrValid(test::WriteBytes(ladder),
                                             [](InputArchive& input) { Ladder().Read(input); });
}

TEST(ShapeObjectTest, BlockRoundTrip)
{
    ShapeObject shape(ShapeObject::kRectangle);
    EXPECT_EQ(shape.type, EntityType::ShapeObject);
    shape.id = Entity::ID(40);
    shape.size = {360.0f, 120.0f};
    shape.name = "NoFlyZone";
    shape.occupied = true;
    // Starts as the other kind, so the rectangle checked below can only have come from the bytes.
    ShapeObject read(ShapeObject::kPoint);
    test::ExpectSameBytesAfterRoundTrip(shape, read);
    EXPECT_EQ(read.shapeKind, ShapeObject::kRectangle);
    EXPECT_EQ(read.name, "NoFlyZone");
    EXPECT_EQ(read.size, fpVector2(360.0f, 120.0f));
    EXPECT_TRUE(read.occupied);
}

TEST(ShapeObjectTest, EachErrorFromAFixture)
{
    const std::vector<std::uint8_t> entity = test::EntityBlockBytes(ShapeObject(ShapeObject::kPoint));
    struct Case
    {
        const char* name;
        std::uint32_t version;
        std::string shapeName;
        // Kind and flag are raw bytes, so values outside their range can be written; kinds 0 and 1
        // are accepted, 2 and 255 are not.
        std::uint8_t kind;
        std::uint8_t flag;
        const char* error;
    };
    const Case cases[] = {
        {"a point", 0, "spawn", 0, 0, ""},
        {"a rectangle", 0, "NoFlyZone", 1, 1, ""},
        {"shape kind 2", 0, "x", 2, 0, "Invalid shape type"},
        {"shape kind 255", 0, "x", 255, 0, "Invalid shape type"},
        {"version 1", 1, "x", 0, 0, "Invalid version"},
        {"a flag byte of 2", 0, "x", 0, 2, "Invalid bool value"},
        {"a name with a null", 0, std::string("a\0", 2), 0, 0, "String containing null"},
    };
    for (const Case& c : cases) {
        test::Bytes b;
        b.data = entity;
        b.Var(c.version).Raw(fpVector2(1.0f, 1.0f)).Str(c.shapeName).Byte(c.kind).Byte(c.flag);
        ShapeObject read(ShapeObject::kPoint);
        EXPECT_EQ(test::ReadError(read, b.data), c.error) << c.name;
        // An empty message marks the cases that must succeed; after a failed read there are no
        // field values to compare.
        if (*c.error == '\0') {
            EXPECT_EQ(read.shapeKind, c.kind);
            EXPECT_EQ(read.name, c.shapeName);
            EXPECT_EQ(test::WriteBytes(read), b.data) << "the hand layout is the writer's";
        }
    }
}

TEST(ShapeObjectTest, ACutOrFlippedBlockIsCorruptOrValid)
{
    ShapeObject shape(ShapeObject::kRectangle);
    shape.name = "zone";
    shape.size = {2.0f, 3.0f};
    test::ExpectCutOrFlippedIsCorruptOrValid(test::WriteBytes(shape), [](InputArchive& input) {
        // A new object for each damaged input, so a read that stopped halfway leaves nothing for
        // the next.
        ShapeObject read(ShapeObject::kPoint);
        read.Read(input);
    });
}

} // namespace shape_object_test
} // namespace qrn
