#pragma once
// What a quad batch holds, for comparing two ways of drawing the same thing: the vertices of
// the queued quads (and of the spare slot) bit for bit, and the texture runs.
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Graphics/QuadBatch.h"

namespace qrn::test {

struct QueuedQuads
{
    explicit QueuedQuads(const QuadBatch& batch)
        : quads(batch.vertices.begin(), batch.vertices.begin() + batch.count), spare(batch.vertices[batch.capacity])
    {
        for (const TextureRun& run : batch.runs)
            runs.emplace_back(run.firstQuad, run.texture);
    }

    bool operator==(const QueuedQuads& other) const
    {
        return quads.size() == other.quads.size() && runs == other.runs &&
               std::memcmp(quads.data(), other.quads.data(), quads.size() * sizeof(quads[0])) == 0 &&
               std::memcmp(&spare, &other.spare, sizeof(spare)) == 0;
    }

    std::vector<Quad<CommonBatchVertexFormat>> quads;
    Quad<CommonBatchVertexFormat> spare;
    std::vector<std::pair<uint32_t, PhysicalTexture*>> runs;
};

} // namespace qrn::test
