#include "Game/Hud/StatusUI.h"

#include <cmath>

#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Hud/GameUIComponents.h"

namespace qrn {

StatusUI::StatusUI(GameUIComponents* components_)
    : Menu(components_, "UI/ui", "ui_status"), gameComponents(components_),
      world(components_ != nullptr ? components_->world : nullptr)
{
    objectivesList = FindChild("objectives_ui_status");
    reputationPanel = FindChild("panel_reputation");
    reputationLabel = dynamic_cast<Label*>(FindChild("label_reputation"));
    territoryLabel = dynamic_cast<Label*>(FindChild("label_territory"));
    guardLabel = FindChild("label_guard_timer");
    guardBar = FindChild("bar_guard_timer");
    if (objectivesList != nullptr)
        objectivesBaseOffset = objectivesList->screenRect.y - screenRect.height;
}

StatusUI::~StatusUI() = default;

void StatusUI::Update(const FrameParams& params)
{
    showRequested = false;
    Menu::Update(params);
}

void StatusUI::Draw(RenderContext& context)
{
    if (context.viewIndex != viewIndex)
        return;
    LayoutToView();
    MenuItem::Draw(context);
}

void StatusUI::SetObjectivesOffset(float extraY)
{
    if (objectivesList == nullptr)
        return;
    fpRect rect = objectivesList->layoutRect;
    rect.y = objectivesBaseOffset + screenRect.height + extraY;
    if (std::fabs(rect.y - objectivesList->layoutRect.y) < 1e-5f)
        return;
    objectivesList->SetRectUnanchored(rect);
    objectivesList->LayoutSubtree();
}

} // namespace qrn
