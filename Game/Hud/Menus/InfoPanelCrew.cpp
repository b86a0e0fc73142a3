/*
 * Fills the panel of a crew member and hands the whole panel over to an ability menu while one is
 * open. SetStats and ClearStats are counterparts: both write the class and experience labels,
 * rebuild the attribute row and switch the two icons. OpenSubMenu depends on memberName, which the
 * panel's owner sets apart from the stats. While subMenu is set, input, update and drawing go to
 * it, and Update drops it once it reports itself closed.
 */
#include "Game/Hud/Menus/InfoPanelCrew.h"

#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/Menu.h"
#include "Game/Hud/Menus/AbilityMenu.h"
#include "Game/Rules/LocalizedText.h"

namespace qrn {

std::string CrewClassText(const std::string& classKey, int32_t level)
{
    return Localize(classKey) + " - " + FormatLocalized("info_level", std::to_string(level));
}

std::string CrewNextLevelText(bool atMaximum, int32_t nextThreshold)
{
    return atMaximum ? Localize("info_max_level") : Localize("info_next_level") + " " + std::to_string(nextThreshold);
}

InfoPanelCrew::InfoPanelCrew(std::string_view layoutName, MenuComponents* components_, GameSession* session_)
    : InfoPanel(layoutName, components_), session(session_)
{
    attributesPanel = FindChild("panel_attributes");
    abilitiesPanel = FindChild("panel_abilities");
    xpIcon = FindChild("panel_icon_xp");
    xpIconSmall = FindChild("panel_icon_xp_small");
    expLabel = FindLabel("label_exp");
    expNextLabel = FindLabel("label_exp_next");
    // The lambda captures this, so session and components are read when the menu is opened, and no
    // copy of the function may outlive the panel.
    makeSubMenu = [this](const std::string& member) -> std::shared_ptr<Menu> {
        return std::make_shared<AbilityMenu>(session, components, member, AbilityMenu::kStoredPoints);
    };
}

InfoPanelCrew::~InfoPanelCrew() = default;

void InfoPanelCrew::SetStats(const CrewStats& stats)
{
    // Each entry starts without an item and gets one when first shown. The order here is the order
    // of the icons in the row.
    attributes = {{nullptr, "Icons/Attributes/hitpoints", std::to_string(stats.hitPoints)},
                  {nullptr, "Icons/Attributes/movement", std::to_string(stats.movement)},
                  {nullptr, "Icons/Attributes/ranged", DamageRangeText(stats.rangedBase, stats.rangedExtra)},
                  {nullptr, "Icons/Attributes/melee", DamageRangeText(stats.meleeBase, stats.meleeExtra)}};
    for (MenuItem* icon : {xpIcon, xpIconSmall}) {
        if (icon != nullptr)
            icon->hidden = false;
    }
    if (classLabel != nullptr)
        classLabel->SetText(CrewClassText(stats.classKey, stats.level));
    if (expLabel != nullptr)
        expLabel->SetText(std::to_string(stats.points));
    if (expNextLabel != nullptr)
        expNextLabel->SetText(CrewNextLevelText(stats.atMaximum, stats.nextThreshold));
    SetAttributes(attributesPanel, attributes);
}

void InfoPanelCrew::ClearStats()
{
    for (Label* label : {classLabel, expLabel, expNextLabel}) {
        if (label != nullptr)
            label->SetText("");
    }
    // Passing the empty list on is what removes the old attribute items from the container.
    attributes.clear();
    SetAttributes(attributesPanel, attributes);
    for (MenuItem* icon : {xpIcon, xpIconSmall}) {
        if (icon != nullptr)
            icon->hidden = true;
    }
}

void InfoPanelCrew::OpenSubMenu()
{
    // An empty name means nobody is shown, so there is no member to open a menu for.
    if (memberName.empty() || !makeSubMenu)
        return;
    subMenu = makeSubMenu(memberName);
}

bool InfoPanelCrew::HandleInput(UserInput& input)
{
    if (!subMenu)
        return InfoPanel::HandleInput(input);
    subMenu->HandleInput(input);
    // The open menu reads the input first; the rest is then used up so that nothing behind the
    // menu reacts to it.
    input.ConsumeAll();
    return true;
}

void InfoPanelCrew::Update(const FrameParams& params)
{
    if (subMenu) {
        subMenu->Update(params);
        // A menu that closed during this update is released at once and the panel itself is
        // updated in the same call, so it loses no frame.
        if (!subMenu->closed)
            return;
        subMenu.reset();
    }
    InfoPanel::Update(params);
}

void InfoPanelCrew::Draw(RenderContext& context)
{
    if (subMenu) {
        subMenu->Draw(context);
        return;
    }
    InfoPanel::Draw(context);
}

} // namespace qrn
