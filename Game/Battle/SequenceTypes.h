#pragma once

namespace qrn {

// Registers the creators of the 22 step kinds with the SequenceFactory, from "wait" to
// "selfDestruct"; called once at start-up (a second call changes nothing).
void RegisterSequenceTypes();

} // namespace qrn
