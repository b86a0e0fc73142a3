#include "Game/Hud/HudWidgetTypes.h"

#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/ComplexLabel.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/IndicatorMenuItem.h"
#include "Framework/Code/Common/UI/MenuItemRegistry.h"
#include "Framework/Code/Common/UI/PageIndicators.h"
#include "Game/Hud/ActionsUI.h"
#include "Game/Hud/BracketIndicator.h"
#include "Game/Hud/CrewUI.h"
#include "Game/Hud/MiniMapRenderer.h"
#include "Game/Hud/ObjectivesList.h"
#include "Game/Hud/StatusBar.h"

namespace qrn {

void RegisterHudWidgetTypes()
{
    MenuItemRegistry::Register("compoundbutton") = &CreateMenuItem<CompoundButton>;
    MenuItemRegistry::Register("statusbar") = &CreateMenuItem<StatusBar>;
    MenuItemRegistry::Register("indicatorbar") = &CreateMenuItem<IndicatorBar>;
    MenuItemRegistry::Register("indicator") = &CreateMenuItem<IndicatorMenuItem>;
    MenuItemRegistry::Register("complexlabel") = &CreateMenuItem<ComplexLabel>;
    MenuItemRegistry::Register("pageindicators") = &CreateMenuItem<PageIndicators>;
    MenuItemRegistry::Register("bracketindicator") = &CreateMenuItem<BracketIndicator>;
    MenuItemRegistry::Register("actionsui") = &CreateMenuItem<ActionsUI>;
    MenuItemRegistry::Register("crewui") = &CreateMenuItem<CrewUI>;
    MenuItemRegistry::Register("objectives") = &CreateMenuItem<ObjectivesList>;
    MenuItemRegistry::Register("mapui") = &CreateMenuItem<MiniMapRenderer>;
}

} // namespace qrn
