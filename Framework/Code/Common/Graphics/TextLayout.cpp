#include "Framework/Code/Common/Graphics/TextLayout.h"

#include "Framework/Code/Common/Graphics/Font.h"
#include "Framework/Code/Common/Graphics/TextureBatch.h"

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
    if (font != nullptr)
        layout->page_ = font->GetTexture();
    layout->lineHeight_ = font != nullptr ? static_cast<float>(font->GetLineHeight()) : 0.0f;
    layout->boundsHeight_ = layout->lineHeight_ * static_cast<float>(layout->lines_.size());
    layout->alignment_ = alignment;
    layout->flag_ = flag;
    return layout;
}

void TextLayout::Draw(const TextLayout& layout, ITextureBatch& batch, PackedColor color, const Matrix4& transform)
{
    // One quad per line from the font's page; the placeholder fonts have no page image, so
    // a real batch skips these quads.
    float y = layout.rect_.y;
    for (const std::string& line : layout.lines_) {
        if (!line.empty())
            batch.AddTransformed(layout.page_, transform * Matrix4::Translation(layout.rect_.x, y, 0.0f),
                                 fpRect{0.0f, 0.0f, layout.rect_.width, layout.lineHeight_}, color, color,
                                 fpVector2(0.0f, 0.0f), 0);
        y += layout.lineHeight_;
    }
}

void TextLayout::Release()
{
    if (--refCount_ <= 0)
        delete this;
}

} // namespace qrn
