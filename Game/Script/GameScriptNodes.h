#pragma once
// Registration of the game's script-node types with the node factory.

namespace qrn {

// Registers the 40 game types by key, in key order; a key already registered keeps its first
// creator. Runs once at start-up, after the engine's node types.
void RegisterGameScriptNodes();

} // namespace qrn
