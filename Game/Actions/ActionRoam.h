#pragma once
// Free movement of the player's unit outside turn-based battle: steered by the direction keys, or
// walked to a clicked point; a click on an object the unit may use walks there and then selects the
// unit's activation, a click on a door between two floors walks to the cheaper side and opens it.
#include <cstdint>

#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/Actions/Action.h"
#include "Game/Navigation/MovePath.h"
#include "Game/World/Entity.h"

namespace qrn {

class GameObject;
class RoamActionPort;
struct UserInput;

class ActionRoam : public Action
{
public:
    // Pathing limit of a click (cost units).
    static constexpr float kMaxPathCost = 1e10f;
    // The pointer moves the unit once held this long (seconds), along each axis where it lies further
    // than the dead zone (world units) from the view's centre.
    static constexpr float kHoldToMoveSeconds = 0.5f;
    static constexpr float kHoldDeadZoneUnits = 100.0f;
    // How far ahead of the unit doors are opened while steering (world units): sideways, and up or
    // down on a ladder.
    static constexpr float kDoorReachUnits = 300.0f;
    static constexpr float kLadderDoorReachUnits = 360.0f;
    // Cost a walk to a usable object may still need: a unit, any other object.
    static constexpr float kUnitReachCost = 2.0f;
    static constexpr float kObjectReachCost = 0.0f;

    using Action::Action;

    void OnSelected(ActionStep& step) override;
    // Never uses the input up: other handlers still see it.
    bool HandleInput(UserInput& input, ActionStep& step) override;
    void UpdateSelected(float dt, ActionStep& step) override;

    MovePath path;
    std::int32_t moveX = 0;
    std::int32_t moveY = 0;
    std::int32_t lastMoveX = 0;
    std::int32_t lastVerticalDir = 0;
    // Seconds since the pointer was pressed or last clicked.
    float holdTime = 0.0f;
    bool holding = false;
    bool cameraReleased = false;
    // The unit's activation to select once the walk ends at a usable object.
    mapped_const_string_ref pendingAction;
    // The door to open once the unit has reached it.
    Entity::ID pendingActivation;

private:
    // Clears the walk and what waits for its end.
    void Reset();
    void HandleClick(const UserInput& input, ActionStep& step, RoamActionPort& port);
    void HandleHold(const UserInput& input, ActionStep& step);
    // A click on a door joining two floors: the goal becomes the cheaper floor tile beside it.
    void PlanDoorBetweenFloors(ActionStep& step, RoamActionPort& port, const iVector2& start, iVector2& goal,
                               Entity::ID door);
    void TryPendingAction(ActionStep& step, RoamActionPort& port);
    void FollowPath(ActionStep& step);
};

} // namespace qrn
