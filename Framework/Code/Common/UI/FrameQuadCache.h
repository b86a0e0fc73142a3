#pragma once
// The quads a batch placed for one nine-piece frame, added again as they are while nothing that
// placed them changed: a frame that stays put then costs a copy per frame instead of placing
// every piece again. Each piece keeps its own texture.

#include <array>
#include <cstdint>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "Framework/Code/Common/UI/Frame.h"

namespace qrn {

class FrameQuadCache
{
public:
    // Adds what frame.Draw adds to this batch.
    void Draw(const Frame& frame, QuadBatch& batch);
    // Drops the recorded quads.
    void Clear() { quadCount_ = -1; }
    // Whether the next draw of an unchanged frame may copy recorded quads.
    bool IsRecorded() const { return quadCount_ >= 0; }

private:
    // What a piece's quad depends on, compared bit for bit.
    struct PieceKey
    {
        PhysicalTexture* physical = nullptr;
        fpRect rect;
        float width = 0.0f;
        float height = 0.0f;
        float uScale = 0.0f;
        float vScale = 0.0f;
        int32_t wrapU = 0;
        int32_t wrapV = 0;
    };

    static PieceKey MakePieceKey(const Texture& piece);
    bool Matches(const Frame& frame, const QuadBatch& batch) const;
    void Record(const Frame& frame, const QuadBatch& batch, uint32_t first);

    int quadCount_ = -1;
    fpRect rect_;
    PackedColor color_;
    Matrix4 batchTransform_;
    bool batchIdentity_ = true;
    std::array<PieceKey, Frame::kPieceCount> pieces_{};
    std::array<Quad<CommonBatchVertexFormat>, Frame::kPieceCount> quads_{};
    std::array<PhysicalTexture*, Frame::kPieceCount> textures_{};
};

} // namespace qrn
