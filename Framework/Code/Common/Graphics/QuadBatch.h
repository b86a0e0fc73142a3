#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"

namespace qrn {

class Effect;

// Textured quads drawn in one pass. Until the renderer exists this batch keeps what it
// was asked to draw, one record per flush, and draws nothing.
class QuadBatch
{
public:
    struct Quad
    {
        fpRect rect;
        PackedColor color;
        std::string text; // the text a glyph run stands for, when it comes from a layout
    };
    struct FlushRecord
    {
        ViewProjection viewProjection;
        Matrix4 transform;
        bool identityTransform = true;
        int32_t blend = 0;
        std::vector<Quad> quads;
    };

    explicit QuadBatch(int32_t quadCapacity);

    void Begin(const Matrix4& transform, int32_t blend, const Effect* effect = nullptr);
    void AddQuad(const Quad& quad);
    void Flush();

    int32_t GetCapacity() const { return capacity_; }
    const std::vector<FlushRecord>& GetFlushes() const { return flushes_; }
    void ClearRecords() { flushes_.clear(); }

    ViewProjection viewProjection;

private:
    int32_t capacity_;
    Matrix4 transform_;
    int32_t blend_ = 0;
    std::vector<Quad> quads_;
    std::vector<FlushRecord> flushes_;
};

} // namespace qrn
