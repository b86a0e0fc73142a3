#include "Game/Space/SpaceVisuals.h"

#include <algorithm>
#include <functional>

#include "Framework/Code/Common/Graphics/Font.h"

namespace qrn {

namespace {

// What groups equal items for the batch: a quad's picture, a text's font page.
const PhysicalTexture* PictureOf(const VisualDrawItem& item)
{
    if (item.kind == VisualDrawItem::Kind::Quad)
        return static_cast<const VisualQuad*>(item.object)->texture.physical.get();
    if (item.kind == VisualDrawItem::Kind::Text) {
        const Font* font = static_cast<const TextLayout*>(item.object)->font;
        return font != nullptr ? font->GetTexture().physical.get() : nullptr;
    }
    return nullptr;
}

} // namespace

void SortDrawItems(std::vector<VisualDrawItem>& items)
{
    std::stable_sort(items.begin(), items.end(), [](const VisualDrawItem& a, const VisualDrawItem& b) {
        if (a.depth != b.depth)
            return a.depth > b.depth;
        if (a.order != b.order)
            return a.order < b.order;
        if (a.kind != b.kind)
            return a.kind < b.kind;
        const PhysicalTexture* pa = PictureOf(a);
        const PhysicalTexture* pb = PictureOf(b);
        if (pa != pb)
            return std::less<const PhysicalTexture*>()(pa, pb);
        return a.sequence < b.sequence;
    });
}

} // namespace qrn
