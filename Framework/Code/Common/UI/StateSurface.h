#pragma once

#include <memory>
#include <vector>

#include <boost/core/noncopyable.hpp>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

struct FrameParams;
struct RenderContext;
struct UserInput;

// One taker of a surface's input, asked before the surface's own handling would be.
class ISurfaceInputHandler
{
public:
    virtual ~ISurfaceInputHandler() = default;
    // True when it took the input.
    virtual bool HandleInput(UserInput& input) = 0;
};

// Something that owns a whole view: takes the frame's input, updates and draws itself.
class AbstractSurface : private boost::noncopyable
{
public:
    explicit AbstractSurface(const fpRect& rect = fpRect()) : rect_(rect) {}
    virtual ~AbstractSurface() = 0;
    // Offers the input to the handlers in the order they were added; the first taker ends it.
    virtual bool HandleInput(UserInput& input);
    virtual void SetRect(const fpRect& rect) { rect_ = rect; }
    virtual void Update(const FrameParams& params) { (void)params; }
    virtual void Draw(RenderContext& context) { (void)context; }

    const fpRect& GetRect() const { return rect_; }
    void AddInputHandler(std::unique_ptr<ISurfaceInputHandler> handler);
    size_t GetInputHandlerCount() const { return inputHandlers_.size(); }

private:
    fpRect rect_;
    std::vector<std::unique_ptr<ISurfaceInputHandler>> inputHandlers_;
};

// A game state: the System holds exactly one at a time.
class StateSurface : public AbstractSurface
{
public:
    using AbstractSurface::AbstractSurface;
    // Once per frame after the updates and before the views are drawn, with view index -1:
    // render-to-texture work.
    virtual void PreRender(RenderContext& context) { (void)context; }
};

} // namespace qrn
