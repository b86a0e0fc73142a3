#include "Game/Hud/MiniMapMenu.h"

#include <algorithm>

#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Hud/GameUIComponents.h"

namespace qrn {

namespace {
constexpr const char* kMinimapSetting = "Game.Minimap";
// Seconds of fade-out; the panel's alpha is 1 - 2 x fade.
constexpr float kFadeLimit = 0.5f;
} // namespace

MiniMapMenu::MiniMapMenu(GameUIComponents* components_)
    : Menu(components_, "Menus/minimap", "menu_minimap"), gameComponents(components_)
{
    mapArea = FindChild("mapui_maparea");
    smallArea = FindChild("panel_small_maparea");
    bigArea = FindChild("panel_big_maparea");
    if (smallArea != nullptr && mapArea != nullptr) {
        ShowForm(false);
        hidden = true;
    }
    ToggleExpanded();
    if (SettingsHandler* settings = SettingsHandler::GetInstance())
        connections.push_back(settings->GetChangeEvent(kMinimapSetting).Connect([this](const Variant& value) {
            OnMinimapSettingChanged(value.ToBool());
        }));
}

void MiniMapMenu::OnMinimapSettingChanged(bool on)
{
    if (onSecondaryScreen)
        return;
    if (on) {
        hidden = false;
        expanded = true;
        CollapseTo(true);
    } else {
        expanded = false;
        hidden = true;
    }
}

MiniMapMenu::~MiniMapMenu() = default;

bool MiniMapMenu::MinimapSettingOn() const
{
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    return settings != nullptr && settings->GetBool(kMinimapSetting);
}

void MiniMapMenu::ShowForm(bool big)
{
    // The small form's decorations carry "small" in their names; the big form's do not.
    for (const std::shared_ptr<MenuItem>& child : children) {
        const bool small = child->name.find("small") != std::string::npos;
        child->hidden = big ? small : !small;
    }
    if (mapArea == nullptr)
        return;
    mapArea->hidden = false;
    MenuItem* area = big ? bigArea : smallArea;
    if (area != nullptr)
        mapArea->SetRect(area->screenRect);
}

void MiniMapMenu::Collapse()
{
    CollapseTo(MinimapSettingOn());
}

void MiniMapMenu::CollapseTo(bool settingOn)
{
    if (onSecondaryScreen || mapArea == nullptr || smallArea == nullptr)
        return;
    expanded = false;
    if (settingOn)
        ShowForm(false);
    else
        hidden = true;
}

void MiniMapMenu::ToggleExpanded()
{
    if (onSecondaryScreen)
        return;
    const bool settingOn = MinimapSettingOn();
    if ((hidden || expanded) && settingOn) {
        expanded = true;
        CollapseTo(settingOn);
        hidden = false;
    } else if (mapArea != nullptr && bigArea != nullptr && !expanded && !expansionLocked) {
        ShowForm(true);
        expanded = true;
        hidden = false;
    } else if (!settingOn) {
        expanded = false;
        hidden = true;
    }
}

bool MiniMapMenu::IsCompactShown() const
{
    return !hidden && mapArea != nullptr && !expanded && !onSecondaryScreen;
}

void MiniMapMenu::Update(const FrameParams& params)
{
    const float before = fade;
    if (fadeRequested)
        fade = std::min(fade + params.step, kFadeLimit);
    else if (fade > 0.0f)
        fade = std::max(fade - params.step, 0.0f);
    if (fade != before && sprite)
        sprite.sprite->SetAlpha(1.0f - 2.0f * fade);
    Menu::Update(params);
    if (mapArea == nullptr)
        return;
    if (expanded && bigArea != nullptr) {
        const fpRect& big = bigArea->screenRect;
        mapArea->SetRect(fpRect(big.x, big.y, std::max(big.width, 0.0f), std::max(big.height, 0.0f)));
    } else if (!expanded && smallArea != nullptr) {
        mapArea->SetRect(smallArea->screenRect);
    }
}

bool MiniMapMenu::HandleInput(UserInput& input)
{
    if (hidden || mapArea == nullptr || fade >= kFadeLimit)
        return false;
    if (!IsCompactShown()) {
        const bool cancel = input.ConsumePressed("cancel_or_pause");
        if (cancel || input.ConsumePressed("menu_cancel")) {
            Collapse();
            return true;
        }
    }
    return false;
}

} // namespace qrn
