/*
 * Pins the exact output of the random generator, the CRC-32 checksum and the simplex noise, so a
 * change in any sequence or table shows up. The generator and the 3D noise are each compared with
 * a second implementation kept here, written for clarity with plain arithmetic or doubles. Fixed
 * values back these up, since a comparison alone cannot notice an error shared by both sides.
 * Random itself supplies the sample points for the noise tests, from its default state, so those
 * runs repeat exactly.
 */
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Core/Crc32.h"
#include "Framework/Code/Common/Core/Noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace qrn {
namespace {

// The generator written out independently: two 16-bit multiply-with-carry lags.
struct ReferenceMwc
{
    // These are the default seeds of Random in decimal; the two sequences agree only if both start
    // from them.
    std::uint64_t w = 521288629, z = 362436069;
    std::uint32_t Next()
    {
        // The low 16 bits are the lag value and the high 16 bits the carry, split here by
        // remainder and division.
        z = (36969 * (z % 65536) + z / 65536) % 4294967296ull;
        w = (18000 * (w % 65536) + w / 65536) % 4294967296ull;
        // The low half of z becomes the high half of the result: in the first draw 0x20870000 +
        // 0x106645A2 = 0x30ED45A2.
        return static_cast<std::uint32_t>((z * 65536 + w) % 4294967296ull);
    }
};

TEST(Random, FirstDrawsOfTheDefaultState)
{
    Random r;
    EXPECT_EQ(r.w, 0x1F123BB5u);
    EXPECT_EQ(r.z, 0x159A55E5u);
    const struct
    {
        std::uint32_t z, w, u;
    } steps[] = {
        {0x30742087u, 0x106645A2u, 0x30ED45A2u},
        {0x125977D3u, 0x13201F06u, 0x8AF31F06u},
        {0x4397E7E4u, 0x08856900u, 0xF0696900u},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(r.NextUInt(), s.u);
        EXPECT_EQ(r.z, s.z);
        EXPECT_EQ(r.w, s.w);
    }
    Random f;
    EXPECT_FLOAT_EQ(f.NextFloat(), 0.19112049f);
    EXPECT_FLOAT_EQ(f.NextFloat(), 0.54277223f);
    Random i;
    // An integer draw scales by the bound instead of taking a remainder: the first draw is about
    // 0.191 of the range, and 0.191 * 7 = 1.34 gives 1.
    EXPECT_EQ(i.NextInt(7), 1);
    EXPECT_EQ(i.NextInt(7), 3);
    EXPECT_EQ(i.NextInt(7), 6);
}

TEST(Random, DrawsFollowTheReferenceSequence)
{
    Random r;
    ReferenceMwc ref;
    for (int k = 0; k < 2000; ++k) {
        const std::uint32_t u = ref.Next();
        // Mixing the four kinds shows that each uses exactly one draw; one more or fewer would put
        // every later comparison out of step.
        switch (k % 4) {
        case 0:
            EXPECT_EQ(r.NextUInt(), u);
            break;
        case 1:
            EXPECT_EQ(r.NextInt(1000), static_cast<int>((std::uint64_t(u) * 1000) >> 32));
            break;
        case 2:
            EXPECT_EQ(r.NextFloat(), static_cast<float>(u / 4294967296.0));
            break;
        case 3: {
            const float f = static_cast<float>(u / 4294967296.0);
            // The scaling runs in double on the already rounded float and is narrowed once at the
            // end, and the exact comparison relies on that order.
            EXPECT_EQ(r.NextRange(-2.0f, 3.0f), static_cast<float>(-2.0 + 5.0 * f));
            break;
        }
        }
    }
}

TEST(Random, EdgesOfTheRanges)
{
    // State picked so the next draw is exactly 0xFFFFFF80, the first that rounds to 1.
    Random top(0xFF800000u, 0xFFFF0000u);
    // Drawing from a copy shows the raw value while leaving the original state for the float draw.
    Random copy = top;
    EXPECT_EQ(copy.NextUInt(), 0xFFFFFF80u);
    EXPECT_EQ(top.NextFloat(), 1.0f);
    // With zero low halves only the carries survive the step, giving 0xFF7F and 0xFFFF, joined as
    // 0xFFFFFF7F. Floats here are 256 apart, so this is just under the midpoint and rounds down.
    Random below(0xFF7F0000u, 0xFFFF0000u);
    Random belowCopy = below;
    EXPECT_EQ(belowCopy.NextUInt(), 0xFFFFFF7Fu);
    EXPECT_LT(below.NextFloat(), 1.0f);
    Random range(0xFF800000u, 0xFFFF0000u);
    // The upper bound can be returned, so callers must not treat the range as half-open.
    EXPECT_EQ(range.NextRange(2.0f, 5.0f), 5.0f);

    Random r;
    for (int k = 0; k < 100; ++k) {
        EXPECT_EQ(r.NextInt(1), 0);
        EXPECT_EQ(r.NextInt(0), 0);
        const fpVector2 d = r.NextDirection();
        EXPECT_NEAR(d.Length(), 1.0f, 1e-6f);
    }
}

TEST(Random, ShuffleSwapsTwoOnTheTopBit)
{
    Random r;
    for (int k = 0; k < 50; ++k) {
        // The copy sees the draw that the shuffle is about to use without advancing the shared
        // generator.
        Random probe = r;
        const bool topBit = (probe.NextUInt() & 0x80000000u) != 0;
        std::vector<int> v = {1, 2};
        Random::Shuffle(v, r);
        EXPECT_EQ(v, topBit ? (std::vector<int>{2, 1}) : (std::vector<int>{1, 2}));
    }
    std::vector<int> one = {5};
    Random::Shuffle(one, r);
    EXPECT_EQ(one, std::vector<int>{5});

    // A longer shuffle keeps every entry.
    std::vector<int> many(20);
    for (int i = 0; i < 20; ++i)
        many[i] = i;
    Random::Shuffle(many, r);
    // A set drops duplicates, so a size of 20 means no entry was lost or repeated.
    EXPECT_EQ(std::set<int>(many.begin(), many.end()).size(), 20u);
}

TEST(Random, SeedingFromTheClockFormula)
{
    // The argument counts 100-nanosecond ticks, 100000 to a hundredth of a second. In the last
    // case 21474836470000000 ticks are exactly 100 times the modulus and vanish, leaving 1000000
    // ticks, or 10 hundredths.
    const Random zero = Random::FromFileTime(0);
    EXPECT_EQ(zero, Random(0, 0));
    // An all-zero state has no value and no carry to multiply, so it yields 0 for good.
    Random stuck = zero;
    EXPECT_EQ(stuck.NextUInt(), 0u);
    EXPECT_EQ(stuck.NextUInt(), 0u);
    // One second: 100 hundredths.
    EXPECT_EQ(Random::FromFileTime(10000000), Random(100u, 100u * 16052147u));
    // Reduced modulo 2147483647 hundredths.
    EXPECT_EQ(Random::FromFileTime(21474836470000000ull + 1000000), Random(10u, 10u * 16052147u));
    const Random now = Random::FromClock();
    EXPECT_EQ(now.z, now.w * 16052147u);
    EXPECT_NE(now.w, 0u);
}

TEST(Crc32, KnownChecksums)
{
    const struct
    {
        std::string bytes;
        std::uint32_t crc;
    } cases[] = {
        {"", 0u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Crc32(c.bytes.size(), c.bytes.data()), c.crc) << c.bytes;
    // Covering all byte values includes those from 0x80 up, which would go wrong if bytes were
    // sign-extended.
    std::uint8_t all[256];
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(Crc32(sizeof(all), all), 0x29058C73u);
}

TEST(Noise, KnownValues)
{
    // At whole numbers the noise is 0, and the fractal version maps 0 to the middle of its 0 to 1
    // range, whichever second argument is given.
    for (int x = -3; x <= 3; ++x) {
        EXPECT_EQ(SimplexNoise1D(static_cast<float>(x)), 0.0f) << x;
        EXPECT_FLOAT_EQ(FractalNoise1D(static_cast<float>(x), 0.5f), 0.5f);
        EXPECT_FLOAT_EQ(FractalNoise1D(static_cast<float>(x), 0.9f), 0.5f);
    }
    // x = 0.5: corners hashed 151 (gradient +8) and 160 (gradient -1).
    EXPECT_FLOAT_EQ(SimplexNoise1D(0.5f), 0.395f * (0.31640625f * 4.0f - 0.31640625f * 0.5f));
    EXPECT_EQ(SimplexNoise3D(0, 0, 0), 0.0f);

    // The table is a permutation of 0..255 stored twice.
    const unsigned char* p = detail::NoisePermutation();
    EXPECT_EQ(std::set<int>(p, p + 256).size(), 256u);
    EXPECT_EQ(std::memcmp(p, p + 256, 256), 0);
    EXPECT_EQ(p[0], 151);
    EXPECT_EQ(p[255], 180);

    float lo3 = 0, hi3 = 0, lo1 = 0, hi1 = 0;
    Random r;
    for (int k = 0; k < 5000; ++k) {
        const float a = r.NextRange(-50, 50), b = r.NextRange(-50, 50), c = r.NextRange(-50, 50);
        const float n3 = SimplexNoise3D(a, b, c);
        const float n1 = SimplexNoise1D(a);
        lo3 = std::min(lo3, n3), hi3 = std::max(hi3, n3);
        lo1 = std::min(lo1, n1), hi1 = std::max(hi1, n1);
        const float f = FractalNoise1D(a, 0.5f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
    // The lower limits prove that the noise really varies; the outer ones leave a little room
    // beyond 1.
    EXPECT_GT(hi3, 0.5f);
    EXPECT_LT(lo3, -0.5f);
    EXPECT_LE(hi3, 1.1f);
    EXPECT_GE(lo3, -1.1f);
    EXPECT_LE(hi1, 1.1f);
    EXPECT_GE(lo1, -1.1f);
}

// Three-dimensional simplex noise written out again in double precision,
// over the same permutation table.
double ReferenceSimplex3D(double x, double y, double z)
{
    const unsigned char* perm = detail::NoisePermutation();
    const double F = 1.0 / 3.0, G = 1.0 / 6.0;
    // Skewing by F turns the simplex lattice into unit cubes, so floor finds the cell; G undoes
    // the skew to give the offset from its first corner.
    const double s = (x + y + z) * F;
    const int i = static_cast<int>(std::floor(x + s));
    const int j = static_cast<int>(std::floor(y + s));
    const int k = static_cast<int>(std::floor(z + s));
    const double t = (i + j + k) * G;
    const double d0[3] = {x - (i - t), y - (j - t), z - (k - t)};
    // Corners 2 and 3 follow the ranking of the first offset's components.
    int c1[3], c2[3];
    auto set = [](int(&c)[3], int a, int b, int e) { c[0] = a, c[1] = b, c[2] = e; };
    const double X = d0[0], Y = d0[1], Z = d0[2];
    // The walk from the first corner to the last steps along the largest component first. For
    // (0.3, 0.1, 0.2) that is x, then z, so the corners are (1,0,0) and (1,0,1).
    if (X >= Y) {
        if (Y >= Z)
            set(c1, 1, 0, 0), set(c2, 1, 1, 0);
        else if (X >= Z)
            set(c1, 1, 0, 0), set(c2, 1, 0, 1);
        else
            set(c1, 0, 0, 1), set(c2, 1, 0, 1);
    } else {
        if (Y < Z)
            set(c1, 0, 0, 1), set(c2, 0, 1, 1);
        else if (X < Z)
            set(c1, 0, 1, 0), set(c2, 0, 1, 1);
        else
            set(c1, 0, 1, 0), set(c2, 1, 1, 0);
    }
    const int corners[4][3] = {{0, 0, 0}, {c1[0], c1[1], c1[2]}, {c2[0], c2[1], c2[2]}, {1, 1, 1}};
    double sum = 0;
    for (int n = 0; n < 4; ++n) {
        double d[3];
        // Corner n is n unit steps away, and each step unskews by G, so n * G is added back.
        for (int a = 0; a < 3; ++a)
            d[a] = d0[a] - corners[n][a] + n * G;
        // The largest index is 255 + 1 + 255 = 511, which is why the table is stored twice and
        // needs no second mask.
        const int h =
            perm[(i & 255) + corners[n][0] + perm[(j & 255) + corners[n][1] + perm[(k & 255) + corners[n][2]]]];
        double tt = 0.6 - d[0] * d[0] - d[1] * d[1] - d[2] * d[2];
        // Corners out of reach must be skipped, because the fourth power would turn a negative
        // falloff positive.
        if (tt < 0)
            continue;
        const int m = h & 15;
        const double u = m < 8 ? d[0] : d[1];
        const double v = m < 4 ? d[1] : (m == 12 || m == 14 ? d[0] : d[2]);
        const double grad = ((m & 1) ? -u : u) + ((m & 2) ? -v : v);
        sum += tt * tt * tt * tt * grad;
    }
    return 32 * sum;
}

TEST(Noise, ThreeDimensionalMatchesTheReference)
{
    const unsigned char* p = detail::NoisePermutation();
    const unsigned char start[] = {151, 160, 137, 91, 90, 15};
    // Both implementations read this table, so a changed entry would leave them agreeing; its
    // start is therefore checked on its own.
    EXPECT_EQ(std::memcmp(p, start, sizeof(start)), 0);

    Random r;
    for (int n = 0; n < 3000; ++n) {
        const float x = r.NextRange(-60, 60), y = r.NextRange(-60, 60), z = r.NextRange(-60, 60);
        ASSERT_NEAR(SimplexNoise3D(x, y, z), ReferenceSimplex3D(x, y, z), 2e-3) << x << " " << y << " " << z;
    }
    // Points in every ranking of the first offset, away from the ties.
    const float points[][3] = {{0.3f, 0.2f, 0.1f}, {0.3f, 0.1f, 0.2f}, {0.1f, 0.3f, 0.2f},  {0.2f, 0.1f, 0.3f},
                               {0.1f, 0.2f, 0.3f}, {0.2f, 0.3f, 0.1f}, {-1.7f, 4.2f, 9.9f}, {255.5f, 256.25f, -0.75f}};
    // The last point sums to 511, so its skew is 170.33 and its cell is (425, 426, 169), which
    // exercises the wrap to 0..255.
    for (const auto& q : points)
        EXPECT_NEAR(SimplexNoise3D(q[0], q[1], q[2]), ReferenceSimplex3D(q[0], q[1], q[2]), 1e-4)
            << q[0] << " " << q[1] << " " << q[2];
}

} // namespace
} // namespace qrn
