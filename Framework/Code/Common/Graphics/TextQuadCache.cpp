/*
 * Replays the quads of a laid-out text while nothing they depend on has changed. Draw compares the
 * layout and the recorded key with the present arguments and, on a match, copies the kept quads
 * into the batch. Otherwise the text is drawn in full and the quads it just wrote are read back
 * out of the batch. They are kept only when their number is the one GlyphQuadCount foretells.
 */
#include "Framework/Code/Common/Graphics/TextQuadCache.h"

#include <algorithm>
#include <cstring>

#include "Framework/Code/Common/Graphics/Font.h"
#include "Framework/Code/Common/Graphics/MatrixBits.h"

namespace qrn {

namespace {

// Bits rather than values: a NaN scale matches itself and can still hit, while 0.0 and -0.0 count
// as different.
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

} // namespace

TextQuadCache::Key TextQuadCache::MakeKey(const TextLayout& layout, const QuadBatch& batch, PackedColor color,
                                          const Matrix4& matrix)
{
    Key key;
    key.matrix = matrix;
    key.batchTransform = batch.transform;
    key.batchIdentity = batch.transformIsIdentity;
    key.color = color;
    key.visibleCount = layout.visibleCount;
    key.elementCount = layout.elements.size();
    if (layout.font != nullptr && !layout.elements.empty()) {
        key.page = layout.font->GetTexture().physical.get();
        if (key.page != nullptr) {
            key.uScale = key.page->uScale;
            key.vScale = key.page->vScale;
        }
    }
    return key;
}

// A field added to Key has to be filled in MakeKey and compared here as well, or old quads would
// be replayed after it changes.
bool TextQuadCache::MatchesRecorded(const TextLayout& layout, const QuadBatch& batch, PackedColor color,
                                    const Matrix4& matrix) const
{
    if (!(color == key_.color) || layout.visibleCount != key_.visibleCount ||
        layout.elements.size() != key_.elementCount || batch.transformIsIdentity != key_.batchIdentity)
        return false;
    // The page and its scales as MakeKey finds them.
    PhysicalTexture* page = nullptr;
    float uScale = 0.0f;
    float vScale = 0.0f;
    if (layout.font != nullptr && !layout.elements.empty()) {
        page = layout.font->GetTexture().physical.get();
        if (page != nullptr) {
            uScale = page->uScale;
            vScale = page->vScale;
        }
    }
    return page == key_.page && SameBits(uScale, key_.uScale) && SameBits(vScale, key_.vScale) &&
           SameMatrixBits(matrix, key_.matrix) && SameMatrixBits(batch.transform, key_.batchTransform);
}

ptrdiff_t TextQuadCache::GlyphQuadCount(const TextLayout& layout)
{
    if (layout.elements.empty())
        return 0;
    if (layout.font == nullptr || !layout.font->GetTexture().physical)
        return -1;
    size_t count = layout.elements.size();
    // A negative visibleCount shows every element; with 10 elements, a visibleCount of 3 gives 3.
    if (layout.visibleCount >= 0)
        count = std::min(count, static_cast<size_t>(layout.visibleCount));
    for (size_t i = 0; i < count; ++i)
        if (layout.elements[i].glyph == nullptr)
            return -1;
    return static_cast<ptrdiff_t>(count);
}

void TextQuadCache::Draw(const boost::intrusive_ptr<TextLayout>& layout, QuadBatch& batch, PackedColor color,
                         const Matrix4& matrix)
{
    if (!layout)
        return;
    if (TextLayout::IsSuspended()) {
        TextLayout::Draw(*layout, batch, color, matrix);
        return;
    }
    if (layout_ == layout && MatchesRecorded(*layout, batch, color, matrix)) {
        // An empty text is recorded with a null page and no quads; AddPlaced returns on a zero
        // count before it touches the page.
        batch.AddPlaced(key_.page, quads_.data(), quads_.size());
        return;
    }
    const Key key = MakeKey(*layout, batch, color, matrix);
    const uint32_t before = batch.count;
    TextLayout::Draw(*layout, batch, color, matrix);
    // With capacity 100 and 98 quads queued, a text of 5 glyphs raises count by only 2, so nothing
    // is recorded.
    const ptrdiff_t expected = GlyphQuadCount(*layout);
    // Quads past the capacity share the spare slot, so only a draw that fitted is read back.
    if (expected < 0 || batch.count - before != static_cast<size_t>(expected)) {
        Clear();
        return;
    }
    layout_ = layout;
    key_ = key;
    quads_.assign(batch.vertices.begin() + before, batch.vertices.begin() + batch.count);
}

void TextQuadCache::Clear()
{
    layout_.reset();
    quads_.clear();
}

} // namespace qrn
