#pragma once
// A light layer's decoration drawn into the light map: its ready light-overlay quad, moved from the
// tile map's frame into the world, as a plain quad of the shared batch.
#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class QuadBatch;
struct Decoration;

namespace LightLayerDecal {

// Appends the decal's quad moved by the map's draw position (the second colour is dropped). A full
// batch is drawn first and filling goes on; a decal without a physical texture adds nothing.
void CopyQuad(const Decoration& decal, const fpVector2& mapPosition, QuadBatch& batch);

} // namespace LightLayerDecal

} // namespace qrn
