#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Input/InputNames.h"

union SDL_Event;
struct SDL_Cursor;
struct SDL_Surface;
struct _SDL_GameController;
struct _SDL_Haptic;
struct _SDL_Joystick;

namespace qrn {

class ConfigFile;
class InputContext;
class InputHandler;

// Where the pointer's window pixels land in virtual units: the view's pixel rectangle and the
// part of the virtual screen it shows.
struct PointerView
{
    iRect pixels;
    fpRect visible;
};

// One open game controller.
struct ControllerRecord
{
    std::string name;
    _SDL_GameController* controller = nullptr;
    _SDL_Haptic* haptic = nullptr;
    DeviceKind kind = DeviceKind::GamepadGeneric;
};

// SDL's keyboard, mouse and game controllers feeding one InputHandler. SDL's timer, video, haptic
// and game-controller subsystems must be up before Init.
class InputDevices
{
public:
    explicit InputDevices(std::shared_ptr<InputHandler> handler);
    ~InputDevices();
    InputDevices(const InputDevices&) = delete;
    InputDevices& operator=(const InputDevices&) = delete;

    // Key display names, the "controls" context (pushed) and "gamepads.cfg"; the handler's rumble.
    void Init();
    // One update step: held keys, controllers, mouse, then the handler's step; then the mouse
    // events held back for the next step are handed on.
    void Poll(float step, const PointerView& view);
    // True when the event was an input event and was handled. Mouse events that come after a mouse
    // button's release in the same step are held back for the next one: each click is taken where
    // it ended, whatever the mouse did after it within the frame.
    bool HandleEvent(const SDL_Event& event);
    void Rumble(float strength, float seconds);

    void PollKeyboard();
    void PollControllers();
    void PollMouse(float step, const PointerView& view);

    void LoadGamepadMappings();
    void SetGamepadMappings(std::shared_ptr<ConfigFile> mappings) { gamepadMappings_ = std::move(mappings); }
    // The first mapping line beginning with the GUID; empty when none does.
    std::string FindGamepadMapping(const std::string& guid) const;
    // SDL knows the joystick as a controller, or a line of "gamepads.cfg" was added for it.
    bool AddJoystickMapping(int32_t deviceIndex);
    // Records the controller with its kind and, when it can rumble, its haptic device.
    bool OpenControllerHaptic(_SDL_GameController* controller);

    // Seconds left in which the mouse counts as in use (the cursor stays shown).
    float GetMouseActivityTimer() const { return mouseActivityTimer_; }
    const std::unordered_map<int32_t, ControllerRecord>& Controllers() const { return controllers_; }
    int32_t GetActiveController() const { return activeController_; }
    const std::shared_ptr<InputContext>& GetControlsContext() const { return controlsContext_; }

private:
    void Hit(KeyCode key, bool down);
    bool HandleKey(const SDL_Event& event, bool down);
    // Motion, button and wheel events, or their holding back after the step's button release.
    bool HandlePointerEvent(const SDL_Event& event);
    bool HandleMouseButton(const SDL_Event& event, bool down);
    bool HandleControllerButton(const SDL_Event& event, bool down);
    bool HandleJoystickAdded(int32_t deviceIndex);
    bool HandleJoystickRemoved(int32_t instanceId);
    void PollStick(const ControllerRecord& record, int32_t sdlAxisX, AxisCode xAxis);
    void PollTrigger(const ControllerRecord& record, int32_t sdlAxis, AxisCode axis);
    void CloseController(ControllerRecord& record);

    std::shared_ptr<InputHandler> handler_;
    std::shared_ptr<InputContext> controlsContext_;
    std::shared_ptr<ConfigFile> gamepadMappings_;
    std::unordered_map<int32_t, ControllerRecord> controllers_;
    int32_t activeController_ = -1;
    bool windowFocused_ = true;
    float mousePixelX_ = 0.0f;
    float mousePixelY_ = 0.0f;
    float mouseActivityTimer_ = 0.0f;
    // A mouse button was let go in the step being gathered; later mouse events wait, in order.
    bool buttonReleased_ = false;
    std::vector<SDL_Event> heldPointerEvents_;
};

// The joystick's GUID as 32 lower-case hexadecimal digits.
std::string GetJoystickGuid(_SDL_Joystick* joystick);
// Each key name with the text the keyboard layout in use prints on that key.
std::unordered_map<std::string, std::string> LoadKeyDisplayNames();
// An RGBA surface over pixels of 8 bits per channel (1 to 4 channels, converted into rgba), or null
// when the image is empty or over 64 pixels a side. The caller frees the surface.
SDL_Surface* MakeCursorSurface(int32_t width, int32_t height, int32_t channels, const uint8_t* pixels,
                               std::vector<uint8_t>& rgba);
// A colour cursor from decoded pixels, or null (the system cursor stays).
SDL_Cursor* CreateColorCursor(int32_t width, int32_t height, int32_t channels, const uint8_t* pixels, int32_t hotX,
                              int32_t hotY);

} // namespace qrn
