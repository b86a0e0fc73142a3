#pragma once
// The quads a batch placed for one laid-out text, added again as they are while nothing that
// placed them changed: a text that stays put then costs a copy per frame instead of placing
// every glyph again.

#include <cstddef>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"

namespace qrn {

class TextQuadCache
{
public:
    // Adds what TextLayout::Draw adds for these arguments.
    void Draw(const boost::intrusive_ptr<TextLayout>& layout, QuadBatch& batch, PackedColor color,
              const Matrix4& matrix);
    // Drops the recorded quads and the layout they came from.
    void Clear();
    // Whether the next draw of the same text may copy recorded quads.
    bool IsRecorded() const { return layout_ != nullptr; }

private:
    // Everything the placed quads depend on, compared bit for bit.
    struct Key
    {
        Matrix4 matrix;
        Matrix4 batchTransform;
        PackedColor color;
        int32_t visibleCount = -1;
        size_t elementCount = 0;
        PhysicalTexture* page = nullptr; // the font page texture now
        float uScale = 0.0f;
        float vScale = 0.0f;
        bool batchIdentity = true;
    };

    static Key MakeKey(const TextLayout& layout, const QuadBatch& batch, PackedColor color, const Matrix4& matrix);
    // Whether MakeKey would now give the recorded key, read in place without building one: the
    // test every draw of a text that stays put passes.
    bool MatchesRecorded(const TextLayout& layout, const QuadBatch& batch, PackedColor color,
                         const Matrix4& matrix) const;
    // How many glyph quads a draw adds, or -1 when the text draws anything else (pictures,
    // prompts that animate) or its page has no image.
    static ptrdiff_t GlyphQuadCount(const TextLayout& layout);

    // Held so that no other layout can take its address while the quads are kept.
    boost::intrusive_ptr<TextLayout> layout_;
    Key key_;
    std::vector<Quad<CommonBatchVertexFormat>> quads_;
};

} // namespace qrn
