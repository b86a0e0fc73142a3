/*
 * Computes gradient noise: the input is located in a lattice cell, each corner of the cell gets a
 * pseudo-random gradient from the permutation table, and the corner contributions, faded by
 * distance, are summed and scaled. The 1D version has two corners per cell, the 3D version the
 * four of a tetrahedron. FractalNoise1D layers the 1D noise at rising frequencies. The only shared
 * state is a constant table, so equal inputs give equal results.
 */
#include "Framework/Code/Common/Core/Noise.h"

#include <array>
#include <cmath>

namespace qrn {

namespace {

// The permutation of the improved Perlin noise reference.
constexpr unsigned char kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

constexpr std::array<unsigned char, 512> MakeDoubled()
{
    std::array<unsigned char, 512> t{};
    for (int i = 0; i < 512; ++i)
        t[i] = kPermutation[i & 255];
    return t;
}

// Doubled so that an index up to 511 needs no wrap.
constexpr std::array<unsigned char, 512> kPerm = MakeDoubled();

// The low three bits pick a slope from 1 to 8 and bit 3 its sign: h = 11 gives 3 + 1 = 4, negated,
// so -4 * d.
float Grad1(int h, float d)
{
    const float g = static_cast<float>((h & 7) + 1) * d;
    return (h & 8) ? -g : g;
}

// Dot product with one of the twelve cube edge directions; the low four bits choose, and 12 to 15
// repeat four of them. For h = 5, u is x and v is z, which gives -x + z.
float Grad3(int h, float x, float y, float z)
{
    const int m = h & 15;
    const float u = m < 8 ? x : y;
    const float v = m < 4 ? y : (m == 12 || m == 14 ? x : z);
    return ((m & 1) ? -u : u) + ((m & 2) ? -v : v);
}

float Corner3(int h, float x, float y, float z)
{
    // Fades as (0.6 - r^2)^4. The sign must be tested before squaring, or distant corners would
    // come back with a positive weight.
    float t = 0.6f - x * x - y * y - z * z;
    if (t < 0.0f)
        return 0.0f;
    t *= t;
    return t * t * Grad3(h, x, y, z);
}

} // namespace

namespace detail {
const unsigned char* NoisePermutation()
{
    return kPerm.data();
}
} // namespace detail

float SimplexNoise1D(float x)
{
    // Floor, not truncation, keeps x0 in the unit cell for negative input: -0.25 gives i0 = -1 and
    // x0 = 0.75.
    const int i0 = static_cast<int>(std::floor(x));
    const float x0 = x - static_cast<float>(i0);
    const float x1 = x0 - 1.0f;

    // Both distances are at most 1, so no cutoff test is needed. The mask on the index makes the
    // pattern repeat every 256 units.
    float t0 = 1.0f - x0 * x0;
    t0 *= t0;
    const float n0 = t0 * t0 * Grad1(kPerm[i0 & 255], x0);
    float t1 = 1.0f - x1 * x1;
    t1 *= t1;
    const float n1 = t1 * t1 * Grad1(kPerm[(i0 + 1) & 255], x1);
    // Slopes 8 and -8 around x0 = 0.5 add up to 2 * 0.75^4 * 4 = 2.53, which the factor brings to
    // about 1.
    return 0.395f * (n0 + n1);
}

float SimplexNoise3D(float x, float y, float z)
{
    constexpr float F3 = 1.0f / 3.0f;
    constexpr float G3 = 1.0f / 6.0f;

    // Skewing turns the tetrahedral lattice into unit cubes, so floor finds the cell; t undoes the
    // skew to give offsets from its origin in input space.
    const float s = (x + y + z) * F3;
    const int i = static_cast<int>(std::floor(x + s));
    const int j = static_cast<int>(std::floor(y + s));
    const int k = static_cast<int>(std::floor(z + s));
    const float t = static_cast<float>(i + j + k) * G3;
    const float x0 = x - (static_cast<float>(i) - t);
    const float y0 = y - (static_cast<float>(j) - t);
    const float z0 = z - (static_cast<float>(k) - t);

    // Ranking the offsets selects one of the six tetrahedra in the cube. The walk from corner 0 to
    // corner 3 steps along the largest offset first: (0.4, 0.2, 0.0) visits (1, 0, 0), then (1, 1,
    // 0).
    int i1, j1, k1, i2, j2, k2;
    if (x0 >= y0) {
        if (y0 >= z0) {
            i1 = 1;
            j1 = 0;
            k1 = 0;
            i2 = 1;
            j2 = 1;
            k2 = 0;
        } else if (x0 >= z0) {
            i1 = 1;
            j1 = 0;
            k1 = 0;
            i2 = 1;
            j2 = 0;
            k2 = 1;
        } else {
            i1 = 0;
            j1 = 0;
            k1 = 1;
            i2 = 1;
            j2 = 0;
            k2 = 1;
        }
    } else {
        if (y0 < z0) {
            i1 = 0;
            j1 = 0;
            k1 = 1;
            i2 = 0;
            j2 = 1;
            k2 = 1;
        } else if (x0 < z0) {
            i1 = 0;
            j1 = 1;
            k1 = 0;
            i2 = 0;
            j2 = 1;
            k2 = 1;
        } else {
            i1 = 0;
            j1 = 1;
            k1 = 0;
            i2 = 1;
            j2 = 1;
            k2 = 0;
        }
    }

    // Each lattice step moves back by G3 on all axes once unskewed, so the last corner, three
    // steps away, adds 3 * G3 = 0.5.
    const float x1 = x0 - i1 + G3, y1 = y0 - j1 + G3, z1 = z0 - k1 + G3;
    const float x2 = x0 - i2 + 2.0f * G3, y2 = y0 - j2 + 2.0f * G3, z2 = z0 - k2 + 2.0f * G3;
    const float x3 = x0 - 1.0f + 0.5f, y3 = y0 - 1.0f + 0.5f, z3 = z0 - 1.0f + 0.5f;

    const int ii = i & 255, jj = j & 255, kk = k & 255;
    // The largest index is 255 + 1 + 255 = 511, the last entry of the doubled table.
    auto hash = [&](int a, int b, int c) { return kPerm[ii + a + kPerm[jj + b + kPerm[kk + c]]]; };

    const float n = Corner3(hash(0, 0, 0), x0, y0, z0) + Corner3(hash(i1, j1, k1), x1, y1, z1) +
                    Corner3(hash(i2, j2, k2), x2, y2, z2) + Corner3(hash(1, 1, 1), x3, y3, z3);
    return 32.0f * n;
}

float FractalNoise1D(float x, float persistence)
{
    float sum = 0.0f;
    float weight = 0.0f;
    float amplitude = 1.0f;
    float frequency = 1.0f;
    for (int octave = 0; octave < 4; ++octave) {
        // Each octave is shifted from about -1..1 to 0..1 before weighting, and dividing by the
        // total weight keeps that range. With persistence 0.5 the weights sum to 1.875; at an
        // integer x all octaves are 0 and the result is 0.5.
        sum += amplitude * (SimplexNoise1D(x * frequency) + 1.0f) * 0.5f;
        weight += amplitude;
        amplitude *= persistence;
        frequency *= 2.0f;
    }
    return sum / weight;
}

} // namespace qrn
