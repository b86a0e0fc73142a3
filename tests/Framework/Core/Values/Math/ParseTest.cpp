/*
 * Pins how text becomes numbers, vectors, colours, easing kinds and alignments, and what malformed
 * text yields. ParseDouble and ParseDigits advance the caller's cursor, so their tests check where
 * it stops as well as the value. The lenient parsers take whole strings and fall back to zero or
 * false. The easing and alignment tests go on from names to the values computed with them, and the
 * timer is also written to an archive and read back.
 */
#include "Framework/Code/Common/Core/Parse.h"
#include "Framework/Code/Common/Core/Alignment.h"
#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace qrn {
namespace {

TEST(ParseDouble, ValuesAndCursor)
{
    // A plus may come before a minus but not after it: \"+-3\" reads as -3, while \"-+2\" stops
    // after the minus with a zero. An exponent mark without digits is still consumed, so \"4e\"
    // moves the cursor by 2.
    const struct
    {
        const char* text;
        double value;
        int consumed;
    } cases[] = {
        {"-1.25e2", -125.0, 7}, {"1e-3", 0.001, 4},
        {"2.", 2.0, 2},         {".5", 0.5, 2},
        {"abc", 0.0, 0},        {"+-3", -3.0, 3},
        {"-+2", -0.0, 1},       {"1.05", 1.05, 4},
        {"12.5x", 12.5, 4},     {"3E+2", 300.0, 4},
        {" 7", 0.0, 0}, // leading blanks are the caller's business
        {"4e", 4.0, 2},         {"4000000000", 4000000000.0, 10},
    };
    for (const auto& c : cases) {
        const char* cursor = c.text;
        // This comparison treats 0.0 and -0.0 as equal, so the sign of a zero result is not
        // checked.
        EXPECT_DOUBLE_EQ(ParseDouble(cursor), c.value) << c.text;
        EXPECT_EQ(cursor - c.text, c.consumed) << c.text;
    }
}

// More than nine fraction digits used to overflow a 32-bit accumulator.
TEST(ParseDouble, LongFractionsStayExact)
{
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        {"0.30000001192092896", 0.30000001192092896},
        {"0.1234567891", 0.1234567891},
        {"-2.718281828459045", -2.718281828459045},
        {"1.00000000000000000000000000001", 1.0},
    };
    for (const auto& c : cases) {
        const char* cursor = c.text;
        const double v = ParseDouble(cursor);
        EXPECT_NEAR(v, c.value, 1e-15) << c.text;
        // Digits too small to change the value must still be consumed, or the caller would go on
        // reading in the middle of a number.
        EXPECT_EQ(*cursor, '\0') << c.text;
    }
    // These digits are the float nearest 0.3 written out in decimal, so narrowing the result must
    // give back 0.3f exactly.
    const char* text = "0.30000001192092896";
    EXPECT_EQ(static_cast<float>(ParseDouble(text)), 0.3f);
    // Hundreds of digits must not overflow to inf/NaN.
    const std::string longText = "0.5" + std::string(400, '1');
    const char* cursor = longText.c_str();
    EXPECT_NEAR(ParseDouble(cursor), 0.51111111111111111, 1e-15);
    EXPECT_EQ(*cursor, '\0');
}

// The 18-digit budget starts at the first non-zero fraction digit; leading
// zeros still scale the value.
TEST(ParseDouble, LeadingFractionZerosKeepTheDigitsAfterThem)
{
    // The fourth case has nine zeros and then 19 digits; the zeros use none of the budget and only
    // the final 9 is dropped. In the \"e19\" case the exponent acts on the scaled fraction:
    // 1.2e-19 * 1e19 = 1.2.
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        {"0.00000000000000000012", 1.2e-19},
        {"-0.00000000000000000012", -1.2e-19},
        {"0.000000000000000000000000000001", 1e-30},
        {"0.0000000001234567890123456789", 1.23456789012345678e-10},
        {"0.123456789012345678999", 0.123456789012345678},
        {"5.000000000000000000000000000000000000007", 5.0},
        {"0.00000000000000000012e19", 1.2},
        {"0.000000000000000000", 0.0},
        {"0.0000000000000000001000", 1e-19},
        {"0.001", 0.001},
    };
    for (const auto& c : cases) {
        const char* cursor = c.text;
        EXPECT_DOUBLE_EQ(ParseDouble(cursor), c.value) << c.text;
        EXPECT_EQ(*cursor, '\0') << c.text;
    }
    const char* text = "0.00000000000000000012";
    EXPECT_EQ(static_cast<float>(ParseDouble(text)), 1.2e-19f);
    // Thousands of zeros consume the text and give 0, never NaN.
    const std::string tiny = "0." + std::string(5000, '0') + "7";
    const char* cursor = tiny.c_str();
    EXPECT_EQ(ParseDouble(cursor), 0.0);
    EXPECT_EQ(*cursor, '\0');
}

TEST(ParseDigits, WrapsAndStops)
{
    // The value wraps modulo 2 to the 32: 4294967297 - 4294967296 = 1. Without a leading digit the
    // result is 0 and the cursor stays put.
    const char* text = "4294967297z";
    EXPECT_EQ(ParseDigits(text), 1);
    EXPECT_EQ(*text, 'z');
    const char* none = "x1";
    EXPECT_EQ(ParseDigits(none), 0);
    EXPECT_EQ(*none, 'x');
}

TEST(ParseLenient, IntsAndBools)
{
    // Signs follow the same order as in ParseDouble, so \"-+3\" finds no digit after the minus and
    // gives 0.
    const struct
    {
        const char* text;
        int value;
    } ints[] = {{" +12", 12}, {"-7x", -7}, {"x", 0}, {"", 0}, {"\t\n42", 42}, {"+-3", -3}, {"-+3", 0}};
    for (const auto& c : ints)
        EXPECT_EQ(ParseInt(c.text), c.value) << c.text;

    // Text beginning with t, T or 1 after blanks counts as true in these cases; \"yes\" does not.
    const struct
    {
        const char* text;
        bool value;
    } bools[] = {{"true", true}, {"True", true}, {" 1", true},   {"T", true}, {"false", false},
                 {"0", false},   {"no", false},  {"yes", false}, {"", false}};
    for (const auto& c : bools)
        EXPECT_EQ(ParseBool(c.text), c.value) << c.text;
}

// Every definition float goes through this: white space first, then the number, then nothing more.
TEST(ParseLenient, FloatsSkipLeadingWhiteSpaceOnly)
{
    const struct
    {
        const char* text;
        float value;
    } floats[] = {{" 2.5", 2.5f}, {"\t\r\n-0.25x", -0.25f}, {"2.5e1", 25.0f}, {"+3", 3.0f}, {"", 0.0f}, {"x1", 0.0f},
                  {"1 2", 1.0f},  {"\v\f7", 7.0f}};
    for (const auto& c : floats)
        EXPECT_FLOAT_EQ(ParseFloat(c.text), c.value) << c.text;
}

TEST(ParseLenient, VectorsRectsAndColours)
{
    // One character of any kind shown here separates two numbers, with blanks allowed after it. In
    // \"3,,4\" the second comma stands where a number should start, so y is 0. Absent components
    // are 0 too.
    const struct
    {
        const char* text;
        fpVector2 value;
    } vectors[] = {
        {"  3, -4", {3, -4}}, {"3 4", {3, 4}}, {"3,,4", {3, 0}}, {"1.5;2.5", {1.5f, 2.5f}},
        {"7", {7, 0}},        {"", {0, 0}},    {"2x3", {2, 3}},  {"-1/-2", {-1, -2}},
    };
    for (const auto& c : vectors)
        EXPECT_EQ(ParseVector2(c.text), c.value) << c.text;
    const fpVector3 three = ParseVector3(" 1, -2;3.5 9");
    EXPECT_EQ(three.x, 1.0f);
    EXPECT_EQ(three.y, -2.0f);
    EXPECT_EQ(three.z, 3.5f);
    EXPECT_EQ(ParseVector3("4").z, 0.0f);

    EXPECT_EQ(ParseRect("1, 2, 30, 40"), fpRect(1, 2, 30, 40));
    EXPECT_EQ(ParseFloat4("0.5 0.25 1"), Color4(0.5f, 0.25f, 1.0f, 0.0f));
    EXPECT_EQ(ParseIVector2(" -3;+8"), iVector2(-3, 8));
    EXPECT_EQ(ParseInt4("1,2,3,4"), (std::array<std::int32_t, 4>{1, 2, 3, 4}));
    // Each component keeps its low 8 bits: 300 - 256 = 44, or 0x2C. Red is the lowest byte and
    // alpha the highest. A lone -1 becomes red 255, with the other components 0.
    EXPECT_EQ(ParseColorBytes("255,128,0,300"), PackedColor(0x2C0080FFu));
    EXPECT_EQ(ParseColorBytes("-1"), PackedColor(0x000000FFu));
}

TEST(Easing, NamesAndValues)
{
    // The names stand in enum order because the loop index is cast to the enum. Reordering either
    // one breaks the match.
    const char* names[] = {"Linear",    "Quadratic",    "SmoothQuadratic",    "Cubic",    "SmoothStep",
                           "InvLinear", "InvQuadratic", "InvSmoothQuadratic", "InvCubic", "InvSmoothStep",
                           "One",       "Zero"};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(ParseEasingType(names[i]), static_cast<EasingType>(i)) << names[i];
    // Matching is case-sensitive, and an unknown or empty name gives Zero rather than Linear.
    EXPECT_EQ(ParseEasingType("smoothstep"), EasingType::Zero);
    EXPECT_EQ(ParseEasingType(""), EasingType::Zero);

    // SmoothStep is 3t^2 - 2t^3, so 0.25 gives 0.1875 - 0.03125 = 0.15625, and InvSmoothStep gives
    // one minus that. InvCubic does not mirror Cubic this way: both give 0.875 at 0.5.
    const struct
    {
        EasingType kind;
        float t;
        float value;
    } cases[] = {
        {EasingType::Linear, 0.25f, 0.25f},
        {EasingType::Quadratic, 0.5f, 0.25f},
        {EasingType::SmoothQuadratic, 0.5f, 0.75f},
        {EasingType::Cubic, 0.5f, 0.875f},
        {EasingType::SmoothStep, 0.5f, 0.5f},
        {EasingType::SmoothStep, 0.25f, 0.15625f},
        {EasingType::InvLinear, 0.25f, 0.75f},
        {EasingType::InvQuadratic, 0.5f, 0.75f},
        {EasingType::InvSmoothQuadratic, 0.25f, 0.5625f},
        {EasingType::InvCubic, 0.5f, 0.875f},
        {EasingType::InvSmoothStep, 0.25f, 0.84375f},
        {EasingType::One, 0.3f, 1.0f},
        {EasingType::Zero, 0.3f, 0.0f},
        {EasingType::Quadratic, 2.0f, 4.0f}, // t is not clamped
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(EvaluateEasing(c.kind, c.t), c.value) << int(c.kind) << " at " << c.t;
}

TEST(Easing, Clamp01AndTimer)
{
    EXPECT_EQ(Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(Clamp01(0.5f), 0.5f);
    EXPECT_EQ(Clamp01(1.5f), 1.0f);
    // NaN fails every ordered comparison and must come out as 1, so the order of tests in the
    // clamp matters.
    EXPECT_EQ(Clamp01(std::numeric_limits<float>::quiet_NaN()), 1.0f);

    // A zero duration gives 1 whatever the easing, even Zero. Otherwise elapsed / duration is
    // clamped before easing: 3 / 2 becomes 1, where Quadratic would give 2.25 unclamped. The cast
    // 12 lies one past the last kind and gives 0.
    const struct
    {
        float elapsed, duration;
        EasingType easing;
        float value;
    } cases[] = {
        {1.0f, 0.0f, EasingType::Zero, 1.0f},
        {3.0f, 2.0f, EasingType::Quadratic, 1.0f},
        {-1.0f, 2.0f, EasingType::InvLinear, 1.0f},
        {1.0f, 2.0f, EasingType::Cubic, 0.875f},
        {1.0f, 2.0f, static_cast<EasingType>(12), 0.0f},
    };
    for (const auto& c : cases) {
        EaseTimer timer;
        timer.elapsed = c.elapsed;
        timer.duration = c.duration;
        timer.easing = c.easing;
        EXPECT_FLOAT_EQ(timer.GetValue(), c.value);
    }

    EaseTimer timer;
    timer.state = true;
    timer.elapsed = 0.5f;
    timer.duration = 2.0f;
    timer.easing = EasingType::InvCubic;
    OutputArchive out(0);
    timer.Write(out);
    // The length must hold before the bytes are indexed. The state is at byte 1, the two floats
    // fill bytes 2 to 9, and the easing is one byte at 10, where 8 is InvCubic.
    ASSERT_EQ(out.GetLength(), 11u);
    EXPECT_EQ(out.GetData()[0], 0);
    EXPECT_EQ(out.GetData()[1], 1);
    EXPECT_EQ(out.GetData()[10], 8);
    InputArchive in(std::vector<std::uint8_t>(out.GetData(), out.GetData() + out.GetLength()));
    EaseTimer back;
    back.Read(in);
    EXPECT_TRUE(back.state);
    EXPECT_EQ(back.elapsed, 0.5f);
    EXPECT_EQ(back.duration, 2.0f);
    EXPECT_EQ(back.easing, EasingType::InvCubic);
}

TEST(Alignment, NamesAndPlacement)
{
    const struct
    {
        const char* name;
        Alignment alignment;
        fpVector2 position;
    } cases[] = {
        {"", Alignment::Centre, {50, 40}}, {"n", Alignment::N, {50, 20}},   {"ne", Alignment::NE, {90, 20}},
        {"e", Alignment::E, {90, 40}},     {"se", Alignment::SE, {90, 60}}, {"s", Alignment::S, {50, 60}},
        {"sw", Alignment::SW, {10, 60}},   {"w", Alignment::W, {10, 40}},   {"nw", Alignment::NW, {10, 20}},
    };
    // The box leaves 100 - 20 = 80 by 50 - 10 = 40 free. Centre adds half of each to the origin,
    // giving (50, 40); \"se\" adds all of it, giving (90, 60). Y grows downwards, so north keeps y
    // = 20.
    const fpRect rect(10, 20, 100, 50);
    const fpVector2 box(20, 10);
    for (const auto& c : cases) {
        EXPECT_EQ(ParseAlignment(c.name), c.alignment) << c.name;
        EXPECT_EQ(AlignInRect(rect, box, c.alignment), c.position) << c.name;
    }
    EXPECT_EQ(ParseAlignment("NE"), Alignment::Centre);
    // A value past the named alignments gives (0, 0), not the origin of the rectangle.
    EXPECT_EQ(AlignInRect(rect, box, static_cast<Alignment>(9)), fpVector2(0, 0));
}

} // namespace
} // namespace qrn
