#pragma once
// The engine's fourteen script node types.

namespace qrn {

// Registers them in the process-wide factory; the game's start-up calls it before its own types.
void RegisterEngineScriptNodes();

} // namespace qrn
