#include "Game/Hud/AlarmUI.h"

#include "Framework/Code/Common/UI/Label.h"
#include "Game/Hud/GameUIComponents.h"

namespace qrn {

AlarmUI::AlarmUI(GameUIComponents* components_)
    : Menu(components_, "UI/ui", "ui_alarm"), world(components_ != nullptr ? components_->world : nullptr)
{
    turnsLabel = dynamic_cast<Label*>(FindChild("label_alarm"));
    iconPanel = FindChild("panel_alarm_active");
    glowPanel = FindChild("panel_alarm_glow");
}

AlarmUI::~AlarmUI() = default;

} // namespace qrn
