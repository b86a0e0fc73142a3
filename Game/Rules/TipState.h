#pragma once
// The tip the battle shows now: its two texts and the counters its rules keep.
#include <array>
#include <cstdint>
#include <string>

namespace qrn {

struct TipState
{
    std::string title;
    std::string text;
    std::array<std::int32_t, 8> counters{};

    void Clear();
};

} // namespace qrn
