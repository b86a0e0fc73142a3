#include "tests/Support/GlobalRandom.h"

namespace {

// Level builds draw from the program's generator; each test sets its state.
::testing::Environment* const kRandom = ::testing::AddGlobalTestEnvironment(new qrn::test::GlobalRandomEnvironment);

} // namespace
