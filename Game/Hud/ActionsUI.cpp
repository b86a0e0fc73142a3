// The action bar's life cycle: construction, the per-step reading of the active unit, the entries
// and their placement, and drawing.
#include "Game/Hud/ActionsUI.h"

#include <algorithm>
#include <cstring>

#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/ActionIcon.h"
#include "Game/Hud/BracketIndicator.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudMenuSettings.h"
#include "Game/Hud/HudSpriteSet.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr const char* kUiParticleFile = "Effects/ui.pe";
constexpr const char* kBracketName = "bracketindicator_default";
constexpr const char* kIconSpriteName = "action_wrapper";
constexpr const char* kCooldownCompleteCue = "ability_cooldown_complete";
constexpr const char* kCooldownCompleteEffect = "button_cooldown_complete";
constexpr const char* kMeleeAction = "melee";
constexpr const char* kAttackAction = "attack";

bool Contains(const std::vector<int32_t>& ids, int32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// An id without a record reads as 0, so an action that was never used counts as no uses and one
// without a cooldown entry as no turns left.
int32_t ValueOr0(const unordered_map<int32_t, int32_t>& map, int32_t key)
{
    const auto it = map.find(key);
    return it != map.end() ? it->second : 0;
}

} // namespace

ActionsUI::ActionsUI(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description,
                     const SpriteRef& sprite_)
    : MenuItem(components_, parent_, description, sprite_, 0)
{
    gameComponents = dynamic_cast<GameUIComponents*>(components);
    world = gameComponents != nullptr ? gameComponents->world : nullptr;
    deviceSource = [] { return System::GetCurrentDeviceKind(); };
    // The handler captures this, so the connection is kept in the bar's own list. The session is
    // reached through the world, which is null when the components are not GameUIComponents.
    if (world != nullptr && world->gameSession != nullptr)
        connections.push_back(world->gameSession->modeChanged.Connect([this] { OnGameStateChanged(); }));
    if (components != nullptr && components->assets != nullptr)
        particles = std::make_shared<ParticleManager>(components->assets, kUiParticleFile);
    bracket = dynamic_cast<BracketIndicator*>(FindChild(kBracketName));
    const MenuDefinition& menu = HudMenuSettings();
    if (menu.RemoveBracketIndicator && bracket != nullptr) {
        bracket->RemoveFromParent();
        // Relayout and Update test this pointer before using the bracket, so it must not outlast
        // the removal.
        bracket = nullptr;
    }
    // Set for good: a later bar without the switch keeps the mode.
    if (menu.ToggleActionsButtons && gameComponents != nullptr)
        gameComponents->actionToggleMode = true;
}

ActionsUI::~ActionsUI() = default;

// Raises flags only; the next Update drops the entries and the selection, so no icon is removed
// while the event is still being raised.
void ActionsUI::OnGameStateChanged()
{
    rebuildEntries = true;
    resetSelection = true;
}

bool ActionsUI::InTactics() const
{
    return world != nullptr && world->gameSession != nullptr &&
           world->gameSession->GetGameState() == GameState::Tactics;
}

// Looks the unit up by id at each call instead of keeping a pointer. Id 0 stands for no unit, and
// the result can be null, so callers must check it.
Actor* ActionsUI::FindUnit() const
{
    return world != nullptr && actorId.value != 0 ? world->registry.GetActor(actorId) : nullptr;
}

void ActionsUI::RemoveEntry(size_t index)
{
    // The entry's icon is a plain pointer to a child of the bar, so it has to be detached while
    // the entry still names it. Erasing moves later entries down by one.
    entries[index].icon->RemoveFromParent();
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
}

void ActionsUI::ClearEntries()
{
    // Working from the back means no remaining entry moves.
    while (!entries.empty())
        RemoveEntry(entries.size() - 1);
}

// Once the unit has performed an action the selection survives every call of this; without a unit
// it is always dropped.
void ActionsUI::ClearSelectionUnlessActed(const Actor* unit)
{
    if (unit == nullptr || !unit->hasPerformedAnyAction)
        selectedIndex = -1;
}

// Brings one action's entry in line with the unit: adds or removes the icon, then refreshes its
// disabled state, counters and focus. Update calls it for each action that is not a base action
// and runs Relayout when any call returns true, because a new entry is appended unsorted and
// unplaced.
bool ActionsUI::SyncEntry(Actor& unit, Action& action)
{
    const ActionDefinition& definition = action.GetDefinition();
    const bool usable = action.available && !action.suppressed;
    bool listed = true;
    // Melee and attack exclude each other: IsMeleeReady decides which of the two is listed, and
    // when it flips, one entry is removed and the other added.
    if (action.GetName() == kMeleeAction)
        listed = unit.IsMeleeReady();
    else if (action.GetName() == kAttackAction)
        listed = !unit.IsMeleeReady();

    auto found = std::find_if(entries.begin(), entries.end(),
                              [&](const ActionEntry& entry) { return entry.action->id == action.id; });
    if (!listed) {
        if (found == entries.end())
            return false;
        RemoveEntry(static_cast<size_t>(found - entries.begin()));
        return true;
    }

    bool changed = false;
    if (found == entries.end()) {
        // Without the layout no entry is made and nothing counts as changed, so the creation is
        // tried again on the next active step.
        SpritePtr iconSprite =
            CreateFromOwnSet(sprite, kIconSpriteName, "actionsui", "the action icons", iconLayoutMissingLogged);
        if (!iconSprite)
            return false;
        MenuItemDescription description;
        description.Parse(kIconSpriteName);
        auto icon =
            std::make_shared<ActionIcon>(components, description, SpriteRef(std::move(iconSprite)), particles.get());
        icon->SetIcon(definition);
        // The callback keeps the id, not an index or iterator, because sorting and erasing move
        // the entries. It searches at click time and does nothing if the entry is gone.
        const int32_t id = action.id;
        icon->clickCallback = [this, id] {
            const auto it = std::find_if(entries.begin(), entries.end(),
                                         [id](const ActionEntry& entry) { return entry.action->id == id; });
            if (it != entries.end())
                OnEntryClicked(*it);
        };
        icon->colour = colour;
        icon->Update(FrameParams{});
        AddChild(icon);
        entries.push_back({ActionPtr(&action), icon.get(), definition.Index});
        // push_back may reallocate and invalidate iterators, so found is taken anew; the fresh
        // entry is the last one until Relayout sorts.
        found = entries.end() - 1;
        changed = true;
        // Reached only for a newly made icon, so a cooldown that runs out announces itself once. A
        // definition with a Cooldown of 1 stays silent, as does an action whose uses are spent.
        if (Contains(unit.expiredActions, action.id) && !action.IsUsedUp(unit) && definition.Cooldown >= 2) {
            if (world != nullptr && world->gameSession != nullptr)
                world->PlaySound(mapped_const_string_ref::InternLiteral(kCooldownCompleteCue), 1.0f, 1.0f);
            icon->effects.Spawn(kCooldownCompleteEffect, true);
        }
    }

    const int32_t index = static_cast<int32_t>(found - entries.begin());
    ActionIcon& icon = *found->icon;
    icon.disabled = !usable;
    if (icon.button != nullptr)
        icon.button->disabled = !usable;
    // -1 means the uses are unlimited. With UsesPerMission 3 and a use count of 1 the icon shows
    // 2; at a use count of 3 it reaches 0, which also hides the cooldown below, since waiting
    // would not bring the action back.
    int32_t usesLeft = -1;
    if (definition.UsesPerMission != 0) {
        usesLeft = definition.UsesPerMission - ValueOr0(unit.useCounts, action.id);
        icon.SetCount(usesLeft);
    }
    const bool actedWithIt =
        unit.hasPerformedAnyAction && unit.currentAction != nullptr && unit.currentAction->id == action.id;
    if (actedWithIt || usesLeft == 0)
        icon.SetCooldown(0);
    else
        icon.SetCooldown(ValueOr0(unit.cooldowns, action.id));
    if (icon.button != nullptr)
        icon.button->focused = index == selectedIndex;
    if (index != selectedIndex)
        icon.armed = false;
    return changed;
}

// The order matters: the active unit and the block flags are read first, pending rebuilds and
// resets are applied next, then the entries are synced and laid out, and only then is the
// selection checked against them and passed to the description and prompts.
void ActionsUI::Update(const FrameParams& params)
{
    Actor* unit = world != nullptr ? world->GetActiveActor() : nullptr;
    const bool tactics = InTactics();
    // Taken before the flag is overwritten, so that the first active step after a pause lays the
    // icons out even if no entry changed.
    const bool wasInactive = inactive;
    // A non-null unit implies a non-null world, so the null test must stay first; the same holds
    // for inputBlocked below.
    inactive = unit == nullptr || !tactics || !world->IsPlayerFactionActive() || (isModalOpen && isModalOpen());
    const Entity::ID id = unit != nullptr ? unit->id : Entity::ID();
    if (id != actorId) {
        rebuildEntries = true;
        resetSelection = true;
        actorId = id;
    }
    inputBlocked = unit == nullptr || (!world->IsPlayerFactionActive() && tactics) || unit->actionPhase == 2 ||
                   unit->locomotion.HasPath() || unit->locomotion.IsMoving() || HasUnfinishedStep(world->sequenceQueue);
    if (rebuildEntries) {
        ClearEntries();
        rebuildEntries = false;
    }
    if (resetSelection) {
        ClearSelectionUnlessActed(unit);
        resetSelection = false;
    }
    if (indicatorBar != nullptr) {
        // tactics is true only with a world and a session, which is why the session can be read
        // here without its own check.
        indicatorBar->hidden = !tactics || (world != nullptr && world->gameSession->interfaceOverlay);
        UpdateCancelPrompt(unit);
    }

    if (inactive) {
        // Still called while inactive, since a dynamic panel needs the time step to fade out.
        UpdateDescription(false, params.step);
        if (bracket != nullptr)
            bracket->hidden = true;
    } else {
        // Stays true for a unit with no action other than base actions, which then clears the
        // selection and dims the bracket.
        allSuppressed = true;
        bool changed = false;
        // SyncEntry never changes the unit's list, so it is walked in place.
        for (const ActionPtr& action : unit->actions) {
            if (action == nullptr || action->GetDefinition().IsBaseAction)
                continue;
            if (!action->suppressed)
                allSuppressed = false;
            // The call stands left of the || so that it runs for every action; the other way
            // round, the first change would skip the remaining ones.
            changed = SyncEntry(*unit, *action) || changed;
        }
        // Cleared only after every entry could read it. Inactive steps leave the list alone, so an
        // expiry is still announced when the bar comes back.
        unit->expiredActions.clear();
        if (changed || wasInactive)
            Relayout();

        // The range test comes before the branch that indexes entries with selectedIndex.
        if (allSuppressed || selectedIndex >= static_cast<int32_t>(entries.size())) {
            ClearSelectionUnlessActed(unit);
        } else if (selectedIndex >= 0 && unit->currentAction != nullptr &&
                   unit->currentAction->GetName() != entries[selectedIndex].action->GetName()) {
            ClearSelectionUnlessActed(unit);
        }
        UpdateDescription(HasValidSelection(), params.step);
        UpdateActivatePrompt(unit);
        if (bracket != nullptr) {
            const bool touch = deviceSource && deviceSource() == DeviceKind::Touchscreen;
            bracket->hidden = bracketClipped || touch;
            bracket->SetDimmed(allSuppressed);
        }
    }

    // The icons fade with the bar.
    if (sprite) {
        const Color4& tint = sprite.sprite->color;
        for (const ActionEntry& entry : entries) {
            if (entry.icon->sprite)
                entry.icon->sprite.sprite->SetColor(tint.r, tint.g, tint.b, tint.a);
        }
    }
    MenuItem::Update(params);
}

void ActionsUI::Relayout()
{
    // Equal read orders fall back to the action's name, so the display order does not depend on
    // when entries were added.
    std::stable_sort(entries.begin(), entries.end(), [](const ActionEntry& a, const ActionEntry& b) {
        if (a.order != b.order)
            return a.order < b.order;
        return std::strcmp(a.action->GetName().c_str(), b.action->GetName().c_str()) < 0;
    });
    const bool vertical = menuSettings_.Get().ActionsUIVertical;
    const size_t count = entries.size();
    for (size_t i = 0; i < count; ++i) {
        ActionIcon& icon = *entries[i].icon;
        icon.SetScale(iconScale);
        if (vertical) {
            icon.SetRectUnanchored(
                {0.0f, static_cast<float>(i) * icon.layoutRect.height, icon.screenRect.width, icon.screenRect.height});
        } else {
            const float w = icon.layoutRect.width;
            const float h = icon.layoutRect.height;
            // The row is aligned to the bar's right and bottom edges. With a bar width of 400 and
            // three icons 80 wide, they start at 160, 240 and 320, the last ending at 400.
            icon.SetRectUnanchored({layoutRect.width - w * static_cast<float>(count - i), layoutRect.height - h, w, h});
        }
        if (icon.sprite)
            icon.sprite.sprite->GotoAndStop(0);
    }
    // The slack is the height the row lost to scaling: 64 high at scale 0.8 gives 80 - 64 = 16.
    // UpdateDescription adds it to the panel's y. A vertical or empty bar gets 0, and a scale of 0
    // is skipped to avoid the division.
    if (iconScale != 0.0f) {
        const float h = !vertical && count > 0 ? entries.back().icon->layoutRect.height : 0.0f;
        scaleSlack = h / iconScale - h;
    }
    if (count == 0) {
        // Update hides the bracket through this flag; returning here also keeps front() below from
        // being called on an empty list.
        bracketClipped = true;
        return;
    }
    if (bracket == nullptr)
        return;
    const fpRect& first = entries.front().icon->layoutRect;
    bracket->PlaceAt({first.x, first.y + first.height * 0.5f}, iconScale);
    // Clipped when the prompt's left edge lies left of the right edge of the area to keep clear:
    // an area from 10 to 110 clips a prompt at 105.
    bracketClipped = bracket->GetPromptBounds().x < keepClearRect.x + keepClearRect.width;
}

fpRect ActionsUI::GetIconBounds() const
{
    if (entries.empty())
        return {};
    // Starting from the first icon rather than from zero keeps the screen origin out of the union.
    float left = entries.front().icon->screenRect.x;
    float top = entries.front().icon->screenRect.y;
    float right = left;
    float bottom = top;
    for (const ActionEntry& entry : entries) {
        const fpRect& r = entry.icon->screenRect;
        left = std::min(left, r.x);
        top = std::min(top, r.y);
        right = std::max(right, r.x + r.width);
        bottom = std::max(bottom, r.y + r.height);
    }
    return {left, top, right - left, bottom - top};
}

std::vector<std::string> ActionsUI::Dump() const
{
    std::vector<std::string> lines;
    lines.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const ActionEntry& entry = entries[i];
        std::string line = "action " + std::to_string(i) + " " + entry.action->GetName().c_str();
        if (static_cast<int32_t>(i) == selectedIndex)
            line += " selected";
        if (entry.icon != nullptr && entry.icon->disabled)
            line += " disabled";
        lines.push_back(std::move(line));
    }
    return lines;
}

void ActionsUI::Draw(RenderContext& context)
{
    if (!InTactics())
        return;
    MenuItem::Draw(context);
    if (hidden)
        return;
    const float textureScale = menuSettings_.Get().UITextureScale[0];
    // Three separate passes, so that no icon's picture covers a neighbour's counters and the
    // effects lie on top of both.
    for (const ActionEntry& entry : entries)
        entry.icon->DrawIcon(context, textureScale);
    for (const ActionEntry& entry : entries)
        entry.icon->DrawCounters(context);
    for (const ActionEntry& entry : entries)
        entry.icon->DrawEffects(context);
}

} // namespace qrn
