#include <gtest/gtest.h>

#include "Game/Battle/SequenceTypes.h"
#include "Game/Rules/PerkFactory.h"
#include "tests/Support/GlobalRandom.h"

namespace {

// The program registers the step and perk kinds at start-up; level builds draw from its generator.
class SequenceKinds : public ::testing::Environment
{
public:
    void SetUp() override
    {
        qrn::RegisterSequenceTypes();
        qrn::PerkFactory::RegisterAll();
    }
};

::testing::Environment* const kSequenceKinds = ::testing::AddGlobalTestEnvironment(new SequenceKinds);
::testing::Environment* const kRandom = ::testing::AddGlobalTestEnvironment(new qrn::test::GlobalRandomEnvironment);

} // namespace
