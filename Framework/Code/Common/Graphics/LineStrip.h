#pragma once
// Polylines drawn as textured bands: the texture's middle row runs along each segment and its
// upper half shapes the end caps, so a round dot texture gives round-ended lines.

#include <vector>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Graphics/TextureBatch.h"

namespace qrn {

struct LinePoint
{
    float x = 0.0f;
    float y = 0.0f;
    PackedColor color;
};

// Segments turning by less than 90 degrees are joined (mitred when the turn is sharper than
// a cosine of 0.97); free ends and sharper turns get caps. The band reaches halfWidth to each
// side of the points. Quads go straight into the batch's array in its own coordinates (its
// transform is not applied); a full batch drops the rest. Nothing without a picture or with
// fewer than two points.
void DrawLineStrip(GenericBatch<CommonBatchVertexFormat>& batch, const Texture& texture,
                   const std::vector<LinePoint>& points, float halfWidth, float depth);

} // namespace qrn
