#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Generation/HullGenerator.h"
#include "tests/Game/Generation/HullTestSupport.h"

namespace qrn {
namespace hull_generator_test {

using test::HullMap;
using test::HullTextureNames;
using test::LoadHull;

constexpr float kNear = 0.001f;
constexpr float kRoot2 = 0.70710678f;

void ExpectPoint(const fpVector2& actual, const fpVector2& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, kNear) << what;
    EXPECT_NEAR(actual.y, expected.y, kNear) << what;
}

void ExpectPoints(const std::vector<fpVector2>& actual, const std::vector<fpVector2>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ExpectPoint(actual[i], expected[i], "point " + std::to_string(i));
}

std::string TextureOf(const HullQuad& quad)
{
    return quad.texture.name.c_str();
}

// An axis-aligned piece: its rectangle, corner order and texture coordinates.
void ExpectAxisPiece(const HullQuad& quad, const char* texture, const fpRect& rect, const float (&uv)[4])
{
    EXPECT_EQ(TextureOf(quad), texture);
    ExpectPoint(quad.corners[0], {rect.Right(), rect.y}, "corner 0");
    ExpectPoint(quad.corners[1], {rect.x, rect.y}, "corner 1");
    ExpectPoint(quad.corners[2], {rect.Right(), rect.Bottom()}, "corner 2");
    ExpectPoint(quad.corners[3], {rect.x, rect.Bottom()}, "corner 3");
    EXPECT_NEAR(quad.bounds.x, rect.x, kNear);
    EXPECT_NEAR(quad.bounds.y, rect.y, kNear);
    EXPECT_NEAR(quad.bounds.width, rect.width, kNear);
    EXPECT_NEAR(quad.bounds.height, rect.height, kNear);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(quad.uv[i], uv[i]) << texture << " uv " << i;
}

// The texture and corner 3 (where a strip or cap is laid from) of each quad in the range.
void ExpectLaidFrom(const std::vector<HullQuad>& quads, std::size_t first, const char* texture,
                    const std::vector<fpVector2>& origins)
{
    ASSERT_GE(quads.size(), first + origins.size());
    for (std::size_t i = 0; i < origins.size(); ++i) {
        EXPECT_EQ(TextureOf(quads[first + i]), texture) << "quad " << first + i;
        ExpectPoint(quads[first + i].corners[3], origins[i], "quad " + std::to_string(first + i));
    }
}

std::size_t CountTexture(const std::vector<HullQuad>& quads, const char* texture)
{
    std::size_t count = 0;
    for (const HullQuad& quad : quads)
        count += TextureOf(quad) == texture ? 1 : 0;
    return count;
}

class HullGeneratorTest : public test::HullTextureFixture
{
protected:
    // Builds the shape of the map with the hull "ship"; the outer lines land in regions_.
    bool Build(TileMap& map)
    {
        map.Hull = &TableOf<HullDefinition>().Get("ship");
        return HullGenerator::BuildShape(map, visual_, Textures(), regions_, fractions_);
    }

    HullVisual visual_;
    std::vector<Polyline> regions_;
    HullCellFractions fractions_;
};

// A 2 x 2 block at cells (2, 1)-(3, 2): the ring starts at its bottom left corner and runs up.
const std::vector<std::string> kBlock = {
    "......", //
    "..##..", //
    "..##..", //
    "......", //
    "......",
};

TEST_F(HullGeneratorTest, BlockGetsCapsStripsAndOuterCornersButNoneAtTheRingStart)
{
    AddHullTextures();
    LoadHull(HullTextureNames{});
    auto map = HullMap(kBlock);
    ASSERT_TRUE(Build(*map));
    const std::vector<HullQuad>& quads = visual_.quads;
    ASSERT_EQ(quads.size(), 21u);

    // Caps at both ends of the ring, the second one mirrored.
    const HullQuad& first = quads[0];
    EXPECT_EQ(TextureOf(first), "Hull/end");
    ExpectPoint(first.corners[3], {245, 190}, "cap corner 3");
    ExpectPoint(first.corners[2], {245, 170}, "cap corner 2");
    ExpectPoint(first.corners[0], {205, 170}, "cap corner 0");
    ExpectPoint(first.corners[1], {205, 190}, "cap corner 1");
    EXPECT_FLOAT_EQ(first.uv[0], 0.0f);
    EXPECT_FLOAT_EQ(first.uv[1], 1.0f);
    EXPECT_FLOAT_EQ(first.uv[2], 1.0f);
    EXPECT_FLOAT_EQ(first.uv[3], 0.0f);
    const HullQuad& last = quads[1];
    ExpectPoint(last.corners[3], {250, 175}, "end cap corner 3");
    ExpectPoint(last.corners[0], {230, 215}, "end cap corner 0");
    EXPECT_FLOAT_EQ(last.uv[0], 1.0f);
    EXPECT_FLOAT_EQ(last.uv[2], 0.0f);

    // Strips: the first starts 55 on and the last stops 55 short for the caps; tiles overhang by 30.
    ExpectLaidFrom(quads, 2, "Hull/border", {{245, 155}, {245, 130}});
    ExpectLaidFrom(quads, 4, "Hull/border", {{210, 65}, {250, 65}, {290, 65}, {330, 65}, {370, 65}, {410, 65}});
    ExpectLaidFrom(quads, 10, "Hull/border", {{475, 30}, {475, 70}, {475, 110}});
    ExpectLaidFrom(quads, 13, "Hull/border", {{510, 175}, {473.75f, 175}, {437.5f, 175}, {401.25f, 175}, {365, 175}});
    // A strip tile lies along its segment, its height outwards.
    ExpectPoint(quads[4].corners[2], {310, 65}, "tile corner 2");
    ExpectPoint(quads[4].corners[0], {310, 25}, "tile corner 0");
    ExpectPoint(quads[4].corners[1], {210, 25}, "tile corner 1");

    // Outer corners after the strips, at the three corners that are not the ring's start.
    const float dx = 20 * kRoot2, dy = 17 * kRoot2;
    ExpectAxisPiece(quads[18], "Hull/corner_out", {240 - dx - 25, 60 - dy - 22, 50, 44}, {1, 0, 0, 1});
    ExpectAxisPiece(quads[19], "Hull/corner_out", {480 + dx - 25, 60 - dy - 22, 50, 44}, {0, 0, 1, 1});
    ExpectAxisPiece(quads[20], "Hull/corner_out", {480 + dx - 25, 180 + dy - 22, 50, 44}, {0, 1, 1, 0});

    // The outer line runs 30 (border height less 10) outside, with two points at every corner.
    ASSERT_EQ(regions_.size(), 1u);
    ExpectPoints(regions_[0].points,
                 {{210, 180}, {210, 60}, {240, 30}, {480, 30}, {510, 60}, {510, 180}, {480, 210}, {240, 210}});
    EXPECT_EQ(regions_[0].normals.size(), 7u);
    EXPECT_NEAR(regions_[0].length, 2 * 120 + 2 * 240 + 3 * 30 * 1.41421356f, 0.01f);
}

// One row stepping down at the top right: the 60-long step next to the inner corner below it.
const std::vector<std::string> kStep = {
    "........", //
    "..##....", //
    "..####..", //
    "..####..", //
    "........", //
    "........",
};

TEST_F(HullGeneratorTest, OneRowStepGetsADiagonalPieceInsteadOfCorners)
{
    AddHullTextures();
    LoadHull(HullTextureNames{});
    auto map = HullMap(kStep);
    ASSERT_TRUE(Build(*map));
    const std::vector<HullQuad>& quads = visual_.quads;
    // Caps 2, strips 3 + 6 + 2 + 6 + 3 + 10, one diagonal, outer corners at the three long corners.
    ASSERT_EQ(quads.size(), 36u);
    EXPECT_EQ(CountTexture(quads, "Hull/corner_in"), 0u);
    EXPECT_EQ(CountTexture(quads, "Hull/corner_out"), 3u);
    EXPECT_EQ(CountTexture(quads, "Hull/diagonal_se_nw"), 0u);
    // The diagonal at the step's foot (480, 120) comes before the step's own strip; its diagonal
    // points up right, so the south-west to north-east piece, mirrored both ways.
    ExpectAxisPiece(quads[11], "Hull/diagonal_sw_ne", {445, 104, 24, 36}, {1, 1, 0, 0});
    ExpectLaidFrom(quads, 12, "Hull/border", {{475, 30}, {475, 50}});
    // No corner piece near the top of the step (480, 60) either.
    for (const HullQuad& quad : quads) {
        if (TextureOf(quad) == "Hull/corner_out") {
            EXPECT_FALSE(quad.bounds.Contains({480, 60})) << quad.bounds.x << ", " << quad.bounds.y;
        }
    }

    // The outer line cuts across the step with one point 50 + 30 along the corner diagonal.
    ASSERT_EQ(regions_.size(), 1u);
    ExpectPoints(regions_[0].points, {{210, 240},
                                      {210, 60},
                                      {240, 30},
                                      {480, 30},
                                      {510, 60},
                                      {510, 84},
                                      {480 + 80 * kRoot2, 120 - 80 * kRoot2},
                                      {516, 90},
                                      {720, 90},
                                      {750, 120},
                                      {750, 240},
                                      {720, 270},
                                      {240, 270}});
}

// A "hole" tile in the top row: the outline is an open chain from the hole round to the hole.
const std::vector<std::string> kHole = {
    "........", //
    "..#o##..", //
    "..####..", //
    "........", //
    "........",
};

TEST_F(HullGeneratorTest, HoleTileSplitsTheOutlineWithCapsAtItsEnds)
{
    AddHullTextures();
    LoadHull(HullTextureNames{});
    auto map = HullMap(kHole);
    ASSERT_TRUE(Build(*map));
    const std::vector<HullQuad>& quads = visual_.quads;
    ASSERT_GE(quads.size(), 2u);
    // The chain runs (480, 60) right, round the ship and back to (360, 60).
    EXPECT_EQ(TextureOf(quads[0]), "Hull/end");
    ExpectPoint(quads[0].corners[3], {470, 65}, "first cap");
    ExpectPoint(quads[0].corners[0], {490, 25}, "first cap");
    EXPECT_FLOAT_EQ(quads[0].uv[0], 0.0f);
    EXPECT_EQ(TextureOf(quads[1]), "Hull/end");
    ExpectPoint(quads[1].corners[3], {350, 65}, "last cap");
    ExpectPoint(quads[1].corners[0], {370, 25}, "last cap");
    EXPECT_FLOAT_EQ(quads[1].uv[0], 1.0f);
    // Nothing is drawn over the hole itself.
    for (std::size_t i = 2; i < quads.size(); ++i) {
        const fpRect& b = quads[i].bounds;
        EXPECT_FALSE(b.x < 450 && b.Right() > 390 && b.y < 60) << "quad " << i;
    }
    ASSERT_EQ(regions_.size(), 1u);
    ExpectPoint(regions_[0].points.front(), {480, 30}, "outer line start");
    ExpectPoint(regions_[0].points.back(), {360, 30}, "outer line end");
}

TEST_F(HullGeneratorTest, WithoutEndTextureNoCapsAndAStripAsLongAsTheBorderGetsOneTile)
{
    // Border 180 wide: the first segment's strip (120 + 60) is exactly one tile.
    AddHullTextures(180);
    HullTextureNames names;
    names.BorderEnd = "Missing/end";
    LoadHull(names);
    auto map = HullMap(kBlock);
    ASSERT_TRUE(Build(*map));
    const std::vector<HullQuad>& quads = visual_.quads;
    EXPECT_EQ(CountTexture(quads, "Hull/end"), 0u);
    ASSERT_EQ(quads.size(), 9u);
    ExpectLaidFrom(quads, 0, "Hull/border", {{245, 210}, {210, 65}, {330, 65}, {475, 30}, {510, 175}, {390, 175}});
    EXPECT_EQ(CountTexture(quads, "Hull/corner_out"), 3u);
}

TEST_F(HullGeneratorTest, BorderTextureNotWiderThanTheOverlapBuildsNothing)
{
    struct Case
    {
        std::uint32_t Width;
        bool Built;
    };
    const Case cases[] = {{40, false}, {55, false}, {56, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Width);
        test::HullTextureFixture::TearDown();
        AddHullTextures(c.Width);
        LoadHull(HullTextureNames{});
        auto map = HullMap(kBlock);
        test::LogCapture log;
        visual_.quads.resize(1);
        EXPECT_EQ(Build(*map), c.Built);
        if (c.Built) {
            EXPECT_GT(visual_.quads.size(), 0u);
            EXPECT_TRUE(log.Lines().empty());
            continue;
        }
        EXPECT_TRUE(visual_.quads.empty());
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("Definitions/hulls.xml hull 'ship': BorderTexture 'Hull/border' is " +
                                      std::to_string(c.Width)),
                  std::string::npos)
            << log.Lines()[0];
    }
}

TEST_F(HullGeneratorTest, MissingDefinitionTextureOrOutlineBuildsNothing)
{
    AddHullTextures();
    struct Case
    {
        const char* Name;
        std::string HullTextureNames::*Missing; // null: every texture is there
        std::vector<std::string> Rows;
        bool WithHull;
    };
    const Case cases[] = {
        {"no hull definition", nullptr, kBlock, false},
        {"no outline", nullptr, {"....", "....", "...."}, true},
        {"border", &HullTextureNames::Border, kBlock, true},
        {"inner corner", &HullTextureNames::CornerIn, kBlock, true},
        {"outer corner", &HullTextureNames::CornerOut, kBlock, true},
        {"diagonal sw-ne", &HullTextureNames::DiagonalSwNe, kBlock, true},
        {"diagonal se-nw", &HullTextureNames::DiagonalSeNw, kBlock, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        HullTextureNames names;
        if (c.Missing != nullptr)
            names.*c.Missing = "Missing/texture";
        LoadHull(names);
        auto map = HullMap(c.Rows);
        HullVisual visual;
        visual.quads.resize(2);
        visual.frontDecals.resize(1);
        visual.backDecals.resize(1);
        map->Hull = c.WithHull ? &TableOf<HullDefinition>().Get("ship") : nullptr;
        Random random(7, 9);
        EXPECT_FALSE(HullGenerator::Generate(*map, visual, Textures(), random));
        EXPECT_TRUE(visual.quads.empty());
        EXPECT_TRUE(visual.frontDecals.empty());
        EXPECT_TRUE(visual.backDecals.empty());
        EXPECT_EQ(random, Random(7, 9));
    }
}

TEST_F(HullGeneratorTest, EveryRegionKeepsItsAreaOnTheRightAndEnclosedCellsLeaveNoHole)
{
    AddHullTextures();
    LoadHull(HullTextureNames{});
    struct Case
    {
        const char* Name;
        std::vector<std::string> Rows;
        std::size_t Regions;
    };
    const Case cases[] = {
        // A 2 x 2 void flagged exterior is traced the other way round and must be reversed.
        {"hole of four cells", {"........", ".######.", ".##xx##.", ".##xx##.", ".######.", "........"}, 2},
        // One exterior-flagged cell closed in on four sides counts as hull.
        {"single enclosed cell", {".......", ".#####.", ".##x##.", ".#####.", "......."}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto map = HullMap(c.Rows);
        ASSERT_TRUE(Build(*map));
        ASSERT_EQ(regions_.size(), c.Regions);
        for (const Polyline& region : regions_)
            EXPECT_GT(PolygonSignedArea(region.points), 0.0f);
    }
}

TEST(HullGrid, CellCodesAndPlacementFractions)
{
    // Columns 1-5 and rows 1-3 are occupied.
    auto map = HullMap({
        ".......", //
        ".#r#r#.", //
        ".#x#o#.", //
        ".##o##.", //
        ".......",
    });
    HullCellFractions fractions;
    const OutlineGrid grid = HullGenerator::BuildGrid(map->GetActiveLayer(), fractions);
    EXPECT_EQ(grid.width, 7);
    EXPECT_EQ(grid.height, 5);
    EXPECT_EQ(grid.cellWidth, 120.0f);
    EXPECT_EQ(grid.cellHeight, 60.0f);
    EXPECT_EQ(grid.outsideValue, 0);
    struct Case
    {
        const char* Name;
        iVector2 Cell;
        std::uint16_t Code;
    };
    const Case cases[] = {
        {"plate", {1, 1}, 1},
        {"unseen exterior", {0, 2}, 0},
        {"revealed exterior beside unseen exterior", {2, 1}, 0},
        {"exterior closed in by tiles and a revealed cell", {2, 2}, 1},
        {"hole tile closed in", {4, 2}, 1},
        {"hole tile beside the exterior", {3, 3}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.At(c.Cell.x, c.Cell.y), c.Code) << c.Name;

    // u = (x - 1 + 0.5) / 4 and v = (y - 1 + 0.5) / 2, clamped.
    ExpectPoint(fractions.At(1, 1), {0.125f, 0.25f}, "first occupied cell");
    ExpectPoint(fractions.At(5, 3), {1, 1}, "last occupied cell");
    ExpectPoint(fractions.At(0, 0), {0, 0}, "before the occupied bounds");
    ExpectPoint(fractions.At(3, 2), {0.625f, 0.75f}, "inside");
    ExpectPoint(fractions.At(-1, 2), {0, 1}, "off the layer to the left");
    ExpectPoint(fractions.At(3, -4), {1, 0}, "off the layer above");
    ExpectPoint(fractions.At(7, 5), {1, 1}, "off the layer beyond");
}

} // namespace hull_generator_test
} // namespace qrn
