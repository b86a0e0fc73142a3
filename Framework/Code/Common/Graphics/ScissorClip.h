#pragma once
// Clipping to a window rectangle with the scissor test, nestable: a clip inside another only
// narrows it, and leaving a clip gives back exactly the scissor state found on entry.

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

struct ScreenView;

// The window rectangle (origin bottom-left, as the scissor test takes it) of a virtual-screen
// rectangle of the view; negative sizes count as 0.
iRect ToScissorRect(const ScreenView& view, const fpRect& rect);
// The overlap of two window rectangles; a size of 0 when they do not overlap.
iRect IntersectScissor(const iRect& a, const iRect& b);

// Needs a current context for its whole life.
class ScissorClip
{
public:
    explicit ScissorClip(const iRect& rect);
    ~ScissorClip();
    ScissorClip(const ScissorClip&) = delete;
    ScissorClip& operator=(const ScissorClip&) = delete;

    // The rectangle the scissor test uses while the clip lasts.
    const iRect& GetRect() const { return rect_; }

private:
    bool wasEnabled_ = false;
    iRect previous_;
    iRect rect_;
};

} // namespace qrn
