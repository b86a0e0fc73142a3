/*
 * Turns steering keys and the pointer into a direction for a roaming unit. HandleInput either
 * takes the keys, which drop any plan, or lets a tap plan a path and a held pointer set a
 * direction. UpdateSelected follows the path or uses that direction, passes it to the port and
 * clears it, so it has to be set anew for each update. A planned action is tried once its
 * destination is within reach, a planned door once the path is empty. The back of the path is the
 * next step, the front its destination.
 */
#include "Game/Actions/ActionRoam.h"

#include <cmath>
#include <cstdlib>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Actions/RoamActionPort.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Cells outside the ship or revealed: a door with such a cell above or below it and a ladder
// beside it joins two floors.
constexpr std::uint32_t kOpenSideCellBits = cell::kOutside | cell::kRevealed;
// Link types on which a click plans nothing and an idle roam waits.
constexpr std::int32_t kJumpLinkType = 3;
constexpr std::int32_t kFallLinkType = 4;
// The ladder link: doors are looked for above and below the unit.
constexpr std::int32_t kLadderLinkType = 1;

const char* const kClickEffect = "mouse_click_roam";
const char* const kActivateInput = "activate";

std::int32_t Sign(float value)
{
    return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0);
}

std::int32_t Sign(std::int32_t value)
{
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

iVector2 NodeTile(const GraphNode& node)
{
    return {node.tileX, node.tileY};
}

// The graph node the unit moves on comes first; its position gives the tile when it has no node.
iVector2 UnitTile(const Actor& unit)
{
    const GraphNode* node = unit.locomotion.node;
    return node != nullptr ? NodeTile(*node) : unit.GetTilePosition();
}

std::int32_t CurrentLinkType(const Actor& unit)
{
    const Link* link = unit.locomotion.GetLink();
    // Without a link the type is 0, which matches none of the ladder, jump and fall types.
    return link != nullptr ? link->type : 0;
}

bool OnJumpOrFall(const Actor& unit)
{
    const std::int32_t type = CurrentLinkType(unit);
    return type == kJumpLinkType || type == kFallLinkType;
}

fpVector2 PointerInWorld(const UserInput& input, const World& world)
{
    return world.ScreenToWorld({input.pointerX, input.pointerY});
}

iVector2 TileOfPoint(const fpVector2& point)
{
    // floor keeps negative positions apart: half a tile left of the origin gives -1, where a plain
    // cast would give 0 and merge it with the first tile.
    return {static_cast<std::int32_t>(std::floor(point.x / kTileWidthUnits)),
            static_cast<std::int32_t>(std::floor(point.y / kTileHeightUnits))};
}

// The unit's first action bound to the "activate" input.
ActionPtr FindActivation(const Actor& unit)
{
    for (const ActionPtr& action : unit.actions) {
        if (action != nullptr && action->GetDefinition().InputAction == kActivateInput)
            return action;
    }
    return nullptr;
}

GameObject* FindObject(const World& world, Entity::ID id)
{
    // Id 0 stands for no object and skips the lookup.
    if (id.value == 0)
        return nullptr;
    Entity* entity = world.registry.Find(id);
    return entity != nullptr && entity->type == EntityType::GameObject ? static_cast<GameObject*>(entity) : nullptr;
}

fpVector2 Centre(const fpRect& rect)
{
    return {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
}

// From `from`, `reach` units along one axis (either way); at least 1 unit wide and high.
fpRect RectAhead(const fpVector2& from, float dx, float dy)
{
    // From (100, 50) with dx -80 and dy 0 the rectangle starts at x 20 and is 80 wide, and its
    // height of 0 is raised to 1.
    fpRect rect(from.x, from.y, std::abs(dx), std::abs(dy));
    if (dx < 0.0f)
        rect.x += dx;
    if (dy < 0.0f)
        rect.y += dy;
    rect.width = std::max(rect.width, 1.0f);
    rect.height = std::max(rect.height, 1.0f);
    return rect;
}

bool IsRoamingNow(const World& world)
{
    // A Bar mission counts as roaming in whatever phase the encounter is.
    if (world.encounterPhase == EncounterState::Free)
        return true;
    return world.encounter != nullptr && world.encounter->MissionType == MissionType::Bar;
}

} // namespace

RoamActionPort::~RoamActionPort() = default;

// Drops the plan and the hold time but leaves moveX, moveY and holding alone, so HandleInput can
// read the keys first and reset afterwards without losing the direction.
void ActionRoam::Reset()
{
    holdTime = 0.0f;
    path.Clear();
    pendingAction = {};
    pendingActivation = {};
    lastMoveX = 0;
    lastVerticalDir = 0;
}

void ActionRoam::OnSelected(ActionStep& /*step*/) {}

bool ActionRoam::HandleInput(UserInput& input, ActionStep& step)
{
    if (step.roam == nullptr || step.unit == nullptr || step.world == nullptr)
        return false;
    RoamActionPort& port = *step.roam;
    World& world = *step.world;
    // Until the driver is confirmed, a plan from an earlier call does not survive into this one.
    if (!driverConfirmed)
        Reset();
    moveX = world.roamSteering.x;
    moveY = world.roamSteering.y;
    if (moveX != 0 || moveY != 0) {
        // The keys take over from whatever the pointer planned.
        if (!cameraReleased) {
            // Works as a latch: the camera hold is released at the start of a stretch of steering
            // rather than on every call, and the latch opens again once the keys give no
            // direction.
            cameraReleased = true;
            if (!port.IsMinimapOpen() && !world.keepCamera)
                port.ReleaseCameraHold();
        }
        Reset();
    } else {
        cameraReleased = false;
        const MenuDefinition* menu = TableOf<MenuDefinition>().Find("default");
        const bool pointerControl =
            menu != nullptr && menu->RoamingMouseControl && input.deviceKind == DeviceKind::MouseAndKeyboard;
        // pointerControl is true only with a menu definition, so menu can be used inside without
        // another check.
        if (pointerControl && !port.MinimapHoldsPointer()) {
            if (input.tapped)
                HandleClick(input, step, port);
            else if (menu->RoamingHoldMouseToMove)
                HandleHold(input, step);
        }
    }
    // On a vertical step the planned action or door is left waiting; it is not dropped, and a
    // later call tries it.
    if (step.unit->IsOnVerticalStep())
        return false;
    if (!pendingAction.empty()) {
        TryPendingAction(step, port);
    } else if (pendingActivation.value != 0 && path.IsEmpty()) {
        if (port.CanActivateDoor(pendingActivation))
            port.ActivateDoor(pendingActivation);
        // Cleared whether or not the door could be activated, so a click gives the door a single
        // try at the end of the walk.
        pendingActivation = {};
    }
    return false;
}

void ActionRoam::HandleClick(const UserInput& input, ActionStep& step, RoamActionPort& port)
{
    World& world = *step.world;
    Actor& unit = *step.unit;
    const MenuDefinition* menu = TableOf<MenuDefinition>().Find("default");
    // A new click replaces the earlier plan completely, even if it leads to no path.
    Reset();
    const fpVector2 point = PointerInWorld(input, world);
    if (menu != nullptr && menu->TapPingEffect)
        port.SpawnEffect(kClickEffect, point);
    const iVector2 start = UnitTile(unit);
    iVector2 goal = TileOfPoint(point);

    const Entity::ID targetId = port.FindInteractableAtTile(unit, goal);
    const GameObject* target = FindObject(world, targetId);
    // The columns alone have to match; the object's own tile may lie in another row than the
    // clicked one.
    if (target != nullptr && target->GetTilePosition().x == goal.x && world.GetTileMapAt(goal) != nullptr) {
        const ActionPtr activation = FindActivation(unit);
        // Set as the default for whatever was clicked; the door and shop cases below take it back.
        if (activation != nullptr)
            pendingAction = activation->GetName();
        const SmartObjectType type = target->GetDefinition().SpecialType;
        if (type == SmartObjectType::Door) {
            pendingAction = {};
            PlanDoorBetweenFloors(step, port, start, goal, targetId);
        } else if (type == SmartObjectType::Shop && menu != nullptr && menu->ShopMenuCanOpenOnlyWhenNear &&
                   UnitTile(unit) != target->GetTilePosition()) {
            // The walk goes on; the shop only opens when clicked from its own tile.
            pendingAction = {};
        }
    }

    // The goal may have been moved by the door plan by now. If no standable tile is found it stays
    // as it is, and HasNodeAt decides whether a path is searched.
    if (goal != start) {
        if (const std::optional<iVector2> standable = port.FindStandableTile(goal))
            goal = *standable;
    }
    // A click on the unit's own tile plans nothing, except on a vertical step, where a path is
    // searched even then.
    if ((goal != start || unit.IsOnVerticalStep()) && !OnJumpOrFall(unit) && port.HasNodeAt(goal))
        port.FindPath(unit, start, goal, path);
    if (path.IsEmpty())
        return;
    // A copy, so the camera's own rectangle is not touched by the intersection test below.
    fpRect seen = world.camera.visibleRect;
    if (world.keepCamera)
        return;
    if ((menu != nullptr && menu->RoamingCameraActorFocusOnTap) || seen.Intersect(unit.GetBounds()))
        port.ReleaseCameraHold();
}

// Sends the unit to a standing tile above or below a door that joins two floors, whichever is
// cheaper to reach, and leaves the door in pendingActivation for HandleInput. A door without an
// open side and a ladder returns early, with the goal unchanged and no door pending.
void ActionRoam::PlanDoorBetweenFloors(ActionStep& step, RoamActionPort& port, const iVector2& start, iVector2& goal,
                                       Entity::ID door)
{
    const World& world = *step.world;
    // Rows grow downwards, so y - 1 is the tile above.
    const iVector2 aboveTile{goal.x, goal.y - 1};
    const iVector2 belowTile{goal.x, goal.y + 1};
    const std::uint32_t above = world.GetWorldCell(aboveTile);
    const std::uint32_t below = world.GetWorldCell(belowTile);
    const bool openSide = (above & kOpenSideCellBits) != 0 || (below & kOpenSideCellBits) != 0;
    const bool ladder = (above & cell::kLadder) != 0 || (below & cell::kLadder) != 0;
    if (!openSide || !ladder)
        return;
    Actor& unit = *step.unit;
    std::optional<iVector2> best;
    float bestCost = 0.0f;
    const auto consider = [&](const iVector2& tile) {
        MovePath trial;
        port.FindPath(unit, start, tile, trial);
        // A tile must be strictly cheaper to replace the best one. The upper tile is considered
        // first and so wins a tie: costs 6 and 6 pick the upper one, 6 and 5 the lower.
        if (trial.IsEmpty() || (best.has_value() && trial.cost >= bestCost))
            return;
        best = tile;
        bestCost = trial.cost;
    };
    std::optional<iVector2> upper;
    if ((above & kOpenSideCellBits) != 0) {
        upper = port.FindStandableTile(aboveTile);
        if (upper.has_value())
            consider(*upper);
    }
    // The lower side needs the ladder in its own cell; for the upper side an open cell is enough.
    if ((below & kOpenSideCellBits) != 0 && (below & cell::kLadder) != 0) {
        if (const std::optional<iVector2> floor = port.FindStandableTile(belowTile))
            consider(*floor);
    }
    // The reachable tile with the lowest cost comes first, then the upper standable tile even
    // without a path to it, then the plain tile above the door.
    goal = best.value_or(upper.value_or(aboveTile));
    // The trial paths served to choose a tile; HandleClick plans the real path to the new goal
    // afterwards.
    path.Clear();
    pendingActivation = door;
}

void ActionRoam::HandleHold(const UserInput& input, ActionStep& step)
{
    World& world = *step.world;
    // The press is tested first, so a press and a release arriving in the same call still begin a
    // hold.
    if (input.pointerPressed) {
        holding = true;
        holdTime = 0.0f;
    } else if (input.pointerReleased || !input.pointerDown) {
        holding = false;
    }
    // holdTime grows in UpdateSelected, so a hold has to last over several updates before it
    // steers; a shorter press moves nothing here.
    if (!holding || holdTime <= kHoldToMoveSeconds || world.cameraState.userControl || cameraReleased)
        return;
    step.roam->EndCameraOverride();
    const fpVector2 offset = PointerInWorld(input, world) - Centre(world.camera.visibleRect);
    // The offset is measured from the centre of the view, not from the unit. Each axis has its own
    // dead zone, so a pointer far to the right but level with the centre gives moveX 1 and moveY
    // 0.
    moveX = std::abs(offset.x) > kHoldDeadZoneUnits ? Sign(offset.x) : 0;
    moveY = std::abs(offset.y) > kHoldDeadZoneUnits ? Sign(offset.y) : 0;
    pendingAction = {};
    pendingActivation = {};
}

// Looks for the target at the end of the path rather than at the unit's feet, so the action can
// begin before the walk is over. Each early return keeps pendingAction for another try; it is
// cleared when the port accepts the selection.
void ActionRoam::TryPendingAction(ActionStep& step, RoamActionPort& port)
{
    Actor& unit = *step.unit;
    const bool walking = !path.IsEmpty() && !path.points.empty() && path.points.front().node != nullptr;
    // With no path left the unit already stands at its destination, so the cost is 0.
    const float cost = walking ? path.cost : 0.0f;
    const iVector2 destination = walking ? NodeTile(*path.points.front().node) : UnitTile(unit);
    const ActionPtr activation = FindActivation(unit);
    if (activation == nullptr)
        return;
    const Entity::ID targetId = port.FindInteractableAtTile(unit, destination);
    const GameObject* target = FindObject(*step.world, targetId);
    if (target == nullptr || target->GetTilePosition().x != destination.x)
        return;
    if (cost > (target->IsActor() ? kUnitReachCost : kObjectReachCost))
        return;
    if (port.SelectActivation(unit, activation->GetName(), targetId))
        pendingAction = {};
}

// Writes the direction of the next step into moveX and moveY. The path must not be empty and the
// unit must have a node; UpdateSelected checks both before calling.
void ActionRoam::FollowPath(ActionStep& step)
{
    const Actor& unit = *step.unit;
    const GraphNode& here = *unit.locomotion.node;
    if (unit.IsOnVerticalStep()) {
        const Link* next = path.links.back().Get();
        moveY = next != nullptr ? Path::GetLinkDirection(*next).y : 0;
        // When the link gives no vertical direction, the rows decide: from row 5 to a target in
        // row 7 gives 1, which is down. In the same row the last vertical direction is kept, or
        // down if there was none, so the unit does not stop between floors.
        if (moveY == 0) {
            const GraphNode* target = path.points.back().node;
            if (target != nullptr && target->tileY > here.tileY)
                moveY = 1;
            else if (target != nullptr && target->tileY < here.tileY)
                moveY = -1;
            else
                moveY = lastVerticalDir != 0 ? lastVerticalDir : 1;
        }
        lastMoveX = moveX;
        lastVerticalDir = moveY;
        return;
    }
    const GraphNode* target = path.points.back().node;
    // The unit has reached the tile of the next step, so that step is removed and the remembered
    // directions no longer apply.
    if (target != nullptr && NodeTile(*target) == NodeTile(here)) {
        path.PopStep();
        lastMoveX = 0;
        lastVerticalDir = 0;
    }
    // Removing the final step empties the path, and back() below needs an element.
    if (path.IsEmpty())
        return;
    const Link* next = path.links.back().Get();
    const iVector2 direction = next != nullptr ? Path::GetLinkDirection(*next) : iVector2(0, 0);
    moveX = direction.x;
    moveY = direction.y;
    target = path.points.back().node;
    // A vertical step towards another column is walked sideways to that column first.
    if (moveY != 0 && target != nullptr && target->tileX != here.tileX) {
        // A unit in column 4 with its next node in column 6 gets moveX 1 and moveY 0; the vertical
        // move follows once the columns match.
        moveX = Sign(target->tileX - here.tileX);
        moveY = 0;
    }
}

// Picks one source of movement per update: an input freeze, then the path, then the direction from
// HandleInput. Whatever direction results goes to the port together with a search for doors ahead.
void ActionRoam::UpdateSelected(float dt, ActionStep& step)
{
    if (step.roam == nullptr || step.unit == nullptr || step.world == nullptr)
        return;
    RoamActionPort& port = *step.roam;
    World& world = *step.world;
    Actor& unit = *step.unit;
    if ((OnJumpOrFall(unit) && path.IsEmpty()) || !IsRoamingNow(world))
        return;
    port.ClearUnitPath(unit);
    port.RefreshBlockingAnimation(unit);

    // A freeze drops the whole plan instead of pausing it, so the unit does not walk on by itself
    // when the freeze ends.
    if (world.inputFreezeMode > 0) {
        moveX = 0;
        moveY = 0;
        path.Clear();
        pendingAction = {};
        pendingActivation = {};
        lastMoveX = 0;
        lastVerticalDir = 0;
    } else if (!path.IsEmpty() && unit.locomotion.node != nullptr) {
        // Steering keys have already emptied the path through Reset, so they reach the branch
        // below instead.
        FollowPath(step);
    } else if ((moveX != 0 || moveY != 0) && !port.MinimapHoldsPointer() && !world.cameraState.userControl &&
               !world.keepCamera) {
        port.ReleaseCameraHold();
    }

    if (moveX != 0 || moveY != 0) {
        port.SteerActor(unit, moveX, moveY);
        const fpVector2 from = Centre(unit.GetBounds());
        // On a ladder the rectangle reaches up or down by moveY, otherwise sideways by moveX; a
        // moveX of -1 covers kDoorReachUnits to the left of the unit's centre.
        const fpRect ahead = CurrentLinkType(unit) == kLadderLinkType
                                 ? RectAhead(from, 0.0f, kLadderDoorReachUnits * static_cast<float>(moveY))
                                 : RectAhead(from, kDoorReachUnits * static_cast<float>(moveX), 0.0f);
        port.OpenDoorsInRect(unit, ahead);
        // The direction is used up here. Without fresh input or a path the next update steers
        // nothing.
        moveX = 0;
        moveY = 0;
        unit.moved = true;
    }
    // Counts whether or not the pointer is held; HandleHold sets it back to zero at each press.
    holdTime += dt;
}

} // namespace qrn
