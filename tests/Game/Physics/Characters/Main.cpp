#include <gtest/gtest.h>

#include "Framework/Code/Common/Core/Random.h"

namespace {

// Entities draw their seeds from the program's generator.
class WorldRandom : public ::testing::Environment
{
public:
    void SetUp() override { qrn::SetGlobalRandom(&random_); }
    void TearDown() override { qrn::SetGlobalRandom(nullptr); }

private:
    qrn::Random random_;
};

::testing::Environment* const kRandom = ::testing::AddGlobalTestEnvironment(new WorldRandom);

} // namespace
