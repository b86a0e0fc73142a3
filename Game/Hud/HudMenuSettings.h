#pragma once
// The menu switches the HUD pieces read.

#include <cstddef>
#include <limits>

namespace qrn {

class MenuDefinition;

// The "default" menu definition; its defaults while none is loaded (widgets built before the
// definitions, and in tests).
const MenuDefinition& HudMenuSettings();

// The same answer for a widget that asks every frame: the table position it was last found at
// is tried first and checked by name on every call, so a reload or a cleared table is seen.
class HudMenuSettingsLookup
{
public:
    const MenuDefinition& Get();

private:
    std::size_t index_ = std::numeric_limits<std::size_t>::max();
};

} // namespace qrn
