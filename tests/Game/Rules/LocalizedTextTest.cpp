// The shared red markup and the key fallbacks without a string table.
#include <gtest/gtest.h>

#include <string>

#include "Game/Rules/LocalizedText.h"

namespace qrn {
namespace {

// Red text runs on to the end of the line; a red span ends the colour after itself; the recruit
// popup's spaced markup is kept as its texts have always been written.
TEST(LocalizedTextTest, RedMarkup)
{
    EXPECT_EQ(RedText("80"), "{color 1,0,0,1}80");
    EXPECT_EQ(RedSpan("80"), "{color 1,0,0,1}80{color reset}");
    EXPECT_EQ(RedSpan("80", kSpacedRedMarkup), "{color 1, 0, 0, 1}80{color reset}");
    EXPECT_EQ(RedText(""), "{color 1,0,0,1}");
}

// Without a loaded string table a text is its key and a format its key and arguments.
TEST(LocalizedTextTest, KeysStandInWithoutStrings)
{
    EXPECT_EQ(Localize("interact_use"), "interact_use");
    EXPECT_EQ(FormatLocalized("term_money", RedText("80")), "term_money {color 1,0,0,1}80");
    EXPECT_EQ(FormatLocalized("term_rep_requirement", "2", "5"), "term_rep_requirement 2 5");
}

} // namespace
} // namespace qrn
