#pragma once
// Draw-list items as the light batch takes them, shared by the world pass, its depth pre-pass and
// the depth map.
#include <cstddef>

#include "Game/Presentation/Visualizer/TextureSpan.h"

namespace qrn {

class LightOverlayBatch;
struct DrawItem;
class PhysicalTexture;

// Quads copied into the light batch; a full batch is drawn and the rest follows in the same state.
void AddLightQuads(LightOverlayBatch& batch, const LightQuad* quads, std::size_t count, PhysicalTexture* texture);

// Segment pieces, decals, matrix sprites and characters (drawn white); other kinds are left alone.
// With opaqueDecalsOnly a decal is taken only when its first vertex is fully opaque.
void AddPlainItem(LightOverlayBatch& batch, const DrawItem& item, bool opaqueDecalsOnly);

} // namespace qrn
