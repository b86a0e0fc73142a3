/*
 * Checks that an AssertReleaseError can be caught through its standard base classes with its text
 * unchanged, and that it owns that text.
 */
#include "Framework/Code/Common/Core/AssertReleaseError.h"

#include <gtest/gtest.h>

#include <string>

namespace qrn {
namespace {

TEST(AssertReleaseError, CaughtAsItsBasesWithTheExactText)
{
    for (const char* text : {"Missing file: Definitions/x.xml", ""}) {
        try {
            ThrowAssertReleaseError(text);
            FAIL() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), text);
            EXPECT_NE(dynamic_cast<const AssertReleaseError*>(&e), nullptr);
        }
        try {
            ThrowAssertReleaseError(std::string(text));
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), text);
        }
    }
}

TEST(AssertReleaseError, TextIsCopied)
{
    char buffer[] = "broken";
    AssertReleaseError error(buffer);
    // Overwriting the caller's buffer would show through if the error kept only the pointer; the
    // copy made afterwards must carry the original text too.
    buffer[0] = 'X';
    AssertReleaseError copy = error;
    EXPECT_STREQ(copy.what(), "broken");
}

} // namespace
} // namespace qrn
