// The libFuzzer entry of one target; the build names it with QRN_FUZZ_TARGET.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/Targets/FuzzEnvironment.h"
#include "fuzz/Targets/FuzzTargets.h"

namespace {

const qrn::fuzz::FuzzTarget& Target()
{
    static const qrn::fuzz::FuzzTarget* target = [] {
        const qrn::fuzz::FuzzTarget* found = qrn::fuzz::FindFuzzTarget(QRN_FUZZ_TARGET);
        if (found == nullptr) {
            std::fprintf(stderr, "No fuzz target named %s\n", QRN_FUZZ_TARGET);
            std::abort();
        }
        return found;
    }();
    return *target;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The sample definitions load before the first input, so their memory
    // is not taken for the input's.
    qrn::fuzz::FuzzEnvironment::Get();
    Target();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Target().run(data, size);
    return 0;
}
