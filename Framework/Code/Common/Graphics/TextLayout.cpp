#include "Framework/Code/Common/Graphics/TextLayout.h"

#include "Framework/Code/Common/Graphics/Font.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"

namespace qrn {

TextLayout* TextLayout::CreateLines(const std::string& text, AssetHandler*, const Font* font, const fpRect& rect,
                                    int32_t alignment, int32_t flag)
{
    TextLayout* layout = new TextLayout();
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        layout->lines_.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    layout->rect_ = rect;
    layout->lineHeight_ = font != nullptr ? static_cast<float>(font->GetLineHeight()) : 0.0f;
    layout->boundsHeight_ = layout->lineHeight_ * static_cast<float>(layout->lines_.size());
    layout->alignment_ = alignment;
    layout->flag_ = flag;
    return layout;
}

void TextLayout::Draw(const TextLayout& layout, QuadBatch& batch, PackedColor color, const Matrix4&)
{
    float y = layout.rect_.y;
    for (const std::string& line : layout.lines_) {
        if (!line.empty())
            batch.AddQuad(
                QuadBatch::Quad{fpRect{layout.rect_.x, y, layout.rect_.width, layout.lineHeight_}, color, line});
        y += layout.lineHeight_;
    }
}

void TextLayout::Release()
{
    if (--refCount_ <= 0)
        delete this;
}

} // namespace qrn
