/*
 * Fills the menu item registry with a factory for each HUD widget type, keyed by a lower-case type
 * name. No widget is built here: each line stores the address of a CreateMenuItem instantiation,
 * which makes its class when it is called. A new widget type needs its header included and a line
 * of its own in the table.
 */
#include "Game/Hud/HudWidgetTypes.h"

#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/ComplexLabel.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/IndicatorMenuItem.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Framework/Code/Common/UI/MenuItemRegistry.h"
#include "Framework/Code/Common/UI/PageIndicators.h"
#include "Framework/Code/Common/UI/ScrollArea.h"
#include "Game/Hud/ActionsUI.h"
#include "Game/Hud/BracketIndicator.h"
#include "Game/Hud/CrewUI.h"
#include "Game/Hud/Menus/AbilityMenuScrollArea.h"
#include "Game/Hud/Menus/DifficultyBar.h"
#include "Game/Hud/Menus/InventoryScrollArea.h"
#include "Game/Hud/Menus/LoadoutButton.h"
#include "Game/Hud/Menus/LootScrollArea.h"
#include "Game/Hud/Menus/ProfileScrollArea.h"
#include "Game/Hud/Menus/SocialMediaBar.h"
#include "Game/Hud/MiniMapRenderer.h"
#include "Game/Hud/ObjectivesList.h"
#include "Game/Hud/StatusBar.h"

namespace qrn {

void RegisterHudWidgetTypes()
{
    // In the order of the game's widget table. A type whose own class is not built yet is made as
    // its base; the display-only ones never take focus, as the panel they replace did not.
    MenuItemRegistry::Register("statusbar") = &CreateMenuItem<StatusBar>;
    // AbilityMenu casts its bar item to IndicatorBar and goes without button prompts when that
    // cast fails.
    MenuItemRegistry::Register("indicatorbar") = &CreateMenuItem<IndicatorBar>;
    MenuItemRegistry::Register("actionsui") = &CreateMenuItem<ActionsUI>;
    MenuItemRegistry::Register("crewui") = &CreateMenuItem<CrewUI>;
    MenuItemRegistry::Register("bracketindicator") = &CreateMenuItem<BracketIndicator>;
    // The key need not follow the class name: "mapui" makes a MiniMapRenderer.
    MenuItemRegistry::Register("mapui") = &CreateMenuItem<MiniMapRenderer>;
    MenuItemRegistry::Register("indicator") = &CreateMenuItem<IndicatorMenuItem>;
    MenuItemRegistry::Register("complexlabel") = &CreateMenuItem<ComplexLabel>;
    MenuItemRegistry::Register("compoundbutton") = &CreateMenuItem<CompoundButton>;
    MenuItemRegistry::Register("lootscrollarea") = &CreateMenuItem<LootScrollArea>;
    MenuItemRegistry::Register("inventoryscrollarea") = &CreateMenuItem<InventoryScrollArea>;
    MenuItemRegistry::Register("profilescrollarea") = &CreateMenuItem<ProfileScrollArea>;
    // AbilityMenu needs its list item to be of this class. With another class here its cast would
    // give null, and the menu would list no perks and set no focus.
    MenuItemRegistry::Register("abilitymenuscrollarea") = &CreateMenuItem<AbilityMenuScrollArea>;
    MenuItemRegistry::Register("pageindicators") = &CreateMenuItem<PageIndicators>;
    MenuItemRegistry::Register("objectives") = &CreateMenuItem<ObjectivesList>;
    MenuItemRegistry::Register("loadoutbutton") = &CreateMenuItem<LoadoutButton>;
    MenuItemRegistry::Register("difficultybar") = &CreateMenuItem<DifficultyBar>;
    MenuItemRegistry::Register("socialmediabar") = &CreateMenuItem<SocialMediaBar>;
}

} // namespace qrn
