#pragma once
// The test harness's start: the same game, but its first state is the placeholder menu the window
// tests drive, registered before the game's hooks so that the game keeps it.
#include <memory>

#include "Framework/Code/Common/Engine/StateSwitch.h"

namespace qrn {

struct SystemHooks;

// With "Debug.SetEncounter" set, the state the in-game id's factory makes, so the named battle starts
// at once; otherwise (or without that factory) the placeholder.
std::unique_ptr<StateSurface> CreateHarnessFirstState(const StateSwitchCallback& callback,
                                                      SystemComponents* components);
// Puts the harness's first state at the first id, replacing any factory there.
void RegisterHarnessStates();
// The game's hooks with the harness's states registered ahead of the game's.
SystemHooks MakeHarnessHooks();

} // namespace qrn
