/*
 * Finds the HUD's menu settings by name and falls back to default-constructed ones, so callers
 * always get a usable reference. HudMenuSettings searches each time, while the lookup object
 * remembers the place for frequent callers.
 */
#include "Game/Hud/HudMenuSettings.h"

#include "Game/Definitions/Mission/MenuDefinition.h"

namespace qrn {

namespace {

constexpr const char* kHudMenuName = "default";

const MenuDefinition& Defaults()
{
    static const MenuDefinition defaults;
    return defaults;
}

} // namespace

const MenuDefinition& HudMenuSettings()
{
    const MenuDefinition* loaded = TableOf<MenuDefinition>().Find(kHudMenuName);
    return loaded != nullptr ? *loaded : Defaults();
}

const MenuDefinition& HudMenuSettingsLookup::Get()
{
    const DefinitionTable<MenuDefinition>& table = TableOf<MenuDefinition>();
    // Names are unique in the table, so the name at the remembered place settles it.
    if (index_ < table.size() && table.At(index_).Name == kHudMenuName)
        return table.At(index_);
    const std::ptrdiff_t found = table.FindIndex(kHudMenuName);
    if (found < 0) {
        // The largest index fails the size check above, so the next call searches again and picks
        // up settings loaded later.
        index_ = std::numeric_limits<std::size_t>::max();
        return Defaults();
    }
    index_ = static_cast<std::size_t>(found);
    return table.At(index_);
}

} // namespace qrn
