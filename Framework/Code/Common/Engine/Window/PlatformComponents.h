#pragma once

#include <memory>

namespace qrn {

class InputHandler;

// The handle through which the engine reaches the platform's InputHandler.
class PlatformComponents
{
public:
    explicit PlatformComponents(InputHandler* input) : inputHandler(input) {}
    virtual ~PlatformComponents() = default;

    InputHandler* inputHandler;
};

// The platform's own references, kept until process exit.
void CreatePlatformObjects();
std::shared_ptr<InputHandler> GetInputHandlerShared();
std::shared_ptr<PlatformComponents> GetPlatformComponentsShared();
void ReleasePlatformObjects();

} // namespace qrn
