/*
 * Feeds draw-list items into the light overlay batch. AddPlainItem reads the item's untyped
 * reference according to its kind, then passes a ready quad to AddLightQuads, adds a transformed
 * sprite or lets a character draw itself. AddLightQuads copies in portions and flushes between
 * them.
 */
#include "Game/Presentation/Visualizer/LightBatchItems.h"

#include <cstdint>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Effects/RigidCharacter.h"
#include "Framework/Code/Common/Graphics/LightOverlayBatch.h"
#include "Game/Presentation/Visualizer/DrawItem.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/VisualRecords.h"

namespace qrn {

namespace {

Matrix4 MatrixOf(const Matrix4* m)
{
    return m != nullptr ? *m : Matrix4::Identity();
}

} // namespace

void AddLightQuads(LightOverlayBatch& batch, const LightQuad* quads, std::size_t count, PhysicalTexture* texture)
{
    if (texture == nullptr)
        return;
    // AddQuadRange may take fewer quads than offered: if 4 of 10 fit, the batch is flushed and the
    // other 6 are offered again. Nothing is flushed after the last portion, so later items can
    // still join it.
    while (count > 0) {
        const std::size_t copied = batch.AddQuadRange(quads, count, texture);
        quads += copied;
        count -= copied;
        if (count > 0)
            batch.Flush();
    }
}

void AddPlainItem(LightOverlayBatch& batch, const DrawItem& item, bool opaqueDecalsOnly)
{
    switch (item.kind) {
    case DrawItemKind::QuadRange: {
        // The kind alone decides the cast, so an item must carry a pointer of the type its case
        // expects.
        const auto* piece = static_cast<const PhysicalObjectVisual::SegmentPiece*>(item.reference);
        if (piece->hasQuad)
            AddLightQuads(batch, &piece->quad, 1, piece->texture.physical.get());
        break;
    }
    case DrawItemKind::Decal: {
        const auto* decal = static_cast<const Decoration*>(item.reference);
        if (!opaqueDecalsOnly || PackedColor(decal->quad[0].color).a() == 255)
            AddLightQuads(batch, &decal->quad, 1, decal->texture.physical.get());
        break;
    }
    case DrawItemKind::MatrixSprite: {
        const auto* texture = static_cast<const Texture*>(item.reference);
        // This is a member of the batch, so it is set before the sprite is added and keeps its
        // value after this item.
        batch.color2Alpha = static_cast<std::uint8_t>(item.environment);
        // extraA carries a matrix pointer and extraB a packed colour. The point passed is the
        // middle of the picture: (16, 8) for 32 by 16.
        batch.AddTransformed(*texture, MatrixOf(reinterpret_cast<const Matrix4*>(item.extraA)), texture->rect,
                             PackedColor(static_cast<std::uint32_t>(item.extraB)), PackedColor(),
                             fpVector2(texture->rect.width * 0.5f, texture->rect.height * 0.5f), 0);
        break;
    }
    case DrawItemKind::Character:
        batch.color2Alpha = static_cast<std::uint8_t>(item.environment);
        static_cast<const RigidCharacter*>(item.reference)->DrawWhite(batch);
        break;
    default:
        break;
    }
}

} // namespace qrn
