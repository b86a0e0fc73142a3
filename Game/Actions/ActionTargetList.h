#pragma once
// A list of target entities the player cycles through with the tactics cursor, the pointer or a
// confirm, with a default pick from the unit's position and facing. The melee action keeps one.
#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/World/Entity.h"

namespace qrn {

class GameObject;
class World;
struct ActionStep;
struct UserInput;

class ActionTargetList
{
public:
    // A target behind the unit scores this many tiles more.
    static constexpr std::int32_t kBehindPenaltyTiles = 10;
    // The cursor's mode flags while a target is picked.
    static constexpr std::int32_t kCursorModeFlags = 1;

    virtual ~ActionTargetList();

    // The ids in their order; ids without a live entity get no tile. Clears the selection.
    void Build(const std::vector<std::int32_t>& ids, World& world);
    // True when the input was used (a confirm or "activate").
    bool HandleInput(UserInput& input, ActionStep& step);
    // The first live target on the tile becomes current; true when current changed.
    bool SelectAt(const iVector2& tile, ActionStep& step);
    // A target whose body is under the pointer moves the cursor there; a click on it confirms.
    void PickUnderPointer(UserInput& input, ActionStep& step);
    // The default pick: the nearest target in tiles, those behind the unit's facing penalised.
    void Update(ActionStep& step);
    // The score of a target tile from the unit's tile and facing (lower is better).
    static std::int32_t ScoreTarget(const iVector2& unitTile, float facing, const iVector2& targetTile);

    std::vector<std::int32_t> targets;
    std::vector<iVector2> targetTiles;
    Entity::ID current;
    bool confirmed = false;
    // Kept for the owner: the melee goes on to the other targets.
    bool surround = false;

protected:
    // The target's object when it still exists and is not being destroyed.
    static GameObject* FindLive(const World& world, std::int32_t id);
};

} // namespace qrn
