#pragma once
// How many times any input prompt rebuilt its glyphs since start, for benchmarks and tests that
// check a steady frame rebuilds no prompt. Kept apart from Indicator.h so reading it rebuilds nothing.
#include <cstdint>

namespace qrn {

uint64_t GetIndicatorRebuilds();

} // namespace qrn
