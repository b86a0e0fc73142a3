#pragma once
// What a node's Evaluate gets for one propagation pass.
#include <cstdint>
#include <vector>

namespace qrn {

struct ScriptUpdateContext
{
    float stepTime = 0.0f; // seconds of this battle step
    std::uint32_t frame = 0;
    // Writes append the target node indices here; the graph evaluates them in the next wave.
    std::vector<std::int32_t>* next = nullptr;
};

} // namespace qrn
