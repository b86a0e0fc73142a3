#pragma once
// The two blends of a bone's transform that posing runs for every bone of every track: between the
// keys of two frames, and of a pose toward a sample. Four bones go side by side.
#include <cstddef>

#include "Framework/Code/Common/Effects/BoneTransform.h"

namespace qrn {

// Each axes[i] (nine floats: rows x, y, z) moved toward endAxes[i] by fraction: each row along the
// chord and renormalised, its length moved straight; a row that shrinks to nothing becomes zero.
void InterpolateBoneAxes(float* const* axes, const float* const* endAxes, std::size_t count, float fraction);

// Four bones sampled between two frames' keys: out[i]'s axes are axesA[i] (nine floats) moved toward
// axesB[i] by fraction as InterpolateBoneAxes moves them where bit i of turning is set, else axesA[i]
// as they are; its translation goes straight from translationA[i] toward translationB[i].
void SampleFourBones(const float* const* axesA, const float* const* axesB, const fpVector3* const* translationA,
                     const fpVector3* const* translationB, unsigned turning, float fraction, fpMatrix43* out);

// The four bones sampled as SampleFourBones samples them, and pose[0..3] moved toward those samples
// by w as BlendBonesToward moves them.
void SampleFourBonesToward(const float* const* axesA, const float* const* axesB, const fpVector3* const* translationA,
                           const fpVector3* const* translationB, unsigned turning, float fraction, float w,
                           fpMatrix43* pose);

// Each pose[i] moved toward samples[i] by w: the axis rows as fpVector3::Slerp does (straight when a
// row is about zero or parallel to its target), the translation straight.
void BlendBonesToward(fpMatrix43* pose, const fpMatrix43* samples, std::size_t count, float w);

} // namespace qrn
