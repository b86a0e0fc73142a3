#include "tests/Support/GlobalRandom.h"

namespace {

// Entities draw their seeds, and characters their blinks, from the program's generator.
::testing::Environment* const kRandom = ::testing::AddGlobalTestEnvironment(new qrn::test::GlobalRandomEnvironment);

} // namespace
