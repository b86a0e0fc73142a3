#pragma once

#include <memory>

union SDL_Event;

namespace qrn {

class InputHandler;
class InputDevices;

// The handle through which the engine reaches the platform's InputHandler.
class PlatformComponents
{
public:
    explicit PlatformComponents(InputHandler* input) : inputHandler(input) {}
    virtual ~PlatformComponents() = default;

    InputHandler* inputHandler;
};

// The platform's input objects, held by the running ProgramServices; released by its destructor
// (or earlier by ReleasePlatformObjects), while SDL is still up.
void CreatePlatformObjects();
std::shared_ptr<InputHandler> GetInputHandlerShared();
std::shared_ptr<PlatformComponents> GetPlatformComponentsShared();
void ReleasePlatformObjects();
std::shared_ptr<InputDevices> GetInputDevicesShared();

// The SDL input devices of the platform's handler; each does nothing before CreatePlatformObjects.
void InitInputDevices();
// One input step, the pointer mapped into the first screen view.
void PollInputDevices(float step);
void HandleInputEvent(const SDL_Event& event);
// Seconds left in which the mouse counts as in use (keeps the cursor shown in fullscreen).
float GetMouseActivityTimer();

} // namespace qrn
