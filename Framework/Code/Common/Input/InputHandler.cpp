#include "Framework/Code/Common/Input/InputHandler.h"

namespace qrn {

void InputHandler::Process(UserInput& input)
{
    InputEvent.Raise(input);
}

void InitInputDevices() {}

void PollInputDevices(float) {}

void HandleInputEvent(const SDL_Event&) {}

float GetMouseVisibilityTimer()
{
    return 0.0f;
}

SDL_Cursor* CreateColorCursor(const std::string&, int32_t, int32_t)
{
    return nullptr;
}

} // namespace qrn
