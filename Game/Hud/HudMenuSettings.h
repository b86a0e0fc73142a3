#pragma once
// The menu switches the HUD pieces read.

namespace qrn {

class MenuDefinition;

// The "default" menu definition; its defaults while none is loaded (widgets built before the
// definitions, and in tests).
const MenuDefinition& HudMenuSettings();

} // namespace qrn
