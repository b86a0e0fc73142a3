/*
 * Runs a surface's chain of owned input handlers, asked in insertion order until one takes the
 * input.
 */
#include "Framework/Code/Common/UI/StateSurface.h"

namespace qrn {

AbstractSurface::~AbstractSurface()
{
    // In the order they were added, each exactly once.
    for (std::unique_ptr<ISurfaceInputHandler>& handler : inputHandlers_)
        handler.reset();
    inputHandlers_.clear();
}

bool AbstractSurface::HandleInput(UserInput& input)
{
    for (const std::unique_ptr<ISurfaceInputHandler>& handler : inputHandlers_)
        if (handler->HandleInput(input))
            return true;
    return false;
}

void AbstractSurface::AddInputHandler(std::unique_ptr<ISurfaceInputHandler> handler)
{
    // A null handler is dropped here, which lets HandleInput call each entry without a test.
    if (handler)
        inputHandlers_.push_back(std::move(handler));
}

} // namespace qrn
