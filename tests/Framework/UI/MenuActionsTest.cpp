/*
 * Checks the seven menu action predicates and the two functions that treat those actions as a
 * group, IsAnyMenuActionDown and ConsumeMenuActions. One table joins an action name to its
 * predicate and state bit, and the three tests loop over it, writing raw bits into a UserInput and
 * comparing the answers.
 */
#include "Framework/Code/Common/UI/MenuActions.h"

#include <gtest/gtest.h>

namespace qrn {
namespace menu_actions_test {

using Test = bool (*)(const UserInput&);

struct ActionCase
{
    const char* action;
    Test test;
    uint32_t bit; // the one state bit the test reads
};

const ActionCase kActions[] = {
    {"menu_accept", &IsMenuAccept, ActionState::Pressed}, {"menu_cancel", &IsMenuCancel, ActionState::Pressed},
    {"menu_left", &IsMenuLeft, ActionState::Repeat},      {"menu_right", &IsMenuRight, ActionState::Repeat},
    {"menu_up", &IsMenuUp, ActionState::Repeat},          {"menu_down", &IsMenuDown, ActionState::Repeat},
    {"menu_pause", &IsMenuPause, ActionState::Pressed},
};

TEST(MenuActionsTest, EachTestReadsOnlyItsOwnActionsBitAndConsumesNothing)
{
    const uint32_t bits[] = {ActionState::Down, ActionState::Pressed, ActionState::Released, ActionState::Repeat};
    for (const ActionCase& tested : kActions) {
        for (const uint32_t bit : bits) {
            UserInput input;
            input.GetAction(tested.action).bits = bit;
            // Entries are told apart by address. With menu_left set to Repeat, IsMenuLeft alone is
            // expected to answer true; with Pressed the same entry expects false from all seven.
            for (const ActionCase& other : kActions)
                EXPECT_EQ(other.test(input), &other == &tested && bit == tested.bit) << tested.action << " " << bit;
            EXPECT_EQ(input.GetAction(tested.action).bits, bit) << tested.action;
        }
    }
}

TEST(MenuActionsTest, ConsumingHidesAllSevenFromLaterListenersAndNothingElse)
{
    UserInput input;
    // Consuming has to strip the step bits yet keep Bound, so both are set here and Bound alone is
    // left afterwards.
    for (const ActionCase& c : kActions)
        input.GetAction(c.action).bits = ActionState::StepMask | ActionState::Bound;
    input.GetAction("mouse_left").bits = ActionState::Pressed;
    EXPECT_TRUE(IsAnyMenuActionDown(input));

    ConsumeMenuActions(input);
    for (const ActionCase& c : kActions) {
        EXPECT_FALSE(c.test(input)) << c.action;
        EXPECT_EQ(input.GetAction(c.action).bits, ActionState::Bound) << c.action;
    }
    EXPECT_FALSE(IsAnyMenuActionDown(input));
    EXPECT_TRUE(input.IsPressed("mouse_left"));
}

TEST(MenuActionsTest, AnyActionDownLooksAtTheDownBitOfEachOfTheSeven)
{
    for (const ActionCase& c : kActions) {
        UserInput input;
        // Pressed and Repeat without Down must not count as down.
        input.GetAction(c.action).bits = ActionState::Pressed | ActionState::Repeat;
        EXPECT_FALSE(IsAnyMenuActionDown(input)) << c.action;
        input.GetAction(c.action).bits = ActionState::Down;
        EXPECT_TRUE(IsAnyMenuActionDown(input)) << c.action;
    }
    // The shared menu_ prefix is not enough; the name has to be one of the seven.
    UserInput other;
    other.GetAction("menu_other").bits = ActionState::Down;
    EXPECT_FALSE(IsAnyMenuActionDown(other));
}

} // namespace menu_actions_test
} // namespace qrn
