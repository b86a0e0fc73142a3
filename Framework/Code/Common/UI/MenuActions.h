#pragma once

#include "Framework/Code/Common/Input/UserInput.h"

namespace qrn {

// The seven actions menus and widgets share. None of the tests consumes anything.
bool IsMenuAccept(const UserInput& input); // pressed this step
bool IsMenuCancel(const UserInput& input); // pressed this step
bool IsMenuLeft(const UserInput& input);   // first press or auto-repeat
bool IsMenuRight(const UserInput& input);  // first press or auto-repeat
bool IsMenuUp(const UserInput& input);     // first press or auto-repeat
bool IsMenuDown(const UserInput& input);   // first press or auto-repeat
bool IsMenuPause(const UserInput& input);  // pressed this step

// Clears this step's state of all seven, so later listeners see none of them (a menu waiting
// for a key to bind swallows them).
void ConsumeMenuActions(UserInput& input);
bool IsAnyMenuActionDown(const UserInput& input);

} // namespace qrn
