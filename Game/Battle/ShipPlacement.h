#pragma once
// Where a populated ship goes: the camera shake of its approach, its docking path, the ladder runs of
// its grid and keeping the approach outside the view.
#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

struct BattleCameraState;
class Random;
class TileMap;
class TileMapLayer;

// A running shake at least as long as the approach keeps going, only at least as strong; any other
// approach starts a fresh one.
void StartApproachShake(BattleCameraState& camera, float approachTime);

struct DockingPath
{
    fpVector2 start;
    fpVector2 end;
    std::int32_t playerShipFlag = 0;
};

// The player's ship puts its exit tile at the world origin; any other ship docks one tile to its right
// and comes in from far right at a height drawn from random.
DockingPath PlanDockingPath(const iVector2& exitTile, bool playerShip, Random& random);

// A column of ladder cells, rows [firstRow, endRow).
struct LadderRun
{
    std::int32_t column = 0;
    std::int32_t firstRow = 0;
    std::int32_t endRow = 0;
};

// Every run of ladder tiles, column by column from the top; their cells lose the tile index, so a
// ladder is drawn only by its entity.
std::vector<LadderRun> TakeLadderRuns(TileMapLayer& layer);

// Moves the docking start of an approaching ship off the visible rectangle: the player's ship comes
// from the left, any other from the right.
void KeepApproachOutOfView(TileMap& map, const fpRect& visible, bool playerShip);

// The aim angle a unit placed with rotation r (radians) starts with.
float PlacedAimAngle(float rotation);

} // namespace qrn
