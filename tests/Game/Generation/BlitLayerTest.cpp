/*
 * Checks how LevelBuilder::BlitLayer turns a patch layer's bytes into the packed cell words of a
 * tile map layer. Each byte picks a mapping, the mapping names a tile and its flips, and the
 * tileset supplies the tile's index, slope and flags. The tests build a small tileset and patch
 * layer in memory, blit at an offset and compare the target's cells. They also cover bytes and
 * names that resolve to nothing, and layers that reach past the target's edges. A target needs
 * SetCells before it can be filled or blitted into.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Generation/LevelBuilder.h"
#include "Game/World/CellWord.h"
#include "Game/World/TileMapLayer.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn {
namespace blit_layer_test {

// Nonzero on purpose, so that a cell left alone can be told from one that was overwritten with 0.
constexpr std::uint32_t kUntouched = 0x5a5;

// The order of the tiles is part of the tests: a tile's place, counted from 1, is the index in the
// low bits of its cell word. floor_up is 1, ladder 5 and flat 10, so a tile inserted before the
// end shifts the expected words.
std::shared_ptr<Tileset> SlopeTileset()
{
    return test::TilesetFromText(
        "Tilesets/slopes.xml",
        "<Tileset><Tiles>"
        "<Tile Name=\"floor_up\" Slope=\"FloorUp\" Solid=\"1\"/><Tile Name=\"floor_down\" Slope=\"FloorDown\"/>"
        "<Tile Name=\"ceiling_up\" Slope=\"CeilingUp\"/><Tile Name=\"ceiling_down\" Slope=\"CeilingDown\"/>"
        "<Tile Name=\"ladder\" Special=\"ladder\"/><Tile Name=\"crossing\" Special=\"slope_crossing\"/>"
        "<Tile Name=\"remove\" Special=\"remove\" Solid=\"1\"/>"
        "<Tile Name=\"plate\" Material=\"metal\"/><Tile Name=\"grating\" Material=\"glass\" Solid=\"1\"/>"
        "<Tile Name=\"flat\"/>"
        "</Tiles></Tileset>");
}

// A patch layer of width x height cells, every byte given, over the mappings.
Patchset::Layer PatchLayer(std::int32_t width, std::int32_t height, const std::vector<std::uint8_t>& bytes,
                           const std::vector<Patchset::TileMapping>& mappings)
{
    Patchset::Layer layer;
    layer.Name = "Main";
    layer.MapSize = {width, height};
    layer.Mappings = mappings;
    // The buffer is sized by the byte list and not by MapSize, so callers must pass width x height
    // bytes or the blit would read past it.
    layer.Tiles = std::shared_ptr<std::uint8_t[]>(new std::uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), layer.Tiles.get());
    return layer;
}

Patchset::TileMapping Mapping(const char* name, bool flipX = false, bool flipY = false)
{
    return {mapped_const_string_ref::Intern(name), flipX, flipY};
}

// Runs over the target's own Width and Height, so it has to follow SetCells.
void Fill(TileMapLayer& target, std::uint32_t word)
{
    for (std::int32_t y = 0; y < target.Height; ++y)
        for (std::int32_t x = 0; x < target.Width; ++x)
            target.CellAt(x, y) = word;
}

class BlitLayerTest : public ::testing::Test
{
protected:
    void SetUp() override { tileset = SlopeTileset(); }

    // Constructed with the fixture and therefore in place before SetUp parses the tileset, whose
    // plate and grating name materials.
    test::TestMaterials materials_;
    std::shared_ptr<Tileset> tileset;
};

TEST_F(BlitLayerTest, CellWordOfEachTileKindAndFlip)
{
    const std::uint32_t flipX = cell::kFlipX;
    const std::uint32_t flipY = cell::kFlipY;
    // A solid tile without a material gets both flags. The material can separate them: the metal
    // plate stops projectiles without being solid, and the glass grating is solid without stopping
    // them.
    const std::uint32_t solid = cell::kSolid | cell::kStopsProjectiles;
    // Worked through for floor_up: code 7 in bits 29-31 is 0xe0000000. FlipX clears bit 31 and
    // leaves 3 (0x60000000), FlipY clears bit 30 and leaves 5 (0xa0000000), and both together
    // leave 1 (0x20000000).
    const struct
    {
        Patchset::TileMapping Mapping;
        // The "remove" tile is the seventh, yet its word has no index: it clears the picture and
        // keeps only the flags.
        std::uint32_t Word;
    } cases[] = {
        // Slope codes 7, 3, 1, 5 in bits 29-31; FlipY toggles bit 30, FlipX bit 31.
        {Mapping("floor_up"), 0xe0000000u | solid | 1u},
        {Mapping("floor_up", true), 0x60000000u | flipX | solid | 1u},
        {Mapping("floor_up", false, true), 0xa0000000u | flipY | solid | 1u},
        {Mapping("floor_up", true, true), 0x20000000u | flipX | flipY | solid | 1u},
        {Mapping("floor_down"), 0x60000000u | 2u},
        {Mapping("floor_down", true), 0xe0000000u | flipX | 2u},
        {Mapping("floor_down", false, true), 0x20000000u | flipY | 2u},
        {Mapping("floor_down", true, true), 0xa0000000u | flipX | flipY | 2u},
        {Mapping("ceiling_up"), 0x20000000u | 3u},
        {Mapping("ceiling_up", true), 0xa0000000u | flipX | 3u},
        {Mapping("ceiling_up", false, true), 0x60000000u | flipY | 3u},
        {Mapping("ceiling_up", true, true), 0xe0000000u | flipX | flipY | 3u},
        {Mapping("ceiling_down"), 0xa0000000u | 4u},
        {Mapping("ceiling_down", true), 0x20000000u | flipX | 4u},
        {Mapping("ceiling_down", false, true), 0xe0000000u | flipY | 4u},
        {Mapping("ceiling_down", true, true), 0x60000000u | flipX | flipY | 4u},
        // Flat tiles ignore the flips for the slope code but keep the flip bits.
        {Mapping("flat", true, true), flipX | flipY | 10u},
        {Mapping("ladder"), cell::kLadder | 5u},
        {Mapping("crossing"), cell::kSlopeCrossing | 6u},
        {Mapping("remove"), solid},
        {Mapping("plate"), cell::kStopsProjectiles | 8u},
        {Mapping("grating"), cell::kSolid | 9u},
        // A name the tileset does not know leaves the cell as it was.
        {Mapping("nowhere"), kUntouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Mapping.Name.c_str());
        TileMapLayer target;
        // Two cells with the blit at x = 1, so cell 0 shows that nothing beside the patch was
        // written.
        target.SetCells(tileset, 2, 1);
        Fill(target, kUntouched);
        const Patchset::Layer layer = PatchLayer(1, 1, {0}, {c.Mapping});
        // An unknown tile name still returns true; a false result is what a layer that does not
        // fit gives.
        EXPECT_TRUE(LevelBuilder::BlitLayer(layer, target, {1, 0}, "p"));
        EXPECT_EQ(target.GetCell(1, 0), c.Word);
        EXPECT_EQ(target.GetCell(0, 0), kUntouched);
    }
}

TEST_F(BlitLayerTest, ByteWithoutMappingLeavesItsCellAndWarnsOncePerLayer)
{
    test::LogCapture log;
    TileMapLayer target;
    target.SetCells(tileset, 3, 1);
    Fill(target, kUntouched);
    // Bytes are positions in the mapping list. With two mappings 0 is "flat", while 2 and 7 lie
    // past the end, giving two bad bytes for one warning.
    const Patchset::Layer layer = PatchLayer(3, 1, {2, 0, 7}, {Mapping("flat"), Mapping("ladder")});
    EXPECT_TRUE(LevelBuilder::BlitLayer(layer, target, {0, 0}, "Patchsets/x.le: patch 'hold'"));
    EXPECT_EQ(target.GetCell(0, 0), kUntouched);
    EXPECT_EQ(target.GetCell(1, 0), 10u);
    EXPECT_EQ(target.GetCell(2, 0), kUntouched);
    std::size_t warnings = 0;
    for (const std::string& line : log.Lines())
        warnings += line.find("patch 'hold'") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1u);
}

TEST_F(BlitLayerTest, LayerPastTheRightOrBottomEdgeStopsAtTheFirstOutsideCell)
{
    // Cells are taken row by row from the top left. In the "right" case (2,0) and (3,0) are
    // written, (4,0) is outside, and the second row is never reached although part of it would
    // fit. With "left" the very first cell is outside, so nothing is written.
    const struct
    {
        const char* What;
        iVector2 Offset;
        std::vector<iVector2> Written;
    } cases[] = {
        {"right", {2, 0}, {{2, 0}, {3, 0}}},
        {"bottom", {0, 3}, {{0, 3}, {1, 3}, {2, 3}}},
        {"left", {-1, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TileMapLayer target;
        target.SetCells(tileset, 4, 4);
        const Patchset::Layer layer = PatchLayer(3, 2, {0, 0, 0, 0, 0, 0}, {Mapping("flat")});
        // False does not mean unchanged: cells written before the stop keep their new words.
        EXPECT_FALSE(LevelBuilder::BlitLayer(layer, target, c.Offset, "p"));
        std::size_t written = 0;
        for (std::int32_t y = 0; y < 4; ++y) {
            for (std::int32_t x = 0; x < 4; ++x) {
                const bool expected = std::find(c.Written.begin(), c.Written.end(), iVector2{x, y}) != c.Written.end();
                EXPECT_EQ(target.GetCell(x, y), expected ? 10u : 0u) << x << "," << y;
                written += target.GetCell(x, y) != 0 ? 1 : 0;
            }
        }
        // Catches an expected cell outside the 4 x 4 grid, which the loops above would never
        // visit.
        EXPECT_EQ(written, c.Written.size());
    }
}

} // namespace blit_layer_test
} // namespace qrn
