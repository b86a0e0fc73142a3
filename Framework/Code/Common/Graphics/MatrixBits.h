#pragma once
// Bit-for-bit equality of two matrices, what the quad caches key on: memcmp's answer, in four
// compares of four lanes and without the call, where SSE2 is there.
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Framework/Code/Common/Graphics/ViewProjection.h"

namespace qrn {

inline bool SameMatrixBits(const Matrix4& a, const Matrix4& b)
{
#if defined(__SSE2__)
    static_assert(sizeof(a.m) == 4 * sizeof(__m128i));
    const auto* pa = reinterpret_cast<const __m128i*>(a.m);
    const auto* pb = reinterpret_cast<const __m128i*>(b.m);
    const __m128i same =
        _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(_mm_loadu_si128(pa), _mm_loadu_si128(pb)),
                                    _mm_cmpeq_epi32(_mm_loadu_si128(pa + 1), _mm_loadu_si128(pb + 1))),
                      _mm_and_si128(_mm_cmpeq_epi32(_mm_loadu_si128(pa + 2), _mm_loadu_si128(pb + 2)),
                                    _mm_cmpeq_epi32(_mm_loadu_si128(pa + 3), _mm_loadu_si128(pb + 3))));
    return _mm_movemask_epi8(same) == 0xFFFF;
#else
    return std::memcmp(a.m, b.m, sizeof(a.m)) == 0;
#endif
}

} // namespace qrn
