// The action bar's part of the tactics indicator bar: the activate, guard, move, pause and cancel
// prompts, and the description panel's children.
#include <vector>

#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/UI/Frame.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/IndicatorBarEntry.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Game/Actions/ActionGuard.h"
#include "Game/Actions/ActionWalk.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/ActionsUI.h"
#include "Game/Hud/HudMenuSettings.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr const char* kGuardAction = "guard";
constexpr const char* kDescFrameName = "Frames/TacticStats/tacticstats";

void Hide(MenuItem* item)
{
    if (item != nullptr)
        item->hidden = true;
}

// A null parent gives null, so a missing panel simply yields null children for the lookups below
// it.
MenuItem* ChildOf(MenuItem* parent, const char* name)
{
    return parent != nullptr ? parent->FindChild(name) : nullptr;
}

Label* LabelOf(MenuItem* parent, const char* name)
{
    return dynamic_cast<Label*>(ChildOf(parent, name));
}

} // namespace

// Fills the bar and finds the description panel's parts; either argument may be null. The prompt
// callbacks capture this, so they may only run while this object lives.
void ActionsUI::AttachPanels(IndicatorBar* bar, MenuItem* description)
{
    const MenuDefinition& menu = HudMenuSettings();
    indicatorBar = bar;
    if (bar != nullptr) {
        IndicatorBarEntry activate("", "", [this] { OnPromptClick(); });
        activate.peekInput = true;
        std::vector<IndicatorBarEntry> list;
        if (!menu.ShowSmallIndicatorButtons) {
            list = {activate};
            activatePrompt = 0;
        } else {
            IndicatorBarEntry pause("", "", [this] { OnPausePrompt(); });
            pause.kind = IndicatorBarKind::Pause;
            const IndicatorBarEntry cancel = IndicatorBarEntry::MakeCancel([this] { Cancel(); });
            // Later updates reach the prompts by index, so each stored index must match the order
            // of its list: cancel, pause, activate needs 0, 1 and 2 in that order.
            if (menu.TacticsBarCenterButtonsAsGroup) {
                list = {pause, activate, cancel};
                pausePrompt = 0;
                activatePrompt = 1;
                cancelPrompt = 2;
                bar->centerGroup = true;
                bar->centerButtons = false;
            } else if (menu.TacticsBarPauseToTheLeft) {
                list = {cancel, pause, activate};
                cancelPrompt = 0;
                pausePrompt = 1;
                activatePrompt = 2;
            } else {
                list = {pause, cancel, activate};
                pausePrompt = 0;
                cancelPrompt = 1;
                activatePrompt = 2;
            }
        }
        if (menu.TacticsBarForceBorders)
            bar->fillMode = IndicatorBarFill::Fill;
        if (menu.TacticsBarCrossBackButton)
            bar->backCrossIcon = true;
        bar->entries = std::move(list);
        bar->dirty = true;
    }

    descPanel = description;
    // Dropped before the null check, so attaching without a panel leaves no frame from an earlier
    // one.
    descFrame.reset();
    if (descPanel == nullptr)
        return;
    descPanel->hidden = true;
    descHeader = LabelOf(descPanel, "label_desc_header");
    descText = LabelOf(descPanel, "label_desc_text");
    damagePanel = ChildOf(descPanel, "panel_damage_details");
    damageNames = LabelOf(damagePanel, "label_damage_details_names");
    damageValues = LabelOf(damagePanel, "label_damage_details_values");
    damageDivider = ChildOf(damagePanel, "panel_damage_details_divider");
    totalPanel = ChildOf(descPanel, "panel_damage_total");
    totalName = LabelOf(totalPanel, "label_damage_total_name");
    totalValue = LabelOf(totalPanel, "label_damage_total_value");
    // The damage and total labels are not listed because they sit under panels that are hidden
    // here. The casts give the braced list a single element type, which the loop needs.
    for (MenuItem* item :
         {static_cast<MenuItem*>(descHeader), static_cast<MenuItem*>(descText), damagePanel, damageDivider, totalPanel})
        Hide(item);
    descBase = {descPanel->layoutRect.x, descPanel->layoutRect.y};
    // Only a panel anchored at the bottom grows upward with its content, so only it gets the frame.
    const auto anchor = static_cast<Alignment>(descPanel->anchor);
    const bool bottomAnchored = anchor == Alignment::SW || anchor == Alignment::SE;
    TextureHandler* textures =
        components != nullptr && components->assets != nullptr ? &GetTextureHandler(*components->assets) : nullptr;
    if (menu.ActionsUIDescDynamic && bottomAnchored && textures != nullptr)
        descFrame = std::make_shared<Frame>(*textures, PackedColor::White(), kDescFrameName, fpRect());
}

// An index outside the bar, such as -1 for a prompt it lacks, is ignored. The bar is marked dirty
// only when the flag changes, so repeated calls with the same value leave it alone.
void ActionsUI::SetPromptDisabled(int32_t index, bool disabled)
{
    if (indicatorBar == nullptr || index < 0 || static_cast<size_t>(index) >= indicatorBar->entries.size())
        return;
    IndicatorBarEntry& entry = indicatorBar->entries[static_cast<size_t>(index)];
    if (entry.disabled == disabled)
        return;
    entry.disabled = disabled;
    indicatorBar->dirty = true;
}

bool ActionsUI::IsGuardUsable(const Actor& unit) const
{
    const ActionPtr guard = unit.FindAction(kGuardAction);
    return guard != nullptr && guard->available && !guard->suppressed;
}

void ActionsUI::UpdateCancelPrompt(const Actor* unit)
{
    if (cancelPrompt < 0)
        return;
    // The prompt starts out disabled, and two things can enable it: the unit's own showCancel or
    // an unusable choice. HideCancelButton on the current action overrules both.
    bool enabled = false;
    if (!inputBlocked && !inactive && unit != nullptr) {
        const Action* current = unit->currentAction.get();
        // A chosen action that cannot be used is still shown chosen, and can be put down.
        const bool unusableChoice = HasValidSelection() && unit->actionPhase == 0 && current != nullptr &&
                                    !current->IsUsable() &&
                                    current->GetName() == entries[selectedIndex].action->GetName();
        enabled = unit->showCancel || unusableChoice;
        if (enabled && current != nullptr && current->GetDefinition().HideCancelButton)
            enabled = false;
    }
    SetPromptDisabled(cancelPrompt, !enabled);
}

// One bar entry serves three modes: the selected action, a pending walk, or guard. The entry is
// replaced only when the selection or mode it shows changes, while the disabled flag is worked out
// again on each call that has a bar and a unit.
void ActionsUI::UpdateActivatePrompt(const Actor* unit)
{
    if (indicatorBar == nullptr || unit == nullptr)
        return;
    const auto index = static_cast<size_t>(activatePrompt);
    if (HasValidSelection()) {
        const Action& selected = *entries[selectedIndex].action;
        if (selectedIndex != shownSelection) {
            shownSelection = selectedIndex;
            promptMode = kPromptAction;
            indicatorBar->SetEntry(IndicatorBarEntry("activate", selected.GetDefinition().LocalizedVerbId.c_str(),
                                                     [this] { OnPromptClick(); }),
                                   index);
        }
        SetPromptDisabled(activatePrompt, inputBlocked || !unit->showCancel || !selected.IsUsable());
        return;
    }
    // Forgetting the shown entry makes a repeated choice rebuild the prompt. If entry 2 is chosen,
    // dropped and chosen again, -1 differs from 2, so its verb replaces any move or guard text set
    // in between.
    shownSelection = -1;
    const auto* walk = dynamic_cast<const ActionWalk*>(unit->currentAction.get());
    const bool moveMode = walk != nullptr && walk->HasPendingWalk();
    const bool guardUsable = IsGuardUsable(*unit);
    const bool wanted = moveMode ? world->moveReady : guardUsable;
    const int32_t mode = moveMode ? kPromptMove : kPromptGuard;
    // The mode changes only when the new one can be carried out. Until then the old entry stays,
    // and a leftover action prompt is disabled below.
    if (wanted && mode != promptMode) {
        promptMode = mode;
        // Guard gets press and release handlers beside the click because it can be held; move only
        // needs the click.
        if (mode == kPromptMove)
            indicatorBar->SetEntry(IndicatorBarEntry("activate", "action_verb_move", [this] { OnPromptClick(); }),
                                   index);
        else
            indicatorBar->SetEntry(IndicatorBarEntry::IndicatorBarEntry_Callbacks(
                                       "end_turn", "action_guard", [this] { OnPromptClick(); },
                                       [this] { OnGuardPressed(); }, [this] { OnGuardReleased(); }),
                                   index);
    }
    const bool disabled = promptMode == kPromptAction || (promptMode == kPromptMove && !world->moveReady) ||
                          (promptMode == kPromptGuard && !guardUsable);
    SetPromptDisabled(activatePrompt, disabled);
}

// A unit in phase 2 counts as no unit, which makes the click, guard and pause handlers do nothing.
Actor* ActionsUI::PromptUnit() const
{
    Actor* unit = FindUnit();
    return unit != nullptr && unit->actionPhase != 2 ? unit : nullptr;
}

// A selected action comes first, then a move if the prompt shows one, and guard is what remains.
void ActionsUI::OnPromptClick()
{
    Actor* unit = PromptUnit();
    if (unit == nullptr)
        return;
    if (HasValidSelection()) {
        Activate();
        return;
    }
    if (promptMode == kPromptMove) {
        if (!world->moveReady)
            return;
        // The click only raises a flag on the walk; nothing moves here.
        if (auto* walk = dynamic_cast<ActionWalk*>(unit->currentAction.get()))
            walk->confirmRequested = true;
        return;
    }
    if (!IsGuardUsable(*unit))
        return;
    const ActionPtr guard = unit->FindAction(kGuardAction);
    // The guard is not null here, as IsGuardUsable has just found it. The full timer set below
    // also keeps OnGuardReleased from cancelling the guard, since that needs a value under
    // kHoldSeconds.
    if (selectCallback)
        selectCallback(unit->id, guard.get(), std::string());
    // A click is a decision already: the guard is taken without waiting for a confirm.
    if (auto* guarding = dynamic_cast<ActionGuard*>(guard.get()))
        guarding->guardTimer = ActionGuard::kHoldSeconds;
}

// Chooses the guard but leaves guardTimer alone, unlike a click, so letting go early can still
// take it back.
void ActionsUI::OnGuardPressed()
{
    Actor* unit = PromptUnit();
    if (unit == nullptr || HasValidSelection() || promptMode != kPromptGuard || !IsGuardUsable(*unit))
        return;
    if (selectCallback)
        selectCallback(unit->id, unit->FindAction(kGuardAction).get(), std::string());
}

// Looks at the current action instead of finding the guard by name, since letting go matters only
// while the guard is the action under way.
void ActionsUI::OnGuardReleased()
{
    Actor* unit = PromptUnit();
    if (unit == nullptr || HasValidSelection())
        return;
    auto* guarding = dynamic_cast<ActionGuard*>(unit->currentAction.get());
    // Let go before the guard was taken: with confirmation on, the guard is put down again.
    if (guarding != nullptr && unit->actionPhase == 1 && guarding->guardTimer < ActionGuard::kHoldSeconds &&
        ActionGuard::ConfirmsGuard())
        guarding->cancelRequested = true;
}

void ActionsUI::OnPausePrompt()
{
    if (PromptUnit() == nullptr)
        return;
    // An unset canOpenPauseMenu counts as a no, so both callbacks have to be set for the menu to
    // open.
    if (canOpenPauseMenu && canOpenPauseMenu() && openPauseMenu)
        openPauseMenu();
}

} // namespace qrn
