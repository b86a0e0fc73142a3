/*
 * Feeds SDL keyboard, mouse and controller input to the input handler. HandleEvent delivers
 * presses, releases and pointer changes as they arrive; Poll then reports what is still held,
 * sends the axes and lets the handler update for the step. Mouse events that follow a button
 * release are kept back and replayed after that update, so they count for the next step. Open
 * controllers are kept by SDL instance id, and the last one connected or used for a button press
 * or release receives the rumble. Init must run before the first Poll.
 */
#include "Framework/Code/Common/Input/InputDevices.h"

#include <SDL.h>

#include <algorithm>

#include "Framework/Code/Common/Input/InputContext.h"
#include "Framework/Code/Common/Input/InputHandler.h"
#include "Framework/Code/Common/Services/ConfigFile.h"
#include "Framework/Code/Common/Services/SystemEvents.h"

namespace qrn {

namespace {

// The cursor stays shown this long after the last mouse event.
constexpr float kMouseActiveSeconds = 5.0f;
constexpr float kAxisScale = 32767.0f;
constexpr int32_t kLargestCursorPixels = 64;
constexpr int32_t kControllerButtons = 15;

// Held mouse buttons in the order they are polled: SDL's mask bit and the key.
constexpr std::pair<uint32_t, KeyCode> kMouseMasks[] = {
    {1, kKeyMouseLeft}, {4, kKeyMouseRight}, {2, kKeyMouseMiddle}, {8, kKeyMouseExtra1}, {16, kKeyMouseExtra2}};

// One axis of a window pixel in the view's visible area, the pixel held inside the view. A view
// without pixels on the axis (none set up yet, or a window shrunk to nothing) puts the pointer
// at the visible area's start.
float MapPointer(float pixel, int32_t start, int32_t size, float visibleStart, float visibleSize)
{
    // With 1920 pixels from 0 and a visible width of 1280 from 0, pixel 960 maps to 640, and pixel
    // 2000 is held at 1920 and maps to 1280. The sum is done in 64 bits so that start + size
    // cannot overflow.
    if (size <= 0)
        return visibleStart;
    const float p = std::clamp(pixel, static_cast<float>(start), static_cast<float>(int64_t(start) + size));
    return (p - static_cast<float>(start)) / static_cast<float>(size) * visibleSize + visibleStart;
}

} // namespace

InputDevices::InputDevices(std::shared_ptr<InputHandler> handler) : handler_(std::move(handler)) {}

InputDevices::~InputDevices()
{
    for (auto& [id, record] : controllers_)
        CloseController(record);
}

void InputDevices::Init()
{
    handler_->SetKeyDisplayNames(LoadKeyDisplayNames());
    controlsContext_ = CreateControlsContext();
    // Loaded before the handler gets the context, so it never routes input through an empty one.
    controlsContext_->Load();
    handler_->AddContext(controlsContext_);
    handler_->PushContext(controlsContext_->GetName());
    LoadGamepadMappings();
    handler_->SetRumbleFunction([this](float strength, float seconds) { Rumble(strength, seconds); });
}

void InputDevices::LoadGamepadMappings()
{
    gamepadMappings_ = ConfigFile::Load("gamepads.cfg", "Config");
}

// Held keys and axes must reach the handler before its Update, and the clean-up for the next step
// comes after it.
void InputDevices::Poll(float step, const PointerView& view)
{
    PollKeyboard();
    if (windowFocused_)
        PollControllers();
    PollMouse(step, view);
    handler_->Update(step);
    // The wheel is known only from events, so its value is put back to 0 once the update has seen
    // it; otherwise one turn would go on scrolling.
    handler_->OnAxis(kAxisMouseWheel, 0.0f);
    // The mouse events held back by the step's button release start the next step, up to its own
    // release.
    buttonReleased_ = false;
    // The list is swapped out because HandlePointerEvent queues anything that arrives while it is
    // not empty. For down, up, move, down, up in one frame, this step sees the first click; the
    // replay then delivers the move and the second click, and the second release closes the gate
    // again.
    std::vector<SDL_Event> held;
    held.swap(heldPointerEvents_);
    for (const SDL_Event& event : held)
        HandlePointerEvent(event);
}

void InputDevices::PollKeyboard()
{
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (int i = 0; i < count; ++i) {
        // SDL's state array is indexed by scancode, so i is the scancode itself.
        const KeyCode key = ScancodeToKey(i);
        if (key != kNoKey && state[i] != 0)
            handler_->OnPolledHeld(key);
    }
}

void InputDevices::PollStick(const ControllerRecord& record, int32_t sdlAxisX, AxisCode xAxis)
{
    const auto axisX = static_cast<SDL_GameControllerAxis>(sdlAxisX);
    // SDL numbers each stick's Y axis right after its X axis, and the handler's codes follow the
    // same order.
    const auto axisY = static_cast<SDL_GameControllerAxis>(sdlAxisX + 1);
    // SDL reports -32768 to 32767, so full deflection to the negative side comes out slightly
    // below -1.
    const float x = SDL_GameControllerGetAxis(record.controller, axisX) / kAxisScale;
    const float y = SDL_GameControllerGetAxis(record.controller, axisY) / kAxisScale;
    // The device kind changes only when the handler answers true for the stick, so merely polling
    // a connected controller does not switch it.
    if (handler_->OnStickDirections(xAxis, x, xAxis + 1, y))
        handler_->SetDeviceKind(record.kind);
}

void InputDevices::PollTrigger(const ControllerRecord& record, int32_t sdlAxis, AxisCode axis)
{
    // Triggers run from 0 to 32767 in SDL, which becomes 0 to 1.
    const float v =
        SDL_GameControllerGetAxis(record.controller, static_cast<SDL_GameControllerAxis>(sdlAxis)) / kAxisScale;
    if (handler_->OnAxis(axis, v))
        handler_->SetDeviceKind(record.kind);
}

void InputDevices::PollControllers()
{
    for (const auto& [id, record] : controllers_) {
        // Covers SDL's button numbers 0 to 14; those without a key of their own are skipped.
        for (int32_t button = 0; button < kControllerButtons; ++button) {
            const KeyCode key = GetControllerButtonKey(button);
            if (key != kNoKey &&
                SDL_GameControllerGetButton(record.controller, static_cast<SDL_GameControllerButton>(button)) != 0)
                handler_->OnPolledHeld(key);
        }
        PollStick(record, SDL_CONTROLLER_AXIS_LEFTX, kAxisLeftX);
        PollStick(record, SDL_CONTROLLER_AXIS_RIGHTX, kAxisRightX);
        PollTrigger(record, SDL_CONTROLLER_AXIS_TRIGGERLEFT, kAxisTriggerLeft);
        PollTrigger(record, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kAxisTriggerRight);
    }
}

void InputDevices::PollMouse(float step, const PointerView& view)
{
    // The position is not asked for here. It comes from the motion events already handled, so a
    // move that is being kept back does not shift this step's pointer.
    const uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
    if (windowFocused_) {
        for (const auto& [mask, key] : kMouseMasks) {
            if ((buttons & mask) != 0)
                handler_->OnPolledHeld(key);
        }
    }
    // Hover and the pointer position are sent on every step, with or without focus; only the held
    // buttons depend on it.
    handler_->OnAxis(kAxisMouseHover, 1.0f);
    const iRect& r = view.pixels;
    handler_->OnAxis(kAxisMouseX, MapPointer(mousePixelX_, r.x, r.width, view.visible.x, view.visible.width));
    handler_->OnAxis(kAxisMouseY, MapPointer(mousePixelY_, r.y, r.height, view.visible.y, view.visible.height));
    // Counts down to 0 and stays there until a mouse event sets it back to the full time.
    mouseActivityTimer_ = std::max(mouseActivityTimer_ - step, 0.0f);
}

// Answers whether the event was used. Other window events, key repeats and unknown event types
// give false.
bool InputDevices::HandleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            windowFocused_ = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            return true;
        }
        return false;
    case SDL_KEYDOWN:
        return HandleKey(event, true);
    case SDL_KEYUP:
        return HandleKey(event, false);
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        return HandlePointerEvent(event);
    case SDL_JOYDEVICEADDED:
        // For an added device SDL puts the device index in which, but for a removed one the
        // instance id. The two numbers are not interchangeable.
        return HandleJoystickAdded(event.jdevice.which);
    case SDL_JOYDEVICEREMOVED:
        return HandleJoystickRemoved(event.jdevice.which);
    case SDL_CONTROLLERBUTTONDOWN:
        return HandleControllerButton(event, true);
    case SDL_CONTROLLERBUTTONUP:
        return HandleControllerButton(event, false);
    default:
        return false;
    }
}

bool InputDevices::HandlePointerEvent(const SDL_Event& event)
{
    const bool button = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP;
    // A step's pointer is where its click ended: what the mouse does after a release waits for the
    // next step, so a click and the move away from it in one frame, or two clicks, keep their places.
    if (buttonReleased_ || !heldPointerEvents_.empty()) {
        // Later events queue behind those already waiting, which keeps their order. The answer is
        // the one the event would get if handled now: true, except for a button without a key.
        heldPointerEvents_.push_back(event);
        return !button || GetMouseButtonKey(event.button.button) != kNoKey;
    }
    switch (event.type) {
    case SDL_MOUSEMOTION:
        handler_->SetDeviceKind(DeviceKind::MouseAndKeyboard);
        mousePixelX_ = static_cast<float>(event.motion.x);
        mousePixelY_ = static_cast<float>(event.motion.y);
        mouseActivityTimer_ = kMouseActiveSeconds;
        return true;
    case SDL_MOUSEBUTTONDOWN:
        return HandleMouseButton(event, true);
    case SDL_MOUSEBUTTONUP:
        // Only a button that has a key closes the gate; releasing an unknown one holds nothing
        // back.
        buttonReleased_ = GetMouseButtonKey(event.button.button) != kNoKey;
        return HandleMouseButton(event, false);
    default:
        handler_->SetDeviceKind(DeviceKind::MouseAndKeyboard);
        // The default case is the wheel, the one event type left among those HandleEvent passes
        // on. Poll returns this axis to 0 after the update.
        handler_->OnAxis(kAxisMouseWheel, static_cast<float>(event.wheel.y));
        mouseActivityTimer_ = kMouseActiveSeconds;
        return true;
    }
}

void InputDevices::Hit(KeyCode key, bool down)
{
    if (down)
        handler_->OnInputDown(key);
    else
        handler_->OnInputUp(key);
}

bool InputDevices::HandleKey(const SDL_Event& event, bool down)
{
    // Held keys are reported by the poll; SDL's auto-repeat would press them again.
    if (down && event.key.repeat != 0)
        return false;
    const KeyCode key = ScancodeToKey(event.key.keysym.scancode);
    // A key without a code still counts as used, while the mouse and controller handlers answer
    // false in that case.
    if (key == kNoKey)
        return true;
    handler_->SetDeviceKind(DeviceKind::MouseAndKeyboard);
    Hit(key, down);
    return true;
}

bool InputDevices::HandleMouseButton(const SDL_Event& event, bool down)
{
    const KeyCode key = GetMouseButtonKey(event.button.button);
    if (key == kNoKey)
        return false;
    handler_->SetDeviceKind(DeviceKind::MouseAndKeyboard);
    Hit(key, down);
    mouseActivityTimer_ = kMouseActiveSeconds;
    return true;
}

bool InputDevices::HandleControllerButton(const SDL_Event& event, bool down)
{
    const KeyCode key = GetControllerButtonKey(event.cbutton.button);
    const auto it = controllers_.find(event.cbutton.which);
    if (key == kNoKey || it == controllers_.end())
        return false;
    handler_->SetDeviceKind(it->second.kind);
    Hit(key, down);
    // Rumble follows the controller whose button was last pressed or released.
    activeController_ = event.cbutton.which;
    return true;
}

bool InputDevices::HandleJoystickAdded(int32_t deviceIndex)
{
    // A joystick that SDL does not know as a controller, and for which the mapping file has no
    // line, is ignored.
    if (!AddJoystickMapping(deviceIndex))
        return false;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr)
        return false;
    // False here means that no record was stored, so nothing else would close the controller. A
    // missing haptic device is no failure.
    if (!OpenControllerHaptic(controller)) {
        SDL_GameControllerClose(controller);
        return false;
    }
    // A new controller becomes the rumble target at once, before any of its buttons is pressed.
    activeController_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    RaiseSystemEvent(&SystemEvents::ControllerConnected);
    return true;
}

bool InputDevices::HandleJoystickRemoved(int32_t instanceId)
{
    // Joysticks that were turned down when added have no record and end here. activeController_
    // may keep the removed id; Rumble then finds no record and does nothing.
    const auto it = controllers_.find(instanceId);
    if (it == controllers_.end())
        return false;
    CloseController(it->second);
    controllers_.erase(it);
    RaiseSystemEvent(&SystemEvents::ControllerDisconnected);
    return true;
}

void InputDevices::CloseController(ControllerRecord& record)
{
    // The haptic device was opened from the controller's joystick, so it is closed first. SDL must
    // still be running at this point, also when the destructor calls this.
    if (record.haptic != nullptr)
        SDL_HapticClose(record.haptic);
    SDL_GameControllerClose(record.controller);
    record.haptic = nullptr;
    record.controller = nullptr;
}

std::string InputDevices::FindGamepadMapping(const std::string& guid) const
{
    if (gamepadMappings_ == nullptr)
        return {};
    for (const std::string& line : gamepadMappings_->Lines()) {
        // A mapping line begins with the joystick's GUID, so comparing the start is enough; the
        // first match wins.
        if (line.starts_with(guid))
            return line;
    }
    return {};
}

bool InputDevices::AddJoystickMapping(int32_t deviceIndex)
{
    if (SDL_IsGameController(deviceIndex) == SDL_TRUE)
        return true;
    // Opened only to read the GUID. The text is copied into a string before the joystick is closed
    // again.
    SDL_Joystick* joystick = SDL_JoystickOpen(deviceIndex);
    if (joystick == nullptr)
        return false;
    const std::string mapping = FindGamepadMapping(GetJoystickGuid(joystick));
    SDL_JoystickClose(joystick);
    if (mapping.empty())
        return false;
    // If SDL cannot use the mapping, that shows as a null controller when HandleJoystickAdded
    // opens the device.
    SDL_GameControllerAddMapping(mapping.c_str());
    return true;
}

bool InputDevices::OpenControllerHaptic(SDL_GameController* controller)
{
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller);
    if (joystick == nullptr)
        return false;
    ControllerRecord record;
    const char* name = SDL_JoystickName(joystick);
    record.name = name != nullptr ? name : "";
    record.controller = controller;
    record.kind = FindControllerKind(GetJoystickGuid(joystick));
    SDL_ClearError();
    record.haptic = SDL_HapticOpenFromJoystick(joystick);
    // A device that cannot do simple rumble is closed and stored as null, which is what Rumble
    // tests.
    if (record.haptic != nullptr && SDL_HapticRumbleInit(record.haptic) != 0) {
        SDL_HapticClose(record.haptic);
        record.haptic = nullptr;
    }
    const int32_t id = SDL_JoystickInstanceID(joystick);
    // The same instance can be reported again. Its record is about to be replaced, so a different
    // haptic handle in it has to be closed now or it would be lost.
    const auto old = controllers_.find(id);
    if (old != controllers_.end() && old->second.haptic != nullptr && old->second.haptic != record.haptic)
        SDL_HapticClose(old->second.haptic);
    controllers_[id] = record;
    return true;
}

void InputDevices::Rumble(float strength, float seconds)
{
    const auto it = controllers_.find(activeController_);
    if (it == controllers_.end() || it->second.haptic == nullptr)
        return;
    // SDL takes whole milliseconds: 0.25 seconds become 250, and any fraction is cut off.
    SDL_HapticRumblePlay(it->second.haptic, strength, static_cast<Uint32>(seconds * 1000.0f));
}

std::string GetJoystickGuid(SDL_Joystick* joystick)
{
    // A GUID is written as 32 hex digits, plus the terminating zero.
    char text[33] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick), text, sizeof(text));
    return text;
}

std::unordered_map<std::string, std::string> LoadKeyDisplayNames()
{
    std::unordered_map<std::string, std::string> names;
    // kNoKey lies just past the last real code, so it serves as the end of the loop.
    for (KeyCode code = 0; code < kNoKey; ++code) {
        const int32_t scancode = KeyToScancode(code);
        if (scancode == kNoScancode)
            continue;
        const std::string name = GetKeyName(code);
        // Goes from the physical key to the character the current layout puts on it, so on a
        // French layout the key in the Q position is shown as A.
        const char* text = SDL_GetKeyName(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode)));
        if (!name.empty() && text != nullptr && text[0] != '\0')
            names.emplace(name, text);
    }
    return names;
}

// The surface borrows the pixels in rgba instead of copying them, so rgba must stay alive and
// unchanged in size until the surface is freed. Null comes back for missing pixels, a side outside
// 1 to 64, or a channel count outside 1 to 4.
SDL_Surface* MakeCursorSurface(int32_t width, int32_t height, int32_t channels, const uint8_t* pixels,
                               std::vector<uint8_t>& rgba)
{
    if (pixels == nullptr || width <= 0 || height <= 0 || width > kLargestCursorPixels ||
        height > kLargestCursorPixels || channels < 1 || channels > 4)
        return nullptr;
    // SDL's masks below describe 8-bit RGBA, so every other layout is widened into it.
    const auto count = static_cast<size_t>(width) * static_cast<size_t>(height);
    rgba.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* in = pixels + i * static_cast<size_t>(channels);
        uint8_t* out = rgba.data() + i * 4;
        // One channel is grey and two are grey with alpha: the pair 200, 128 becomes 200, 200,
        // 200, 128. Layouts without alpha, with one or three channels, become opaque.
        const bool grey = channels <= 2;
        out[0] = in[0];
        out[1] = grey ? in[0] : in[1];
        out[2] = grey ? in[0] : in[2];
        out[3] = channels == 2 ? in[1] : channels == 4 ? in[3] : 0xFF;
    }
    // The masks name red as the lowest byte, which matches the order written above on a
    // little-endian machine. A row is width * 4 bytes with no padding.
    return SDL_CreateRGBSurfaceFrom(rgba.data(), width, height, 32, width * 4, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
}

SDL_Cursor* CreateColorCursor(int32_t width, int32_t height, int32_t channels, const uint8_t* pixels, int32_t hotX,
                              int32_t hotY)
{
    // Declared before the surface and alive until the function returns, so the pixels outlast the
    // surface that points to them.
    std::vector<uint8_t> rgba;
    SDL_Surface* surface = MakeCursorSurface(width, height, channels, pixels, rgba);
    if (surface == nullptr)
        return nullptr;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotX, hotY);
    // The cursor does not need the surface once it has been made. The caller owns the cursor,
    // which is null if SDL could not create it.
    SDL_FreeSurface(surface);
    return cursor;
}

} // namespace qrn
