// The release form of QRN_ASSERT, whatever this build is: the macro is chosen when
// the header is read, so this file reads it with NDEBUG set.
#include <gtest/gtest.h>

#ifndef NDEBUG
#define NDEBUG
#define QRN_RELEASE_FORM_SET_HERE
#endif
#include "Framework/Code/Common/Core/Assert.h"
#ifdef QRN_RELEASE_FORM_SET_HERE
#undef NDEBUG
#endif

namespace qrn {
namespace {

TEST(QrnAssertReleaseForm, NeitherEvaluatesNorStops)
{
    int evaluations = 0;
    QRN_ASSERT(++evaluations == 2, "never checked");
    QRN_ASSERT(false, "never stops");
    EXPECT_EQ(evaluations, 0);
}

} // namespace
} // namespace qrn
