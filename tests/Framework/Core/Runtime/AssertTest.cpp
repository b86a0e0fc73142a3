#include "Framework/Code/Common/Core/Assert.h"

#include <gtest/gtest.h>

namespace qrn {
namespace {

// The debug form; AssertReleaseFormTest.cpp checks the release form, which evaluates nothing.
#ifndef NDEBUG
TEST(QrnAssert, HoldingConditionIsEvaluatedOnceAndGoesOn)
{
    int evaluations = 0;
    QRN_ASSERT(++evaluations == 1, "evaluated once");
    EXPECT_EQ(evaluations, 1);
}

TEST(QrnAssertDeathTest, BrokenConditionStopsWithConditionMessageAndPlace)
{
    const int slots = 3;
    EXPECT_DEATH(QRN_ASSERT(slots < 3, "slot out of range"),
                 "Assertion failed: slots < 3 \\(slot out of range\\) at .*AssertTest\\.cpp:[0-9]+");
}
#endif

} // namespace
} // namespace qrn
