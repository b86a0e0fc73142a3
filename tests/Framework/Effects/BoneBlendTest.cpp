/*
 * Checks the bone blend and sampling functions against results worked out one row or one bone at a
 * time. BlendBonesToward is held to fpVector3::Slerp on each row, InterpolateBoneAxes to a
 * renormalised chord, and both then serve as the reference for SampleFourBones and
 * SampleFourBonesToward. Poses are built with Bone, and the functions that work in place overwrite
 * their input, so the tests copy it before the call. Apart from the first test, which allows a
 * small tolerance on rows, results are compared by bit pattern, so a path for four bones at once
 * may not round differently from the path for one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "Framework/Code/Common/Effects/BoneBlend.h"

namespace qrn {
namespace {

constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;

fpVector3 RowOf(const fpMatrix43& m, int row)
{
    return {m.m[row][0], m.m[row][1], m.m[row][2]};
}

// A bone whose x row points at degrees in the plane (length lx), y row a quarter turn on (length ly),
// z row out of it; a translation to tell bones apart.
fpMatrix43 Bone(float degrees, float lx, float ly, float tx)
{
    const float c = std::cos(degrees * kDegrees);
    const float s = std::sin(degrees * kDegrees);
    // The third column and the z row are not written here and stay at fpMatrix43's default. Every
    // bone built this way therefore has the same z row, which gives each blend one row that does
    // not turn.
    fpMatrix43 m;
    m.m[0][0] = c * lx;
    m.m[0][1] = s * lx;
    m.m[1][0] = -s * ly;
    m.m[1][1] = c * ly;
    m.t[0] = tx;
    m.t[1] = -tx;
    m.t[2] = 0.5f * tx;
    return m;
}

// Compares bit patterns because == is both too loose and too strict here: 0.0f == -0.0f holds
// although the bits are 0x00000000 and 0x80000000, while a NaN never equals itself even when both
// sides hold the same one.
void ExpectBitsEqual(const fpVector3& actual, const fpVector3& expected, const char* what)
{
    EXPECT_EQ(std::bit_cast<std::uint32_t>(actual.x), std::bit_cast<std::uint32_t>(expected.x)) << what;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(actual.y), std::bit_cast<std::uint32_t>(expected.y)) << what;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(actual.z), std::bit_cast<std::uint32_t>(expected.z)) << what;
}

// The keys of four bones and the pointers SampleFourBones takes to them.
struct FourBones
{
    std::array<std::array<float, 9>, 4> startAxes{}, endAxes{};
    std::array<fpVector3, 4> startAt{}, endAt{};
    const float* a[4];
    const float* c[4];
    const fpVector3* ta[4];
    const fpVector3* tc[4];

    // The pointers are set once and lead into this object's own arrays. Set only writes through to
    // those arrays, so it can be called before or after the pointers are handed out.
    FourBones()
    {
        for (int b = 0; b < 4; ++b) {
            a[b] = startAxes[b].data();
            c[b] = endAxes[b].data();
            ta[b] = &startAt[b];
            tc[b] = &endAt[b];
        }
    }
    // A copied object would hold pointers into the arrays of the one it came from, and would go on
    // reading that one's keys, or freed memory once it is gone.
    FourBones(const FourBones&) = delete;
    FourBones& operator=(const FourBones&) = delete;

    void Set(int b, const fpMatrix43& from, const fpMatrix43& to, const fpVector3& at, const fpVector3& toAt)
    {
        // Nine floats are read on from m[0][0], so this relies on the three rows lying one after
        // another with no padding. The translation of the matrices is not taken; it comes from at
        // and toAt.
        std::copy_n(&from.m[0][0], 9, startAxes[b].data());
        std::copy_n(&to.m[0][0], 9, endAxes[b].data());
        startAt[b] = at;
        endAt[b] = toAt;
    }
};

TEST(BoneBlend, BlendFollowsTheRowSlerpForEveryBoneOfAGroupAndItsTail)
{
    struct Case
    {
        float fromDegrees;
        float toDegrees;
        float length;
    };
    // Small, middling and wide turns, both ways, rows of unit and other lengths.
    const Case cases[] = {{0.0f, 0.001f, 1.0f},  {10.0f, 10.5f, 1.0f},  {0.0f, 45.0f, 1.0f},
                          {30.0f, -60.0f, 2.5f}, {0.0f, 90.0f, 0.4f},   {-20.0f, 115.0f, 1.0f},
                          {0.0f, 175.0f, 1.0f},  {170.0f, -5.0f, 3.0f}, {0.0f, 135.0f, 1.0f}};
    // Includes both ends, 0 and 1, so that the pose itself and the full sample are held to the
    // same formula as the weights between.
    const float weights[] = {0.0f, 0.2f, 0.5f, 0.7f, 1.0f};
    for (float w : weights) {
        // Nine bones: two full groups of four and a tail of one; each from its own case.
        std::vector<fpMatrix43> pose, samples;
        for (const Case& c : cases) {
            // The pose has the odd length in its x row and the sample has it in its y row. For
            // length 2.5 the x row goes from 2.5 to 1 while the y row goes from 1 to 2.5, so
            // growing and shrinking rows are both covered within one bone.
            pose.push_back(Bone(c.fromDegrees, c.length, 1.0f, c.fromDegrees));
            samples.push_back(Bone(c.toDegrees, 1.0f, c.length, c.toDegrees));
        }
        // The blend writes its result over pose, so the starting rows have to be kept for the
        // reference.
        const std::vector<fpMatrix43> before = pose;
        BlendBonesToward(pose.data(), samples.data(), pose.size(), w);
        for (std::size_t b = 0; b < pose.size(); ++b) {
            for (int row = 0; row < 3; ++row) {
                const fpVector3 expected = fpVector3::Slerp(RowOf(before[b], row), RowOf(samples[b], row), w);
                const fpVector3 actual = RowOf(pose[b], row);
                // The allowance grows with the row but never falls below 1e-5: a row of length 3
                // may be off by 3e-5, one of length 0.4 still by 1e-5.
                const float tolerance = 1e-5f * std::max(1.0f, expected.Length());
                EXPECT_NEAR(actual.x, expected.x, tolerance) << "bone " << b << " row " << row << " w " << w;
                EXPECT_NEAR(actual.y, expected.y, tolerance) << "bone " << b << " row " << row << " w " << w;
                EXPECT_NEAR(actual.z, expected.z, tolerance) << "bone " << b << " row " << row << " w " << w;
            }
            // Translations must match the straight line exactly. For the bone going from 30 to -60
            // at weight 0.5, x is 30 + (-60 - 30) * 0.5 = -15. The formula is also used at weight
            // 1, where rounding can leave it a little off the sample itself.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(pose[b].t[i], before[b].t[i] + (samples[b].t[i] - before[b].t[i]) * w) << b;
        }
    }
}

TEST(BoneBlend, StraightFallBacksAndWeightsOutsideTheUnitMatchTheRowSlerpExactly)
{
    // Clearing the diagonal is enough to make all three rows zero, since the default matrix has
    // nothing else set. Such rows have no direction, so no angle can be measured from them.
    fpMatrix43 zero;
    zero.m[0][0] = 0.0f;
    zero.m[1][1] = 0.0f;
    zero.m[2][2] = 0.0f;
    fpMatrix43 longer = Bone(30.0f, 3.0f, 2.0f, 1.0f);
    fpMatrix43 parallel = Bone(30.0f, 1.0f, 1.0f, 4.0f);
    const fpMatrix43 turned = Bone(100.0f, 1.0f, 1.0f, -2.0f);
    // Zero rows, parallel rows and the shared z row take the straight line: the same bits.
    {
        // The three pairs are a zero bone against a turned one, rows of lengths 3 and 2 against
        // unit rows in the same direction, and a bone against itself. Three bones do not fill a
        // group of four.
        std::vector<fpMatrix43> pose = {zero, longer, longer};
        const std::vector<fpMatrix43> samples = {turned, parallel, longer};
        const std::vector<fpMatrix43> before = pose;
        BlendBonesToward(pose.data(), samples.data(), pose.size(), 0.3f);
        for (std::size_t b = 0; b < pose.size(); ++b)
            for (int row = 0; row < 3; ++row)
                ExpectBitsEqual(RowOf(pose[b], row),
                                fpVector3::Slerp(RowOf(before[b], row), RowOf(samples[b], row), 0.3f), "straight");
    }
    // Weights below 0 and above 1 go past the ends of the turn. Here the rows do turn, by 70
    // degrees from 30 to 100, and still have to match Slerp to the bit, where the first test only
    // asks for closeness.
    for (float w : {-0.25f, 1.5f}) {
        std::vector<fpMatrix43> pose = {parallel, longer};
        const std::vector<fpMatrix43> samples = {turned, turned};
        const std::vector<fpMatrix43> before = pose;
        BlendBonesToward(pose.data(), samples.data(), pose.size(), w);
        for (std::size_t b = 0; b < pose.size(); ++b)
            for (int row = 0; row < 3; ++row)
                ExpectBitsEqual(RowOf(pose[b], row), fpVector3::Slerp(RowOf(before[b], row), RowOf(samples[b], row), w),
                                "outside");
    }
}

TEST(BoneBlend, InterpolatedAxesAreTheRenormalisedChordBitForBit)
{
    // A row that turns half way to its opposite passes through zero and stays zero.
    fpMatrix43 opposite = Bone(0.0f, 1.0f, 1.0f, 0.0f);
    opposite.m[0][0] = -1.0f;
    // Counts 1 to 3 are tails alone, 4 is one full group, and 5 and 6 are a group with a tail
    // behind it. Bone 2, the one with the opposite row, so falls in a tail at count 3 and inside a
    // group from 4 on.
    for (std::size_t count = 1; count <= 6; ++count) {
        for (float f : {0.25f, 0.5f, 0.9f}) {
            std::vector<fpMatrix43> samples, ends;
            for (std::size_t b = 0; b < count; ++b) {
                samples.push_back(Bone(static_cast<float>(b) * 17.0f, 1.0f + 0.5f * static_cast<float>(b), 1.0f, 9.0f));
                ends.push_back(b == 2 ? opposite : Bone(static_cast<float>(b) * 17.0f + 40.0f, 1.0f, 2.0f, -9.0f));
            }
            // Bone 2 needs to start unturned for its x row (1, 0, 0) to be the exact opposite of
            // the (-1, 0, 0) it ends at.
            if (count > 2)
                samples[2] = Bone(0.0f, 1.0f, 1.0f, 9.0f);
            const std::vector<fpMatrix43> before = samples;
            std::vector<float*> axes;
            std::vector<const float*> endAxes;
            // The pointers are gathered only once both vectors are complete, because a later
            // push_back could move the matrices and leave the pointers dangling.
            for (std::size_t b = 0; b < count; ++b) {
                axes.push_back(&samples[b].m[0][0]);
                endAxes.push_back(&ends[b].m[0][0]);
            }
            InterpolateBoneAxes(axes.data(), endAxes.data(), count, f);
            for (std::size_t b = 0; b < count; ++b) {
                for (int row = 0; row < 3; ++row) {
                    const fpVector3 a = RowOf(before[b], row);
                    const fpVector3 c = RowOf(ends[b], row);
                    // The length goes straight from one key to the other, apart from the
                    // direction: bone 1's x row, 1.5 to 1 at f 0.25, comes out at about 1.375. The
                    // direction is that of the chord, not of an even turn: bone 0's x row, turning
                    // 40 degrees, stands near 9.7 degrees at that f instead of 10.
                    const float length = a.Length() + (c.Length() - a.Length()) * f;
                    ExpectBitsEqual(RowOf(samples[b], row), (a + (c - a) * f).Normalized() * length, "chord");
                }
                // Only the nine axis floats may be written. The keys have 9 and -9 here, so a
                // translation that was blended along with them would show.
                EXPECT_EQ(samples[b].t[0], 9.0f);
            }
            if (count > 2 && f == 0.5f)
                EXPECT_EQ(RowOf(samples[2], 0), fpVector3(0.0f, 0.0f, 0.0f));
        }
    }
}

TEST(BoneBlend, AWholeGroupBlendsEachBoneAsItWouldAlone)
{
    // Groups of four go through their own path; each bone must come out with the bits it gets in a
    // tail of one, translation included.
    std::vector<fpMatrix43> pose, samples;
    for (int b = 0; b < 8; ++b) {
        pose.push_back(Bone(static_cast<float>(b) * 23.0f, 1.0f + 0.25f * static_cast<float>(b), 1.0f, 3.0f * b));
        samples.push_back(Bone(static_cast<float>(b) * 23.0f - 70.0f + 9.0f * static_cast<float>(b % 3), 1.0f,
                               0.5f + static_cast<float>(b), -2.0f * b));
    }
    // Bone 5 blends toward itself and has no turn to make, while the other three bones of the
    // second group do. A group must handle the two kinds side by side without one changing the
    // other's bits.
    samples[5] = pose[5];
    for (float w : {0.0f, 0.35f, 0.8f, 1.0f}) {
        std::vector<fpMatrix43> grouped = pose;
        BlendBonesToward(grouped.data(), samples.data(), grouped.size(), w);
        for (std::size_t b = 0; b < pose.size(); ++b) {
            fpMatrix43 alone = pose[b];
            // A count of one can never form a group, so this gives the tail's result for the same
            // bone and weight.
            BlendBonesToward(&alone, &samples[b], 1, w);
            for (int row = 0; row < 3; ++row)
                ExpectBitsEqual(RowOf(grouped[b], row), RowOf(alone, row), "grouped row");
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(std::bit_cast<std::uint32_t>(grouped[b].t[i]), std::bit_cast<std::uint32_t>(alone.t[i]))
                    << "bone " << b << " w " << w;
        }
    }
}

TEST(BoneBlend, FourSampledBonesTurnOnlyWhereAskedAndMoveStraight)
{
    // Every turning pattern of four bones: turning ones as InterpolateBoneAxes moves them, the others
    // keep their first axes to the bit; translations go straight either way.
    FourBones keys;
    for (int b = 0; b < 4; ++b) {
        const fpMatrix43 from = Bone(static_cast<float>(b) * 31.0f, 1.0f + 0.5f * static_cast<float>(b), 1.0f, 0.0f);
        const fpMatrix43 to = Bone(static_cast<float>(b) * 31.0f + 50.0f, 1.0f, 2.0f, 0.0f);
        keys.Set(b, from, to, {1.0f + b, -2.0f * b, 0.5f}, {7.0f - b, 3.0f * b, -0.25f});
    }
    const auto& startAxes = keys.startAxes;
    const auto& endAxes = keys.endAxes;
    const auto& startAt = keys.startAt;
    const auto& endAt = keys.endAt;
    const float fraction = 0.3f;
    // Bit b of turning belongs to bone b. With turning 5, binary 0101, bones 0 and 2 turn while 1
    // and 3 keep their start axes.
    for (unsigned turning = 0; turning < 16; ++turning) {
        fpMatrix43 out[4];
        SampleFourBones(keys.a, keys.c, keys.ta, keys.tc, turning, fraction, out);
        for (int b = 0; b < 4; ++b) {
            fpMatrix43 expected;
            std::copy_n(startAxes[b].data(), 9, &expected.m[0][0]);
            // InterpolateBoneAxes works in place, so expected already holds the start axes; a bone
            // whose bit is clear just keeps them.
            if ((turning >> b) & 1u) {
                float* axes[1] = {&expected.m[0][0]};
                const float* ends[1] = {endAxes[b].data()};
                InterpolateBoneAxes(axes, ends, 1, fraction);
            }
            for (int row = 0; row < 3; ++row)
                ExpectBitsEqual(RowOf(out[b], row), RowOf(expected, row), "sampled row");
            // For bone 1 this runs from (2, -2, 0.5) to (6, 3, -0.25), about (3.2, -0.5, 0.275) at
            // fraction 0.3, whether or not its bit is set.
            const fpVector3 t = startAt[b] + (endAt[b] - startAt[b]) * fraction;
            ExpectBitsEqual({out[b].t[0], out[b].t[1], out[b].t[2]}, t, "sampled translation");
        }
    }
}

TEST(BoneBlend, SamplingTowardAPoseGivesTheBitsOfSamplingThenBlending)
{
    // Weights inside the unit go through lanes straight from the sampling; the rest fall back. Either
    // way each bone must match its sample stored and then blended.
    FourBones keys;
    std::vector<fpMatrix43> pose;
    for (int b = 0; b < 4; ++b) {
        keys.Set(b, Bone(static_cast<float>(b) * 37.0f, 1.0f, 1.0f + 0.25f * static_cast<float>(b), 0.0f),
                 Bone(static_cast<float>(b) * 37.0f - 40.0f, 1.5f, 1.0f, 0.0f), {2.0f * b, 1.0f - b, 0.75f},
                 {-3.0f + b, 4.0f * b, 0.0f});
        pose.push_back(
            Bone(static_cast<float>(b) * 61.0f + 15.0f, 1.0f + 0.5f * static_cast<float>(b), 1.0f, 5.0f * b));
    }
    // No bone turning, every other one, and all four.
    for (const unsigned turning : {0u, 5u, 15u}) {
        // The NaN weight fails every ordered comparison, so a range test must be written so that
        // it lands with the weights outside the unit.
        for (const float w : {0.0f, 0.2f, 0.6f, 1.0f, 1.5f, -0.25f, std::nanf("")}) {
            // A failure inside ExpectBitsEqual reports only its short label; the trace adds which
            // pattern and weight were running.
            SCOPED_TRACE(testing::Message() << "turning " << turning << " w " << w);
            fpMatrix43 samples[4];
            SampleFourBones(keys.a, keys.c, keys.ta, keys.tc, turning, 0.4f, samples);
            std::vector<fpMatrix43> expected = pose;
            BlendBonesToward(expected.data(), samples, 4, w);
            // SampleFourBonesToward blends from what the output array already holds, so it must
            // start as a fresh copy of pose for every weight.
            std::vector<fpMatrix43> fused = pose;
            SampleFourBonesToward(keys.a, keys.c, keys.ta, keys.tc, turning, 0.4f, w, fused.data());
            for (int b = 0; b < 4; ++b) {
                for (int row = 0; row < 3; ++row)
                    ExpectBitsEqual(RowOf(fused[b], row), RowOf(expected[b], row), "row");
                ExpectBitsEqual({fused[b].t[0], fused[b].t[1], fused[b].t[2]},
                                {expected[b].t[0], expected[b].t[1], expected[b].t[2]}, "translation");
            }
        }
    }
}

} // namespace
} // namespace qrn
