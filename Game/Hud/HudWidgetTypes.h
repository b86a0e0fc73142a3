#pragma once

namespace qrn {

// Registers the game's own menu item types; start-up calls it after the engine's built-in ones.
void RegisterHudWidgetTypes();

} // namespace qrn
