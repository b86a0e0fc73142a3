#pragma once

#include <cstdint>
#include <string>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Input/UserInput.h"

union SDL_Event;
struct SDL_Cursor;

namespace qrn {

// Turns device input into UserInput and raises InputEvent for each. This placeholder
// knows no devices, so it raises nothing by itself.
class InputHandler
{
public:
    InputHandler() = default;
    virtual ~InputHandler() = default;

    // Raises InputEvent with the input.
    void Process(UserInput& input);

    Event<UserInput&> InputEvent;
};

// The input devices: none are opened until the input layer exists.
void InitInputDevices();
void PollInputDevices(float step);
void HandleInputEvent(const SDL_Event& event);
// Seconds left in which the mouse counts as active (keeps the cursor shown in fullscreen).
float GetMouseVisibilityTimer();
// A colour cursor from an image of the content, or null.
SDL_Cursor* CreateColorCursor(const std::string& imagePath, int32_t hotX, int32_t hotY);

} // namespace qrn
