/*
 * Checks the key-binding rows of the options menu by driving them directly, without the menu
 * around them. The fixture builds the rows over a prompt bar and hands them a request function
 * that only records what a row asks for. Tests feed input, button activations or prompt callbacks
 * into a row, then compare its focus, the prompts' visibility and the recorded requests. The last
 * test swaps the recorder for the real capture, so a request there does change the stored
 * bindings.
 */
#include "Game/Hud/Menus/OptionsKeyBinding.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/Indicator.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Definitions/Mission/MenuDefinition.h"

#include "tests/Game/Hud/Menus/KeyBinding/KeyBindingFixture.h"

namespace qrn::key_binding_test {
namespace {

// One call of the request function, kept by value so a test can compare it after the row has moved
// on. The binding is the one in the slot asked for, and the other binding is what the opposite
// slot shows.
struct Request
{
    KeyBindingRequestKind kind;
    std::string action;
    std::string binding;
    std::string otherBinding;

    // Member-wise equality, which lets whole vectors of requests be compared with the expected
    // ones.
    bool operator==(const Request&) const = default;
};

// GoogleTest finds this by argument lookup and uses it to print a request when a comparison fails,
// so it has to stay in the namespace of the type.
std::ostream& operator<<(std::ostream& out, const Request& r)
{
    return out << ToNumber(r.kind) << " " << r.action << " [" << r.binding << "] [" << r.otherBinding << "]";
}

// The rows of the input category with every switch off (14 rows, "move_up" first, "move_down"
// second), over a bar laid out as the options menu lays out its own: back, reset, two hidden.
class OptionsKeyBindingTest : public KeyBindingFixture
{
protected:
    OptionsKeyBindingTest()
    {
        // The pad binding comes first in one list and last in the other, so a slot can't be filled
        // by plain list position. For the keyboard, move_up has to give Key.W and Key.Up although
        // they are entries 1 and 2.
        SetBindings("move_up", {"Gamepad.DpadUp", "Key.W", "Key.Up"});
        SetBindings("move_down", {"Key.S", "Key.Down", "Gamepad.DpadDown"});
        // The bar must exist before the rows are created, because they receive it as a raw
        // pointer.
        bar_ = std::make_shared<IndicatorBar>(&content_.components, nullptr, MenuItemDescription(), SpriteRef());
        bar_->entries = {IndicatorBarEntry::MakeCancel([] {}),
                         IndicatorBarEntry("menu_sell", "menu_options_reset", [] {}), IndicatorBarEntry(),
                         IndicatorBarEntry()};
        bar_->entries[2].hidden = bar_->entries[3].hidden = true;
        menus_.InputShowPreviousActions = false;
        menus_.InputShowQuickActions = false;
        menus_.MiniMapToggleInput = false;
        menus_.EnableZoom = false;
        rows_ = CreateKeyBindingRows(&content_.components, menus_, Recorder(), bar_.get());
    }

    // The returned function captures the fixture, so it may be called only while the fixture
    // lives.
    KeyBindingRequestFunction Recorder()
    {
        return [this](KeyBindingRequestKind kind, const std::string& action, const std::string& binding,
                      const std::string& otherBinding) {
            requests_.push_back({kind, action, binding, otherBinding});
        };
    }
    // A bad index or a row of another type throws here and fails the test, instead of handing back
    // a wrong reference.
    OptionsKeyBinding& Row(size_t index) { return dynamic_cast<OptionsKeyBinding&>(*rows_.at(index)); }
    // Sends one input to the row and returns whether the row used it. A null action presses
    // nothing and only tells the row which device is in use.
    static bool Press(OptionsKeyBinding& row, const char* action, DeviceKind device = DeviceKind::MouseAndKeyboard)
    {
        UserInput input;
        input.deviceKind = device;
        if (action != nullptr)
            input.GetAction(action).Press();
        return row.HandleInput(input);
    }
    // Focus flags in the order row button, slot 1, slot 2; the expected vectors below rely on this
    // order.
    static std::vector<bool> Focus(const OptionsKeyBinding& row)
    {
        return {row.rowButton->IsFocused(), row.IsSlotFocused(0), row.IsSlotFocused(1)};
    }
    // Entry 0, the back prompt, is left out. The values stand for reset, set and clear, in that
    // order.
    std::vector<bool> PromptsHidden() const
    {
        return {bar_->entries[1].hidden, bar_->entries[2].hidden, bar_->entries[3].hidden};
    }

    MenuDefinition menus_;
    // Declared before the rows so that it is destroyed after them, as they hold a raw pointer to
    // it.
    std::shared_ptr<IndicatorBar> bar_;
    std::vector<std::shared_ptr<OptionsMenuItem>> rows_;
    std::vector<Request> requests_;
};

TEST_F(OptionsKeyBindingTest, RowsOfTheShownActionsShowTheirTextsAndTwoBindingsOfTheDeviceInUse)
{
    ASSERT_EQ(rows_.size(), 14u);
    OptionsKeyBinding& up = Row(0);
    EXPECT_EQ(up.action, "move_up");
    ASSERT_NE(up.headerLabel, nullptr);
    EXPECT_EQ(up.headerLabel->textKey, "menu_options_input_move_up");
    EXPECT_EQ(up.descriptionKey, "menu_options_input_move_up_desc");
    ASSERT_NE(up.rowButton, nullptr);
    ASSERT_NE(up.slotButtons[0], nullptr);
    ASSERT_NE(up.slotButtons[1], nullptr);
    EXPECT_EQ(up.SlotBinding(0), "Key.W");
    EXPECT_EQ(up.SlotBinding(1), "Key.Up");
    for (const auto& labels : up.actionLabels)
        for (const Label* label : labels)
            ASSERT_NE(label, nullptr);

    // The first update with bindings known hides the action labels; the glyphs stand in the slots.
    EXPECT_FALSE(up.actionLabels[0][0]->hidden);
    up.Update(FrameParams{kStep, kStep, false});
    for (const auto& labels : up.actionLabels)
        for (const Label* label : labels)
            EXPECT_TRUE(label->hidden);
    const fpRect& slot = up.slotButtons[1]->screenRect;
    // The glyph is placed by its centre: in a slot 190 x 48 that is 95 right of and 24 below the
    // slot's corner.
    EXPECT_FLOAT_EQ(up.indicators[1]->position.x, slot.x + slot.width / 2);
    EXPECT_FLOAT_EQ(up.indicators[1]->position.y, slot.y + slot.height / 2);

    // A pad in use: the slots show its bindings, the second one unbound.
    Press(up, nullptr, DeviceKind::GamepadXbox);
    EXPECT_EQ(up.SlotBinding(0), "Gamepad.DpadUp");
    EXPECT_EQ(up.SlotBinding(1), "");

    // The switches are read when rows are created, so the count needs a new set: the four of them
    // together add 15 rows to the 14.
    menus_.InputShowPreviousActions = menus_.InputShowQuickActions = true;
    menus_.MiniMapToggleInput = menus_.EnableZoom = true;
    EXPECT_EQ(CreateKeyBindingRows(&content_.components, menus_, Recorder(), bar_.get()).size(), 29u);
}

TEST_F(OptionsKeyBindingTest, FocusEntersTheRowOnItsFirstSlotWithTheSetAndClearPrompts)
{
    OptionsKeyBinding& up = Row(0);
    EXPECT_EQ(PromptsHidden(), (std::vector<bool>{false, true, true}));
    up.OnFocus();
    EXPECT_TRUE(up.IsActive());
    EXPECT_TRUE(up.IsFocused());
    // Focusing the row passes the focus on to the first slot, so the row button itself reports
    // none.
    EXPECT_EQ(Focus(up), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(up.slotSelected, (std::array<bool, 2>{true, false}));
    EXPECT_EQ(PromptsHidden(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(bar_->entries[2].actionName, "menu_accept");
    EXPECT_STREQ(bar_->entries[2].textKey, "menu_options_set_input");
    EXPECT_EQ(bar_->entries[3].actionName, "menu_info");
    EXPECT_STREQ(bar_->entries[3].textKey, "menu_options_clear_input");

    // The set prompt asks for the focused slot.
    bar_->entries[2].onActivate();
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0], (Request{SetSlot1, "move_up", "Key.W", "Key.Up"}));

    up.OnUnfocus();
    EXPECT_FALSE(up.IsFocused());
    EXPECT_EQ(Focus(up), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(up.slotSelected, (std::array<bool, 2>{false, false}));
    EXPECT_EQ(PromptsHidden(), (std::vector<bool>{false, true, true}));
    // A prompt left over from a freed row calls nothing.
    const std::function<void()> stale = bar_->entries[3].onActivate;
    // This frees the row, so the reference to it must not be used below. The callback was copied
    // out beforehand and is what remains to be called.
    rows_.clear();
    stale();
    EXPECT_EQ(requests_.size(), 1u);
}

TEST_F(OptionsKeyBindingTest, KeysMoveBetweenTheSlotsAndAskForTheFocusedOne)
{
    OptionsKeyBinding& up = Row(0);
    up.OnFocus();
    // The steps run in order on one row, each starting from the focus the last one left. A second
    // menu_right stays on slot 2 but still counts as used, while menu_down is reported unused and
    // leaves the focus alone.
    const struct
    {
        const char* action;
        bool used;
        std::vector<bool> focus; // row button, slot 1, slot 2
        std::vector<Request> requests;
    } steps[] = {
        {"menu_accept", true, {false, true, false}, {{SetSlot1, "move_up", "Key.W", "Key.Up"}}},
        {"menu_right", true, {false, false, true}, {}},
        {"menu_right", true, {false, false, true}, {}},
        {"menu_accept", true, {false, false, true}, {{SetSlot2, "move_up", "Key.Up", "Key.W"}}},
        {"menu_info", true, {false, false, true}, {{ClearSlot2, "move_up", "Key.Up", "Key.W"}}},
        {"menu_left", true, {false, true, false}, {}},
        {"menu_info", true, {false, true, false}, {{ClearSlot1, "move_up", "Key.W", "Key.Up"}}},
        {"menu_down", false, {false, true, false}, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.action);
        // Emptied for each step, so a step that expects no request also proves that none was sent.
        requests_.clear();
        EXPECT_EQ(Press(up, step.action), step.used);
        EXPECT_EQ(Focus(up), step.focus);
        EXPECT_EQ(requests_, step.requests);
    }
}

TEST_F(OptionsKeyBindingTest, APointerOnASlotFirstSelectsItAndAsksOnTheSecondPress)
{
    OptionsKeyBinding& down = Row(1);
    // The row has not been focused before, so this press has only the selection to make.
    down.slotButtons[1]->Activate();
    EXPECT_TRUE(requests_.empty());
    EXPECT_TRUE(down.slotSelected[1]);
    down.slotButtons[1]->Activate();
    ASSERT_EQ(requests_.size(), 1u);
    // The slot asked for comes first: slot 2 shows Key.Down, so Key.S from slot 1 is the other
    // binding.
    EXPECT_EQ(requests_[0], (Request{SetSlot2, "move_down", "Key.Down", "Key.S"}));
    EXPECT_TRUE(down.IsActive());
    EXPECT_EQ(Focus(down), (std::vector<bool>{false, false, true}));

    // The row button (a press on the row) enters the row on its first slot.
    OptionsKeyBinding& up = Row(0);
    up.rowButton->Activate();
    EXPECT_TRUE(up.IsActive());
    EXPECT_EQ(Focus(up), (std::vector<bool>{false, true, false}));
}

TEST_F(OptionsKeyBindingTest, MovingUpOrDownFromASlotLandsOnTheSameSlotOfTheNextRow)
{
    const struct
    {
        const char* name;
        std::vector<const char*> presses; // on the first row, slot 2 focused
        std::vector<bool> nextFocus;
    } cases[] = {
        {"down from slot 2", {"menu_down"}, {false, false, true}},
        {"up from slot 2", {"menu_up"}, {false, false, true}},
        {"a cancel in between", {"menu_down", "menu_cancel"}, {false, true, false}},
        {"no move", {}, {false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New rows for each case, so no slot focus carries over in them. The assignment frees the
        // old rows, which is why the references are taken after it.
        rows_ = CreateKeyBindingRows(&content_.components, menus_, Recorder(), bar_.get());
        OptionsKeyBinding& first = Row(0);
        OptionsKeyBinding& next = Row(1);
        first.OnFocus();
        ASSERT_TRUE(Press(first, "menu_right"));
        // The row reports these presses as unused, yet they matter: up or down makes the next row
        // open on slot 2, and a cancel after them undoes that.
        for (const char* action : c.presses)
            EXPECT_FALSE(Press(first, action));
        // The old row loses focus before the next one gains it, so the slot to land on has to
        // outlast this call.
        first.OnUnfocus();
        next.OnFocus();
        EXPECT_TRUE(next.IsActive());
        EXPECT_EQ(Focus(next), c.nextFocus);
    }
}

TEST_F(OptionsKeyBindingTest, ACaptureThroughTheRowChangesTheBindingItShows)
{
    // Requests now go to the capture, and the recorder's list stays empty in this test.
    rows_ = CreateKeyBindingRows(&content_.components, menus_, capture_->MakeRequestFunction(), bar_.get());
    OptionsKeyBinding& up = Row(0);
    up.OnFocus();
    UseDevice(DeviceKind::MouseAndKeyboard);
    ASSERT_TRUE(Press(up, "menu_accept"));
    ASSERT_TRUE(capture_->IsWaiting());
    Step();
    Step();
    Tap(FindKeyCode("Key.I"));
    EXPECT_FALSE(capture_->IsWaiting());
    // Slot 1 showed Key.W, entry 1 of the stored list, so only that entry is replaced; the pad
    // binding and Key.Up keep their places.
    EXPECT_EQ(Bindings("move_up"), (std::vector<std::string>{"Gamepad.DpadUp", "Key.I", "Key.Up"}));
    EXPECT_EQ(changed_, 1);
    // The change marks the glyphs for a rebuild, which the row's next input makes.
    Press(up, nullptr);
    EXPECT_EQ(up.SlotBinding(0), "Key.I");
    EXPECT_EQ(up.SlotBinding(1), "Key.Up");
}

} // namespace
} // namespace qrn::key_binding_test
