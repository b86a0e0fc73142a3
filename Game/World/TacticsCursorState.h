#pragma once
// The tactics cursor's fields, held in the World by value: the unit actions show it, read its tile
// and flag it; the battle's TacticsCursor moves it. Not saved.
#include <cstdint>
#include <optional>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/World/Entity.h"

namespace qrn {

class World;

// What the cursor points at; two records compare equal when nothing about the target changed.
struct TacticsCursorTarget
{
    iVector2 tile{-1, -1};
    bool valid = false;
    bool shown = false;
    // The tile a unit could stand on at or under the cursor.
    std::optional<iVector2> standableTile;

    bool operator==(const TacticsCursorTarget&) const = default;
};

struct TacticsCursorState
{
    // The mode bits an action shows the cursor with.
    static constexpr std::int32_t kNoPointer = 0x1;
    static constexpr std::int32_t kFreeMove = 0x2;
    static constexpr std::int32_t kSearchPathTree = 0x4;
    static constexpr std::int32_t kPassOccupied = 0x8;
    static constexpr std::int32_t kMinimapMarker = 0x10;
    static constexpr std::int32_t kWideSearch = 0x20;

    // Called every step by the action that wants a tile. A cursor that was not shown last step
    // snaps to the active unit when that is not the unit it was last snapped to.
    void Show(const World& world, std::int32_t showMode);
    // Forgets the showing and the snapped unit, so the next Show snaps to the active unit again;
    // the tiles, point, mode and pointer mode stay.
    void Reset();
    // Puts both tiles on the tile and the point on its centre.
    void PlaceOn(const iVector2& target);

    // Confirmed tile: moved by keys and pad, framed by the camera.
    iVector2 tile;
    // Tile under the cursor this step; the pointer moves only this one.
    iVector2 candidateTile;
    fpVector2 point;
    // The walk action's own flag: its chosen target may be carried out.
    bool walkConfirm = false;
    // The pointer clicked this step.
    bool clicked = false;
    // Keys step the tile by exactly one, without a search.
    bool freeMove = false;
    bool minimapMarker = false;
    // Something else holds the pointer this step; the battle clears it every step.
    bool mouseBlocked = false;
    // Seconds during which key and pad steps do not move the cursor.
    float keyMoveDelay = 0.0f;
    // Rows searched below and above a tile for a floor.
    std::int32_t searchDown = 4;
    std::int32_t searchUp = 1;
    std::optional<Entity::ID> lastActorId;
    // 1 while the pointer drives the cursor.
    std::int32_t pointerMode = 0;
    std::int32_t mode = 0;
    // Shown this step or the last.
    bool active = false;
    bool shownThisStep = false;
    // Keys search only `tileList` (otherwise the move range first).
    bool useTileList = true;
    std::vector<iVector2> tileList;
};

} // namespace qrn
