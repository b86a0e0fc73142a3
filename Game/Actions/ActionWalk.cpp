/*
 * Walks a unit to a tile, or to a door that it then uses, on the player's cursor or on an AI
 * order. For the player, HandleInput plans into the action's own path and interactionTarget while
 * the cursor moves, and a confirm hands the path to the unit's locomotion. For an order, Confirm
 * searches straight into the locomotion path. Both go through StartWalk, which charges the unit.
 * UpdatePerform waits for the path to be used up and then operates the planned door, and
 * OnDeselected drops whatever plan is left.
 */
#include "Game/Actions/ActionWalk.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Actions/WalkActionPort.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// The input-freeze mode under which the move range is left as it is.
constexpr std::int32_t kWalkFrozenInputMode = 2;
// A cover side counts only when its tile is at most this many rows from the cover's.
constexpr std::int32_t kWalkCoverSideMaxRows = 1;
// A pop-up cover in this state is up: it qualifies only when no path leads onto its tile.
constexpr std::int32_t kWalkCoverPopupRaised = 2;

bool IsPlayerWalker(const World& world, const Actor& unit)
{
    return unit.faction == world.playerFactionName.c_str();
}

iVector2 WalkNodeTile(const GraphNode& node)
{
    return {node.tileX, node.tileY};
}

// The tile the unit stands on: its node, else its position.
iVector2 WalkerTile(const Actor& unit)
{
    const GraphNode* node = unit.locomotion.node;
    return node != nullptr ? WalkNodeTile(*node) : unit.GetTilePosition();
}

std::optional<iVector2> WalkDestination(const MovePath& path)
{
    // The front point of a path is taken as its goal. An empty path gives no value, which compares
    // unequal to every tile; the forced move and the cover step rely on that.
    if (path.points.empty() || path.points.front().node == nullptr)
        return std::nullopt;
    return WalkNodeTile(*path.points.front().node);
}

bool CoversClickable()
{
    const MenuDefinition* menu = TableOf<MenuDefinition>().Find("default");
    return menu != nullptr && menu->ClickableCovers;
}

fpVector2 WalkPointerInWorld(const UserInput& input, const World& world)
{
    return world.ScreenToWorld({input.pointerX, input.pointerY});
}

} // namespace

WalkActionPort::~WalkActionPort() = default;

bool ActionWalk::CanPerform(const ActionContext& context)
{
    if (!Action::CanPerform(context) || context.unit->charging)
        return false;
    if (context.movementLeft > 0.0f)
        return true;
    // A unit with no movement left may still run on its action points.
    if (context.actionPoints <= 0)
        return false;
    // Movement 0 with 1 action point is enough for a player's unit unless "run" is suppressed, and
    // never for another faction's. A missing world refuses, as both tests need it.
    if (context.world == nullptr || context.world->suppressedActions.contains(mapped_const_string_ref::Intern("run")))
        return false;
    return IsPlayerWalker(*context.world, *context.unit);
}

void ActionWalk::OnSelected(ActionStep& step)
{
    if (step.walk != nullptr)
        step.walk->ComputeMoveRange(*step.unit);
}

void ActionWalk::UpdateSelected(float /*dt*/, ActionStep& step)
{
    if (step.walk != nullptr && step.world->inputFreezeMode != kWalkFrozenInputMode)
        step.walk->ComputeMoveRange(*step.unit);
}

bool ActionWalk::HandleInput(UserInput& input, ActionStep& step)
{
    const bool used = HandleWalkInput(input, step);
    World& world = *step.world;
    // Worked out after HandleWalkInput whichever way that returned, so an early exit there cannot
    // leave an old value standing.
    world.moveReady =
        step.walk != nullptr && step.walk->HasPathTree() && HasPendingWalk() && world.tacticsCursor.walkConfirm;
    return used;
}

// Plans when the cursor reaches a new tile, then decides whether the plan may be confirmed, then
// confirms it. True means the input was used, even if the confirm was refused.
bool ActionWalk::HandleWalkInput(UserInput& input, ActionStep& step)
{
    const bool refresh = confirmRequested;
    // Cleared before the first return, so a request holds for this one call only.
    confirmRequested = false;
    if (step.walk == nullptr || !step.walk->HasPathTree())
        return false;
    WalkActionPort& port = *step.walk;
    World& world = *step.world;
    Actor& unit = *step.unit;
    TacticsCursorState& cursor = world.tacticsCursor;
    cursor.Show(world, kCursorModeFlags);
    cursor.tileList = port.GetReachableTiles();

    const bool covers = CoversClickable();
    // Planning searches for paths, so it runs only on a change of tile. OnDeselected sets lastTile
    // to (-1,-1), which makes the next selection plan afresh.
    if (cursor.candidateTile != lastTile) {
        lastTile = cursor.candidateTile;
        bool handled = covers && TryCoverClick(input, step, port);
        if (!handled) {
            if (port.HasNodeAt(lastTile) && !port.IsTileOccupied(lastTile)) {
                PlanPathTo(step, port, lastTile);
                if (covers) {
                    // Must come before coverWalk is cleared, since it does nothing once the flag
                    // is down.
                    FollowCoverStep(port, cursor);
                    coverWalk = false;
                }
            } else {
                path.Clear();
                interactionTarget = {};
                if (covers)
                    coverWalk = false;
            }
        }
    }

    cursor.walkConfirm = true;
    if (world.forcedMoveTile.has_value()) {
        // Only the required tile (or the door standing on it) may be confirmed.
        const iVector2 required = *world.forcedMoveTile;
        const GameObject* target =
            interactionTarget.value != 0 ? world.registry.GetGameObject(interactionTarget) : nullptr;
        // A path to a door may end beside it, so the door's own tile is compared instead of the
        // path's goal.
        if (interactionTarget.value != 0)
            cursor.walkConfirm = target != nullptr && target->GetTilePosition() == required;
        else
            cursor.walkConfirm = WalkDestination(path) == std::optional<iVector2>(required);
    }

    const TacticsCursorTarget target = port.GetCursorTarget();
    const bool same = target == lastCursorTarget;
    lastCursorTarget = target;
    if (path.points.empty() && interactionTarget.value == 0)
        return false;
    // A click confirms only if the cursor target is the same as in the previous call; a click that
    // also brings a new target just shows its plan. A requested confirm needs neither.
    if ((!same || !cursor.clicked) && !refresh)
        return false;
    // A plan made from a cover only points out the step beside it. It cannot be confirmed until
    // the cursor has moved on to a tile planned in the ordinary way.
    if (covers && coverWalk)
        return false;

    if (cursor.walkConfirm) {
        if (!path.points.empty()) {
            // The swap hands over the plan and brings back the unit's old path, which is then
            // cleared. A planned door stays in interactionTarget for UpdatePerform to use on
            // arrival.
            std::swap(unit.locomotion.path, path);
            path.Clear();
            StartWalk(step, port);
        } else {
            // A door with no path means the unit needs no walk to use it, so it is used here and
            // now, without StartWalk and its costs.
            world.interactionList.push_back(static_cast<std::int32_t>(unit.id.value));
            port.Interact(unit, interactionTarget, false);
            interactionTarget = {};
        }
        port.ReleaseActorFocus(unit);
        port.MarkMoveRangeDirty();
        world.forcedMoveTile.reset();
    }
    // The click is used up even when walkConfirm refused it, so it cannot confirm a later plan.
    cursor.clicked = false;
    return true;
}

void ActionWalk::Confirm(ActionStep& step)
{
    if (step.walk == nullptr)
        return;
    Actor& unit = *step.unit;
    // The result is not tested: if the search leaves the path empty, StartWalk still spends the
    // movement and UpdatePerform ends on its first call.
    step.walk->FindPathForActor(unit, unit.aiOrder.targetTile, unit.locomotion.path);
    StartWalk(step, *step.walk);
}

void ActionWalk::UpdatePerform(float /*dt*/, ActionStep& step)
{
    Actor& unit = *step.unit;
    // The points can run out while the unit is still crossing its last link, so both must be over
    // before a door is used or the step is done.
    if (!unit.locomotion.path.points.empty() || unit.locomotion.IsOnLink())
        return;
    step.done = true;
    if (step.walk == nullptr)
        return;
    WalkActionPort& port = *step.walk;
    if (interactionTarget.value != 0) {
        step.world->interactionList.push_back(static_cast<std::int32_t>(unit.id.value));
        port.RevealToEnemies(unit);
        port.Interact(unit, interactionTarget, false);
        // Cleared so that a further update does not use the door again.
        interactionTarget = {};
    }
    if (unit.actionPoints <= 0 && !IsPlayerWalker(*step.world, unit))
        port.FaceNearestTarget(unit);
}

void ActionWalk::OnDeselected(ActionStep& step)
{
    interactionTarget = {};
    lastTile = {-1, -1};
    lastCursorTarget = {};
    path.Clear();
    coverStep = {-1, -1};
    coverWalk = false;
    // The action's own fields are reset above this test, so they are cleared even without a world.
    if (step.world == nullptr)
        return;
    step.world->moveReady = false;
    // The cursor is shared by all units. If another one is active by now, a reset would wipe the
    // cursor it is using.
    if (step.world->GetActiveActor() != step.unit)
        return;
    if (step.walk != nullptr)
        step.walk->RefreshBlockingAnimation(*step.unit);
    step.world->tacticsCursor.Reset();
}

// Tries the tile itself for a door, then the standable tile found for it, and only then a plain
// walk. True can come with an empty path, when a door is used from where the unit stands, so
// callers must look at interactionTarget too.
bool ActionWalk::PlanPathTo(ActionStep& step, WalkActionPort& port, const iVector2& tile)
{
    if (TryDoorPlan(step, port, tile))
        return true;
    // Drops the door of an earlier plan, which would otherwise be used at the end of a plain walk.
    interactionTarget = {};
    const std::optional<iVector2> standable = port.FindStandableTile(tile);
    if (!standable.has_value() || port.IsTileOccupied(*standable)) {
        path.Clear();
        return false;
    }
    path.Clear();
    if (TryDoorPlan(step, port, *standable))
        return true;
    port.FindPathTo(*standable, path);
    return !path.points.empty();
}

// The first door that can be planned wins, in the port's order. A door outside the move range is
// approached on the cheapest tile beside it; one inside it is used on the spot if the unit is on
// its far tile, and walked through otherwise.
bool ActionWalk::TryDoorPlan(ActionStep& step, WalkActionPort& port, const iVector2& tile)
{
    Actor& unit = *step.unit;
    const iVector2 unitTile = WalkerTile(unit);
    for (const Entity::ID door : port.FindUsableDoors(unit, tile)) {
        const GameObject* object = step.world->registry.GetGameObject(door);
        if (object == nullptr)
            continue;
        const iVector2 doorTile = object->GetTilePosition();
        bool planned = false;
        if (!port.IsInMoveRange(doorTile)) {
            const std::vector<iVector2> reachable = port.GetReachableTiles();
            // For a door out of range, the tile pointed at must itself be reachable, or the door
            // is passed over.
            if (std::find(reachable.begin(), reachable.end(), tile) == reachable.end())
                continue;
            path.Clear();
            for (const iVector2& standing : port.GetDoorStandingTiles(door)) {
                if (standing == unitTile) {
                    // Already beside the door: it is used without walking.
                    path.Clear();
                    planned = true;
                    break;
                }
                if (port.IsTileOccupied(standing))
                    continue;
                MovePath candidate;
                port.FindPathTo(standing, candidate);
                // A way that crosses the door's own tile is no use for reaching the door, so it is
                // refused like a missing path.
                if (candidate.points.empty() || port.IsTileOnPath(candidate, doorTile))
                    continue;
                // Strictly cheaper only: with costs 6, 4 and 4 the second tile is kept.
                if (path.points.empty() || path.cost > candidate.cost)
                    path = std::move(candidate);
            }
            planned = planned || !path.points.empty();
        } else if (port.GetDoorFarTile(door) == std::optional<iVector2>(unitTile)) {
            path.Clear();
            planned = true;
        } else {
            path.Clear();
            port.FindPathThroughDoor(door, path);
            planned = !path.points.empty();
        }
        if (planned) {
            interactionTarget = door;
            return true;
        }
    }
    return false;
}

// Plans a walk to the left or right of a cover instead of onto it. False lets the caller go on
// with an ordinary plan for the tile.
bool ActionWalk::TryCoverClick(const UserInput& input, ActionStep& step, WalkActionPort& port)
{
    const std::optional<iVector2> standable = port.FindStandableTile(lastTile);
    if (!standable.has_value())
        return false;
    const std::optional<CoverObjectInfo> cover = port.FindCoverAt(*standable);
    if (!cover.has_value())
        return false;
    switch (cover->type) {
    case SmartObjectType::Cover:
    case SmartObjectType::CoverSingle:
        break;
    case SmartObjectType::CoverPopup:
        if (cover->state == kWalkCoverPopupRaised) {
            MovePath onto;
            port.FindPathTo(*standable, onto);
            if (!onto.points.empty())
                return false;
        } else if (cover->state > kWalkCoverPopupRaised) {
            return false;
        }
        break;
    default:
        return false;
    }
    // Hovering needs only the tile, but a click must also fall inside the cover's bounds.
    if (step.world->tacticsCursor.clicked) {
        const fpVector2 point = WalkPointerInWorld(input, *step.world);
        if (!cover->bounds.Contains(point))
            return false;
    }

    struct Side
    {
        iVector2 tile;
        float cost = 0.0f;
    };
    std::vector<Side> sides;
    // Left first, so that a stable sort keeps it first on equal cost.
    for (const std::int32_t dx : {-1, 1}) {
        const std::optional<iVector2> side = port.FindSideStep(*standable, dx);
        // For a cover on row 4, a side tile on rows 3 to 5 counts and one on row 6 does not.
        if (!side.has_value() || std::abs(side->y - standable->y) > kWalkCoverSideMaxRows)
            continue;
        MovePath sidePath;
        port.FindPathTo(*side, sidePath);
        if (!sidePath.points.empty())
            sides.push_back({*side, sidePath.cost});
    }
    if (sides.empty()) {
        path.Clear();
        interactionTarget = {};
        coverWalk = false;
        return false;
    }
    std::stable_sort(sides.begin(), sides.end(), [](const Side& a, const Side& b) { return a.cost < b.cost; });
    // The cheaper side comes first, but PlanPathTo can still refuse it, for instance when a unit
    // stands there; then the other side is tried.
    for (const Side& side : sides) {
        if (!PlanPathTo(step, port, side.tile))
            continue;
        // PlanPathTo may settle on another tile than the one asked for, so the real goal is
        // stored. The side tile stands in when a door left the path empty.
        coverStep = WalkDestination(path).value_or(side.tile);
        coverWalk = true;
        return true;
    }
    return false;
}

// Acts when the new plan ends on the step shown for the cover. Recording the cursor target here
// makes the caller see it as unchanged, so a click can confirm in the same call.
void ActionWalk::FollowCoverStep(WalkActionPort& port, TacticsCursorState& cursor)
{
    if (!coverWalk || WalkDestination(path) != std::optional<iVector2>(coverStep))
        return;
    cursor.PlaceOn(coverStep);
    lastTile = coverStep;
    lastCursorTarget = port.GetCursorTarget();
}

// Charges the unit for the path already in its locomotion. With 6 movement and 2 action points, a
// path of cost 9 takes both points if the unit can sprint, while one of cost 5 takes none.
void ActionWalk::StartWalk(ActionStep& step, WalkActionPort& port)
{
    Actor& unit = *step.unit;
    step.done = true;
    unit.moved = true;
    unit.aimAngle = 0.0f;
    unit.targetAimAngle = 0.0f;
    // Past the movement left the unit sprints, which costs its remaining actions.
    if (unit.locomotion.path.cost > unit.movementLeft && unit.GetActorDefinition().CanSprint && unit.actionPoints > 0)
        unit.actionPoints = 0;
    // Any walk uses up all the movement, however short it is. This has to follow the sprint test,
    // which compares the path with what was left.
    unit.movementLeft = 0.0f;
    if (IsPlayerWalker(*step.world, unit))
        port.FindInteractableAt(unit, 0);
}

} // namespace qrn
