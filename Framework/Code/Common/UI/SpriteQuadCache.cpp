#include "Framework/Code/Common/UI/SpriteQuadCache.h"

#include "Framework/Code/Common/Core/SameBits.h"

namespace qrn {

SpriteQuadCache::Key SpriteQuadCache::MakeKey(const Sprite& node)
{
    Key key;
    key.node = &node;
    key.revision = node.revision;
    key.physical = node.texture.physical.get();
    key.textureRect = node.texture.rect;
    if (key.physical != nullptr) {
        key.width = key.physical->width;
        key.height = key.physical->height;
        key.uScale = key.physical->uScale;
        key.vScale = key.physical->vScale;
    }
    key.cropOrigin = node.cropOrigin;
    key.cropSize = node.cropSize;
    key.origin = node.origin;
    key.pixelSnap = node.pixelSnap;
    return key;
}

bool SpriteQuadCache::Matches(const Sprite& node, const QuadBatch& batch) const
{
    // A node never recomputed has no revision to tell its states apart.
    if (!recorded_ || node.revision == 0 || batch.transformIsIdentity != batchIdentity_ ||
        !SameBits(batch.transform.m, batchTransform_.m))
        return false;
    const Key now = MakeKey(node);
    return now.node == key_.node && now.revision == key_.revision && now.physical == key_.physical &&
           SameBits(now.textureRect, key_.textureRect) && SameBits(now.width, key_.width) &&
           SameBits(now.height, key_.height) && SameBits(now.uScale, key_.uScale) &&
           SameBits(now.vScale, key_.vScale) && SameBits(now.cropOrigin, key_.cropOrigin) &&
           SameBits(now.cropSize, key_.cropSize) && SameBits(now.origin, key_.origin) &&
           now.pixelSnap == key_.pixelSnap;
}

void SpriteQuadCache::Draw(Sprite& node, QuadBatch& batch)
{
    // A full batch takes the usual path, which fills the spare slot.
    if (Matches(node, batch) && batch.AddQuadCopy(quad_, key_.physical))
        return;
    const uint32_t first = batch.count;
    node.DrawSelf(batch);
    // Quads past the capacity share the spare slot, so only a quad that fitted is read back.
    recorded_ = batch.count == first + 1 && node.revision != 0;
    if (!recorded_)
        return;
    quad_ = batch.vertices[first];
    key_ = MakeKey(node);
    batchTransform_ = batch.transform;
    batchIdentity_ = batch.transformIsIdentity;
}

} // namespace qrn
