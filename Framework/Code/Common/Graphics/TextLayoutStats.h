#pragma once
// How many text layouts were made since start, for benchmarks and tests that check a steady frame
// lays out no text again. Kept apart from TextLayout.h so reading it rebuilds nothing.
#include <cstdint>

namespace qrn {

uint64_t GetTextLayoutsCreated();

} // namespace qrn
