#pragma once
// The walk: the player points the tactics cursor at a tile and confirms the planned path, which the
// unit's locomotion then walks; a click on a door plans a walk to where the door is used from, a
// click on a cover object (with "ClickableCovers") to the cheaper of its side tiles. The AI walks
// to the tile of its chosen order.
#include <cstdint>

#include "Game/Actions/Action.h"
#include "Game/Navigation/MovePath.h"
#include "Game/World/Entity.h"
#include "Game/World/TacticsCursorState.h"

namespace qrn {

class WalkActionPort;

class ActionWalk : public Action
{
public:
    // The cursor's mode flags while a walk is picked.
    static constexpr std::int32_t kCursorModeFlags = 60;

    using Action::Action;

    bool CanPerform(const ActionContext& context) override;
    void OnSelected(ActionStep& step) override;
    // Also tells the World whether there is a destination to confirm (its move-ready flag).
    bool HandleInput(UserInput& input, ActionStep& step) override;
    void Confirm(ActionStep& step) override;
    void UpdateSelected(float dt, ActionStep& step) override;
    void UpdatePerform(float dt, ActionStep& step) override;
    void OnDeselected(ActionStep& step) override;
    bool IsIdle() const override { return !HasPendingWalk(); }
    bool HasPlannedPath() const override { return !path.points.empty(); }
    // A path is drawn or a door is to be used; the HUD offers the confirm button then.
    bool HasPendingWalk() const { return !path.points.empty() || interactionTarget.value != 0; }

    MovePath path;
    // Set by the HUD's confirm button; the next HandleInput takes it.
    bool confirmRequested = false;
    TacticsCursorTarget lastCursorTarget;
    iVector2 lastTile{-1, -1};
    // The door to use once the walk ends.
    Entity::ID interactionTarget;
    iVector2 coverStep{-1, -1};
    bool coverWalk = false;

private:
    bool HandleWalkInput(UserInput& input, ActionStep& step);
    // Plans to the tile (a door there first); true when there is something to confirm.
    bool PlanPathTo(ActionStep& step, WalkActionPort& port, const iVector2& tile);
    bool TryDoorPlan(ActionStep& step, WalkActionPort& port, const iVector2& tile);
    bool TryCoverClick(const UserInput& input, ActionStep& step, WalkActionPort& port);
    void FollowCoverStep(WalkActionPort& port, TacticsCursorState& cursor);
    // Hands the unit its current path: flags, sprint cost, spent movement.
    void StartWalk(ActionStep& step, WalkActionPort& port);
};

} // namespace qrn
