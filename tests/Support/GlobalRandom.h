#pragma once
// A test binary whose code draws from the program's generator installs one for the whole run.
#include <gtest/gtest.h>

#include "Framework/Code/Common/Core/Random.h"

namespace qrn::test {

class GlobalRandomEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { SetGlobalRandom(&random_); }
    void TearDown() override { SetGlobalRandom(nullptr); }

private:
    Random random_;
};

} // namespace qrn::test
