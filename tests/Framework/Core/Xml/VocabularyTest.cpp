/*
 * Builds small enums from word lists and checks the lookups made from them: word to value, value
 * to word, and text lists to combined flags. The list macros are handed to QRN_VOCABULARY or
 * QRN_FLAGS, which declare the enums the tests then use. The number is what identifies an entry,
 * so two names with one number are the same value, and unknown text falls back to a default or
 * adds no bits.
 */
#include "Framework/Code/Common/Core/Vocabulary.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qrn {
namespace {

// Large and Huge share 2 to test aliases, None has a number but no word, and -3 leaves a gap below
// zero, so a range check could not tell which numbers are declared.
#define QRN_TEST_SIZE_WORDS(X)                                                                                         \
    X(None, 0, nullptr)                                                                                                \
    X(Small, 1, "small")                                                                                               \
    X(Large, 2, "large")                                                                                               \
    X(Huge, 2, "huge")                                                                                                 \
    X(Negative, -3, "negative")
QRN_VOCABULARY(TestSize, int32_t, QRN_TEST_SIZE_WORDS)

#define QRN_TEST_LETTER_WORDS(X)                                                                                       \
    X(None, 0, "none")                                                                                                 \
    X(A, 1, "a")                                                                                                       \
    X(B, 2, "b")                                                                                                       \
    X(C, 4, "c")                                                                                                       \
    X(AB, 3, "ab")                                                                                                     \
    X(All, -1, "all")
QRN_FLAGS(TestLetters, int32_t, QRN_TEST_LETTER_WORDS)

#define QRN_TEST_BYTE_WORDS(X)                                                                                         \
    X(Low, 0x01, "low")                                                                                                \
    X(High, 0x80, "high")
QRN_FLAGS(TestBits, uint8_t, QRN_TEST_BYTE_WORDS)

TEST(Vocabulary, WordsMatchWholeAndWithCase)
{
    // Value is the result with no fallback given, which is None for a word not found. The third
    // check passes Negative instead, so a miss shows as the caller's fallback.
    const struct
    {
        const char* Text;
        bool Found;
        TestSize Value;
    } cases[] = {
        {"small", true, TestSize::Small}, {"huge", true, TestSize::Large},   {"negative", true, TestSize::Negative},
        {"Small", false, TestSize::None}, {" small", false, TestSize::None}, {"smal", false, TestSize::None},
        {"", false, TestSize::None},      {"smalls", false, TestSize::None},
    };
    for (const auto& c : cases) {
        const std::optional<TestSize> found = FindWord<TestSize>(c.Text);
        EXPECT_EQ(found.has_value(), c.Found) << c.Text;
        EXPECT_EQ(ParseWord<TestSize>(c.Text), c.Value) << c.Text;
        EXPECT_EQ(ParseWord<TestSize>(c.Text, TestSize::Negative), c.Found ? c.Value : TestSize::Negative) << c.Text;
    }
}

TEST(Vocabulary, TheFirstWordNamesAValueAndTheNumberIsTheDeclaredOne)
{
    EXPECT_STREQ(WordOf(TestSize::Large), "large");
    EXPECT_STREQ(WordOf(TestSize::Huge), "large"); // same number
    EXPECT_STREQ(WordOf(TestSize::None), "");      // no word
    EXPECT_STREQ(WordOf(static_cast<TestSize>(9)), "");
    EXPECT_EQ(ToNumber(TestSize::Negative), -3);
    EXPECT_EQ(ToNumber(TestLetters::All), -1);
    EXPECT_EQ(ToNumber(TestBits::High), 0x80);
}

TEST(Vocabulary, OnlyDeclaredNumbersAreValues)
{
    const struct
    {
        int32_t Number;
        bool Declared;
    } cases[] = {{0, true}, {1, true}, {2, true}, {-3, true}, {3, false}, {-1, false}, {9, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsDeclared(static_cast<TestSize>(c.Number)), c.Declared) << c.Number;
    // A combination of flags is declared only where an entry names it.
    EXPECT_TRUE(IsDeclared(TestLetters::A | TestLetters::B));
    // 1 | 4 is 5, which no entry has, while 1 | 2 is 3, the number of AB. TestBits has no entry
    // for 0, so even its empty value is undeclared.
    EXPECT_FALSE(IsDeclared(TestLetters::A | TestLetters::C));
    EXPECT_FALSE(IsDeclared(TestBits{}));
}

TEST(Vocabulary, FlagListsOrTheirWords)
{
    // An unknown word is skipped and the rest kept, so "d;b" gives 2. A space inside a word is no
    // separator, which makes "a b" one unknown word. "none" and a list without a known word both
    // give 0 and cannot be told apart.
    const struct
    {
        const char* Text;
        int32_t Flags;
    } cases[] = {{"a", 1},   {"a|b", 3}, {" a ;\tc ", 5}, {"a||b", 3}, {"A", 0},    {"", 0},
                 {"a b", 0}, {"d;b", 2}, {"ab;c", 7},     {"none", 0}, {"all", -1}, {";", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ToNumber(ParseFlagWords<TestLetters>(c.Text)), c.Flags) << '"' << c.Text << '"';
}

TEST(Vocabulary, FlagListsWithOtherSeparatorsTrimOrAllowedBits)
{
    // Without trimming, a word with spaces around it is no word.
    EXPECT_EQ(ToNumber(ParseFlagWords<TestLetters>("a:b,c", ";:,", false)), 7);
    EXPECT_EQ(ToNumber(ParseFlagWords<TestLetters>("a; b", ";:,", false)), 1);
    // The bar is not among the separators given here, so the whole text is one unknown word.
    EXPECT_EQ(ToNumber(ParseFlagWords<TestLetters>("a|b", ";:,", false)), 0);
    // A word with bits outside the allowed ones adds nothing to a list.
    const TestLetters allowed = TestLetters::A | TestLetters::B;
    // "all" is -1, with bits beyond the allowed 3, so the whole word is dropped and not masked
    // down to 3.
    EXPECT_EQ(ToNumber(ParseFlagWords<TestLetters>("a;all", ";|", true, allowed)), 1);
    EXPECT_EQ(ToNumber(ParseFlagWords<TestLetters>("c|b", ";|", true, allowed)), 2);
    EXPECT_EQ(ToNumber(ParseFlagWords<TestBits>("low|high")), 0x81);
}

TEST(Vocabulary, FlagOperatorsStayInTheUnderlyingType)
{
    TestBits bits = TestBits::Low | TestBits::High;
    EXPECT_EQ(ToNumber(bits), 0x81);
    bits &= ~TestBits::Low;
    EXPECT_EQ(bits, TestBits::High);
    // The result is cut back to uint8_t: ~0x80 as an int would be -129, not 0x7f.
    EXPECT_EQ(ToNumber(~TestBits::High), 0x7f);
    bits |= TestBits::Low;
    EXPECT_TRUE(HasAny(bits, TestBits::Low));
    EXPECT_FALSE(HasAny(TestBits::High, TestBits::Low));
    EXPECT_EQ(TestLetters::A | TestLetters::B, TestLetters::AB);
}

} // namespace
} // namespace qrn
