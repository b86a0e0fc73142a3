#pragma once
// The key-binding tests' world: the popup layouts and a key-binding row layout, the texts of the
// capture's message and refusals, a shipped controls file, and a capture over the prompt content's
// "controls" context with a recording sound player and the program's popup queue.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Input/BindingClass.h"
#include "Framework/Code/Common/Input/InputNames.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Hud/Menus/KeyBindingCapture.h"

#include "tests/Game/Hud/Menus/KeyBinding/KeyBindingRowLayout.h"
#include "tests/Game/Hud/PopupLayouts.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/PromptContent.h"
#include "tests/Support/RecordingSoundPlayer.h"

namespace qrn::key_binding_test {

using enum KeyBindingRequestKind;

inline constexpr float kStep = 1.0f / 60.0f;
inline constexpr const char* kAccept = "menu_ok";
inline constexpr const char* kCancel = "menu_cancel";
inline constexpr const char* kWrongInput = "Wrong input";
inline constexpr const char* kPointerRefused = "Not the pointer";

inline void WriteKeyBindingContent(const std::string& dir)
{
    test::WritePopupLayouts(dir, false);
    test::WriteKeyBindingRowLayout(dir);
    test::WriteContentFile(dir, "en_keys.csv",
                           "popup_press_input_title_keyboard\tPress a key\n"
                           "popup_press_input_text_keyboard\tOr Escape to keep it\n"
                           "popup_press_input_title_gamepad\tPress a button\n"
                           "popup_press_input_text_gamepad\tOr Start to keep it\n"
                           "popup_wrong_input_type_title\tWrong input\n"
                           "popup_wrong_input_type_text\tUse the device in use\n"
                           "popup_error_mouse_left_title\tNot the pointer\n"
                           "popup_error_mouse_left_text\tThe pointer needs it\n");
    test::WriteContentFile(dir, "Config/default_controls.cfg",
                           "version = 1.0\n"
                           "move_up = Key.W, Key.Up, Gamepad.DpadUp\n"
                           "camera_up = Key.I\n"
                           "cancel_or_pause = Key.Escape, Gamepad.B, Gamepad.Start\n");
}

// A capture over a "controls" context that, besides the prompt content's menu bindings, has
// cancel_or_pause = Key.Escape, Gamepad.B; menu_pause = Key.Pause, Gamepad.Start;
// mouse_left = Mouse.Left; the popups go to the program's queue.
class KeyBindingFixture : public ::testing::Test
{
protected:
    KeyBindingFixture()
    {
        MenuItem::RegisterBuiltinTypes();
        content_.components.sound = &sound_;
        PopupQueue::SetGlobal(&popups_);
        Controls().AddBindings("cancel_or_pause", {"Key.Escape", "Gamepad.B"});
        Controls().AddBindings("menu_pause", {"Key.Pause", "Gamepad.Start"});
        Controls().AddBinding("mouse_left", "Mouse.Left");
        content_.input.PushContext("controls");
        changes_ = content_.events.ControlsChanged.Connect([this] { ++changed_; });
        capture_ = std::make_unique<KeyBindingCapture>(&content_.components);
    }
    ~KeyBindingFixture() override
    {
        capture_.reset();
        PopupQueue::SetGlobal(nullptr);
    }

    InputContext& Controls() { return *content_.input.GetContext("controls"); }
    std::vector<std::string> Bindings(const std::string& action)
    {
        std::vector<std::string> bindings;
        Controls().GetBindings(action, bindings);
        return bindings;
    }
    void SetBindings(const std::string& action, const std::vector<std::string>& bindings)
    {
        for (const std::string& binding : Bindings(action))
            Controls().RemoveBinding(action, binding);
        Controls().AddBindings(action, bindings);
    }
    // The index-th binding of the device's class, as a row's slot shows it.
    std::string Slot(const std::string& action, DeviceKind device, size_t index)
    {
        std::vector<std::string> own;
        for (const std::string& binding : Bindings(action))
            if (IsGamepadBinding(binding) == IsGamepadKind(device))
                own.push_back(binding);
        return index < own.size() ? own[index] : std::string();
    }
    // What the menu's input pass does: the capture notes the device of each event.
    void UseDevice(DeviceKind device)
    {
        UserInput input;
        input.deviceKind = device;
        EXPECT_FALSE(capture_->HandleInput(input));
    }
    // A row of the action asks for its slot 1 or 2 (SetSlot1 / SetSlot2 or the clear kinds).
    void Ask(KeyBindingRequestKind kind, const std::string& action, DeviceKind device)
    {
        const bool second = kind == SetSlot2 || kind == ClearSlot2;
        capture_->MakeRequestFunction()(kind, action, Slot(action, device, second ? 1 : 0),
                                        Slot(action, device, second ? 0 : 1));
    }
    // One input step in which the input goes down (released at once).
    void Tap(KeyCode code)
    {
        content_.input.OnInputDown(code);
        content_.input.OnInputUp(code);
        content_.input.Update(kStep);
    }
    void Step() { content_.input.Update(kStep); }
    std::vector<std::string> Cues() const
    {
        std::vector<std::string> cues;
        for (const auto& call : sound_.calls)
            cues.push_back(call.cue);
        return cues;
    }
    std::vector<std::string> PopupTitles() const
    {
        std::vector<std::string> titles;
        for (const auto& popup : popups_.GetPopups())
            titles.push_back(std::dynamic_pointer_cast<BasicPopup>(popup)->title);
        return titles;
    }

    test::DesignViewScope view_;
    test::PromptContent content_{WriteKeyBindingContent};
    test::RecordingSoundPlayer sound_;
    PopupQueue popups_;
    int changed_ = 0;
    EventConnection changes_;
    std::unique_ptr<KeyBindingCapture> capture_;
};

} // namespace qrn::key_binding_test
