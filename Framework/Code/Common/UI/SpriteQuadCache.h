#pragma once
// The quad a batch placed for one sprite node's own picture, added again as it is while nothing
// that placed it changed: an item whose sprite stands still then costs a copy per frame instead of
// placing its corners again.

#include <cstdint>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/Sprite.h"

namespace qrn {

class SpriteQuadCache
{
public:
    // Adds what node.DrawSelf adds to this batch.
    void Draw(Sprite& node, QuadBatch& batch);
    // Drops the recorded quad.
    void Clear() { recorded_ = false; }
    // Whether the next draw of an unchanged node may copy the recorded quad.
    bool IsRecorded() const { return recorded_; }

private:
    // What the quad depends on. The node's world matrix and packed colour change only with its
    // revision; the rest is read as it is now.
    struct Key
    {
        const Sprite* node = nullptr;
        uint64_t revision = 0;
        PhysicalTexture* physical = nullptr;
        fpRect textureRect;
        float width = 0.0f;
        float height = 0.0f;
        float uScale = 0.0f;
        float vScale = 0.0f;
        fpVector2 cropOrigin{0.0f, 0.0f};
        fpVector2 cropSize{0.0f, 0.0f};
        fpVector2 origin{0.0f, 0.0f};
        bool pixelSnap = false;
    };

    static Key MakeKey(const Sprite& node);
    bool Matches(const Sprite& node, const QuadBatch& batch) const;

    bool recorded_ = false;
    Key key_;
    Matrix4 batchTransform_;
    bool batchIdentity_ = true;
    Quad<CommonBatchVertexFormat> quad_{};
};

} // namespace qrn
