/*
 * Checks that scrambling a file's bytes undoes itself, that the seed comes from the last part of
 * the path, and that the keystream matches fixed numbers. ScrambleFileBytes works in place on the
 * caller's buffer, so a second call with the same name and size restores it.
 */
#include "Framework/Code/Common/Core/Scramble.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qrn {
namespace {

std::vector<unsigned char> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

TEST(Scramble, RoundTripRestoresAndActuallyChangesBytes)
{
    const std::string text =
        "<AchievementDefinitions><Achievement><Name>a</Name></Achievement></AchievementDefinitions>";
    std::vector<unsigned char> bytes = Bytes(text);
    ScrambleFileBytes("Definitions/achievements.dat", bytes.data(), bytes.size());
    EXPECT_NE(bytes, Bytes(text));
    ScrambleFileBytes("Definitions/achievements.dat", bytes.data(), bytes.size());
    EXPECT_EQ(bytes, Bytes(text));
}

TEST(Scramble, SeedDependsOnFileNameOnly)
{
    // The nine digits have the well-known CRC-32 0xCBF43926.
    EXPECT_EQ(ScrambleSeed("123456789"), 0xCBF43926u ^ kScrambleConstant);
    EXPECT_EQ(ScrambleSeed("Definitions/123456789"), ScrambleSeed("123456789"));
    EXPECT_EQ(ScrambleSeed("DLC\\x\\Definitions\\123456789"), ScrambleSeed("123456789"));
    EXPECT_EQ(ScrambleSeed(""), 0u ^ kScrambleConstant);
    EXPECT_NE(ScrambleSeed("a.dat"), ScrambleSeed("b.dat"));
}

TEST(Scramble, KeystreamKnownAnswer)
{
    // Seed 1, multiplier 18030: states 0x466E, 0x13605744, ... (low bytes).
    unsigned char bytes[4] = {0, 0, 0xFF, 0x0F};
    // A zero byte shows the keystream itself, since it is XORed in. The third state is no plain
    // product: 0x5744 * 18030 + 0x1360 = 0x18022A98, low byte 0x98.
    ApplyKeystream(1, bytes, sizeof bytes);
    EXPECT_EQ(bytes[0], 0x6E);
    EXPECT_EQ(bytes[1], 0x44);
    EXPECT_EQ(bytes[2], 0xFF ^ 0x98);
    EXPECT_EQ(bytes[3], 0x0F ^ 0x52);
}

} // namespace
} // namespace qrn
