/*
 * Works out where a ship docks and where its approach starts, and prepares its grid and units for
 * that. PlanDockingPath gives the start and end points, and KeepApproachOutOfView may later push
 * the map's docking start further out along x. TakeLadderRuns changes the layer it reads, so a
 * second call on the same layer finds nothing.
 */
#include "Game/Battle/ShipPlacement.h"

#include <algorithm>
#include <numbers>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/World/BattleCameraState.h"
#include "Game/World/CellWord.h"
#include "Game/World/TileMap.h"
#include "Game/World/Tileset.h"

namespace qrn {

namespace {

constexpr float kApproachShakeUnits = 2.0f;
// How far off the docking point a ship starts its approach, and the spread of its height.
constexpr float kApproachDistance = 8000.0f;
constexpr float kApproachHeightSpread = 400.0f;
// The approach starts at least this far outside the view.
constexpr float kOutOfViewMargin = 1000.0f;

bool IsLadderCell(const TileMapLayer& layer, std::int32_t column, std::int32_t row)
{
    // Index 0 counts as no tile, and an index beyond the tileset is no ladder, which keeps the
    // lookup inside Tiles. The caller has to rule out a null TileSet first.
    const std::size_t index = layer.GetCell(column, row) & cell::kTileIndexMask;
    return index != 0 && index < layer.TileSet->Tiles.size() &&
           layer.TileSet->Tiles[index].Special == TileSpecial::Ladder;
}

} // namespace

void StartApproachShake(BattleCameraState& camera, float approachTime)
{
    camera.StartShake(kApproachShakeUnits, approachTime, EasingType::InvLinear);
}

DockingPath PlanDockingPath(const iVector2& exitTile, bool playerShip, Random& random)
{
    const float x = static_cast<float>(exitTile.x) * kTileWidthUnits;
    const float y = static_cast<float>(exitTile.y) * kTileHeightUnits;
    DockingPath path;
    if (playerShip) {
        path.end = {-x, -y};
        path.start = {-x - kApproachDistance, -y};
        return path;
    }
    path.end = {kTileWidthUnits - x, -y};
    // Scales the draw to 0..1, so the start height is at most 200 units off the docking height: r
    // = 0.25 gives -100. The player's path returns earlier and draws nothing.
    const float r = static_cast<float>(static_cast<double>(random.NextUInt()) * 0x1p-32);
    path.start = {kTileWidthUnits - x + kApproachDistance,
                  -y + r * kApproachHeightSpread - kApproachHeightSpread / 2.0f};
    path.playerShipFlag = 1;
    return path;
}

std::vector<LadderRun> TakeLadderRuns(TileMapLayer& layer)
{
    std::vector<LadderRun> runs;
    if (!layer.HasCells() || layer.TileSet == nullptr)
        return runs;
    for (std::int32_t x = 0; x < layer.Width; ++x) {
        for (std::int32_t y = 0; y < layer.Height; ++y) {
            if (!IsLadderCell(layer, x, y))
                continue;
            std::int32_t end = y;
            while (end < layer.Height && IsLadderCell(layer, x, end)) {
                // Clearing the index also keeps the row loop from finding the same run again.
                // Ladder rows 2 to 4 give one run {x, 2, 5}; row 3 then no longer counts as a
                // ladder.
                layer.CellAt(x, end) &= ~cell::kTileIndexMask;
                ++end;
            }
            runs.push_back({x, y, end});
        }
    }
    return runs;
}

void KeepApproachOutOfView(TileMap& map, const fpRect& visible, bool playerShip)
{
    const float width = map.boundsSize.x;
    if (playerShip) {
        // With the view's left edge at 0 and a ship 500 wide, a start of -1200 moves to -1500,
        // while -1600 stays.
        if (map.DockingStart.x + width + kOutOfViewMargin > visible.x)
            map.DockingStart.x = visible.x - width - kOutOfViewMargin;
    } else if (visible.x + visible.width > map.DockingStart.x - kOutOfViewMargin) {
        map.DockingStart.x = visible.x + visible.width + kOutOfViewMargin;
    }
}

// Angles between 45 and 225 degrees lose 45, those from 225 up to 315 lose 135, and others stay:
// 90 becomes 45 and 270 becomes 135.
float PlacedAimAngle(float rotation)
{
    constexpr float pi = std::numbers::pi_v<float>;
    if (rotation > pi / 4.0f && rotation < 5.0f * pi / 4.0f)
        return rotation - pi / 4.0f;
    if (rotation >= 5.0f * pi / 4.0f && rotation < 7.0f * pi / 4.0f)
        return rotation - 3.0f * pi / 4.0f;
    return rotation;
}

} // namespace qrn
