#include "Framework/Code/Common/Graphics/QuadBatch.h"

#include <utility>

namespace qrn {

QuadBatch::QuadBatch(int32_t quadCapacity) : capacity_(quadCapacity) {}

void QuadBatch::Begin(const Matrix4& transform, int32_t blend, const Effect*)
{
    transform_ = transform;
    blend_ = blend;
}

void QuadBatch::AddQuad(const Quad& quad)
{
    quads_.push_back(quad);
}

void QuadBatch::Flush()
{
    FlushRecord record;
    record.viewProjection = viewProjection;
    record.transform = transform_;
    record.identityTransform = transform_.IsIdentity();
    record.blend = blend_;
    record.quads = std::move(quads_);
    quads_.clear();
    flushes_.push_back(std::move(record));
}

} // namespace qrn
