/*
 * Names the shared menu actions in one place and asks the input about them, so menus and widgets
 * agree on what accept, cancel or a direction means.
 */
#include "Framework/Code/Common/UI/MenuActions.h"

namespace qrn {

namespace {

// In the order they are consumed.
constexpr const char* kMenuActions[] = {"menu_accept", "menu_cancel", "menu_left", "menu_right",
                                        "menu_up",     "menu_down",   "menu_pause"};

} // namespace

bool IsMenuAccept(const UserInput& input)
{
    return input.IsPressed("menu_accept");
}

bool IsMenuCancel(const UserInput& input)
{
    return input.IsPressed("menu_cancel");
}

bool IsMenuLeft(const UserInput& input)
{
    // Directions use the repeating test so that holding one keeps stepping, while accept, cancel
    // and pause act once per press.
    return input.IsRepeated("menu_left");
}

bool IsMenuRight(const UserInput& input)
{
    return input.IsRepeated("menu_right");
}

bool IsMenuUp(const UserInput& input)
{
    return input.IsRepeated("menu_up");
}

bool IsMenuDown(const UserInput& input)
{
    return input.IsRepeated("menu_down");
}

bool IsMenuPause(const UserInput& input)
{
    return input.IsPressed("menu_pause");
}

void ConsumeMenuActions(UserInput& input)
{
    for (const char* action : kMenuActions)
        input.ConsumeDown(action);
}

bool IsAnyMenuActionDown(const UserInput& input)
{
    for (const char* action : kMenuActions) {
        // Asks for the down state, not for a fresh press as IsMenuAccept does.
        if (input.IsDown(action))
            return true;
    }
    return false;
}

} // namespace qrn
