#pragma once
// The battle's tile cursor: moves the World's cursor fields with the move keys, the pad or the
// pointer. Keys jump to the best tile in the pressed direction, along the move range's links or
// among the tiles the showing action listed.
#include <cstdint>
#include <optional>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

struct GraphNode;
struct TacticsCursorState;
struct UserInput;
class World;

class TacticsCursor
{
public:
    // The UserInput query GetMoveAxis tests each move action with.
    enum class AxisQuery
    {
        IsDown,
        ConsumeDown,
        IsPressed,
        ConsumeRepeated,
    };

    // A tile the key search found and its score (lower is better).
    struct ScoredTile
    {
        iVector2 tile;
        float score = 0.0f;
    };

    explicit TacticsCursor(World& world);

    // Once a step after the actions showed the cursor: an unshown cursor goes inactive; keys step
    // it, otherwise the pointer moves the candidate tile. Never claims the input.
    bool Update(UserInput& input);
    // Right minus left, down minus up.
    static iVector2 GetMoveAxis(UserInput& input, AxisQuery query);
    // A key step: the camera's zoom and follow handed back, both tiles on the next tile.
    void Move(const iVector2& step, bool repeat);
    // The best tile from the candidate in the step's direction; the candidate when none qualifies.
    iVector2 FindNextTile(const iVector2& step, bool repeat) const;
    // The next tile along the move range's links from the candidate; none when no link leads on.
    std::optional<ScoredTile> PathStep(const iVector2& step) const;
    // The floor node at the tile, a row or so above, or below within the search rows.
    const GraphNode* FindStandableTile(const iVector2& tile, std::int32_t mask) const;
    // The candidate's column from the search rows above its floor to those below, in tiles.
    iRect GetTarget() const;

    // How the step scores a tile (dx, dy) away: the weighted distance plus its part across the step.
    static float ScoreOffset(const iVector2& offset, const iVector2& step);

private:
    TacticsCursorState& State() const;

    World* world_;
};

} // namespace qrn
