#pragma once
// The factories of the screens a start passes through after the logo: the controller and saving
// screens (ids 1 and 2) and the cutscene state (id 3). The logo state (id 0, Logos::Create) is
// registered by whoever decides the program's first state.
namespace qrn {

// Registers each of those ids that has no factory yet; a factory already registered is kept.
void RegisterStartupStateFactories();

} // namespace qrn
