#include <gtest/gtest.h>

#include "Game/Battle/SequenceTypes.h"

namespace {

// The program registers the step kinds at start-up; so do the battle tests.
class SequenceKinds : public ::testing::Environment
{
public:
    void SetUp() override { qrn::RegisterSequenceTypes(); }
};

::testing::Environment* const kSequenceKinds = ::testing::AddGlobalTestEnvironment(new SequenceKinds);

} // namespace
