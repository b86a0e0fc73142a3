/*
 * Shows a mission briefing in one of three setups, chosen by the mode and the dynamic briefing
 * setting: the objectives briefing, the map's bubble and the map's plain layout. The constructor
 * finds the labels and the bar in the layout, hands those the setup needs to an
 * EncounterDescriptionPanel and fills the prompts. Input, update and drawing then go to the menu's
 * items first and the panel after them. The prompts read the owner's callbacks when activated, so
 * these can be set after construction.
 */
#include "Game/Hud/Menus/MissionDescriptionScreen.h"

#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/UiDump.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/HudMenuSettings.h"
#include "Game/Hud/HudSpriteSet.h"
#include "Game/Hud/Menus/BriefingMap.h"
#include "Game/Hud/Menus/EncounterDescriptionPanel.h"
#include "Game/Hud/Menus/MissionInfoIcon.h"
#include "Game/Persistence/GameSession.h"

namespace qrn {
namespace {

bool DynamicBriefing()
{
    return HudMenuSettings().SpaceMapBriefingDynamic;
}

} // namespace

const char* MissionDescriptionScreen::LayoutFor(int32_t mode)
{
    return mode == kMapMode && DynamicBriefing() ? kDynamicRoot : kRoot;
}

MissionDescriptionScreen::MissionDescriptionScreen(GameSession* session_, MenuComponents* components_, int32_t mode,
                                                   const BriefingMap* map_)
    : Menu(components_, kLayout, LayoutFor(mode)), session(session_), map(map_), layoutRoot(LayoutFor(mode))
{
    // Must be the same test as in LayoutFor, or the panel would be wired for a layout the screen
    // was not built from.
    const bool dynamic = mode == kMapMode && DynamicBriefing();
    MenuItem* container = FindChild("panel_mission_menu");
    MenuItem* holder = container != nullptr ? container : this;
    auto* header = dynamic_cast<Label*>(holder->FindChild("label_header"));
    auto* description = dynamic_cast<Label*>(holder->FindChild("label_description"));
    bar = dynamic_cast<IndicatorBar*>(FindChild("indicatorbar_bot"));
    SpriteManager* sprites = FindSpriteSet(sprite.sprite);
    auto acceptFunction = [this] {
        if (acceptCallback)
            acceptCallback();
    };
    // The panel receives neither the header nor the bar here, so this screen alone sets the title
    // key and the prompts.
    if (mode != kMapMode) {
        panel = std::make_unique<EncounterDescriptionPanel>(sprites, nullptr, session, description, nullptr, nullptr,
                                                            nullptr);
        const MenuDefinition& menus = HudMenuSettings();
        if (bar != nullptr && menus.MissionBriefBarForceBorders)
            bar->fillMode = IndicatorBarFill::Fill;
    } else if (dynamic) {
        panel = std::make_unique<EncounterDescriptionPanel>(sprites, header, session, description,
                                                            holder->FindChild("panel_icons"), bar, acceptFunction);
        panel->container = holder;
        panel->map = map;
        // The bubble is attached only when the layout has its container; otherwise holder is the
        // screen itself.
        if (container != nullptr)
            panel->AttachBubble();
    } else {
        panel = std::make_unique<EncounterDescriptionPanel>(sprites, nullptr, session, description, nullptr, bar,
                                                            acceptFunction);
        panel->map = map;
    }
    if (header != nullptr)
        header->SetTextKey("menu_mission_description_header");
    if (bar != nullptr) {
        bar->entries.clear();
        bar->entries.push_back(IndicatorBarEntry::MakeCancel([this] {
            if (cancelCallback)
                cancelCallback();
        }));
        // Back comes first in both modes; the objectives mode adds the difficulty and start
        // prompts, the map mode a single accept.
        if (mode != kMapMode) {
            bar->entries.emplace_back("menu_info", "menu_mission_difficulty_set", [this] {
                if (infoCallback)
                    infoCallback();
            });
            IndicatorBarEntry start("menu_accept", "loadout_title", acceptFunction);
            start.toggled = true;
            bar->entries.push_back(std::move(start));
        } else {
            bar->entries.emplace_back("menu_accept", "", acceptFunction);
        }
        bar->dirty = true;
    }
    // Null describes the ship's current node. This runs last, once the panel has its map and
    // container and the bar its prompts.
    panel->Rebuild(nullptr);
}

MissionDescriptionScreen::~MissionDescriptionScreen() = default;

bool MissionDescriptionScreen::HandleInput(UserInput& input)
{
    if (session != nullptr && session->conversationActive)
        return false;
    if (map != nullptr && map->TourRunning())
        return false;
    bool used = Menu::HandleInput(input);
    // The panel gets only input that no item took and, with mouse control on, no pointer that lies
    // on the bar. Its handling is not reported: used stays false.
    if (!used) {
        const MenuDefinition& menus = menuSettings_.Get();
        if (bar != nullptr && menus.SpaceMapMouseControl && input.pointerActive &&
            bar->screenRect.Contains(fpVector2(input.pointerX, input.pointerY)))
            used = true;
        else
            panel->HandlePointer(input);
    }
    // The back prompt consumes the action when it takes it.
    if (input.IsPressed("menu_cancel") && cancelCallback)
        cancelCallback();
    return used;
}

void MissionDescriptionScreen::Update(const FrameParams& params)
{
    if (bar != nullptr)
        bar->hidden = session != nullptr && session->conversationActive;
    // Layout comes before the navigator and the items, so both work on this view's positions.
    LayoutToView();
    navigator->Update();
    MenuItem::Update(params);
    panel->Update(params.step);
}

void MissionDescriptionScreen::Draw(RenderContext& context)
{
    if (context.viewIndex != viewIndex)
        return;
    // With bubble parts the panel draws alone and the item tree is skipped; otherwise the panel
    // goes on top of the items.
    if (!panel->HasBubbleParts()) {
        LayoutToView();
        MenuItem::Draw(context);
    }
    panel->Draw(context);
}

std::vector<std::string> MissionDescriptionScreen::Dump(const std::string& name) const
{
    // The name is put straight before "prompt" and "icon", so a separator has to be part of it:
    // "brief." gives "brief.prompt menu_accept", then the text.
    std::vector<std::string> lines{name + " " + layoutRoot};
    std::vector<std::string> items = DumpUiTree(*this, name);
    lines.insert(lines.end(), items.begin(), items.end());
    if (bar != nullptr)
        for (const IndicatorBarEntry& entry : bar->entries)
            if (!entry.hidden && !entry.omitted)
                lines.push_back(name + "prompt " + entry.actionName + " " + IndicatorBar::EntryLabel(entry) +
                                (entry.disabled ? " disabled" : ""));
    for (const EncounterDescriptionPanel::Icon& icon : panel->icons) {
        const Sprite* mark = icon.icon->GetSprite();
        lines.push_back(name + "icon " + (mark != nullptr ? std::string(mark->GetName()) : std::string("-")) + " " +
                        icon.icon->GetLabel());
    }
    return lines;
}

} // namespace qrn
