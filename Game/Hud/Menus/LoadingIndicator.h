#pragma once
// The full-screen loading indicator as the menus of this library see it; the front end makes the
// real one over its own loading menu.
#include <functional>
#include <memory>

namespace qrn {

struct RenderContext;

class LoadingIndicator
{
public:
    virtual ~LoadingIndicator() = default;
    // Fades in from transparent; a second call restarts the fade-in and cancels a closing.
    virtual void Show() = 0;
    // Starts the fade-out.
    virtual void Close() = 0;
    virtual void Update(float step) = 0;
    virtual void Draw(RenderContext& context) = 0;
    // Until the fade-out has run its course.
    virtual bool IsShowing() const = 0;
};

using LoadingIndicatorFactory = std::function<std::unique_ptr<LoadingIndicator>()>;

} // namespace qrn
