/*
 * Keeps the minimap panel in one of three forms through the flags hidden and expanded, with a
 * separate mode for a second screen view. ToggleExpanded, CollapseTo and the setting's change
 * handler choose the form, and ShowForm or Hide applies it to the child items and the map. Update
 * advances the fade and keeps the map on the area of the current form; input and drawing then go
 * by the same flags and fade. Once onSecondaryScreen is set, nothing here clears it, and form
 * changes are ignored from then on.
 */
#include "Game/Hud/MiniMapMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Input/PointerGestures.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/Frame.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudMenuSettings.h"
#include "Game/Hud/MiniMapRenderer.h"

namespace qrn {

namespace {
constexpr const char* kMinimapSetting = "Game.Minimap";
// Seconds of fade-out; the panel's alpha is 1 - 2 x fade.
constexpr float kFadeLimit = 0.5f;
// The view the map moves to when the menu data asks for the second screen.
constexpr int32_t kSecondaryView = 1;

TextureHandler* TexturesOf(const GameUIComponents* components)
{
    return components != nullptr && components->assets != nullptr ? &GetTextureHandler(*components->assets) : nullptr;
}

std::string PlacedLine(int index, const MenuItem& item)
{
    const fpRect& r = item.screenRect;
    return "minimaparea " + std::to_string(index) + " " + item.name + " at=" + std::to_string(std::lround(r.x)) + "," +
           std::to_string(std::lround(r.y)) + "," + std::to_string(std::lround(r.width)) + "," +
           std::to_string(std::lround(r.height));
}
} // namespace

// The areas are looked up first because Renderer() and the form changes depend on them. The start
// form is settled only after the map has its render targets.
MiniMapMenu::MiniMapMenu(GameUIComponents* components_)
    : Menu(components_, "Menus/minimap", "menu_minimap"), gameComponents(components_)
{
    mapArea = FindChild("mapui_maparea");
    smallArea = FindChild("panel_small_maparea");
    bigArea = FindChild("panel_big_maparea");
    if (MiniMapRenderer* map = Renderer(); map != nullptr && gameComponents != nullptr)
        map->SetRenderTargets(gameComponents->minimapTargets[0], gameComponents->minimapTargets[1]);
    if (smallArea != nullptr && mapArea != nullptr) {
        for (const std::shared_ptr<MenuItem>& child : children)
            child->hidden = child->name.find("small") != std::string::npos;
        mapArea->hidden = false;
        if (MiniMapRenderer* map = Renderer())
            map->compact = true;
        hidden = true;
    }
    // expanded is still true from its initialiser, so the branch for the big form cannot run here.
    // With the setting on the panel becomes compact, and with it off the panel is hidden.
    ToggleExpanded();
    // The handler captures this, so the connection is kept in connections, which the destructor
    // empties.
    if (SettingsHandler* settings = SettingsHandler::GetInstance())
        connections.push_back(settings->GetChangeEvent(kMinimapSetting).Connect([this](const Variant& value) {
            OnMinimapSettingChanged(value.ToBool());
        }));
    const MenuDefinition& menu = HudMenuSettings();
    TextureHandler* textures = TexturesOf(gameComponents);
    if (textures != nullptr && !menu.SecondaryMinimapBackground.empty())
        secondaryMapBackground = textures->GetTexture(menu.SecondaryMinimapBackground.c_str());
    if (textures != nullptr && !menu.MapFrame.empty())
        mapFrame = std::make_shared<Frame>(*textures, PackedColor::White(), menu.MapFrame.c_str(), fpRect());
}

MiniMapMenu::~MiniMapMenu()
{
    ReleaseCachedTexture(TexturesOf(gameComponents), secondaryMapBackground);
    connections.clear();
    mapFrame.reset();
}

MiniMapRenderer* MiniMapMenu::Renderer() const
{
    // Null both for a missing map area and for one of another type, so callers need a single test.
    return dynamic_cast<MiniMapRenderer*>(mapArea);
}

void MiniMapMenu::OnMinimapSettingChanged(bool on)
{
    if (onSecondaryScreen)
        return;
    if (on) {
        hidden = false;
        // CollapseTo clears this flag again when it shows the small form. It stays true only where
        // the map area or the small area is missing, because CollapseTo then returns early.
        expanded = true;
        CollapseTo(true);
    } else {
        expanded = false;
        Hide();
    }
}

void MiniMapMenu::Hide()
{
    hidden = true;
    // A hidden panel sees no release: a drag it cut off must not go on holding the pointer.
    if (MiniMapRenderer* map = Renderer())
        map->SetInteractive(false);
}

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
    // The map's own name, "mapui_maparea", has no "small" in it, so the loop hides it along with
    // the big form's items when the small form is due. Both forms need it shown.
    mapArea->hidden = false;
    MenuItem* area = big ? bigArea : smallArea;
    if (area != nullptr)
        mapArea->SetRect(area->screenRect);
    MiniMapRenderer* map = Renderer();
    if (map == nullptr)
        return;
    const MenuDefinition& menu = HudMenuSettings();
    map->scale = big ? menu.MiniMapScale : menu.MiniMapSmallScale;
    map->SetInteractive(big);
}

void MiniMapMenu::Collapse()
{
    CollapseTo(MinimapSettingOn());
}

// Takes the setting as an argument so that the change handler can act on the value the event
// carried, while Collapse passes the stored one.
void MiniMapMenu::CollapseTo(bool settingOn)
{
    if (onSecondaryScreen || mapArea == nullptr || smallArea == nullptr)
        return;
    expanded = false;
    if (settingOn)
        ShowForm(false);
    else
        Hide();
}

// With the setting on, a hidden or expanded panel goes compact and a compact one expands. With it
// off, a hidden panel expands and an expanded one is hidden again. expansionLocked blocks only the
// way to the big form: a compact panel then stays as it is.
void MiniMapMenu::ToggleExpanded()
{
    if (onSecondaryScreen)
        return;
    const bool settingOn = MinimapSettingOn();
    if ((hidden || expanded) && settingOn) {
        expanded = true;
        CollapseTo(settingOn);
        // ShowForm changes the children's flags but not the panel's own, so a panel that was
        // hidden is shown here.
        hidden = false;
    } else if (mapArea != nullptr && bigArea != nullptr && !expanded && !expansionLocked) {
        ShowForm(true);
        expanded = true;
        hidden = false;
    } else if (!settingOn) {
        expanded = false;
        Hide();
    }
}

bool MiniMapMenu::IsCompactShown() const
{
    return !hidden && mapArea != nullptr && !expanded && !onSecondaryScreen;
}

bool MiniMapMenu::IsMapDragging() const
{
    const MiniMapRenderer* map = Renderer();
    return map != nullptr && !map->hidden && map->view.IsSteering();
}

bool MiniMapMenu::HoldsPress() const
{
    const MiniMapRenderer* map = Renderer();
    return !hidden && !onSecondaryScreen && map != nullptr && !map->hidden && map->view.interactive &&
           map->view.dragging;
}

bool MiniMapMenu::CoversPointer(const UserInput& input) const
{
    if (hidden || mapArea == nullptr || !expanded || onSecondaryScreen || input.pointerViewIndex != viewIndex)
        return false;
    return mapArea->screenRect.Contains(fpVector2(input.pointerX, input.pointerY));
}

float MiniMapMenu::Alpha() const
{
    // A fade of 0.25 gives 0.5, and the limit of 0.5 gives 0, at which HandleInput and Draw do
    // nothing in the main view.
    return 1.0f - 2.0f * fade;
}

void MiniMapMenu::ApplyAlpha()
{
    const float alpha = Alpha();
    if (sprite)
        sprite.sprite->SetAlpha(alpha);
    if (mapFrame)
        mapFrame->color = Color4(1.0f, 1.0f, 1.0f, alpha).ToPremultipliedRGBA8();
}

void MiniMapMenu::EnterSecondaryScreen()
{
    // Returning before onSecondaryScreen is set keeps the request open: Update tries again on
    // later frames while the menu data asks for it.
    const ScreenView* view = FindScreenView(kSecondaryView);
    MiniMapRenderer* map = Renderer();
    if (view == nullptr || map == nullptr)
        return;
    onSecondaryScreen = true;
    hidden = false;
    map->SetRect(view->visibleArea);
    map->compact = false;
    map->scale = HudMenuSettings().MiniMapSecondaryScale;
    map->SetInteractive(true);
    // Update no longer advances the fade in this mode, so one that was half done would otherwise
    // stay on the sprite and the frame.
    fade = 0.0f;
    ApplyAlpha();
}

void MiniMapMenu::Update(const FrameParams& params)
{
    // With a single screen view the map stays in the main view's forms.
    if (!onSecondaryScreen && HudMenuSettings().MiniMapHideWhenScreensOverlaid)
        EnterSecondaryScreen();
    if (onSecondaryScreen) {
        if (mapArea != nullptr)
            mapArea->Update(params);
        return;
    }
    // The fade runs back at the speed it came. A step of 0.1 takes 0.45 to the limit of 0.5, not
    // 0.55, and takes 0.05 back to 0, so Alpha stays within 0 to 1.
    const float before = fade;
    if (fadeRequested)
        fade = std::min(fade + params.step, kFadeLimit);
    else if (fade > 0.0f)
        fade = std::max(fade - params.step, 0.0f);
    if (fade != before)
        ApplyAlpha();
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

bool MiniMapMenu::HandleSecondaryInput(UserInput& input)
{
    bool taken = false;
    MiniMapRenderer* map = Renderer();
    const ScreenView* mainView = FindScreenView(0);
    const ScreenView* secondView = FindScreenView(kSecondaryView);
    if (!fadeRequested && map != nullptr && mainView != nullptr && secondView != nullptr) {
        const fpRect& from = mainView->visibleArea;
        const fpRect& to = secondView->visibleArea;
        // The map gets a copy with moved coordinates; the caller's input keeps its own position
        // and only loses its gestures and wheel below.
        UserInput mapped = input;
        if (from.width > 0.0f && from.height > 0.0f) {
            // The pointer keeps its relative place when carried over to the second view. With a
            // main view 1280 wide at 0 and a second one 1920 wide at 1280, x = 320 becomes 1280 +
            // 320 / 1280 * 1920 = 1760. An empty main view would divide by zero, so the position
            // is then left unmapped.
            mapped.pointerX = to.x + (input.pointerX - from.x) / from.width * to.width;
            mapped.pointerY = to.y + (input.pointerY - from.y) / from.height * to.height;
        }
        if (map->view.interactive) {
            taken = map->HandleInput(mapped);
        } else if (input.tapped || input.doubleTapped) {
            map->JumpCameraTo(fpVector2(mapped.pointerX, mapped.pointerY));
            taken = true;
        }
    }
    // Nothing after the map sees the pointer.
    ClearPointerGestures(input);
    input.wheel = 0.0f;
    return taken;
}

bool MiniMapMenu::HandleInput(UserInput& input)
{
    if (hidden || mapArea == nullptr)
        return false;
    if (onSecondaryScreen)
        return HandleSecondaryInput(input);
    if (Alpha() <= 0.0f)
        return false;
    // Cancel closes the expanded map only. A compact map leaves the press to whoever handles input
    // next.
    if (!IsCompactShown()) {
        const bool cancel = input.ConsumePressed("cancel_or_pause");
        if (cancel || input.ConsumePressed("menu_cancel")) {
            Collapse();
            return true;
        }
    }
    MiniMapRenderer* map = Renderer();
    if (map != nullptr && map->view.interactive)
        return map->HandleInput(input);
    const bool click = input.tapped || input.doubleTapped;
    const fpVector2 point(input.pointerX, input.pointerY);
    // Reached only with a passive map. A click on the compact form is used up without moving the
    // camera, so it cannot also act on what lies beneath the panel.
    if (click && input.pointerViewIndex == viewIndex && mapArea->screenRect.Contains(point)) {
        ClearPointerGestures(input);
        if (!IsCompactShown() && map != nullptr)
            map->JumpCameraTo(point);
        return true;
    }
    return false;
}

void MiniMapMenu::Draw(RenderContext& context)
{
    if (onSecondaryScreen) {
        // Draw runs for a given view index, and the map belongs to the second one alone.
        // Menu::Draw is skipped here, so the panel's decorations do not appear.
        if (fadeRequested || context.viewIndex != kSecondaryView)
            return;
        const ScreenView* view = FindScreenView(context.viewIndex);
        if (secondaryMapBackground.physical && view != nullptr && context.quadBatch != nullptr)
            context.quadBatch->AddTexturedRect(view->visibleArea, secondaryMapBackground.physical,
                                               secondaryMapBackground.rect, PackedColor::White(), 0.0f);
        if (mapArea != nullptr)
            mapArea->Draw(context);
        return;
    }
    if (hidden || Alpha() <= 0.0f)
        return;
    if (bigArea != nullptr && expanded && mapFrame && (mapFrame->color.value >> 24) != 0 &&
        context.quadBatch != nullptr) {
        const fpRect& big = bigArea->screenRect;
        if (big.width > 0.0f && big.height > 0.0f) {
            // The frame grows evenly on both sides: an inflate of 4 turns x = 20, width 100 into x
            // = 16, width 108. It is drawn before Menu::Draw and so lies under the map.
            const fpVector2 inflate = HudMenuSettings().MapFrameInflate;
            mapFrame->rect = fpRect(big.x - inflate.x, big.y - inflate.y, big.width + 2.0f * inflate.x,
                                    big.height + 2.0f * inflate.y);
            mapFrame->Draw(*context.quadBatch);
        }
    }
    Menu::Draw(context);
}

std::vector<std::string> MiniMapMenu::Dump() const
{
    std::vector<std::string> lines;
    // On the second screen IsCompactShown is false, so the form is reported as expanded there.
    const char* form = hidden ? "hidden" : (IsCompactShown() ? "compact" : "expanded");
    lines.push_back(std::string("minimap ") + form);
    if (hidden)
        return lines;
    // A faded map takes no input: tests wait for it to show fully before they press on it.
    if (Alpha() < 1.0f) {
        char line[48];
        std::snprintf(line, sizeof line, "minimapalpha %.2f", Alpha());
        lines.emplace_back(line);
    }
    // How many ships the map shows, and where the interactive map lets the camera go: tests that pan
    // to its end wait for the ships to stay.
    if (const MiniMapRenderer* map = Renderer(); map != nullptr && !map->mapImages.empty()) {
        lines.push_back("minimapships " + std::to_string(map->mapImages.size()));
        // The zone cells the map shows, objective zones first, then the others.
        size_t objective = 0, other = 0;
        for (const MapImage& image : map->mapImages) {
            for (const ShownZoneCell& shown : MiniMapRenderer::ShownZoneCells(*image.map))
                ++(shown.type == ZoneType::ZoneObjective ? objective : other);
        }
        if (objective + other > 0)
            lines.push_back("minimapzones " + std::to_string(objective) + " " + std::to_string(other));
    }
    if (const MiniMapRenderer* map = Renderer();
        map != nullptr && map->world != nullptr && map->view.interactive && !map->view.playArea.IsZero()) {
        const fpRect range = map->view.AllowedCameraRange(*map->world);
        char line[160];
        std::snprintf(line, sizeof line, "minimaprange %.2f %.2f %.2f %.2f", range.x, range.y, range.Right(),
                      range.Bottom());
        lines.emplace_back(line);
    }
    // The position in this array is the index printed in the line, so the order is part of the
    // output's format.
    const MenuItem* areas[] = {smallArea, bigArea, mapArea};
    for (int i = 0; i < 3; ++i) {
        if (areas[i] != nullptr && !areas[i]->hidden)
            lines.push_back(PlacedLine(i, *areas[i]));
    }
    return lines;
}

} // namespace qrn
