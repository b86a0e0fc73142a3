#pragma once
// The two blends of a bone's transform that posing runs for every bone of every track: between the
// keys of two frames, and of a pose toward a sample. Four bones go side by side.
#include <cstddef>

#include "Framework/Code/Common/Effects/BoneTransform.h"

namespace qrn {

// Each axes[i] (nine floats: rows x, y, z) moved toward endAxes[i] by fraction: each row along the
// chord and renormalised, its length moved straight; a row that shrinks to nothing becomes zero.
void InterpolateBoneAxes(float* const* axes, const float* const* endAxes, std::size_t count, float fraction);

// Each pose[i] moved toward samples[i] by w: the axis rows as fpVector3::Slerp does (straight when a
// row is about zero or parallel to its target), the translation straight.
void BlendBonesToward(fpMatrix43* pose, const fpMatrix43* samples, std::size_t count, float w);

} // namespace qrn
