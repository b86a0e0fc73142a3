#pragma once
// Boxes grown point by point, as drawing and body building measure what they cover.

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

// A box by its corners; Empty() has each minimum at +infinity and each maximum at -infinity,
// so the first point extended into it becomes the whole box.
struct fpBox
{
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;

    static fpBox Empty();
    bool IsEmpty() const { return !(minX <= maxX && minY <= maxY); }
    bool operator==(const fpBox& o) const
    {
        return minX == o.minX && minY == o.minY && maxX == o.maxX && maxY == o.maxY;
    }
    bool operator!=(const fpBox& o) const { return !(*this == o); }
};

// Grows the box in place to hold the point and returns it.
fpBox& ExtendBounds(fpBox& box, const fpVector2& point);

} // namespace qrn
