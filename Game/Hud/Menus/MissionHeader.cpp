/*
 * Joins a title label and a row of marks through an EncounterDescriptionPanel. The panel is given
 * no description label, bar or accept function, so the title and the marks are what it has to
 * fill. The encounter is chosen at construction; later frames only update and draw.
 */
#include "Game/Hud/Menus/MissionHeader.h"

#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Hud/HudSpriteSet.h"
#include "Game/Hud/Menus/EncounterDescriptionPanel.h"

namespace qrn {

MissionHeader::MissionHeader(GameSession* session, const EncounterDefinition* encounter, MenuComponents* components_)
    : Menu(components_, kLayout, kRoot)
{
    headerLabel = dynamic_cast<Label*>(FindChild("label_header"));
    // Read once from the layout; it stays 0 when there is no header label.
    if (headerLabel != nullptr)
        headerHeight = headerLabel->layoutRect.height;
    panel = std::make_unique<EncounterDescriptionPanel>(FindSpriteSet(sprite.sprite), headerLabel, session, nullptr,
                                                        FindChild("panel_icons"), nullptr, nullptr);
    panel->Rebuild(encounter);
}

MissionHeader::~MissionHeader() = default;

void MissionHeader::Update(const FrameParams& params)
{
    panel->Update(params.step);
    LayoutToView();
    navigator->Update();
    MenuItem::Update(params);
}

void MissionHeader::Draw(RenderContext& context)
{
    if (context.viewIndex != viewIndex)
        return;
    LayoutToView();
    MenuItem::Draw(context);
    // Last, so the marks lie over the strip's items.
    panel->Draw(context);
}

} // namespace qrn
