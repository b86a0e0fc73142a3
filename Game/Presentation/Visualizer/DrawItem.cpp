/*
 * Defines the order in which the battle's draw items are painted. Less compares depth, key and
 * kind first, then the state specific to the kind, so that items sharing a texture or blend mode
 * end up next to each other, and last the sequence number. TextureLess applies the same texture
 * order to decorations.
 */
#include "Game/Presentation/Visualizer/DrawItem.h"

#include <functional>

#include "Game/Definitions/Base/TrailDefinition.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/VisualRecords.h"

namespace qrn {

namespace {

// Any strict order that holds for the whole frame: the physical textures' addresses.
bool TextureBefore(const Texture& a, const Texture& b)
{
    // std::less orders pointers to unrelated objects, which a plain < does not guarantee.
    return std::less<const PhysicalTexture*>()(a.physical.get(), b.physical.get());
}

const Texture& QuadRangeTexture(const DrawItem& item)
{
    // Valid only for QuadRange items, whose reference is a segment piece; Less gets here after
    // checking the kind.
    return static_cast<const PhysicalObjectVisual::SegmentPiece*>(item.reference)->texture;
}

} // namespace

bool DrawItem::TextureLess(const Decoration* a, const Decoration* b)
{
    return TextureBefore(a->texture, b->texture);
}

bool DrawItem::Less(const DrawItem& a, const DrawItem& b)
{
    if (a.depth != b.depth)
        return a.depth > b.depth;
    if (a.key != b.key)
        return a.key < b.key;
    if (a.kind != b.kind)
        return a.kind < b.kind;
    switch (a.kind) {
    case DrawItemKind::QuadRange: {
        const Texture& ta = QuadRangeTexture(a);
        const Texture& tb = QuadRangeTexture(b);
        if (ta.physical != tb.physical)
            return TextureBefore(ta, tb);
        break;
    }
    case DrawItemKind::EffectPart: {
        // Smoke-overlay parts after the others, so each group draws in one batch state.
        const std::uint32_t overlayA = a.flags & 0xffu;
        const std::uint32_t overlayB = b.flags & 0xffu;
        // Only the low byte counts: flags 0x0100 sort before 0x0001, because their low bytes are 0
        // and 1.
        if (overlayA != overlayB)
            return overlayA < overlayB;
        break;
    }
    case DrawItemKind::Trail: {
        const auto* trailA = static_cast<const VisualTrail*>(a.reference);
        const auto* trailB = static_cast<const VisualTrail*>(b.reference);
        const auto blendA = static_cast<std::int32_t>(trailA->definition->BlendMode);
        const auto blendB = static_cast<std::int32_t>(trailB->definition->BlendMode);
        // Blend mode goes before texture, so trails of one blend mode stay together at equal depth
        // and key.
        if (blendA != blendB)
            return blendA < blendB;
        if (trailA->texture.physical != trailB->texture.physical)
            return TextureBefore(trailA->texture, trailB->texture);
        break;
    }
    default:
        break;
    }
    return a.sequence < b.sequence;
}

} // namespace qrn
