/*
 * Checks the lookups of unordered_map, where at() throws with its own text and find_value() gives
 * a pointer or null, and the hashing of iVector2 keys. The tile test computes the expected hash
 * step by step, so a change in the mix or in the order of x and y shows up.
 */
#include "Framework/Code/Common/Containers/UnorderedMap.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/Hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace qrn {
namespace {

TEST(UnorderedMap, AtThrowsWithItsOwnMessage)
{
    unordered_map<std::string, unsigned, StringRefsHash, StringRefsEqual> map;
    map["one"] = 1;
    EXPECT_EQ(map.at("one"), 1u);
    map.at("one") = 11;
    EXPECT_EQ(map["one"], 11u);
    try {
        map.at("two");
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "qrn::unordered_map::at");
    }
    const auto& constMap = map;
    EXPECT_THROW(constMap.at("two"), std::out_of_range);
    EXPECT_EQ(map.size(), 1u); // a failed at() inserts nothing
}

TEST(UnorderedMap, FindValue)
{
    unordered_map<int, std::string> map;
    map.emplace(3, "three");
    ASSERT_NE(map.find_value(3), nullptr);
    EXPECT_EQ(*map.find_value(3), "three");
    EXPECT_EQ(map.find_value(4), nullptr);
    const auto& constMap = map;
    EXPECT_EQ(constMap.find_value(4), nullptr);
}

TEST(UnorderedMap, TileCoordinateKeys)
{
    // The mix written out: h = x + golden; h ^= y + golden + (h << 6) + (h >> 2).
    const struct
    {
        // The extreme values check that the sums wrap as unsigned numbers: INT32_MIN converts to
        // 0x80000000.
        int32_t x, y;
    } cases[] = {{0, 0}, {12, -3}, {-1, -1}, {100000, 7}, {INT32_MIN, INT32_MAX}};
    for (const auto& c : cases) {
        uint32_t h = static_cast<uint32_t>(c.x) + 0x9E3779B9u;
        h ^= static_cast<uint32_t>(c.y) + 0x9E3779B9u + (h << 6) + (h >> 2);
        EXPECT_EQ(boost::hash<iVector2>()(iVector2(c.x, c.y)), h) << c.x << "," << c.y;
    }

    // x and y are not interchangeable, and every tile of a map stays findable.
    unordered_map<iVector2, int> tiles;
    // Each axis runs from -20 to 19, which gives 40 * 40 = 1600 tiles and leaves (20, 0) just
    // outside. Each tile stores a different value, so swapped coordinates are noticed: 2993
    // against -6997.
    for (int y = -20; y < 20; ++y)
        for (int x = -20; x < 20; ++x)
            tiles[iVector2(x, y)] = x * 1000 + y;
    ASSERT_EQ(tiles.size(), 1600u);
    EXPECT_EQ(tiles.at(iVector2(3, -7)), 3000 - 7);
    EXPECT_EQ(tiles.at(iVector2(-7, 3)), -7000 + 3);
    EXPECT_EQ(tiles.find_value(iVector2(20, 0)), nullptr);
}

} // namespace
} // namespace qrn
