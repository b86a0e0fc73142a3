#pragma once
// Rounding of screen positions to the pixel grid.

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

// Virtual units per pixel of the grid; 0 turns the rounding off, which is how the game runs.
constexpr float kPixelGridScale = 0.0f;

// Each coordinate to the nearest multiple of the grid scale, halves away from zero;
// unchanged when the grid scale is 0.
fpVector2 SnapToPixel(const fpVector2& point, float gridScale = kPixelGridScale);
float SnapLength(float length, float gridScale = kPixelGridScale);

} // namespace qrn
