#include "Framework/Code/Common/Graphics/PlacedQuadCache.h"

#include "Framework/Code/Common/Core/SameBits.h"
#include "Framework/Code/Common/Graphics/MatrixBits.h"

namespace qrn {

bool PlacedQuadCache::Matches(const QuadDescription& d, const PhysicalTexture& physical, const QuadBatch& batch) const
{
    return d.color == key_.color && d.flags == key_.flags && &physical == key_.physical &&
           batch.transformIsIdentity == key_.batchIdentity && SameBits(d.source, key_.source) &&
           SameBits(d.origin, key_.origin) && SameBits(physical.uScale, key_.uScale) &&
           SameBits(physical.vScale, key_.vScale) && SameMatrixBits(d.matrix, key_.matrix) &&
           SameMatrixBits(batch.transform, key_.batchTransform);
}

void PlacedQuadCache::Place(QuadBatch& batch, const QuadDescription& d)
{
    PhysicalTexture* const physical = d.texture != nullptr ? d.texture->physical.get() : nullptr;
    // A picture without an image takes the usual path, which skips it and logs it; a full batch
    // takes it too, which fills the spare slot.
    if (recorded_ && physical != nullptr && Matches(d, *physical, batch) && batch.AddQuadCopy(quad_, physical))
        return;
    const uint32_t first = batch.count;
    batch.AddQuad(d);
    // Quads past the capacity share the spare slot, so only a quad that fitted is read back.
    recorded_ = physical != nullptr && batch.count == first + 1;
    if (!recorded_)
        return;
    quad_ = batch.vertices[first];
    key_.matrix = d.matrix;
    key_.batchTransform = batch.transform;
    key_.source = d.source;
    key_.origin = d.origin;
    key_.physical = physical;
    key_.uScale = physical->uScale;
    key_.vScale = physical->vScale;
    key_.color = d.color;
    key_.flags = d.flags;
    key_.batchIdentity = batch.transformIsIdentity;
}

} // namespace qrn
