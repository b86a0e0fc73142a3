/*
 * Drives one computer-played unit a frame at a time through aiTurnState: 0 gathers targets and
 * clears the planner, 1 plans until an order is applied, 2 carries the order out and then guards.
 * The open order lives in unit.aiOrder, and its active flag is what keeps RunUnit returning to
 * CarryOutOrder, so a path that finishes or gives up an order must clear the flag. Attack orders
 * may take several frames, since they wait for the camera and walk to the order's tile first. The
 * target helpers share unit.knownTargets, which UpdateKnownTargets and RevealToEnemies fill and
 * FindNearestTarget reads.
 */
#include "Game/Battle/AiTurnSimulator.h"

#include <cmath>
#include <limits>

#include "Game/Actions/ActionStep.h"
#include "Game/Battle/AI/OrderChoice.h"
#include "Game/Battle/AI/OrderPlanner.h"
#include "Game/Battle/ActorActionSimulator.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/TurnSimulator.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

float Distance(const fpVector2& a, const fpVector2& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The room record of the cell the entity stands on, in the map that covers it.
const RoomInfo* FindRoom(const World& world, const Entity& entity)
{
    const iVector2 tile = entity.GetTilePosition();
    const TileMap* map = world.GetTileMapAt(tile);
    return map != nullptr ? map->GetRoomAt(tile) : nullptr;
}

} // namespace

// The four references are kept as plain pointers and not owned, so the objects must outlive this
// simulator.
AiTurnSimulator::AiTurnSimulator(World& world, Simulator& simulator, TacticsController& tactics,
                                 BattleStandIns& standIns)
    : world_(&world), simulator_(&simulator), tactics_(&tactics), standIns_(&standIns)
{}

// The name goes over with its length because a string_view need not end in a zero byte.
bool AiTurnSimulator::SelectAction(Actor& unit, std::string_view name)
{
    return tactics_->GetActions().TrySelectAction(unit, mapped_const_string_ref::InternRange(name.data(), name.size()));
}

// Being near is one of three ways to be ready: a look point 30 across and 20 down from the focus
// point is about 36 units away and passes, 30 and 30 is about 42 and does not. A still camera or
// one under user control passes at any distance, since waiting for it to arrive could hold up the
// attack without end.
bool AiTurnSimulator::IsCameraReady(const Actor& unit) const
{
    const fpVector2 focus = standIns_->camera->GetActorFocusPoint(unit);
    const BattleCameraState& camera = world_->cameraState;
    return Distance(focus, camera.lookPoint) < kCameraReadyDistanceUnits ||
           camera.followFactor < kCameraStillFollowFactor || camera.userControl;
}

void AiTurnSimulator::RunUnit(Actor& unit)
{
    if (!tactics_->GetActions().CanAct(unit)) {
        // Out of actions and movement (a walk spent them) with the order still open: it can no
        // longer be carried out, and an open order would hold the turn for ever.
        if (unit.aiOrder.active && TurnSimulator::HasNothingLeft(unit))
            unit.aiOrder.active = false;
        return;
    }
    if (unit.damageSinceMend > 0 && unit.GetActorDefinition().DamageShrug > 0)
        tactics_->MendUnit(unit);
    OrderPlanner& planner = standIns_->planner;
    if (unit.aiTurnState == 0) {
        UpdateKnownTargets(unit);
        unit.aiTurnState = 1;
        // The planner is reached through standIns_ and not held by the unit, so whatever it held
        // before must be cleared before this unit's planning starts.
        planner.Reset();
    }
    if (unit.aiTurnState == 1) {
        // One budgeted planning call a frame until an order is chosen.
        if (!planner.HasChosenOrder())
            ChooseAIOrder(unit, planner);
        // False has two meanings here. While no order has been chosen the state stays 1 and
        // planning goes on next frame; once planning has ended it means there was nothing to
        // apply, and the branch below settles for idling.
        if (planner.ApplyChosenOrder(unit)) {
            unit.aiTurnState = 2;
        } else if (planner.HasChosenOrder()) {
            // Planning ended without a single order: the unit idles rather than plan forever.
            unit.aiOrder = AIOrder::Idle();
            planner.Reset();
            unit.aiTurnState = 2;
        }
    }
    const bool cameraReady = IsCameraReady(unit);
    // An unfinished step in the sequence queue holds the order back; it stays active and is tried
    // again next frame. An order applied above can start in this same call.
    if (unit.aiOrder.active && !HasUnfinishedStep(world_->sequenceQueue))
        CarryOutOrder(unit, cameraReady);
    // The selection stands last in the condition, so guard is tried only when the order is closed,
    // no action is running and the camera rule is met. The camera matters here just for
    // definitions with GuardCameraFocus.
    if (unit.aiTurnState == 2 && !unit.aiOrder.active && !unit.currentAction &&
        (cameraReady || !unit.GetActorDefinition().GuardCameraFocus) && !SelectAction(unit, "guard")) {
        // A unit without a guard action has nothing more to do: it would otherwise hold the turn.
        tactics_->FinishUnit(unit);
    }
}

void AiTurnSimulator::CarryOutOrder(Actor& unit, bool cameraReady)
{
    AIOrder& order = unit.aiOrder;
    unit.lastTargetId = order.targetId;
    switch (order.kind) {
    case AIOrderKind::Idle:
        order.active = false;
        return;
    case AIOrderKind::Fire:
        // Returning with the order still active is how the unit waits: the next RunUnit call comes
        // back here.
        if (cameraReady)
            AttackWith(unit, "attack");
        return;
    case AIOrderKind::Melee:
        if (cameraReady)
            AttackWith(unit, "melee");
        return;
    case AIOrderKind::Ability: {
        if (!cameraReady)
            return;
        const std::vector<AIAbility>& abilities = unit.GetAIDefinition().Abilities;
        // An index from outside the list (a changed definition) names no ability: the unit guards.
        if (order.abilityIndex < 0 || static_cast<std::size_t>(order.abilityIndex) >= abilities.size()) {
            Guard(unit);
            return;
        }
        AttackWith(unit, abilities[static_cast<std::size_t>(order.abilityIndex)].Action);
        return;
    }
    default:
        // Moves start at once; the walk action carries the order out.
        const bool selected = SelectAction(unit, "walk");
        // Cleared after the selection, so the order is still active while walk is being selected.
        order.active = false;
        if (!selected)
            Guard(unit);
        return;
    }
}

// Runs again on later frames while the order is active: as long as the unit is off the order's
// tile it asks for a walk and leaves, and once it stands there the attack is selected and the
// order closed.
void AiTurnSimulator::AttackWith(Actor& unit, const std::string& action)
{
    if (WalkToOrderTile(unit))
        return;
    const bool selected = SelectAction(unit, action);
    unit.aiOrder.active = false;
    if (!selected)
        Guard(unit);
}

bool AiTurnSimulator::WalkToOrderTile(Actor& unit)
{
    if (unit.GetTilePosition() == unit.aiOrder.targetTile)
        return false;
    // A failed walk also ends in true, because Guard has closed the order and the caller must not
    // go on to attack from the wrong tile.
    if (!SelectAction(unit, "walk"))
        Guard(unit);
    return true;
}

bool AiTurnSimulator::Guard(Actor& unit)
{
    unit.aiOrder.active = false;
    return SelectAction(unit, "guard");
}

void AiTurnSimulator::TryEscape(Actor& unit)
{
    if (!SelectAction(unit, "teleport"))
        SelectAction(unit, "smoke_bomb");
    const std::int32_t maxPositions = unit.GetAIDefinition().MaxLastPositions;
    if (maxPositions < 1)
        return;
    // The newest position goes to the front and the oldest drops off the back. With a limit of 3
    // and three stored, the insert makes four and one pop restores three. The tile is stored even
    // when neither action could be selected.
    unit.lastPositions.insert(unit.lastPositions.begin(), unit.GetTilePosition());
    if (unit.lastPositions.size() > static_cast<std::size_t>(maxPositions))
        unit.lastPositions.pop_back();
}

void AiTurnSimulator::RevealToEnemies(Entity::ID unitId)
{
    const Actor* revealed = world_->registry.GetActor(unitId);
    if (revealed == nullptr || revealed->destroyState != 0)
        return;
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (unit->alerted && unit->faction != world_->playerFactionName.c_str())
            unit->knownTargets.insert(static_cast<std::int32_t>(unitId.value));
    }
}

// Adds to knownTargets and removes nothing. The search area is a square centred on the aim pivot:
// range 100, position (300, 200) and pivot height 20 give a square from (200, 80) to (400, 280).
// Its corners lie farther off than the range, so a unit in the same room can become known from
// there; FindNearestTarget applies the true distance.
void AiTurnSimulator::UpdateKnownTargets(Actor& unit)
{
    const AIDefinition& ai = unit.GetAIDefinition();
    const float range = ai.MaxTargetRange;
    const fpVector2 position = unit.GetPosition();
    found_.clear();
    tactics_->GetPhysics().GetObjectsInRect(
        ToNumber(CollisionType::Actor),
        {position.x - range, position.y - unit.aimTable.pivotHeight - range, range * 2.0f, range * 2.0f}, found_);
    const RoomInfo* room = FindRoom(*world_, unit);
    const iVector2 tile = unit.GetTilePosition();
    const ActionContext context(simulator_, world_, &unit);
    for (Entity* entity : found_) {
        if (!entity->IsActor() || entity == &unit)
            continue;
        Actor& other = static_cast<Actor&>(*entity);
        const auto key = static_cast<std::int32_t>(other.id.value);
        if (unit.knownTargets.Contains(key) || !other.IsHostileTarget(unit))
            continue;
        // Rooms are compared by record address, and the null test keeps two units without a room
        // from counting as together. A match also spares the line-of-fire evaluation.
        const bool sameRoom = room != nullptr && FindRoom(*world_, other) == room;
        if (sameRoom || standIns_->targeting.EvaluateLineOfFire(unit, context, range, tile, other,
                                                                other.GetTilePosition()) >= LineOfFire::Covered)
            unit.knownTargets.insert(key);
    }
}

Actor* AiTurnSimulator::FindNearestTarget(const Actor& unit, float rangeUnits) const
{
    Actor* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    // Ids of units that are gone or dead may still be in the set, so they are skipped here. On
    // equal distances the first one met stays, and a range of 0 means no limit.
    for (const std::int32_t key : unit.knownTargets) {
        Actor* target = world_->registry.GetActor(Entity::ID(static_cast<std::uint32_t>(key)));
        if (target == nullptr || target->destroyState != 0 || target->hitPoints <= 0)
            continue;
        const float distance = Distance(target->GetPosition(), unit.GetPosition());
        if ((rangeUnits > 0.0f && distance > rangeUnits) || distance >= best)
            continue;
        best = distance;
        nearest = target;
    }
    return nearest;
}

void AiTurnSimulator::FaceNearestTarget(Actor& unit)
{
    if (unit.GetDefinition().DirectionMode != DirectionMode::FlipX)
        return;
    const Actor* target = FindNearestTarget(unit, 0.0f);
    if (target == nullptr)
        return;
    // With both at the same x the unit keeps its present facing.
    const float dx = target->GetPosition().x - unit.GetPosition().x;
    if (dx > 0.0f)
        unit.direction = {1.0f, 0.0f};
    else if (dx < 0.0f)
        unit.direction = {-1.0f, 0.0f};
}

void AiTurnSimulator::AimAtNearestTarget(Actor& unit)
{
    UpdateKnownTargets(unit);
    const Actor* target = FindNearestTarget(unit, unit.GetAIDefinition().MaxTargetRange);
    if (target == nullptr)
        return;
    // The angle runs from pivot to pivot, not from position to position. With equal pivot heights,
    // a target 100 right and 100 below gives atan2(100, 100), about 0.785. The range test above
    // used the plain positions.
    const fpVector2 from{unit.GetPosition().x, unit.GetPosition().y - unit.aimTable.pivotHeight};
    const fpVector2 to{target->GetPosition().x, target->GetPosition().y - target->aimTable.pivotHeight};
    unit.targetAimAngle = std::atan2(to.y - from.y, to.x - from.x);
    if (to.x > from.x)
        unit.direction = {1.0f, 0.0f};
    else if (to.x < from.x)
        unit.direction = {-1.0f, 0.0f};
    unit.aimTurning = true;
}

} // namespace qrn
