#include "Game/Hud/HudMenuSettings.h"

#include "Game/Definitions/Mission/MenuDefinition.h"

namespace qrn {

const MenuDefinition& HudMenuSettings()
{
    static const MenuDefinition defaults;
    const MenuDefinition* loaded = TableOf<MenuDefinition>().Find("default");
    return loaded != nullptr ? *loaded : defaults;
}

} // namespace qrn
