#pragma once
// Simplex noise in one and three dimensions and a fractal sum of octaves.

namespace qrn {

// About -1..1; 0 at every integer.
float SimplexNoise1D(float x);
// About -1..1.
float SimplexNoise3D(float x, float y, float z);
// Four octaves mapped into [0, 1].
float FractalNoise1D(float x, float persistence);

namespace detail {
// The 256-entry permutation, twice in a row.
const unsigned char* NoisePermutation();
} // namespace detail

} // namespace qrn
