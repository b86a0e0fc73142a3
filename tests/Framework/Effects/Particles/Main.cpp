#include <gtest/gtest.h>

#include "tests/Support/GlobalRandom.h"

// Effects draw from the program's generator; the simulation tests seed it themselves.
::testing::Environment* const kRandom = ::testing::AddGlobalTestEnvironment(new qrn::test::GlobalRandomEnvironment);
