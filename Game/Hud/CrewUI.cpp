/*
 * Keeps a row of portraits in step with the campaign's crew and the units in battle. While the
 * game is in tactics, each Update goes from a place in the crew order to a member name, from the
 * name to a unit, and pushes that unit's state into the CrewIcon at the same place. The icons and
 * iconNames vectors share those places, and a null icon is one that could not be built. Clicks
 * come back the same way, as a place that is resolved to a unit id for selectCallback. Leaving
 * tactics marks the row for a full rebuild on return.
 */
#include "Game/Hud/CrewUI.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Core/RectOps.h"
#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Hud/BracketIndicator.h"
#include "Game/Hud/CrewIcon.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudMenuSettings.h"
#include "Game/Hud/HudSpriteSet.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"
#include "Game/World/WorldCampaign.h"

namespace qrn {

namespace {

constexpr const char* kUiParticleFile = "Effects/ui.pe";
constexpr const char* kBracketName = "bracketindicator_default";
constexpr const char* kSelectEffect = "button_crew_select";

std::string RectText(const fpRect& r)
{
    return std::to_string(std::lround(r.x)) + "," + std::to_string(std::lround(r.y)) + "," +
           std::to_string(std::lround(r.width)) + "," + std::to_string(std::lround(r.height));
}

} // namespace

CrewUI::CrewUI(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description,
               const SpriteRef& sprite_)
    : MenuItem(components_, parent_, description, sprite_, 0)
{
    // With any other kind of components this is null; InTactics is then false, and the row neither
    // updates, draws nor takes input.
    gameComponents = dynamic_cast<GameUIComponents*>(components);
    deviceSource = [] { return System::GetCurrentDeviceKind(); };
    if (components != nullptr && components->assets != nullptr)
        particles = std::make_shared<ParticleManager>(components->assets, kUiParticleFile);
    bracket = dynamic_cast<BracketIndicator*>(FindChild(kBracketName));
    if (HudMenuSettings().RemoveBracketIndicator && bracket != nullptr) {
        bracket->RemoveFromParent();
        // The pointer does not own the bracket, so it is cleared with the removal, and Update and
        // Relayout then skip the bracket.
        bracket = nullptr;
    }
}

CrewUI::~CrewUI() = default;

// Update relies on a true result to use gameComponents and its world without further null checks,
// and so does ShowUnit, which it calls.
bool CrewUI::InTactics() const
{
    const World* world = gameComponents != nullptr ? gameComponents->world : nullptr;
    return world != nullptr && world->gameSession != nullptr &&
           world->gameSession->GetGameState() == GameState::Tactics;
}

std::string CrewUI::MemberName(size_t crewIndex) const
{
    const World* world = gameComponents != nullptr ? gameComponents->world : nullptr;
    const Persistent* campaign = world != nullptr ? CampaignOf(*world) : nullptr;
    if (campaign == nullptr || crewIndex >= campaign->Inventory.CrewOrder.size())
        return {};
    // The crew order holds references into the crew table, so the name is found in two steps.
    return campaign->Inventory.CrewTable.GetName(campaign->Inventory.CrewOrder[crewIndex]);
}

Actor* CrewUI::FindMemberUnit(const std::string& name) const
{
    const World* world = gameComponents != nullptr ? gameComponents->world : nullptr;
    if (world == nullptr)
        return nullptr;
    // Ids without a live actor are skipped. Units are matched by their definition's name, so if
    // two share it, the first in crewIds stands for the member.
    for (const int32_t id : world->crewIds) {
        Actor* unit = world->registry.GetActor(Entity::ID(static_cast<uint32_t>(id)));
        if (unit != nullptr && unit->GetActorDefinition().Name == name.c_str())
            return unit;
    }
    return nullptr;
}

void CrewUI::OnIconClicked(int32_t crewIndex)
{
    const World* world = gameComponents != nullptr ? gameComponents->world : nullptr;
    if (!selectCallback || world == nullptr || CrewOrdersHeld(*world))
        return;
    const Persistent* campaign = CampaignOf(*world);
    if (campaign == nullptr || crewIndex < 0 || static_cast<size_t>(crewIndex) >= campaign->Inventory.CrewOrder.size())
        return;
    // The member is looked up at the time of the click, since the portrait knows only its place.
    // The unit may be missing from the battle, and then nothing is asked for.
    if (const Actor* unit = FindMemberUnit(MemberName(static_cast<size_t>(crewIndex))))
        selectCallback(unit->id);
}

// On failure the place stays null, so Update tries again next frame while the other loops pass
// over it.
bool CrewUI::BuildIcon(size_t crewIndex, const std::string& name)
{
    SpritePtr iconSprite =
        CreateFromOwnSet(sprite, kIconSpriteName, "crewui", "the crew portraits", iconLayoutMissingLogged);
    if (!iconSprite)
        return false;
    MenuItemDescription description;
    description.Parse(kIconSpriteName);
    auto icon = std::make_shared<CrewIcon>(components, description, SpriteRef(std::move(iconSprite)), particles.get());
    const auto index = static_cast<int32_t>(crewIndex);
    // The place is captured by value, so each portrait keeps its own number after this call
    // returns.
    icon->clickCallback = [this, index] { OnIconClicked(index); };
    const World* world = gameComponents != nullptr ? gameComponents->world : nullptr;
    const Persistent* campaign = world != nullptr ? CampaignOf(*world) : nullptr;
    if (campaign != nullptr) {
        // A member without a record or persona still gets a portrait, just without a picture.
        const auto record = campaign->Crew.find(name);
        if (record != campaign->Crew.end() && record->second.Persona != nullptr)
            icon->SetPortrait(record->second.Persona->Icon.c_str());
    }
    AddChild(icon);
    icons[crewIndex] = icon.get();
    return true;
}

bool CrewUI::ShowUnit(CrewIcon& icon, Actor* unit, bool playerTurn, bool changed)
{
    if (unit == nullptr) {
        // Zero out of one makes the target 0, which gives an absent member the dead look. The
        // modifier state is reset too, so nothing of an earlier unit stays on show.
        icon.SetHealth(0, 1, changed);
        icon.modifierIcons.clear();
        icon.modifierIndex = 0;
        icon.modifierTimer = 0.0f;
        icon.shade = kAbsentShade;
        icon.selected = false;
        if (icon.button != nullptr)
            icon.button->focused = false;
        return false;
    }
    icon.SetHealth(unit->hitPoints, unit->GetActorDefinition().HitPoints, changed);
    icon.SetModifierIcons(*unit);
    bool ready = false;
    // Outside the player's turn the shade keeps its last value and no unit counts as ready.
    if (playerTurn) {
        const float done = unit->grayedOutAmount;
        // A unit half grayed out gives 0.5 * 255 = 127.5, cut to 127; an untouched one gives 255.
        // Only a unit with no graying at all is ready.
        icon.shade = static_cast<uint8_t>(std::clamp(std::trunc((1.0f - done) * 255.0f), 0.0f, 255.0f));
        ready = done == 0.0f;
    }
    const Actor* active = gameComponents->world->GetActiveActor();
    const bool isActive = active != nullptr && active->id == unit->id;
    // Compared with the previous state before selected is overwritten, so the effect starts once
    // when the unit becomes active and not on every frame. Swapping these steps would keep it from
    // ever starting.
    if (isActive && !icon.selected)
        icon.effects.Spawn(kSelectEffect, true);
    icon.selected = isActive;
    if (icon.button != nullptr)
        icon.button->focused = isActive;
    return ready;
}

void CrewUI::Update(const FrameParams& params)
{
    if (!InTactics()) {
        // Makes the next tactics frame discard the old portraits even if the crew count is the
        // same.
        rebuildIcons = true;
        return;
    }
    World& world = *gameComponents->world;
    const Persistent* campaign = CampaignOf(world);
    const size_t count = campaign != nullptr ? campaign->Inventory.CrewOrder.size() : 0;
    bool changed = false;
    if (rebuildIcons || count != icons.size()) {
        // The old portraits leave the child list before their pointers are overwritten; otherwise
        // they would stay in the row as children no longer tracked here. A change from four
        // members to five rebuilds all five.
        for (CrewIcon* icon : icons) {
            if (icon != nullptr)
                icon->RemoveFromParent();
        }
        icons.assign(count, nullptr);
        iconNames.assign(count, std::string());
        changed = true;
    }

    const bool playerTurn = world.IsPlayerFactionActive();
    int32_t ready = 0;
    for (size_t j = 0; j < count; ++j) {
        const std::string name = MemberName(j);
        if (icons[j] == nullptr) {
            if (!BuildIcon(j, name))
                continue;
            // From here on changed also tells ShowUnit to set the bar at once, so a new portrait
            // does not ease from its starting value.
            changed = true;
        }
        iconNames[j] = name;
        if (ShowUnit(*icons[j], FindMemberUnit(name), playerTurn, changed))
            ++ready;
    }

    if (bracket != nullptr) {
        // bracketClipped comes from the last Relayout. The bracket is also hidden on a
        // touchscreen.
        bracket->hidden = bracketClipped || (deviceSource && deviceSource() == DeviceKind::Touchscreen);
        bracket->SetDimmed(!(playerTurn && ready >= kReadyUnitsForBracket));
    }
    if (changed)
        Relayout();
    rebuildIcons = false;

    // The portraits fade with the row.
    if (sprite) {
        // The tint is copied only where it differs, which spares the sprites a colour change every
        // frame.
        const Color4& tint = sprite.sprite->color;
        for (CrewIcon* icon : icons) {
            if (icon != nullptr && icon->sprite && !(icon->sprite.sprite->color == tint))
                icon->sprite.sprite->SetColor(tint.r, tint.g, tint.b, tint.a);
        }
    }
    // Runs last so that the portraits update with the health targets and shades set above in the
    // same frame.
    MenuItem::Update(params);
}

void CrewUI::Relayout()
{
    const bool vertical = menuSettings_.Get().CrewUIVertical;
    CrewIcon* last = nullptr;
    // Counts built portraits only, so a missing one leaves no gap in the row.
    float i = 0.0f;
    for (CrewIcon* icon : icons) {
        if (icon == nullptr)
            continue;
        // Must come before the layout rectangle is read, since the width and height used for
        // spacing are the scaled ones.
        icon->SetScale(iconScale);
        const fpRect& layout = icon->layoutRect;
        // A column stacks from the top: at height 90 the portraits sit at 0, 90 and 180. A row is
        // aligned to the bottom edge: in a strip at y 500, 100 high, an 80 high portrait starts at
        // 520.
        if (vertical) {
            icon->SetRectUnanchored({0.0f, i * layout.height, layout.width, layout.height});
        } else {
            icon->SetRect({screenRect.x + i * layout.width, screenRect.y + screenRect.height - layout.height,
                           icon->screenRect.width, icon->screenRect.height});
        }
        last = icon;
        i += 1.0f;
    }
    if (iconScale != 0.0f) {
        // A portrait 80 high at scale 0.8 would be 100 at full size, which leaves a slack of 20. A
        // column leaves none, and a scale of 0 keeps the previous slack.
        const float h = !vertical && last != nullptr ? last->layoutRect.height : 0.0f;
        scaleSlack = h / iconScale - h;
    }
    if (bracket == nullptr)
        return;
    // With no portrait there is nothing to attach the bracket to, so it counts as clipped and
    // Update hides it.
    if (last == nullptr) {
        bracketClipped = true;
        return;
    }
    const fpRect& end = last->layoutRect;
    // The bracket goes to the middle of the last portrait's right edge. Its prompt bounds are read
    // after that, and it is clipped once the prompt's right edge passes the left edge of
    // keepClearRect.
    bracket->PlaceAt({end.x + end.width, end.y + end.height * 0.5f}, iconScale);
    const fpRect prompt = bracket->GetPromptBounds();
    bracketClipped = prompt.x + prompt.width > keepClearRect.x;
}

fpRect CrewUI::GetIconBounds() const
{
    bool any = false;
    fpRect bounds(0.0f, 0.0f, 0.0f, 0.0f);
    for (const CrewIcon* icon : icons) {
        if (icon == nullptr)
            continue;
        // The first portrait replaces the zero rectangle instead of being joined with it, which
        // would stretch the bounds to the screen origin.
        bounds = any ? RectUnion(bounds, icon->screenRect) : icon->screenRect;
        any = true;
    }
    return bounds;
}

bool CrewUI::HandleInput(UserInput& input)
{
    if (!InTactics() || hidden)
        return false;
    return ForwardInput(input);
}

void CrewUI::Draw(RenderContext& context)
{
    if (!InTactics())
        return;
    MenuItem::Draw(context);
    if (hidden)
        return;
    const float textureScale = menuSettings_.Get().UITextureScale[0];
    // The extras wait until the base draw has finished, and the effects get a loop of their own so
    // that they lie over every portrait's picture, neighbours included. DrawExtras checks hidden
    // itself; the effects loop has to do it here.
    for (CrewIcon* icon : icons) {
        if (icon != nullptr)
            icon->DrawExtras(context, textureScale);
    }
    for (CrewIcon* icon : icons) {
        if (icon != nullptr && !icon->hidden)
            icon->effects.Draw(context);
    }
}

std::vector<std::string> CrewUI::Dump() const
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < icons.size(); ++i) {
        const CrewIcon* icon = icons[i];
        if (icon == nullptr)
            continue;
        std::string line = "crew " + std::to_string(i) + " " + iconNames[i];
        if (icon->selected)
            line += " active";
        if (icon->IsDead())
            line += " dead";
        lines.push_back(line + " at=" + RectText(icon->screenRect));
    }
    return lines;
}

} // namespace qrn
