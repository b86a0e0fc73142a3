/*
 * Rewrites one decoration quad from the light overlay's vertex format into the shared batch's,
 * shifting x and y by the map position and keeping depth.
 */
#include "Game/Presentation/Visualizer/LightLayerDecal.h"

#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"

namespace qrn {

void LightLayerDecal::CopyQuad(const Decoration& decal, const fpVector2& mapPosition, QuadBatch& batch)
{
    PhysicalTexture* texture = decal.texture.physical.get();
    // Returning before a quad is taken leaves no unwritten one in the batch.
    if (texture == nullptr)
        return;
    Quad<CommonBatchVertexFormat>& quad = batch.NextQuadFlushing(texture);
    for (std::size_t i = 0; i < decal.quad.size(); ++i) {
        const LightOverlayVertex& from = decal.quad[i];
        quad.v[i] =
            CommonBatchVertexFormat{from.x + mapPosition.x, from.y + mapPosition.y, from.z, from.color, from.u, from.v};
    }
}

} // namespace qrn
