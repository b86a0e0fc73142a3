/*
 * Answers the roam action's questions and carries out its requests by handing them to the battle's
 * own members. Tile queries and the blocking animation go to the walk's adapter, paths and
 * steering to locomotion, and usable objects and action selection to the tactics controller. The
 * class keeps no roam state of its own, so each answer reflects the battle at the moment of the
 * call. Ids are resolved through the registry on each use, and an id that finds nothing gives a
 * negative answer or no effect.
 */
#include "Game/Battle/RoamActionBattle.h"

#include "Game/Actions/ActionRoam.h"
#include "Game/Battle/ActorActionSimulator.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/WalkActionBattle.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Presentation/Camera/TacticsCamera.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

// The four references are stored as plain pointers, so the objects behind them must outlive this
// one.
RoamActionBattle::RoamActionBattle(World& world, Simulator& simulator, TacticsController& tactics,
                                   WalkActionBattle& walk)
    : world_(&world), simulator_(&simulator), tactics_(&tactics), walk_(&walk)
{}

bool RoamActionBattle::IsMinimapOpen() const
{
    // Without a user interface the map counts as closed, so roaming works with no HUD attached.
    const IUserInterface* ui = simulator_->GetUserInterface();
    return ui != nullptr && ui->IsSmallMapShown();
}

// The compact map passes clicks on to the battle; the expanded one keeps the pointer, as does a
// drag on the map wherever it shows.
bool RoamActionBattle::MinimapHoldsPointer() const
{
    const IUserInterface* ui = simulator_->GetUserInterface();
    // A shown map holds the pointer unless it reports itself interactive. The drag test stands
    // outside that condition, so a drag holds the pointer even on an interactive map.
    return ui != nullptr && ((ui->IsSmallMapShown() && !ui->IsSmallMapInteractive()) || ui->IsMapDragging());
}

void RoamActionBattle::SpawnEffect(const std::string& name, const fpVector2& position)
{
    simulator_->GetEntitySimulator().SpawnEffect(position, 0.0f, name, 0.0f, false);
}

bool RoamActionBattle::HasNodeAt(const iVector2& tile) const
{
    return walk_->HasNodeAt(tile);
}

std::optional<iVector2> RoamActionBattle::FindStandableTile(const iVector2& tile)
{
    return walk_->FindStandableTile(tile);
}

void RoamActionBattle::FindPath(Actor& unit, const iVector2& start, const iVector2& goal, MovePath& out)
{
    // The start comes from the caller and is not read from the unit. The budget caps the path cost
    // at the roam action's own limit, while the unit's definition decides which kinds of obstacle
    // block it.
    PathRequest request;
    request.start = start;
    request.goal = goal;
    request.costBudget = ActionRoam::kMaxPathCost;
    request.blockedKinds = static_cast<std::uint32_t>(ToNumber(unit.GetActorDefinition().PathBlock));
    tactics_->GetLocomotion().FindPath(unit, request, out);
}

Entity::ID RoamActionBattle::FindInteractableAtTile(Actor& unit, const iVector2& tile)
{
    const GameObject* object = tactics_->FindInteractableAtTile(tile, unit);
    // Finding no object yields a default id, which callers must test before using it.
    return object != nullptr ? object->id : Entity::ID();
}

bool RoamActionBattle::CanActivateDoor(Entity::ID door) const
{
    // An id that no longer resolves and an object that is not a door both answer false.
    const GameObject* object = world_->registry.GetGameObject(door);
    if (object == nullptr || object->GetDefinition().SpecialType != SmartObjectType::Door)
        return false;
    // The interaction state's flag blocks activation while something else uses the door.
    const InteractionState& state = object->interaction;
    // All three conditions must hold: an enabled door that is already active answers false, as
    // does an idle one whose flag is set.
    return state.Enabled && !state.Active && !state.flag;
}

void RoamActionBattle::ActivateDoor(Entity::ID door)
{
    // The conditions of CanActivateDoor are not tested again here, so the caller has to ask first.
    // A door that has gone since then is skipped.
    if (GameObject* object = world_->registry.GetGameObject(door))
        tactics_->GetStandIns().interaction->SetActive(*object, true, false, true);
}

// The target is left unnamed because the selection depends on the unit and the action name alone;
// the result tells whether the action was selected.
bool RoamActionBattle::SelectActivation(Actor& unit, mapped_const_string_ref actionName, Entity::ID /*target*/)
{
    return tactics_->GetActions().TrySelectAction(unit, actionName);
}

void RoamActionBattle::ClearUnitPath(Actor& unit)
{
    tactics_->GetLocomotion().ClearPath(unit);
}

void RoamActionBattle::RefreshBlockingAnimation(Actor& unit)
{
    walk_->RefreshBlockingAnimation(unit);
}

void RoamActionBattle::SteerActor(Actor& unit, std::int32_t dx, std::int32_t dy)
{
    tactics_->GetLocomotion().StepInDirection(unit, dx, dy);
}

void RoamActionBattle::OpenDoorsInRect(Actor& unit, const fpRect& rect)
{
    // The unit is passed along with the rectangle, so locomotion knows for whom the doors are
    // opened.
    tactics_->GetLocomotion().OpenDoorsOnTheWay(unit, rect);
}

void RoamActionBattle::ReleaseCameraHold()
{
    simulator_->GetTacticsCamera().ReleaseActorFocus();
}

void RoamActionBattle::EndCameraOverride()
{
    // This goes to the controller inside the camera, whereas ReleaseCameraHold addresses the
    // camera itself.
    simulator_->GetTacticsCamera().controller->EndOverride();
}

} // namespace qrn
