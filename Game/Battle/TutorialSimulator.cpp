/*
 * Decides which control hints and tutorial popups the player sees and when. Popups travel as
 * "actorEffect" steps through the sequence queue and are marked in the session's persistent data,
 * while hints and prompts go straight to the user interface, which may be absent. The tutorials
 * looked up by name pick their indicators for the current input device, pass CanShowTutorialNow,
 * and only then record themselves through NoteTutorial, whose remembered name and device they
 * share. An unfinished sequence step holds back hints and indicators alike, so the queue's state
 * decides much of what appears. Update drives only the debug requests; the remaining entry points
 * act at once when called.
 */
#include "Game/Battle/TutorialSimulator.h"

#include <algorithm>
#include <utility>

#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Game/Actions/Action.h"
#include "Game/Battle/ActorActionSimulator.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/Definitions/Mission/TutorialDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Physics/PhysicsWorld.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/Actor.h"
#include "Game/World/ModifierInstance.h"
#include "Game/World/World.h"

namespace qrn {
namespace {

// These filters are matched against the indicators of a TutorialDefinition by
// GetIndicatorsForAction, so they have to agree with the spelling in the definition data. An empty
// filter asks for the general indicators.
constexpr const char* kFilterAimGizmo = "aim_gizmo";
constexpr const char* kFilterAimAtTarget = "aim_gizmo_at_target";
constexpr const char* kFilterAtTarget = "at_target";
constexpr const char* kPopupEffect = "modifier_positive";
constexpr const char* kHighlightSound = "show_tutorial_highlight";
constexpr float kHighlightSoundVolume = 1.0f;
// Categories an aim-point query meets.
constexpr std::uint32_t kAimPointQueryMask = 6373;
// The World's aiming-input and move-target flags.
constexpr std::size_t kAimingInputFlag = 0;
constexpr std::size_t kMoveTargetFlag = 1;

// Looks at steps of every kind, unlike the popup code, which waits only for "actorEffect" steps.
bool AnyStepUnfinished(const World& world)
{
    return FindFirstUnfinishedStep(world.sequenceQueue) != nullptr;
}

// Compares with the player's faction name, not with the faction whose turn it is, so a player unit
// still counts during another faction's turn.
bool IsPlayerUnit(const World& world, const Actor& unit)
{
    return unit.faction.str() == world.playerFactionName;
}

// The localized text of an indicator; empty for an empty key, the localization's fallback for a
// missing one.
std::string IndicatorText(const TutorialIndicatorInfo& indicator)
{
    return indicator.Text.empty() ? std::string() : Localize(indicator.Text);
}

// True for the performing phase of whatever action the unit has, not just for a shot.
bool IsFiring(const Actor& unit)
{
    return unit.actionPhase == ActorActionSimulator::kPerforming;
}

// An action the unit lacks counts as one it cannot perform, so callers may ask for a name without
// checking that the unit has it.
bool CanPerform(const Actor& unit, std::string_view name)
{
    const ActionPtr action = unit.FindAction(name);
    return action != nullptr && action->available && !action->suppressed;
}

// Leaves the hint's position unset; callers that place hints in the world fill it in afterwards.
ButtonHint MakeHint(const TutorialIndicatorInfo& indicator, float scale)
{
    ButtonHint hint;
    hint.Set(IndicatorText(indicator), indicator.Action, scale);
    return hint;
}

} // namespace

// Both references are kept as plain pointers, so the simulator and the world must outlive this
// object. The debug keys are only listed here; Update acts on the two request flags.
TutorialSimulator::TutorialSimulator(Simulator& simulator, World& world)
    : simulator_(&simulator), world_(&world), deviceSource_([] { return System::GetCurrentDeviceKind(); }),
      debugCommands_{{DebugKeyKind::Switch, "game", "tutorials"},
                     {DebugKeyKind::Switch, "game debug", "testTutorialPopups"}}
{}

// Asked afresh on each call, so a device switch takes effect with the next hint. Calling an empty
// std::function throws, so SetDeviceSource needs a callable one.
DeviceKind TutorialSimulator::CurrentDevice() const
{
    return deviceSource_();
}

// Null both when no unit is active and when the active unit belongs to another faction.
Actor* TutorialSimulator::ActivePlayerUnit() const
{
    Actor* unit = world_->GetActiveActor();
    return unit != nullptr && IsPlayerUnit(*world_, *unit) ? unit : nullptr;
}

bool TutorialSimulator::CanShowTutorialNow() const
{
    if (AnyStepUnfinished(*world_))
        return false;
    // Without a session the roaming test simply fails and the player's turn alone decides.
    const GameSession* session = world_->gameSession;
    return (session != nullptr && session->GetGameState() == GameState::Roaming) || world_->IsPlayerFactionActive();
}

bool TutorialSimulator::NoteTutorial(const std::string& name)
{
    const DeviceKind device = CurrentDevice();
    // The same tutorial after a device switch only refreshes its prompts.
    const bool isNew = !(device != lastTutorialDevice_ && name == lastTutorialName_);
    lastTutorialName_ = name;
    lastTutorialDevice_ = device;
    return isNew;
}

void TutorialSimulator::ResetTutorials()
{
    if (world_->gameSession == nullptr || world_->gameSession->persistent == nullptr)
        return;
    world_->gameSession->persistent->TutorialsOff = false;
    world_->gameSession->persistent->ShownTutorialPopups.clear();
}

void TutorialSimulator::Update()
{
    // A walk request includes a reset, because popups already marked as shown would be refused
    // during the walk. It therefore also uses up a pending reset request.
    if (walkRequested) {
        walkRequested = false;
        walkPosition_ = 0;
        resetRequested = false;
        ResetTutorials();
    } else if (resetRequested) {
        resetRequested = false;
        ResetTutorials();
    }
    // Holds the walk until the previous popup's step has finished, so that popups appear one after
    // another over several updates.
    if (walkPosition_ < 0 || FindUnfinishedStep(world_->sequenceQueue, "actorEffect") != nullptr)
        return;
    const DefinitionTable<TutorialPopupDefinition>& popups = TableOf<TutorialPopupDefinition>();
    // With three popups, positions 0, 1 and 2 are shown in turn; the update that finds position 3
    // sets -1 and ends the walk. An empty table ends it at once.
    if (walkPosition_ >= static_cast<std::int32_t>(popups.size())) {
        walkPosition_ = -1;
        return;
    }
    const std::string name = popups.At(static_cast<std::size_t>(walkPosition_)).Name.str();
    ShowTutorialPopupOnActor(name, simulator_->GetOrSpawnDefaultActor());
    // Advances even when the popup was refused, so one that cannot be shown does not stall the
    // walk.
    ++walkPosition_;
}

bool TutorialSimulator::ShowTutorialPopupOnActor(const std::string& popup, Actor& unit)
{
    // All refusals come before anything is posted, so a false result leaves both the queue and the
    // session's record unchanged and the popup can be tried again later.
    GameSession* session = world_->gameSession;
    if (FindUnfinishedStep(world_->sequenceQueue, "actorEffect") != nullptr || !IsPlayerUnit(*world_, unit) ||
        session == nullptr || session->persistent == nullptr || !session->ShouldShowTutorialPopup(popup))
        return false;
    SequenceActorEffect* step = simulator_->GetSequenceSimulator().PostActorEffectDefault(unit.id, popup);
    // Adapts the default effect step just posted: the localized text is displayed, while the popup
    // field keeps the unlocalized key.
    step->name = kPopupEffect;
    step->worldText = Localize(popup);
    step->popup = popup;
    session->MarkTutorialPopupShown(popup);
    return true;
}

void TutorialSimulator::ShowModifierTutorials(Actor& unit)
{
    for (auto& [name, instances] : unit.modifiers) {
        (void)name;
        for (const ModifierInstance& instance : instances) {
            if (instance.definition == nullptr || instance.definition->ActivateTutorial.empty())
                continue;
            // The break leaves only the inner loop: after a popup shows, the other instances of
            // this entry are skipped and the next entry is still tried. A refused popup lets the
            // following instance have its chance.
            if (ShowTutorialPopupOnActor(instance.definition->ActivateTutorial.str(), unit))
                break;
        }
    }
}

void TutorialSimulator::ShowButtonHint()
{
    if (CurrentDevice() == DeviceKind::Touchscreen || AnyStepUnfinished(*world_))
        return;
    const Actor* unit = ActivePlayerUnit();
    if (unit == nullptr)
        return;
    const auto hint = [](const char* key, const char* actions) {
        ButtonHint made;
        made.Set(Localize(key), actions, kHintScale);
        return made;
    };
    // Points at one of the two member lists, which keep their content after the call for
    // GetMovementHints and GetAimingHints. The chosen list is rebuilt even when there is no user
    // interface; the other stays as it was.
    std::vector<ButtonHint>* list = nullptr;
    if (unit->currentAction == nullptr) {
        movementHints_ = {hint("button_move_camera", "camera_up / camera_left / camera_down / camera_right"),
                          hint("button_move_cursor", "move_up / move_left / move_down / move_right"),
                          hint("button_confirm_move", "activate"), hint("button_aim_gun", "next_action"),
                          hint("action_guard", "end_turn")};
        list = &movementHints_;
    } else {
        aimingHints_ = {hint("button_aim_gun", "move_up / move_left / move_down / move_right"),
                        hint("button_fire", "activate"), hint("button_cancel", "cancel")};
        list = &aimingHints_;
    }
    if (IUserInterface* ui = simulator_->GetUserInterface())
        ui->ShowButtonPromptsColumn(*list);
}

bool TutorialSimulator::HighlightAbility(const std::string& action)
{
    if (action.empty())
        return false;
    const Actor* unit = world_->GetActiveActor();
    if (unit == nullptr || !CanPerform(*unit, action))
        return false;
    IUserInterface* ui = simulator_->GetUserInterface();
    // The sound depends on the interface accepting the highlight, but the result does not: true
    // means that the active unit can perform the action, even with no interface present.
    if (ui != nullptr && ui->HighlightActionButton(action))
        world_->PlaySound(mapped_const_string_ref::Intern(kHighlightSound), kHighlightSoundVolume, 1.0f);
    return true;
}

void TutorialSimulator::ShowTutorial(const std::string& name)
{
    const TutorialDefinition* definition = TableOf<TutorialDefinition>().Find(name);
    if (definition == nullptr)
        return;
    const TutorialIndicatorSet* group = definition->GetIndicatorSet(CurrentDevice());
    if (group == nullptr || group->Indicators.empty() || !CanShowTutorialNow())
        return;
    // Only the first indicator shows, and only a general one.
    const TutorialIndicatorInfo& first = group->Indicators.front();
    if (!first.Filter.empty())
        return;
    // Recorded only after the checks above, so a tutorial held back by an unfinished step does not
    // replace the remembered one.
    const bool isNew = NoteTutorial(name);
    if (!first.HighlightAbility.empty() && !HighlightAbility(first.HighlightAbility))
        return;
    if (IUserInterface* ui = simulator_->GetUserInterface())
        ui->ShowSinglePrompt(first.Action, IndicatorText(first), isNew, first.Life);
}

bool TutorialSimulator::IsEnemyAtAimPoint(const Actor& unit) const
{
    if (world_->physics.world == nullptr)
        return false;
    // The rectangle takes its corner and size, hence the half-box shift to centre it. An aim point
    // of (100, 50) gives a box from (85, 35) to (115, 65).
    const fpRect box(unit.aimPoint.x - kAimBoxUnits * 0.5f, unit.aimPoint.y - kAimBoxUnits * 0.5f, kAimBoxUnits,
                     kAimBoxUnits);
    std::vector<Entity*>& found = world_->physics.GetScratchList();
    PhysicsWorld::GetObjectsInRect(kAimPointQueryMask, *world_->physics.world, box, found);
    return std::any_of(found.begin(), found.end(), [&](const Entity* entity) {
        if (entity == nullptr || !entity->IsActor())
            return false;
        const auto& other = static_cast<const Actor&>(*entity);
        // Any faction other than the unit's own counts, and units that are not alerted are passed
        // over, so the hint does not give away an enemy that has not noticed anyone.
        return other.alerted && other.faction != unit.faction;
    });
}

// Each hint must already carry its own position, because ShowButtonPromptsAtHints is given no
// point. The point and offset matter only for the strip used when some indicator was not on
// target.
void TutorialSimulator::ShowTargetedHints(const std::vector<ButtonHint>& hints, bool allOnTarget,
                                          const fpVector2& point, const fpVector2& offset, bool isNew)
{
    IUserInterface* ui = simulator_->GetUserInterface();
    if (ui == nullptr || hints.empty())
        return;
    if (allOnTarget)
        ui->ShowButtonPromptsAtHints(hints, false);
    else
        ui->ShowButtonPromptsAt(point + offset, hints, false);
    ui->ShowButtonPromptsAtHints(hints, isNew);
}

void TutorialSimulator::ShowAimTutorial(const std::string& name)
{
    if (!world_->aimInputFlags[kAimingInputFlag])
        return;
    const TutorialDefinition* definition = TableOf<TutorialDefinition>().Find(name);
    Actor* unit = world_->GetActiveActor();
    if (definition == nullptr || unit == nullptr)
        return;
    const DeviceKind device = CurrentDevice();
    std::vector<TutorialIndicatorInfo> indicators;
    // Target indicators are preferred while an enemy is under the aim. If the definition has none
    // for this device, the list stays empty and the general aiming indicators are used instead.
    if (!IsFiring(*unit) && IsEnemyAtAimPoint(*unit))
        indicators = definition->GetIndicatorsForAction(kFilterAimAtTarget, device);
    if (indicators.empty())
        indicators = definition->GetIndicatorsForAction(kFilterAimGizmo, device);
    if (indicators.empty() || !CanShowTutorialNow() || IsFiring(*unit))
        return;
    const bool isNew = NoteTutorial(name);
    std::vector<ButtonHint> hints;
    fpVector2 offset;
    bool allOnTarget = true;
    for (const TutorialIndicatorInfo& indicator : indicators) {
        // An indicator that is not on target adds no hint here; it only switches the others to the
        // shared strip. If none is on target, the list stays empty and nothing is shown.
        if (!indicator.TextOnTarget) {
            allOnTarget = false;
            continue;
        }
        ButtonHint& hint = hints.emplace_back(MakeHint(indicator, kTutorialHintScale));
        hint.position = unit->aimPoint + indicator.Offset;
        // Keeps the last on-target offset for the strip. With the aim at (200, 100) and offsets
        // (0, -20) and (0, -40), the hints lie at (200, 80) and (200, 60), and a strip would stand
        // at (200, 60).
        offset = indicator.Offset;
    }
    ShowTargetedHints(hints, allOnTarget, unit->aimPoint, offset, isNew);
}

void TutorialSimulator::ShowLocated(const std::vector<TutorialIndicatorInfo>& indicators, const std::string& name,
                                    const fpVector2& point, bool checkHighlight)
{
    if (indicators.empty() || !CanShowTutorialNow())
        return;
    const bool isNew = NoteTutorial(name);
    std::vector<ButtonHint> hints;
    fpVector2 offset;
    std::size_t onTarget = 0;
    for (const TutorialIndicatorInfo& indicator : indicators) {
        if (indicator.TextOnTarget) {
            offset = indicator.Offset;
            ++onTarget;
        }
        // With checkHighlight set, an indicator whose ability the active unit cannot perform is
        // dropped. Otherwise this call has already highlighted the button, so it is more than a
        // test.
        if (checkHighlight && !indicator.HighlightAbility.empty() && !HighlightAbility(indicator.HighlightAbility))
            continue;
        ButtonHint& hint = hints.emplace_back(MakeHint(indicator, kTutorialHintScale));
        hint.position = point + offset;
    }
    if (hints.empty())
        return;
    if (onTarget > 0) {
        // Compares with the number of indicators, not of hints: two on target out of three still
        // gives the shared strip.
        ShowTargetedHints(hints, onTarget == indicators.size(), point, offset, isNew);
        return;
    }
    if (IUserInterface* ui = simulator_->GetUserInterface())
        ui->ShowButtonPrompts(hints, isNew);
}

void TutorialSimulator::ShowTutorialAt(const std::string& name, const fpVector2& point)
{
    const TutorialDefinition* definition = TableOf<TutorialDefinition>().Find(name);
    if (definition == nullptr)
        return;
    // Takes the general indicators and lets their abilities be highlighted, which also filters
    // them.
    ShowLocated(definition->GetIndicatorsForAction("", CurrentDevice()), name, point, true);
}

void TutorialSimulator::ShowForceMoveHint(const std::string& name, const fpVector2& point)
{
    const TutorialDefinition* definition = TableOf<TutorialDefinition>().Find(name);
    if (definition == nullptr)
        return;
    const DeviceKind device = CurrentDevice();
    std::vector<TutorialIndicatorInfo> indicators;
    // The target version is used only while the move-target flag is set, and the general one
    // replaces it when the definition has none. Ability highlights are ignored on this path, so no
    // hint is dropped for them.
    if (world_->aimInputFlags[kMoveTargetFlag])
        indicators = definition->GetIndicatorsForAction(kFilterAtTarget, device);
    if (indicators.empty())
        indicators = definition->GetIndicatorsForAction("", device);
    ShowLocated(indicators, name, point, false);
}

void TutorialSimulator::UpdateEndTurnIndicator()
{
    const Actor* unit = world_->GetActiveActor();
    IUserInterface* ui = simulator_->GetUserInterface();
    // The null test must stand before the CanPerform calls, and it also lets the branch below use
    // the unit without checking again.
    const bool nothingLeft = world_->IsActionSuppressed(mapped_const_string_ref::Intern("run")) && unit != nullptr &&
                             CanPerform(*unit, "guard") && !CanPerform(*unit, "walk") && !AnyStepUnfinished(*world_) &&
                             world_->IsPlayerFactionActive();
    if (nothingLeft) {
        const DeviceKind device = CurrentDevice();
        const bool sameDevice = device == endTurnDevice_;
        endTurnDevice_ = device;
        if (device == DeviceKind::MouseAndKeyboard || device == DeviceKind::Touchscreen) {
            if (ui != nullptr)
                ui->ShowSinglePrompt("", Localize("indicator_end_turn_press"), sameDevice, 0.0f);
            if (!IsFiring(*unit) && unit->currentAction == nullptr && !unit->aiOrder.active) {
                if (ui != nullptr)
                    ui->SetEndTurnHighlight(true);
                endTurnHighlighted_ = true;
            }
            // Returns early because the code below switches the highlight off. Other devices fall
            // through to it, so changing from mouse to one of them clears the highlight while the
            // prompt stays.
            return;
        }
        if (ui != nullptr)
            ui->ShowSinglePrompt("end_turn", Localize("indicator_end_turn"), sameDevice, 0.0f);
    }
    // The interface is told only if the highlight was set earlier, so calls with nothing to clear
    // cost it nothing.
    if (endTurnHighlighted_ && ui != nullptr)
        ui->SetEndTurnHighlight(false);
    endTurnHighlighted_ = false;
}

} // namespace qrn
