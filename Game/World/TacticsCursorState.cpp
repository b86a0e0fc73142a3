/*
 * Decides where the tactics cursor stands when an action shows it. Show unpacks the mode bits and,
 * if the cursor was not active, snaps it to the active unit unless it was last snapped to that
 * same one. Reset clears that memory, and PlaceOn moves the cursor straight to a tile.
 */
#include "Game/World/TacticsCursorState.h"

#include "Game/World/Actor.h"
#include "Game/World/Graph.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

fpVector2 TileCentre(const iVector2& tile)
{
    return {(static_cast<float>(tile.x) + 0.5f) * kTileWidthUnits,
            (static_cast<float>(tile.y) + 0.5f) * kTileHeightUnits};
}

} // namespace

void TacticsCursorState::Show(const World& world, std::int32_t showMode)
{
    mode = showMode;
    freeMove = (showMode & kFreeMove) != 0;
    minimapMarker = (showMode & kMinimapMarker) != 0;
    // On when the bit is absent: mode 0x12 sets all three flags, mode 0x4 clears them.
    useTileList = (showMode & kSearchPathTree) == 0;
    if (!active) {
        const Actor* unit = world.GetActiveActor();
        if (unit != nullptr && lastActorId != std::optional<Entity::ID>(unit->id)) {
            lastActorId = unit->id;
            iVector2 snapped;
            // A node puts the point on the tile's centre; without one the point keeps the unit's
            // exact position.
            if (const GraphNode* node = unit->locomotion.node) {
                snapped = {node->tileX, node->tileY};
                point = TileCentre(snapped);
            } else {
                point = unit->GetPosition();
                snapped = TileOfPoint(point, fpVector2(0.5f, 0.5f));
            }
            tile = snapped;
            candidateTile = snapped;
        }
    }
    // Set after the snap test, which needs the old value.
    active = true;
    shownThisStep = true;
}

void TacticsCursorState::Reset()
{
    active = false;
    shownThisStep = false;
    walkConfirm = false;
    freeMove = false;
    minimapMarker = false;
    mouseBlocked = false;
    useTileList = true;
    tileList.clear();
    lastActorId.reset();
}

void TacticsCursorState::PlaceOn(const iVector2& target)
{
    tile = target;
    candidateTile = target;
    point = TileCentre(target);
}

} // namespace qrn
