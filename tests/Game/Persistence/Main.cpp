#include "Fixture.h"

namespace {

// Loads the sample definitions once for the whole binary.
::testing::Environment* const kDefinitions = ::testing::AddGlobalTestEnvironment(new qrn::test::SampleDefinitions);

} // namespace
