#pragma once
// The tactics cursor as the unit actions see it: held in the World by value, moved by the cursor
// controller (or a test's input), read and flagged by the actions. Not saved.
#include <cstdint>
#include <optional>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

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
    iVector2 tile;
    // The cursor's world point.
    fpVector2 point;
    bool valid = false;
    // A click or confirm arrived on the cursor's tile; the action that uses it clears it.
    bool confirm = false;
    // The pointer moves the cursor rather than the keys or a stick.
    bool pointerMode = false;
    bool hidden = true;
    // The mode flags of the last `Show`; 0 while no action shows it.
    std::int32_t modeFlags = 0;
    // Shown since the last reset; the first showing snaps the cursor to the selected unit.
    bool active = false;
    std::vector<iVector2> selectableTiles;

    // Shows the cursor with the mode flags; the first showing puts it on the unit's tile.
    void Show(std::int32_t flags, const iVector2& unitTile)
    {
        if (!active) {
            active = true;
            tile = unitTile;
        }
        modeFlags = flags;
        hidden = false;
    }
    // Back to the state no action shows: flags cleared and hidden, no tiles to pick.
    void Reset()
    {
        valid = false;
        confirm = false;
        pointerMode = false;
        modeFlags = 0;
        active = false;
        hidden = true;
        selectableTiles.clear();
    }
};

} // namespace qrn
