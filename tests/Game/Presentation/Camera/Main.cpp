#include <gtest/gtest.h>

#include "Game/Battle/SequenceTypes.h"
#include "Game/Rules/PerkFactory.h"

namespace {

// The program registers the step and perk kinds at start-up; so do the battle tests.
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

} // namespace
