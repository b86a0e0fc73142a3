#include "Game/Hud/HudWidgetTypes.h"

#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/MenuItemRegistry.h"

namespace qrn {

void RegisterHudWidgetTypes()
{
    MenuItemRegistry::Register("compoundbutton") = &CreateMenuItem<CompoundButton>;
}

} // namespace qrn
