#pragma once
// The quad a batch placed for one picture drawn on its own (Add, AddScaled, AddTransformed), added again as it is
// while nothing that placed it changed: a picture that stays put then costs a copy per frame
// instead of transforming its corners again.

#include <cstdint>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"

namespace qrn {

class PlacedQuadCache
{
public:
    // Adds what batch.Add adds for these arguments.
    void Add(QuadBatch& batch, const Texture& texture, const fpVector2& position, const PackedColor& color)
    {
        Place(batch, batch.DescribeAdd(texture, position, color));
    }
    // Adds what batch.AddScaled adds for these arguments.
    void AddScaled(QuadBatch& batch, const Texture& texture, const fpVector2& scale, const fpVector2& position,
                   const PackedColor& color, const fpVector2& pivot)
    {
        Place(batch, batch.DescribeScaled(texture, scale, position, color, pivot));
    }
    // Adds what batch.AddTransformed adds for these arguments.
    void AddTransformed(QuadBatch& batch, const Texture& texture, const Matrix4& matrix, const fpRect& source,
                        const PackedColor& color, const fpVector2& origin, uint32_t flags)
    {
        Place(batch, QuadDescription{matrix, source, origin, &texture, color, flags});
    }
    // Drops the recorded quad.
    void Clear() { recorded_ = false; }
    // Whether the next draw of the same picture may copy the recorded quad.
    bool IsRecorded() const { return recorded_; }

private:
    // Everything the placed quad depends on, compared bit for bit: the description but its
    // texture's address, the picture and its scales, the batch's transform.
    struct Key
    {
        Matrix4 matrix;
        Matrix4 batchTransform;
        fpRect source;
        fpVector2 origin{0.0f, 0.0f};
        PhysicalTexture* physical = nullptr;
        float uScale = 0.0f;
        float vScale = 0.0f;
        PackedColor color;
        uint32_t flags = 0;
        bool batchIdentity = true;
    };

    void Place(QuadBatch& batch, const QuadDescription& description);
    bool Matches(const QuadDescription& description, const PhysicalTexture& physical, const QuadBatch& batch) const;

    bool recorded_ = false;
    Key key_;
    Quad<CommonBatchVertexFormat> quad_{};
};

} // namespace qrn
