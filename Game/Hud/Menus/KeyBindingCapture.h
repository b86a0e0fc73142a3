#pragma once
// The options menu's side of key binding: a row's request to set a slot opens a "press a key"
// message and waits for the next device input, which is checked and written into the "controls"
// input context in place of the slot's binding; a request to clear a slot removes its binding.
// Every change raises the program's bindings-changed event, so that prompts rebuild, and marks
// the controls for saving when the menu closes. The menu owns one capture and hands it its
// input, update and draw first.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Hud/Menus/KeyBindingRequest.h"

namespace qrn {

class InputContext;
class MenuComponents;
class MenuMessage;
class PopupQueue;
struct FrameParams;
struct RenderContext;

class KeyBindingCapture
{
public:
    static constexpr const char* kContext = "controls";
    static constexpr const char* kCancelOrPauseAction = "cancel_or_pause";
    static constexpr const char* kPauseAction = "menu_pause";
    // The pointer's main button: its first binding is never given to another action.
    static constexpr const char* kPointerAction = "mouse_left";
    static constexpr const char* kWaitTitleKeyboard = "popup_press_input_title_keyboard";
    static constexpr const char* kWaitTextKeyboard = "popup_press_input_text_keyboard";
    static constexpr const char* kWaitTitleGamepad = "popup_press_input_title_gamepad";
    static constexpr const char* kWaitTextGamepad = "popup_press_input_text_gamepad";
    static constexpr const char* kPointerRefusedTitle = "popup_error_mouse_left_title";
    static constexpr const char* kPointerRefusedText = "popup_error_mouse_left_text";
    static constexpr const char* kWrongInputTitle = "popup_wrong_input_type_title";
    static constexpr const char* kWrongInputText = "popup_wrong_input_type_text";

    // Listens to the press and input events of the components' input handler. Refusals are
    // queued on popups, or on the program's queue when it is null.
    explicit KeyBindingCapture(MenuComponents* components, PopupQueue* popups = nullptr);
    ~KeyBindingCapture();
    KeyBindingCapture(const KeyBindingCapture&) = delete;
    KeyBindingCapture& operator=(const KeyBindingCapture&) = delete;

    // The function the menu gives its key-binding rows; it calls OnKeyBindingRequest.
    KeyBindingRequestFunction MakeRequestFunction();
    void OnKeyBindingRequest(KeyBindingRequestKind kind, const std::string& action, const std::string& binding,
                             const std::string& otherBinding);
    // A device input went down.
    void OnRawInput(int32_t inputId);
    void ApplyCapturedBinding();

    // While the message shows it takes every input (true); otherwise it notes the input's device
    // and leaves the input to the menu (false).
    bool HandleInput(UserInput& input);
    // True while the message shows: the menu updates nothing else. A closed message is dropped.
    bool Update(const FrameParams& params);
    // True when it drew the message, which is then all the menu draws.
    bool Draw(RenderContext& context);

    // The message's items as UI dump lines under "key_capture"; none while it does not show.
    std::vector<std::string> Dump() const;

    // The shipped bindings again (the options reset).
    void ResetControls();
    // Writes the controls file when a binding changed; true when it was written.
    bool SaveControls();

    bool IsWaiting() const { return message != nullptr && request != nullptr; }

    MenuComponents* components;
    PopupQueue* popups; // not owned; null is the program's queue
    DeviceKind lastDeviceKind = DeviceKind::MouseAndKeyboard;
    bool bindingsChanged = false;
    std::unique_ptr<KeyBindingRequest> request;
    std::shared_ptr<MenuMessage> message;

private:
    InputContext* Controls() const;
    bool IsPadMode() const { return IsGamepadKind(lastDeviceKind); }
    bool IsBoundTo(const char* action, const std::string& name) const;
    void MarkChanged();
    void PlayCue(const std::string& cue) const;
    void ShowRefusal(const char* textKey, const char* titleKey) const;
    // Ends one input step: inputs held since the capture began and not pressed again are free.
    void OnInputStep();

    // Inputs whose press arrived in this and the previous input step. Analogue inputs are pressed
    // again every step they are held, so a capture ignores those held when it began until they
    // are let go.
    std::set<int32_t> pressedThisStep_;
    std::set<int32_t> pressedLastStep_;
    std::set<int32_t> heldAtStart_;
    EventConnection pressConnection_;
    EventConnection stepConnection_;
};

} // namespace qrn
