#include "Framework/Code/Common/UI/FrameQuadCache.h"

#include "Framework/Code/Common/Core/SameBits.h"

#include <algorithm>

namespace qrn {

FrameQuadCache::PieceKey FrameQuadCache::MakePieceKey(const Texture& piece)
{
    PieceKey key;
    key.physical = piece.physical.get();
    key.rect = piece.rect;
    if (key.physical != nullptr) {
        key.width = key.physical->width;
        key.height = key.physical->height;
        key.uScale = key.physical->uScale;
        key.vScale = key.physical->vScale;
        key.wrapU = key.physical->sampling.wrapU;
        key.wrapV = key.physical->sampling.wrapV;
    }
    return key;
}

bool FrameQuadCache::Matches(const Frame& frame, const QuadBatch& batch) const
{
    if (!IsRecorded() || !(frame.color == color_) || !SameBits(frame.rect, rect_) ||
        batch.transformIsIdentity != batchIdentity_ || !SameBits(batch.transform.m, batchTransform_.m))
        return false;
    const PhysicalTexture* previous = nullptr;
    for (int i = 0; i < Frame::kPieceCount; ++i) {
        const Texture& piece = frame.pieces[i];
        const PieceKey& then = pieces_[i];
        PhysicalTexture* const physical = piece.physical.get();
        if (physical != then.physical || !SameBits(piece.rect, then.rect))
            return false;
        // A piece without a picture was recorded as one, its values all zero. A piece of the
        // picture the piece before showed, now and when recorded (Record reads every piece at
        // once), has the values that piece was found to match.
        if (physical != nullptr && physical != previous) {
            const PieceKey now = MakePieceKey(piece);
            if (!SameBits(now.width, then.width) || !SameBits(now.height, then.height) ||
                !SameBits(now.uScale, then.uScale) || !SameBits(now.vScale, then.vScale) || now.wrapU != then.wrapU ||
                now.wrapV != then.wrapV)
                return false;
        }
        previous = physical;
    }
    return true;
}

void FrameQuadCache::Record(const Frame& frame, const QuadBatch& batch, uint32_t first)
{
    std::array<Frame::PieceQuad, Frame::kPieceCount> placed;
    const int n = frame.PlaceQuads(placed);
    // Quads past the capacity share the spare slot, so only a draw that fitted is read back.
    if (batch.count - first != static_cast<uint32_t>(n)) {
        Clear();
        return;
    }
    for (int q = 0; q < n; ++q) {
        quads_[q] = batch.vertices[first + q];
        textures_[q] = frame.pieces[placed[q].piece].physical.get();
    }
    for (int i = 0; i < Frame::kPieceCount; ++i)
        pieces_[i] = MakePieceKey(frame.pieces[i]);
    rect_ = frame.rect;
    color_ = frame.color;
    batchTransform_ = batch.transform;
    batchIdentity_ = batch.transformIsIdentity;
    quadCount_ = n;
}

void FrameQuadCache::Draw(const Frame& frame, QuadBatch& batch)
{
    // A batch without room for them all takes the usual path, which fills the spare slot.
    if (Matches(frame, batch) && batch.count + static_cast<uint32_t>(quadCount_) <= batch.capacity) {
        int q = 0;
        while (q < quadCount_) {
            // Consecutive pieces of one texture go in one copy.
            int end = q + 1;
            while (end < quadCount_ && textures_[end] == textures_[q])
                ++end;
            batch.AddQuadRange(quads_.data() + q, static_cast<size_t>(end - q), textures_[q]);
            q = end;
        }
        return;
    }
    const uint32_t first = batch.count;
    frame.Draw(batch);
    Record(frame, batch, first);
}

} // namespace qrn
