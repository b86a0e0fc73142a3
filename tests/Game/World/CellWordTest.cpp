/*
 * Checks the 32-bit word that packs a tile's index, slope, flips and properties for one map cell.
 * The composing tests build a TileRecord, pass it to ComposeCellWord with a choice of flips and
 * compare the whole word, so a stray bit fails as surely as a missing one. The last test goes the
 * other way and feeds finished words to TileSlopeNormal. Both directions rely on the same slope
 * codes in the top three bits.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "Game/World/CellWord.h"
#include "Game/World/Tileset.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn {
namespace cell_word_test {

TileRecord Tile(std::int32_t index, TileSlope slope = TileSlope::Flat, bool solid = false,
                TileSpecial special = TileSpecial::None, const char* material = "")
{
    TileRecord tile;
    tile.Name = mapped_const_string_ref::Intern("t");
    tile.Index = index;
    tile.Slope = slope;
    tile.Solid = solid;
    tile.Special = special;
    tile.Material = mapped_const_string_ref::Intern(material);
    return tile;
}

class ComposeCellWordTest : public ::testing::Test
{
protected:
    test::TestMaterials materials_;
};

TEST_F(ComposeCellWordTest, EachSlopeKindWithEachFlip)
{
    struct Case
    {
        TileSlope slope;
        std::uint32_t none, x, y, xy; // the slope code per flip
    };
    // Bit 29 is set in all the slope codes. Flipping in x toggles bit 31 and flipping in y toggles
    // bit 30, so FloorUp goes from 0xe0000000 to 0x60000000 in x, to 0xa0000000 in y and to
    // 0x20000000 with both.
    const Case cases[] = {
        {TileSlope::FloorUp, 0xe0000000, 0x60000000, 0xa0000000, 0x20000000},
        {TileSlope::FloorDown, 0x60000000, 0xe0000000, 0x20000000, 0xa0000000},
        {TileSlope::CeilingUp, 0x20000000, 0xa0000000, 0x60000000, 0xe0000000},
        {TileSlope::CeilingDown, 0xa0000000, 0x20000000, 0xe0000000, 0x60000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.slope));
        const TileRecord tile = Tile(7, c.slope);
        EXPECT_EQ(ComposeCellWord(tile, false, false), c.none | 7u);
        EXPECT_EQ(ComposeCellWord(tile, true, false), c.x | cell::kFlipX | 7u);
        EXPECT_EQ(ComposeCellWord(tile, false, true), c.y | cell::kFlipY | 7u);
        EXPECT_EQ(ComposeCellWord(tile, true, true), c.xy | cell::kFlipX | cell::kFlipY | 7u);
    }
}

TEST_F(ComposeCellWordTest, SpecialsSolidityAndMaterials)
{
    struct Case
    {
        const char* what;
        TileRecord tile;
        bool flipX;
        std::uint32_t word;
    };
    // With no material, the projectile bit follows solidity. A defined material decides instead:
    // metal sets the bit even on an open tile, glass leaves it clear even on a solid one. A name
    // without a definition also leaves it clear, so tile 14 keeps kSolid alone beside its index.
    const Case cases[] = {
        {"the empty tile gives 0 whatever it holds", Tile(0, TileSlope::FloorUp, true), true, 0},
        {"a flat tile flipped in x gets the flip bit and no slope", Tile(3), true, cell::kFlipX | 3u},
        {"ladder", Tile(4, TileSlope::Flat, false, TileSpecial::Ladder), false, cell::kLadder | 4u},
        {"remove keeps every bit but the index", Tile(5, TileSlope::FloorDown, true, TileSpecial::Remove), false,
         0x60000000u | cell::kSolid | cell::kStopsProjectiles},
        {"slope crossing", Tile(6, TileSlope::Flat, true, TileSpecial::SlopeCrossing), false,
         cell::kSlopeCrossing | cell::kSolid | cell::kStopsProjectiles | 6u},
        {"hole adds nothing of its own", Tile(8, TileSlope::Flat, false, TileSpecial::Hole), false, 8u},
        {"solid without material stops projectiles", Tile(9, TileSlope::Flat, true), false,
         cell::kSolid | cell::kStopsProjectiles | 9u},
        {"not solid, no material", Tile(10), false, 10u},
        {"solid metal stops projectiles", Tile(11, TileSlope::Flat, true, TileSpecial::None, "metal"), false,
         cell::kSolid | cell::kStopsProjectiles | 11u},
        {"metal stops projectiles even when not solid", Tile(12, TileSlope::Flat, false, TileSpecial::None, "metal"),
         false, cell::kStopsProjectiles | 12u},
        {"solid glass lets projectiles through", Tile(13, TileSlope::Flat, true, TileSpecial::None, "glass"), false,
         cell::kSolid | 13u},
        {"a material without a definition stops nothing, even on a solid tile",
         Tile(14, TileSlope::Flat, true, TileSpecial::None, "cheese"), false, cell::kSolid | 14u},
        {"an unknown material on an open tile stops nothing",
         Tile(15, TileSlope::Flat, false, TileSpecial::None, "cheese"), false, 15u},
        {"the largest index fills bits 0-9", Tile(1023), false, 1023u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ComposeCellWord(c.tile, c.flipX, false), c.word);
    }
}

TEST(TileSlopeNormalTest, NormalOfEachSlopeCode)
{
    struct Case
    {
        std::uint32_t word;
        fpVector2 normal;
    };
    // The components are 1/√5 and 2/√5, the unit normal of a slope that changes by one for every
    // two across. Bit 31 makes x negative and bit 30 makes y negative. Without bit 29 there is no
    // slope, so 0x40000000 and 0x80000000 give a zero vector.
    const Case cases[] = {
        {0x20000000, {0.4472136f, 0.8944272f}},
        {0x60000000, {0.4472136f, -0.8944272f}},
        {0xa0000000, {-0.4472136f, 0.8944272f}},
        {0xe0000000 | 0x3ff, {-0.4472136f, -0.8944272f}},
        {0x40000000, {0, 0}},
        {0x80000000, {0, 0}},
        {cell::kSolid | 5, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(TileSlopeNormal(c.word), c.normal);
    }
}

} // namespace cell_word_test
} // namespace qrn
