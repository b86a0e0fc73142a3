#pragma once
// Teleport: the unit vanishes and appears on a tile it picks, either in a good spot near a random
// enemy or, with "TeleportMode" "max_distance", far from danger. The move itself is a "teleport"
// step of the sequence queue; the event action "Teleport" runs the same operation.
#include <cstdint>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Actions/Action.h"

namespace qrn {

class ActionTeleport : public Action
{
public:
    using Action::Action;

    bool CanPerform(const ActionContext& context) override;
    void OnSelected(ActionStep& step) override;
    bool HandleInput(UserInput& input, ActionStep& step) override;
    void Confirm(ActionStep& step) override;
    // A player confirms through the HUD's trigger: the tile is picked then, as Confirm does for
    // every other unit.
    void Trigger(ActionStep& step) override;
    void UpdatePerform(float dt, ActionStep& step) override;

    // No tile was found at confirmation.
    bool failed = false;
    // The unit's own teleport step has reached the front of the queue.
    bool started = false;
};

// Picks the tile by the definition's mode and posts the teleport step; false when no tile was found.
bool TeleportNow(const ActionDefinition& definition, ActionStep& step);

namespace Teleport {

// The text of "TeleportMode" that selects the far mode; any other text means near an enemy.
inline constexpr const char* kFarMode = "max_distance";

// Scores a candidate tile gets; the best ones are drawn from at random.
struct Candidate
{
    iVector2 tile;
    std::int32_t score = 0;
};

// A free tile a few steps around a random hostile, scored by cover, exposure and hostiles close by.
bool PickTileNearEnemy(ActionStep& step, iVector2& tile);
// A free tile far around the unit, scored by cover, exposure, distance from hostiles and from here.
bool PickTileAway(ActionStep& step, iVector2& tile);

} // namespace Teleport

} // namespace qrn
