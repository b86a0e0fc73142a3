/*
 * Follows a key-binding request from a row's slot to the changed binding, and checks what is
 * refused on the way. A test sets the bindings, notes the device in use, asks for a slot and then
 * answers with an input, either handed straight to the capture or sent through content_.input. The
 * outcome is read back from the bindings, the cues, the popups and the change count, which the
 * fixture keeps and the table tests reset for each case. The device must be noted before the
 * answer, because the capture compares the input's class with it.
 */
#include "Game/Hud/Menus/KeyBindingCapture.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/UI/Label.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/Menus/KeyBindingActions.h"
#include "Game/Hud/Menus/MenuMessage.h"

#include "tests/Game/Hud/Menus/KeyBinding/KeyBindingFixture.h"

namespace qrn::key_binding_test {
namespace {

using KeyBindingCaptureTest = KeyBindingFixture;

TEST_F(KeyBindingCaptureTest, ACapturedInputReplacesTheSlotsBindingOrIsRefused)
{
    // Slots count only the bindings of the device's class: with keys in use slot 1 is Key.W and
    // slot 2 is Key.Up, while with a pad slot 1 is Gamepad.DpadUp.
    const std::vector<std::string> padWithTwoKeys{"Gamepad.DpadUp", "Key.W", "Key.Up"};
    // The expected outcomes differ in their traces: an accepted input plays kAccept, a cancelling
    // or unknown one plays kCancel, one of the wrong class or the pointer's button queues a popup
    // without a cue, and the key already in the slot leaves no trace at all.
    const struct
    {
        const char* name;
        std::vector<std::string> before;
        KeyBindingRequestKind kind;
        DeviceKind device;
        KeyCode pressed;
        // Order counts. The other class's bindings come first, then the two slots, so a pad button
        // put into [DpadUp, W, Up] gives [W, Up, X]. A third binding of the same class is dropped:
        // [W, Up, Numpad8] with C in slot 1 becomes [C, Up].
        std::vector<std::string> after;
        std::vector<std::string> cues;
        std::vector<std::string> popups;
    } cases[] = {
        {"slot 2 of [A, B]",
         padWithTwoKeys,
         SetSlot2,
         DeviceKind::MouseAndKeyboard,
         FindKeyCode("Key.C"),
         {"Gamepad.DpadUp", "Key.W", "Key.C"},
         {kAccept},
         {}},
        {"slot 1 of [A, B]",
         padWithTwoKeys,
         SetSlot1,
         DeviceKind::MouseAndKeyboard,
         FindKeyCode("Key.C"),
         {"Gamepad.DpadUp", "Key.C", "Key.Up"},
         {kAccept},
         {}},
        {"three keys, slot 1",
         {"Key.W", "Key.Up", "Key.Numpad8"},
         SetSlot1,
         DeviceKind::MouseAndKeyboard,
         FindKeyCode("Key.C"),
         {"Key.C", "Key.Up"},
         {kAccept},
         {}},
        {"three keys, slot 2",
         {"Key.W", "Key.Up", "Key.Numpad8"},
         SetSlot2,
         DeviceKind::MouseAndKeyboard,
         FindKeyCode("Key.C"),
         {"Key.W", "Key.C"},
         {kAccept},
         {}},
        {"an unbound slot 2",
         {"Key.W"},
         SetSlot2,
         DeviceKind::MouseAndKeyboard,
         FindKeyCode("Key.C"),
         {"Key.W", "Key.C"},
         {kAccept},
         {}},
        {"the key already in the slot",
         padWithTwoKeys,
         SetSlot1,
         DeviceKind::MouseAndKeyboard,
         FindKeyCode("Key.W"),
         padWithTwoKeys,
         {},
         {}},
        {"a cancel_or_pause key",
         padWithTwoKeys,
         SetSlot1,
         DeviceKind::MouseAndKeyboard,
         FindKeyCode("Key.Escape"),
         padWithTwoKeys,
         {kCancel},
         {}},
        {"a menu_pause key",
         padWithTwoKeys,
         SetSlot2,
         DeviceKind::MouseAndKeyboard,
         FindKeyCode("Key.Pause"),
         padWithTwoKeys,
         {kCancel},
         {}},
        {"a key with a pad in use",
         padWithTwoKeys,
         SetSlot1,
         DeviceKind::GamepadXbox,
         FindKeyCode("Key.C"),
         padWithTwoKeys,
         {},
         {kWrongInput}},
        {"a pad button with keys in use",
         padWithTwoKeys,
         SetSlot1,
         DeviceKind::MouseAndKeyboard,
         FindKeyCode("Gamepad.X"),
         padWithTwoKeys,
         {},
         {kWrongInput}},
        {"a pad button with a pad in use",
         padWithTwoKeys,
         SetSlot1,
         DeviceKind::GamepadXbox,
         FindKeyCode("Gamepad.X"),
         {"Key.W", "Key.Up", "Gamepad.X"},
         {kAccept},
         {}},
        {"the pointer's main button",
         padWithTwoKeys,
         SetSlot1,
         DeviceKind::MouseAndKeyboard,
         kKeyMouseLeft,
         padWithTwoKeys,
         {},
         {kPointerRefused}},
        {"another mouse button",
         padWithTwoKeys,
         SetSlot2,
         DeviceKind::MouseAndKeyboard,
         kKeyMouseRight,
         {"Gamepad.DpadUp", "Key.W", "Mouse.Right"},
         {kAccept},
         {}},
        {"an unknown input",
         padWithTwoKeys,
         SetSlot1,
         DeviceKind::MouseAndKeyboard,
         kNoKey + 1000,
         padWithTwoKeys,
         {kCancel},
         {}},
        {"an unknown input into an unbound slot",
         {},
         SetSlot1,
         DeviceKind::MouseAndKeyboard,
         kNoKey + 1000,
         {},
         {kCancel},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetBindings("move_up", c.before);
        sound_.calls.clear();
        // Assigned in place, so the global queue pointer that the fixture set to popups_ stays
        // valid.
        popups_ = PopupQueue();
        changed_ = 0;
        capture_->bindingsChanged = false;
        // The last case's input is let go.
        Step();
        Step();
        UseDevice(c.device);
        // The device is passed again because Ask uses it to look up what the slot holds now; the
        // capture itself goes by the device noted through UseDevice.
        Ask(c.kind, "move_up", c.device);
        ASSERT_TRUE(capture_->IsWaiting());
        // Handed straight to the capture, past content_.input, so that a code such as kNoKey +
        // 1000 can be tried as well.
        capture_->OnRawInput(c.pressed);

        EXPECT_EQ(Bindings("move_up"), c.after);
        EXPECT_EQ(Cues(), c.cues);
        EXPECT_EQ(PopupTitles(), c.popups);
        // Derived from the table: when after equals before, neither the change signal nor the flag
        // for saving may be raised, whatever cue or popup came of it.
        const bool changed = c.after != c.before;
        EXPECT_EQ(changed_, changed ? 1 : 0);
        EXPECT_EQ(capture_->bindingsChanged, changed);
        // Whatever came of it, the request is over and the message leaves.
        EXPECT_EQ(capture_->request, nullptr);
        // The request is dropped at once, but the message outlives it until an update finds it
        // closed; hence both are checked apart.
        ASSERT_NE(capture_->message, nullptr);
        EXPECT_TRUE(capture_->message->closed || capture_->message->IsClosing());
        Step();
        // Returns false once no message shows, and this same call lets go of the finished message.
        EXPECT_FALSE(capture_->Update(FrameParams{kStep, kStep, false}));
        EXPECT_EQ(capture_->message, nullptr);
    }
}

TEST_F(KeyBindingCaptureTest, ClearingRemovesTheSlotsBindingOfTheClassInUseOnly)
{
    const std::vector<std::string> before{"Gamepad.DpadUp", "Key.W", "Key.Up"};
    // The binding is spelled out for each case instead of being read with Slot, which returns only
    // bindings of the device's class and so could not produce the two mismatched cases.
    const struct
    {
        const char* name;
        KeyBindingRequestKind kind;
        DeviceKind device;
        std::string binding; // given as the slot's
        std::vector<std::string> after;
    } cases[] = {
        {"slot 1 with keys", ClearSlot1, DeviceKind::MouseAndKeyboard, "Key.W", {"Gamepad.DpadUp", "Key.Up"}},
        {"slot 2 with keys", ClearSlot2, DeviceKind::MouseAndKeyboard, "Key.Up", {"Gamepad.DpadUp", "Key.W"}},
        {"slot 1 with a pad", ClearSlot1, DeviceKind::GamepadPlaystation, "Gamepad.DpadUp", {"Key.W", "Key.Up"}},
        {"a pad binding with keys in use", ClearSlot1, DeviceKind::MouseAndKeyboard, "Gamepad.DpadUp", before},
        {"a key with a pad in use", ClearSlot2, DeviceKind::GamepadXbox, "Key.Up", before},
        {"an unbound slot", ClearSlot2, DeviceKind::MouseAndKeyboard, "", before},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetBindings("move_up", before);
        sound_.calls.clear();
        changed_ = 0;
        capture_->bindingsChanged = false;
        UseDevice(c.device);
        // Called directly with the slot's binding and the other slot's. "Key.Other" is not bound
        // to move_up, so it must have no influence on the result.
        capture_->OnKeyBindingRequest(c.kind, "move_up", c.binding, "Key.Other");
        const bool changed = c.after != before;
        EXPECT_EQ(Bindings("move_up"), c.after);
        EXPECT_EQ(changed_, changed ? 1 : 0);
        EXPECT_EQ(capture_->bindingsChanged, changed);
        // The accept cue belongs to a real removal; a clear that changes nothing stays silent.
        EXPECT_EQ(Cues(), changed ? std::vector<std::string>{kAccept} : std::vector<std::string>{});
        // A clear asks for no input.
        EXPECT_EQ(capture_->message, nullptr);
        EXPECT_EQ(capture_->request, nullptr);
    }
}

TEST_F(KeyBindingCaptureTest, TheMessageAsksForTheDeviceInUseAndTakesAllInputWhileItShows)
{
    const struct
    {
        DeviceKind device;
        const char* title;
        const char* text;
    } cases[] = {{DeviceKind::MouseAndKeyboard, "Press a key", "Or Escape to keep it"},
                 {DeviceKind::GamepadXbox, "Press a button", "Or Start to keep it"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        UseDevice(c.device);
        Ask(SetSlot1, "move_up", c.device);
        ASSERT_NE(capture_->message, nullptr);
        // The texts come from the fixture's language file, where keyboard and gamepad have
        // separate entries; the class of the noted device picks between them.
        EXPECT_EQ(capture_->message->FindCardLabel(MenuMessage::kHeader)->BuildText(), c.title);
        EXPECT_EQ(capture_->message->FindCardLabel(MenuMessage::kMediumText)->BuildText(), c.text);
        const std::vector<std::string> dump = capture_->Dump();
        EXPECT_TRUE(std::any_of(dump.begin(), dump.end(), [&c](const std::string& line) {
            return line.find("text=\"" + std::string(c.title) + "\"") != std::string::npos;
        }));
        EXPECT_EQ(capture_->request->kind, SetSlot1);
        EXPECT_EQ(capture_->request->action, "move_up");

        UserInput input;
        // A kind that differs from both cases' devices, so that the check of lastDeviceKind below
        // would show it if the capture had noted this event.
        input.deviceKind = DeviceKind::Touchscreen;
        input.GetAction("menu_info").Press();
        EXPECT_TRUE(capture_->HandleInput(input));
        // The message uses up the press, so whatever handles this input afterwards no longer sees
        // it.
        EXPECT_FALSE(input.IsPressed("menu_info"));
        // The device of an event the message took is not the one the capture checks against.
        EXPECT_EQ(capture_->lastDeviceKind, c.device);
        EXPECT_TRUE(capture_->Update(FrameParams{kStep, kStep, false}));
        Step();
        // Ends the wait in both cases. With a pad in use Escape is also a key of the wrong class,
        // but the test only needs the request to be over and does not check how it was refused.
        capture_->OnRawInput(FindKeyCode("Key.Escape"));
        Step();
        EXPECT_FALSE(capture_->Update(FrameParams{kStep, kStep, false}));
        // The same event is no longer taken once the message has gone, so input reaches the menu
        // again.
        EXPECT_FALSE(capture_->HandleInput(input));
        EXPECT_TRUE(capture_->Dump().empty());
    }
}

TEST_F(KeyBindingCaptureTest, InputsDownWhenTheCaptureBeganAreIgnoredUntilLetGo)
{
    SetBindings("move_up", {"Gamepad.DpadUp", "Key.W"});
    UseDevice(DeviceKind::GamepadXbox);
    // The stick is pushed down and the button that asks goes down in the same step.
    const std::string stick = GetKeyName(GetDirectionKey(kAxisLeftY - kAxisLeftX, -1.0f));
    ASSERT_FALSE(stick.empty());
    content_.input.OnStickDirections(kAxisLeftX, 0.0f, kAxisLeftY, -1.0f);
    // This button is not released anywhere in the test, so it also has to stay ignored to the end.
    content_.input.OnInputDown(kKeyGamepadA);
    Ask(SetSlot1, "move_up", DeviceKind::GamepadXbox);
    Step();
    // The stick stays pushed: its press comes again every step and is not taken.
    for (int i = 0; i < 3; ++i) {
        // Repeats the push without a return to the centre, which must not pass for a new press.
        content_.input.OnStickDirections(kAxisLeftX, 0.0f, kAxisLeftY, -1.0f);
        Step();
        ASSERT_TRUE(capture_->IsWaiting());
    }
    EXPECT_EQ(Bindings("move_up"), (std::vector<std::string>{"Gamepad.DpadUp", "Key.W"}));
    // Let go for a step, then pushed again: now it answers.
    content_.input.OnStickDirections(kAxisLeftX, 0.0f, kAxisLeftY, 0.0f);
    // The centred stick has to last through an input step before the next push counts as new.
    Step();
    ASSERT_TRUE(capture_->IsWaiting());
    content_.input.OnStickDirections(kAxisLeftX, 0.0f, kAxisLeftY, -1.0f);
    // Checked without another step: the push answers the request from within OnStickDirections.
    EXPECT_FALSE(capture_->IsWaiting());
    // The stick replaces Gamepad.DpadUp in the pad's slot 1, and Key.W, being of the other class,
    // moves to the front.
    EXPECT_EQ(Bindings("move_up"), (std::vector<std::string>{"Key.W", stick}));
}

TEST_F(KeyBindingCaptureTest, AKeyPressedAfterTheRequestAnswersIt)
{
    SetBindings("move_up", {"Key.W", "Key.Up"});
    // Return goes down and up in a step that is complete before the request, so it is neither held
    // nor new when the capture begins.
    Tap(FindKeyCode("Key.Return"));
    Ask(SetSlot1, "move_up", DeviceKind::MouseAndKeyboard);
    Step();
    // The key that asked does not answer again; the next key does.
    Tap(FindKeyCode("Key.I"));
    EXPECT_FALSE(capture_->IsWaiting());
    EXPECT_EQ(Bindings("move_up"), (std::vector<std::string>{"Key.I", "Key.Up"}));
}

TEST_F(KeyBindingCaptureTest, ControlsAreSavedOnlyAfterAChangeAndResetToTheShippedOnes)
{
    auto loaded = CreateControlsContext();
    loaded->Load();
    // From here on the name "controls" leads to the loaded context, so Bindings and the capture
    // work on the shipped file's values and order, as the next assertion confirms.
    content_.input.AddContext(loaded);
    ASSERT_EQ(Bindings("move_up"), (std::vector<std::string>{"Key.W", "Key.Up", "Gamepad.DpadUp"}));

    // Loading wrote the player's copy; without a change of the menu's it stays as it is.
    std::vector<std::string> loadedLines;
    ASSERT_GT(FileHandler::ReadLines("controls.cfg", loadedLines, FileHandler::SaveRoot, false), 0u);
    // A change made elsewhere is not the menu's to save.
    loaded->AddBinding("camera_up", "Key.Numpad8");
    EXPECT_FALSE(capture_->SaveControls());
    std::vector<std::string> lines;
    FileHandler::ReadLines("controls.cfg", lines, FileHandler::SaveRoot, false);
    EXPECT_EQ(lines, loadedLines);

    UseDevice(DeviceKind::MouseAndKeyboard);
    Ask(SetSlot1, "move_up", DeviceKind::MouseAndKeyboard);
    Step();
    Tap(FindKeyCode("Key.I"));
    EXPECT_TRUE(capture_->SaveControls());
    lines.clear();
    ASSERT_GT(FileHandler::ReadLines("controls.cfg", lines, FileHandler::SaveRoot, false), 0u);
    // The file keeps the order that the capture left: Key.I took the place of Key.W in slot 1, and
    // the pad binding, last in the shipped file, now stands before the keys.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "move_up = Gamepad.DpadUp, Key.I, Key.Up"), lines.end());

    // The captured key has already raised the signal; counting from zero shows that the reset
    // raises it exactly once more.
    changed_ = 0;
    capture_->ResetControls();
    EXPECT_EQ(Bindings("move_up"), (std::vector<std::string>{"Key.W", "Key.Up", "Gamepad.DpadUp"}));
    EXPECT_EQ(changed_, 1);
}

TEST_F(KeyBindingCaptureTest, BindableRowsFollowTheMenuSwitches)
{
    MenuDefinition menus;
    menus.InputShowPreviousActions = false;
    menus.InputShowQuickActions = false;
    menus.MiniMapToggleInput = false;
    menus.EnableZoom = false;
    // The 14 rows that do not depend on the four switches, compared in the order shown.
    const std::vector<std::string> always{"move_up",     "move_down",   "move_left",    "move_right",    "camera_up",
                                          "camera_down", "camera_left", "camera_right", "activate",      "cancel",
                                          "skip",        "end_turn",    "next_action",  "next_character"};
    EXPECT_EQ(GetShownBindableActions(menus), always);

    menus.InputShowPreviousActions = true;
    menus.InputShowQuickActions = true;
    menus.MiniMapToggleInput = true;
    menus.EnableZoom = true;
    const std::vector<std::string> all = GetShownBindableActions(menus);
    // The switches add 15 rows to the 14. This is an assertion because the checks below index up
    // to 28.
    ASSERT_EQ(all.size(), 29u);
    // Optional rows are inserted among the fixed ones, not appended: index 13 held next_character
    // with the switches off and now holds prev_action.
    EXPECT_EQ(all[13], "prev_action");
    EXPECT_EQ(all[14], "select_action_1");
    EXPECT_EQ(all[20], "prev_character");
    EXPECT_EQ(all[24], "select_character_4");
    EXPECT_EQ(all[25], "minimap");
    EXPECT_EQ(all[28], "camera_zoom_reset");
    // Text keys are built from the action's name with a common prefix, and the description adds
    // "_desc"; a language file needs entries under both.
    EXPECT_EQ(GetBindableActionTextKey("move_up"), "menu_options_input_move_up");
    EXPECT_EQ(GetBindableActionDescriptionKey("move_up"), "menu_options_input_move_up_desc");
}

} // namespace
} // namespace qrn::key_binding_test
