/*
 * Checks that the text hash gives one value for a C string, a range, a std::string and the string
 * reference types, so a key stored in one form can be looked up in another. Fixed values and
 * hand-written formulas pin the mixing step.
 */
#include "Framework/Code/Common/Core/Hash.h"
#include "Framework/Code/Common/Core/StringRef.h"

#include <gtest/gtest.h>

#include <string>

namespace qrn {
namespace {

TEST(Hash, KnownValues)
{
    EXPECT_EQ(HashCString("abc"), 0xFB515711u);
    EXPECT_EQ(HashCString(""), 0u);
    EXPECT_EQ(HashRange("abcdef", 0), 0u);
}

TEST(Hash, TextRangeAndStringAgree)
{
    const char* texts[] = {"abc", "Name", "a longer text with spaces", "caf\xC3\xA9", "\xE9t\xE9"};
    for (const char* text : texts) {
        const std::string s(text);
        SCOPED_TRACE(s);
        EXPECT_EQ(HashCString(text), HashRange(s.data(), s.size()));
        EXPECT_EQ(HashCString(text), HashString(s));
        EXPECT_EQ(HashCString(text), StringRefsHash()(const_string_ref(text)));
        EXPECT_EQ(HashCString(text), StringRefsHash()(s));
        EXPECT_EQ(HashCString(text), StringRefsHash()(std::string_view(s)));
    }
    // A range inside a larger buffer hashes only its own bytes.
    EXPECT_EQ(HashRange("abcdef", 3), HashCString("abc"));
}

TEST(Hash, HighBytesEnterAsNegativeValues)
{
    // One step from h = 0: h = 0 ^ (0 + 0 + c + golden ratio).
    EXPECT_EQ(HashCString("\xE9"), static_cast<uint32_t>(-23 + 0x9E3779B9u));
    EXPECT_NE(HashCString("\xE9"), static_cast<uint32_t>(233 + 0x9E3779B9u));
    EXPECT_EQ(HashCString("\x80"), static_cast<uint32_t>(-128 + 0x9E3779B9u));
}

TEST(Hash, StringRefsEqualComparesCharacters)
{
    StringRefsEqual eq;
    std::string owned = "key";
    char buffer[] = "key";
    // The operands differ in type and address, so only a comparison of characters can make them
    // equal.
    EXPECT_TRUE(eq(owned, buffer));
    EXPECT_TRUE(eq(const_string_ref(buffer), owned));
    EXPECT_FALSE(eq(owned, "keys"));
    EXPECT_FALSE(eq("Key", "key"));
}

TEST(Hash, CombineOfTwoValues)
{
    // Tile coordinates: seed 0, then x, then y.
    const uint32_t x = 12, y = 0xFFFFFFFDu; // y = -3
    uint32_t seed = 0;
    HashCombine(seed, x);
    EXPECT_EQ(seed, x + 0x9E3779B9u);
    // The formula reads the seed as it was before the second step, so that value is saved first.
    const uint32_t h = seed;
    HashCombine(seed, y);
    EXPECT_EQ(seed, h ^ (y + 0x9E3779B9u + (h << 6) + (h >> 2)));
}

} // namespace
} // namespace qrn
