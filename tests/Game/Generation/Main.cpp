#include <gtest/gtest.h>

#include "Framework/Code/Common/Core/Random.h"

namespace {

// Level builds draw from the program's generator; each test sets its state.
class GenerationRandom : public ::testing::Environment
{
public:
    void SetUp() override { qrn::SetGlobalRandom(&random_); }
    void TearDown() override { qrn::SetGlobalRandom(nullptr); }

private:
    qrn::Random random_;
};

::testing::Environment* const kRandom = ::testing::AddGlobalTestEnvironment(new GenerationRandom);

} // namespace
