#include "Framework/Code/Common/Effects/BoneBlend.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace qrn {

namespace {

// One lane per bone, one row at a time. Each lane does the same IEEE operations, in the same order, as
// one-row code would, so the square roots and divisions that bound posing run four at a time without
// changing their results.
#if defined(__SSE__)
using Lanes = __m128;
#else
using Lanes = float __attribute__((vector_size(16)));
#endif
using Mask = std::int32_t __attribute__((vector_size(16)));

Lanes Splat(float x)
{
    return Lanes{x, x, x, x};
}

Lanes Sqrt(Lanes x)
{
#if defined(__SSE__)
    return _mm_sqrt_ps(x);
#else
    return Lanes{std::sqrt(x[0]), std::sqrt(x[1]), std::sqrt(x[2]), std::sqrt(x[3])};
#endif
}

// a where the mask is set, else b.
Lanes Select(Mask mask, Lanes a, Lanes b)
{
    return std::bit_cast<Lanes>((mask & std::bit_cast<Mask>(a)) | (~mask & std::bit_cast<Mask>(b)));
}

bool All(Mask mask)
{
#if defined(__SSE__)
    return _mm_movemask_ps(std::bit_cast<__m128>(mask)) == 0xF;
#else
    return mask[0] != 0 && mask[1] != 0 && mask[2] != 0 && mask[3] != 0;
#endif
}

bool Any(Mask mask)
{
#if defined(__SSE__)
    return _mm_movemask_ps(std::bit_cast<__m128>(mask)) != 0;
#else
    return mask[0] != 0 || mask[1] != 0 || mask[2] != 0 || mask[3] != 0;
#endif
}

Lanes Abs(Lanes x)
{
    return std::bit_cast<Lanes>(std::bit_cast<Mask>(x) & Mask{0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF});
}

constexpr std::size_t kLanes = 4;

// Row r of four bones: x, y and z of each.
struct Rows
{
    Lanes x, y, z;
};

// Nine floats of axes (rows x, y, z) that lanes past the bones read; never stored.
constexpr float kPaddingAxes[9] = {};

// Row r of four bones' axes; every pointer is valid.
inline Rows GatherRow(const float* const* axes, int r)
{
    const int at = 3 * r;
    return {Lanes{axes[0][at], axes[1][at], axes[2][at], axes[3][at]},
            Lanes{axes[0][at + 1], axes[1][at + 1], axes[2][at + 1], axes[3][at + 1]},
            Lanes{axes[0][at + 2], axes[1][at + 2], axes[2][at + 2], axes[3][at + 2]}};
}

inline void ScatterRow(float* const* axes, std::size_t count, int r, const Rows& row)
{
    const int at = 3 * r;
    for (std::size_t i = 0; i < count; ++i) {
        axes[i][at] = row.x[i];
        axes[i][at + 1] = row.y[i];
        axes[i][at + 2] = row.z[i];
    }
}

Lanes Dot(const Rows& a, const Rows& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Rows Straight(const Rows& a, const Rows& b, Lanes t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// Pi and pi / 2 as a float and the rest, so that subtracting from them keeps the small results exact.
constexpr float kPiHigh = 3.14159274101257324f;
constexpr float kPiLow = -8.74227766e-8f;
constexpr float kHalfPiHigh = 1.57079637050628662f;
constexpr float kHalfPiLow = -4.37113883e-8f;
// Where a slerp of rows falls back to the straight line (as fpVector3::Slerp).
constexpr float kSlerpEpsilon = 1e-5f;

// asin(x) - x for |x| at most 1/2, with z = x * x: a minimax fit good to a float's last bit.
Lanes AsinRest(Lanes x, Lanes z)
{
    Lanes p = Splat(4.2163199048e-2f) * z + Splat(2.4181311049e-2f);
    p = p * z + Splat(4.5470025998e-2f);
    p = p * z + Splat(7.4953002686e-2f);
    p = p * z + Splat(1.6666752422e-1f);
    return x * z * p;
}

// acos over [-1, 1]; near +-1 through the half angle, where the series converges.
Lanes Acos(Lanes c)
{
    const Lanes magnitude = Abs(c);
    const Mask inMiddle = magnitude <= Splat(0.5f);
    // Rows of a pose mostly lie close together: one of the two fits usually serves all lanes.
    Lanes middle{};
    Lanes ends{};
    if (Any(inMiddle))
        middle = Splat(kHalfPiHigh) - ((c + AsinRest(c, c * c)) - Splat(kHalfPiLow));
    if (!All(inMiddle)) {
        const Lanes half = Splat(0.5f) * (Splat(1.0f) - magnitude);
        const Lanes root = Sqrt(half);
        const Lanes twice = Splat(2.0f) * (root + AsinRest(root, half));
        ends = Select(c < Splat(0.0f), Splat(kPiHigh) - (twice - Splat(kPiLow)), twice);
    }
    return Select(inMiddle, middle, ends);
}

// sin over [0, pi]: folded to [0, pi / 2], then its series to the 13th power (the rest is below
// 1e-9 there).
Lanes SinUpToPi(Lanes u)
{
    const Lanes x = Select(u > Splat(kHalfPiHigh), Splat(kPiHigh) - (u - Splat(kPiLow)), u);
    const Lanes x2 = x * x;
    Lanes p = Splat(1.0f / 6227020800.0f) * x2 - Splat(1.0f / 39916800.0f);
    p = p * x2 + Splat(1.0f / 362880.0f);
    p = p * x2 - Splat(1.0f / 5040.0f);
    p = p * x2 + Splat(1.0f / 120.0f);
    p = p * x2 - Splat(1.0f / 6.0f);
    return x + x * x2 * p;
}

Lanes ClampUnit(Lanes v)
{
    // std::clamp's order: NaN stays NaN.
    return Select(v < Splat(-1.0f), Splat(-1.0f), Select(Splat(1.0f) < v, Splat(1.0f), v));
}

void BlendTranslation(fpMatrix43& pose, const fpMatrix43& sample, float w)
{
    for (int i = 0; i < 3; ++i)
        pose.t[i] = pose.t[i] + (sample.t[i] - pose.t[i]) * w;
}

// The one-row slerp, for weights the fitted functions do not cover.
void BlendRowByRow(fpMatrix43& pose, const fpMatrix43& sample, float w)
{
    for (int row = 0; row < 3; ++row) {
        const fpVector3 a{pose.m[row][0], pose.m[row][1], pose.m[row][2]};
        const fpVector3 b{sample.m[row][0], sample.m[row][1], sample.m[row][2]};
        const fpVector3 r = fpVector3::Slerp(a, b, w);
        pose.m[row][0] = r.x;
        pose.m[row][1] = r.y;
        pose.m[row][2] = r.z;
    }
}

// The chord between two rows, renormalised to their lengths moved straight.
Rows InterpolateRows(const Rows& a, const Rows& c, Lanes f)
{
    const Rows v = Straight(a, c, f);
    const Lanes squareA = Dot(a, a);
    const Lanes squareC = Dot(c, c);
    // Equal unit rows (the out-of-plane rows of flat characters): both lengths and the chord's are
    // exactly 1, so dividing and scaling by them leaves the chord as it is.
    const Lanes one = Splat(1.0f);
    if (All((squareA == one) & (squareC == one) & (a.x == c.x) & (a.y == c.y) & (a.z == c.z)))
        return v;
    const Lanes lengthA = Sqrt(squareA);
    const Lanes length = lengthA + (Sqrt(squareC) - lengthA) * f;
    const Lanes lengthV = Sqrt(Dot(v, v));
    const Mask zero = lengthV == Splat(0.0f);
    const Lanes none = Splat(0.0f);
    return {Select(zero, none, v.x / lengthV) * length, Select(zero, none, v.y / lengthV) * length,
            Select(zero, none, v.z / lengthV) * length};
}

// fpVector3::Slerp of each lane's rows, with its fall-backs to the straight line.
Rows SlerpRows(const Rows& a, const Rows& b, Lanes t)
{
    const Rows line = Straight(a, b, t);
    const Lanes lengths = Sqrt(Dot(a, a)) * Sqrt(Dot(b, b));
    const Lanes cosine = ClampUnit(Dot(a, b) / lengths);
    const Lanes sine = Sqrt(Splat(1.0f) - cosine * cosine);
    const Mask straight = (lengths < Splat(kSlerpEpsilon)) | (Abs(sine) < Splat(kSlerpEpsilon));
    // The out-of-plane rows of flat characters never turn.
    if (All(straight))
        return line;
    const Lanes theta = Acos(cosine);
    const Lanes inverseSine = Splat(1.0f) / sine;
    const Lanes fromA = SinUpToPi((Splat(1.0f) - t) * theta) * inverseSine;
    const Lanes fromB = SinUpToPi(t * theta) * inverseSine;
    return {Select(straight, line.x, a.x * fromA + b.x * fromB), Select(straight, line.y, a.y * fromA + b.y * fromB),
            Select(straight, line.z, a.z * fromA + b.z * fromB)};
}

#if defined(__SSE__)
// Four whole transforms side by side (twelve floats each) as twelve lanes: lane k holds float k of
// each bone, so rows x, y, z are lanes 0-2, 3-5, 6-8 and the translation 9-11. Three 4 x 4 transposes
// instead of a load or store per float.
constexpr int kTransformFloats = 12;

void LoadFour(const fpMatrix43* four, Lanes (&lanes)[kTransformFloats])
{
    const float* floats = &four[0].m[0][0];
    for (int block = 0; block < kTransformFloats; block += 4) {
        __m128 a = _mm_loadu_ps(floats + block);
        __m128 b = _mm_loadu_ps(floats + kTransformFloats + block);
        __m128 c = _mm_loadu_ps(floats + 2 * kTransformFloats + block);
        __m128 d = _mm_loadu_ps(floats + 3 * kTransformFloats + block);
        _MM_TRANSPOSE4_PS(a, b, c, d);
        lanes[block] = a;
        lanes[block + 1] = b;
        lanes[block + 2] = c;
        lanes[block + 3] = d;
    }
}

void StoreFour(fpMatrix43* four, const Lanes (&lanes)[kTransformFloats])
{
    float* floats = &four[0].m[0][0];
    for (int block = 0; block < kTransformFloats; block += 4) {
        __m128 a = lanes[block];
        __m128 b = lanes[block + 1];
        __m128 c = lanes[block + 2];
        __m128 d = lanes[block + 3];
        _MM_TRANSPOSE4_PS(a, b, c, d);
        _mm_storeu_ps(floats + block, a);
        _mm_storeu_ps(floats + kTransformFloats + block, b);
        _mm_storeu_ps(floats + 2 * kTransformFloats + block, c);
        _mm_storeu_ps(floats + 3 * kTransformFloats + block, d);
    }
}

// Nine floats of axes of four bones as nine lanes.
void LoadAxes(const float* const* axes, Lanes (&lanes)[9])
{
    for (int block = 0; block < 8; block += 4) {
        __m128 a = _mm_loadu_ps(axes[0] + block);
        __m128 b = _mm_loadu_ps(axes[1] + block);
        __m128 c = _mm_loadu_ps(axes[2] + block);
        __m128 d = _mm_loadu_ps(axes[3] + block);
        _MM_TRANSPOSE4_PS(a, b, c, d);
        lanes[block] = a;
        lanes[block + 1] = b;
        lanes[block + 2] = c;
        lanes[block + 3] = d;
    }
    lanes[8] = Lanes{axes[0][8], axes[1][8], axes[2][8], axes[3][8]};
}

// A whole group of BlendBonesToward toward samples already in lanes: the same operations per lane,
// the translation as BlendTranslation moves it.
void BlendFourLanesToward(fpMatrix43* pose, const Lanes (&toward)[kTransformFloats], Lanes t)
{
    Lanes from[kTransformFloats];
    LoadFour(pose, from);
    for (int row = 0; row < 3; ++row) {
        const int at = 3 * row;
        const Rows r =
            SlerpRows({from[at], from[at + 1], from[at + 2]}, {toward[at], toward[at + 1], toward[at + 2]}, t);
        from[at] = r.x;
        from[at + 1] = r.y;
        from[at + 2] = r.z;
    }
    for (int i = 9; i < kTransformFloats; ++i)
        from[i] = from[i] + (toward[i] - from[i]) * t;
    StoreFour(pose, from);
}

void BlendFourToward(fpMatrix43* pose, const fpMatrix43* samples, Lanes t)
{
    Lanes toward[kTransformFloats];
    LoadFour(samples, toward);
    BlendFourLanesToward(pose, toward, t);
}

// SampleFourBones with the samples left in lanes.
void SampleFourLanes(const float* const* axesA, const float* const* axesB, const fpVector3* const* translationA,
                     const fpVector3* const* translationB, unsigned turning, float fraction,
                     Lanes (&lanes)[kTransformFloats])
{
    Lanes from[9];
    LoadAxes(axesA, from);
    std::copy_n(from, 9, lanes);
    const Lanes f = Splat(fraction);
    if (turning != 0) {
        Lanes to[9];
        LoadAxes(axesB, to);
        const Mask turns{(turning & 1u) != 0 ? -1 : 0, (turning & 2u) != 0 ? -1 : 0, (turning & 4u) != 0 ? -1 : 0,
                         (turning & 8u) != 0 ? -1 : 0};
        for (int at = 0; at < 9; at += 3) {
            const Rows r = InterpolateRows({from[at], from[at + 1], from[at + 2]}, {to[at], to[at + 1], to[at + 2]}, f);
            lanes[at] = Select(turns, r.x, from[at]);
            lanes[at + 1] = Select(turns, r.y, from[at + 1]);
            lanes[at + 2] = Select(turns, r.z, from[at + 2]);
        }
    }
    const Lanes ax{translationA[0]->x, translationA[1]->x, translationA[2]->x, translationA[3]->x};
    const Lanes ay{translationA[0]->y, translationA[1]->y, translationA[2]->y, translationA[3]->y};
    const Lanes az{translationA[0]->z, translationA[1]->z, translationA[2]->z, translationA[3]->z};
    const Lanes bx{translationB[0]->x, translationB[1]->x, translationB[2]->x, translationB[3]->x};
    const Lanes by{translationB[0]->y, translationB[1]->y, translationB[2]->y, translationB[3]->y};
    const Lanes bz{translationB[0]->z, translationB[1]->z, translationB[2]->z, translationB[3]->z};
    lanes[9] = ax + (bx - ax) * f;
    lanes[10] = ay + (by - ay) * f;
    lanes[11] = az + (bz - az) * f;
}
#endif

} // namespace

void InterpolateBoneAxes(float* const* axes, const float* const* endAxes, std::size_t count, float fraction)
{
    const Lanes f = Splat(fraction);
    for (std::size_t first = 0; first < count; first += kLanes) {
        const std::size_t n = std::min(kLanes, count - first);
        const float* from[kLanes] = {kPaddingAxes, kPaddingAxes, kPaddingAxes, kPaddingAxes};
        const float* to[kLanes] = {kPaddingAxes, kPaddingAxes, kPaddingAxes, kPaddingAxes};
        for (std::size_t i = 0; i < n; ++i) {
            from[i] = axes[first + i];
            to[i] = endAxes[first + i];
        }
        for (int r = 0; r < 3; ++r)
            ScatterRow(axes + first, n, r, InterpolateRows(GatherRow(from, r), GatherRow(to, r), f));
    }
}

void SampleFourBones(const float* const* axesA, const float* const* axesB, const fpVector3* const* translationA,
                     const fpVector3* const* translationB, unsigned turning, float fraction, fpMatrix43* out)
{
#if defined(__SSE__)
    Lanes lanes[kTransformFloats];
    SampleFourLanes(axesA, axesB, translationA, translationB, turning, fraction, lanes);
    StoreFour(out, lanes);
#else
    float* turningAxes[kLanes];
    const float* ends[kLanes];
    std::size_t turns = 0;
    for (std::size_t i = 0; i < kLanes; ++i) {
        std::copy_n(axesA[i], 9, &out[i].m[0][0]);
        const fpVector3 t = *translationA[i] + (*translationB[i] - *translationA[i]) * fraction;
        out[i].t[0] = t.x;
        out[i].t[1] = t.y;
        out[i].t[2] = t.z;
        if ((turning >> i) & 1u) {
            ends[turns] = axesB[i];
            turningAxes[turns++] = &out[i].m[0][0];
        }
    }
    InterpolateBoneAxes(turningAxes, ends, turns, fraction);
#endif
}

void BlendBonesToward(fpMatrix43* pose, const fpMatrix43* samples, std::size_t count, float w)
{
    if (!(w >= 0.0f && w <= 1.0f)) {
        // The fitted sines cover [0, pi] only.
        for (std::size_t i = 0; i < count; ++i) {
            BlendRowByRow(pose[i], samples[i], w);
            BlendTranslation(pose[i], samples[i], w);
        }
        return;
    }
    const Lanes t = Splat(w);
    for (std::size_t first = 0; first < count; first += kLanes) {
        const std::size_t n = std::min(kLanes, count - first);
#if defined(__SSE__)
        if (n == kLanes) {
            BlendFourToward(pose + first, samples + first, t);
            continue;
        }
#endif
        float* to[kLanes] = {};
        const float* from[kLanes] = {kPaddingAxes, kPaddingAxes, kPaddingAxes, kPaddingAxes};
        const float* toward[kLanes] = {kPaddingAxes, kPaddingAxes, kPaddingAxes, kPaddingAxes};
        for (std::size_t i = 0; i < n; ++i) {
            to[i] = &pose[first + i].m[0][0];
            from[i] = to[i];
            toward[i] = &samples[first + i].m[0][0];
        }
        // All rows are read before any is written back.
        const Rows r0 = SlerpRows(GatherRow(from, 0), GatherRow(toward, 0), t);
        const Rows r1 = SlerpRows(GatherRow(from, 1), GatherRow(toward, 1), t);
        const Rows r2 = SlerpRows(GatherRow(from, 2), GatherRow(toward, 2), t);
        ScatterRow(to, n, 0, r0);
        ScatterRow(to, n, 1, r1);
        ScatterRow(to, n, 2, r2);
        for (std::size_t i = 0; i < n; ++i)
            BlendTranslation(pose[first + i], samples[first + i], w);
    }
}

void SampleFourBonesToward(const float* const* axesA, const float* const* axesB, const fpVector3* const* translationA,
                           const fpVector3* const* translationB, unsigned turning, float fraction, float w,
                           fpMatrix43* pose)
{
#if defined(__SSE__)
    if (w >= 0.0f && w <= 1.0f) {
        // The samples go from lanes into the blend: no store of them and no load back.
        Lanes toward[kTransformFloats];
        SampleFourLanes(axesA, axesB, translationA, translationB, turning, fraction, toward);
        BlendFourLanesToward(pose, toward, Splat(w));
        return;
    }
#endif
    fpMatrix43 samples[kLanes];
    SampleFourBones(axesA, axesB, translationA, translationB, turning, fraction, samples);
    BlendBonesToward(pose, samples, kLanes, w);
}

} // namespace qrn
