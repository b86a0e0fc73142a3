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
    layout->fontName_ = font != nullptr ? font->GetName() : std::string();
    layout->lineHeight_ = font != nullptr ? static_cast<float>(font->GetLineHeight()) : 0.0f;
    layout->boundsHeight_ = layout->lineHeight_ * static_cast<float>(layout->lines_.size());
    layout->alignment_ = alignment;
    layout->flag_ = flag;
    return layout;
}

void TextLayout::Draw(const TextLayout& layout, ITextureBatch& batch, PackedColor color, const Matrix4& transform)
{
    // One quad per line from the font's page; fonts have no page texture yet, so a real
    // batch skips these quads.
    Texture page;
    page.name = mapped_const_string_ref::InternString(layout.fontName_);
    float y = layout.rect_.y;
    for (const std::string& line : layout.lines_) {
        if (!line.empty())
            batch.AddTransformed(page, transform * Matrix4::Translation(layout.rect_.x, y, 0.0f),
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
