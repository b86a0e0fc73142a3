/*
 * Converts virtual-screen rectangles to scissor rectangles and applies them for the lifetime of a
 * ScissorClip. The constructor saves the current scissor state and the destructor puts it back, so
 * nested clips must end in reverse order of creation.
 */
#include "Framework/Code/Common/Graphics/ScissorClip.h"

#include <GL/glew.h>

#include <algorithm>

#include "Framework/Code/Common/Graphics/ScreenView.h"

namespace qrn {

iRect ToScissorRect(const ScreenView& view, const fpRect& rect)
{
    const float w = std::max(rect.width, 0.0f);
    const float h = std::max(rect.height, 0.0f);
    const float s = view.scale;
    iRect out;
    out.x = static_cast<int32_t>(s * rect.x + view.offsetX + static_cast<float>(view.x));
    out.width = static_cast<int32_t>(s * w);
    out.height = static_cast<int32_t>(s * h);
    // The window's y axis points up.
    out.y = static_cast<int32_t>(static_cast<float>(view.windowHeight) -
                                 (s * rect.y + view.offsetY + static_cast<float>(view.y)) - s * h);
    return out;
}

iRect IntersectScissor(const iRect& a, const iRect& b)
{
    iRect out;
    out.x = std::max(a.x, b.x);
    out.y = std::max(a.y, b.y);
    // Spans 0 to 100 and 60 to 140 overlap by 40. Disjoint ones would come out negative, which
    // glScissor rejects, hence the floor of 0.
    out.width = std::max(0, std::min(a.x + a.width, b.x + b.width) - out.x);
    out.height = std::max(0, std::min(a.y + a.height, b.y + b.height) - out.y);
    return out;
}

ScissorClip::ScissorClip(const iRect& rect) : rect_(rect)
{
    wasEnabled_ = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    GLint box[4] = {0, 0, 0, 0};
    // The box is read even when the test is off, so the destructor can restore it either way.
    glGetIntegerv(GL_SCISSOR_BOX, box);
    previous_ = iRect{box[0], box[1], box[2], box[3]};
    // An enclosing clip stays in force: only the part inside both is drawn.
    if (wasEnabled_)
        rect_ = IntersectScissor(previous_, rect);
    glScissor(rect_.x, rect_.y, rect_.width, rect_.height);
    glEnable(GL_SCISSOR_TEST);
}

ScissorClip::~ScissorClip()
{
    glScissor(previous_.x, previous_.y, previous_.width, previous_.height);
    if (!wasEnabled_)
        glDisable(GL_SCISSOR_TEST);
}

} // namespace qrn
