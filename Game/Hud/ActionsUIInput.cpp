// The action bar's input: the keys that cycle, pick and perform entries, clicks on the icons, and
// the actions' own shortcut inputs.
#include <algorithm>
#include <array>

#include "Framework/Code/Common/Audio/SoundPlayer.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Hud/ActionIcon.h"
#include "Game/Hud/ActionsUI.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr const char* kSelectEffect = "button_select";
constexpr std::array<const char*, 5> kSelectKeys{"select_action_1", "select_action_2", "select_action_3",
                                                 "select_action_4", "select_action_5"};

} // namespace

// Returns true once something has reacted to the input, trying in order cycling, the pick keys,
// cancel and activate, the actions' own shortcuts and the base menu item. A blocked bar or a
// missing active unit returns false before any press is consumed.
bool ActionsUI::HandleInput(UserInput& input)
{
    Actor* unit = world != nullptr ? world->GetActiveActor() : nullptr;
    if (inputBlocked || unit == nullptr)
        return false;
    if (InTactics() && !allSuppressed) {
        if (!unit->hasPerformedAnyAction) {
            const bool next = input.ConsumePressed("next_action");
            if (next)
                Cycle(1);
            const bool previous = input.ConsumePressed("prev_action");
            if (previous)
                Cycle(-1);
            if (next || previous)
                return true;
            for (size_t n = 0; n < kSelectKeys.size(); ++n) {
                // The press is consumed before the range check, so with three entries
                // select_action_4 is used up without effect and the loop goes on to the next key.
                if (!input.ConsumePressed(kSelectKeys[n]) || n >= entries.size())
                    continue;
                if (static_cast<int32_t>(n) == selectedIndex)
                    Activate();
                else
                    OnEntryClicked(entries[n]);
                return true;
            }
        }
        // This sits outside the check for a unit that has acted, so a selection can still be
        // cancelled or activated then. With nothing selected, these presses stay unconsumed here.
        if (HasValidSelection()) {
            if (input.ConsumePressed("cancel") || input.ConsumePressed("cancel_or_pause")) {
                Cancel();
                return true;
            }
            if (input.ConsumePressed("activate")) {
                Activate();
                return true;
            }
        }
    }
    // Shortcuts are also tried outside tactics and while the icons are suppressed. The first
    // usable action in the unit's order whose input matches wins.
    for (const ActionPtr& action : unit->actions) {
        if (action == nullptr || !action->IsUsable())
            continue;
        const ActionDefinition& definition = action->GetDefinition();
        if (definition.InputAction.empty())
            continue;
        uint32_t bits = 0;
        input.GetState(definition.InputAction.c_str(), bits);
        // InputState works as a bit mask and one shared bit is enough: state 6 matches mask 2 but
        // not mask 1.
        if ((bits & static_cast<uint32_t>(ToNumber(definition.InputState))) == 0)
            continue;
        if (selectCallback)
            selectCallback(unit->id, action.get(), Localize(definition.LocalizedNameId.c_str()));
        return true;
    }
    return MenuItem::HandleInput(input);
}

void ActionsUI::Cycle(int32_t step)
{
    if (entries.empty())
        return;
    const auto count = static_cast<int32_t>(entries.size());
    // Stepping back with nothing selected starts from 0 to land on the last entry: with four
    // entries, (4 + 0 - 1) % 4 is 3, while starting from -1 would give 2. Adding count keeps the
    // remainder from going negative.
    const int32_t from = selectedIndex < 0 && step < 0 ? 0 : selectedIndex;
    selectedIndex = (count + from + step) % count;
    ActionIcon& icon = *entries[selectedIndex].icon;
    if (icon.clickCallback)
        icon.clickCallback();
    descFade = 0.0f;
}

void ActionsUI::SelectEntryById(int32_t id)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].action->id == id) {
            selectedIndex = static_cast<int32_t>(i);
            return;
        }
    }
}

bool ActionsUI::OnEntryClicked(const ActionEntry& clicked)
{
    if (allSuppressed)
        return false;
    // The entry may move while callbacks run; keep what it names.
    const ActionPtr action = clicked.action;
    ActionIcon& icon = *clicked.icon;
    Actor* unit = world != nullptr ? world->GetActiveActor() : nullptr;
    if (unit == nullptr) {
        icon.Unfocus();
        return false;
    }
    const bool busy = unit->hasPerformedAnyAction || unit->actionPhase == 2 ||
                      unit->faction != world->playerFactionName.c_str() || icon.armed;
    if (busy) {
        // A click that cannot select only tidies up the focus. The current action's icon keeps its
        // focus unless it is armed, in which case the click takes the choice back through Cancel.
        if (action->GetName() != unit->GetCurrentActionName()) {
            icon.Unfocus();
        } else if (icon.armed) {
            icon.Unfocus();
            Cancel();
        }
        return false;
    }
    // The index is set before selectCallback runs, so code reached from the callback already sees
    // the new selection.
    SelectEntryById(action->id);
    const ActionDefinition& definition = action->GetDefinition();
    if (!definition.SelectSound.empty() && components != nullptr && components->sound != nullptr)
        components->sound->Play(definition.SelectSound.c_str(), 0, fpVector3(0.0f, 0.0f, 0.0f), 1.0f, 1.0f);
    icon.effects.Spawn(kSelectEffect, true);
    // In toggle mode the armed flag makes the next click on this icon count as busy, which leads
    // to the cancel branch above.
    if (gameComponents != nullptr && gameComponents->actionToggleMode)
        icon.armed = true;
    if (selectCallback)
        selectCallback(unit->id, action.get(), Localize(definition.LocalizedNameId.c_str()));
    showChargeDamage = definition.Properties.GetBool("ChargeDamageCounter", false);
    showChargeHeal = definition.Properties.GetBool("ChargeHealCounter", false);
    return true;
}

void ActionsUI::Cancel()
{
    // Nothing is cancelled while the sequence queue has an unfinished step, so the selection stays
    // as well.
    if (world == nullptr || HasUnfinishedStep(world->sequenceQueue))
        return;
    if (cancelCallback && actorId.value != 0)
        cancelCallback(actorId);
    ClearSelectionUnlessActed(FindUnit());
}

void ActionsUI::Activate()
{
    if (activateCallback && HasValidSelection())
        activateCallback(actorId, entries[selectedIndex].action.get());
}

// Takes the same path as a click, so the busy checks, the sound and the callback apply. False
// means an unknown name or a refused click, and naming the armed current action cancels it.
bool ActionsUI::SelectAction(std::string_view name)
{
    const auto it = std::find_if(entries.begin(), entries.end(), [name](const ActionEntry& entry) {
        return std::string_view(entry.action->GetName().c_str()) == name;
    });
    return it != entries.end() && OnEntryClicked(*it);
}

bool ActionsUI::HighlightAction(std::string_view name, std::string_view effect)
{
    const auto it = std::find_if(entries.begin(), entries.end(), [name](const ActionEntry& entry) {
        return std::string_view(entry.action->GetName().c_str()) == name;
    });
    return it != entries.end() && it->icon->effects.Spawn(std::string(effect), false);
}

} // namespace qrn
