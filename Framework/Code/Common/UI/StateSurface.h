#pragma once

#include <cstdint>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

struct FrameParams;
struct RenderContext;
struct UserInput;

// Something that takes input, updates and draws into a rectangle of the screen.
class AbstractSurface
{
public:
    virtual ~AbstractSurface() = default;
    virtual bool HandleInput(UserInput& input)
    {
        (void)input;
        return false;
    }
    virtual void SetRect(const iRect& rect) { rect_ = rect; }
    virtual void Update(const FrameParams& params) { (void)params; }
    virtual void Draw(RenderContext& context) { (void)context; }

    const iRect& GetRect() const { return rect_; }

protected:
    iRect rect_;
};

// A game state: the System holds exactly one at a time.
class StateSurface : public AbstractSurface
{
public:
    // Once per frame before the views are drawn, with view index -1.
    virtual void PreRender(RenderContext& context) { (void)context; }
};

} // namespace qrn
