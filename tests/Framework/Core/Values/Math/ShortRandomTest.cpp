#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/ShortRandom.h"

namespace qrn {
namespace {

// The program's generator starts at seed 1 and follows the classic runtime sequence.
TEST(ShortRandomTest, FromSeedOneTheSequenceIsTheRuntimes)
{
    ShortRandom random;
    const std::vector<std::int32_t> expected{41, 18467, 6334, 26500, 19169};
    std::vector<std::int32_t> drawn;
    for (std::size_t i = 0; i < expected.size(); ++i)
        drawn.push_back(random.Next());
    EXPECT_EQ(drawn, expected);
    // Every value fits in 15 bits, however long the run.
    for (int i = 0; i < 10000; ++i) {
        const std::int32_t value = random.Next();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, static_cast<std::int32_t>(ShortRandom::kMax));
    }
}

// A bound within 15 bits takes one draw; a larger one joins further draws, oldest highest.
TEST(ShortRandomTest, ABoundPastFifteenBitsJoinsDraws)
{
    struct Case
    {
        const char* name;
        std::uint64_t bound;
        std::uint64_t expected;
        std::int32_t nextDraw; // what the generator gives after the call
    };
    const Case cases[] = {
        {"bound 0", 0, 0, 41},
        {"bound 1", 1, 0, 41},
        {"bound 3", 3, 41 % 3, 18467},
        {"bound 32768", 32768, 41, 18467},
        {"bound 40000", 40000, (41ull * 32768 + 18467) % 40000, 6334},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShortRandom random;
        EXPECT_EQ(random.NextBelow(c.bound), c.expected);
        EXPECT_EQ(random.Next(), c.nextDraw);
    }
}

} // namespace
} // namespace qrn
