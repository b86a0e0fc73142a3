#pragma once
// The record handed to every operation of a unit's action that runs inside the driver's update:
// who runs it, and the three answers the action gives back. Built on the stack for each call, all
// answers clear. Beside it the snapshot of a unit that availability tests and target collection see.
#include <cstdint>
#include <unordered_set>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class ActivateActionPort;
class Actor;
class AiScoringPort;
class FireActionPort;
class MeleeActionPort;
class RoamActionPort;
class Simulator;
class SpawnActionPort;
class SupportActionPort;
class TeleportActionPort;
class WalkActionPort;
class World;

struct ActionStep
{
    Simulator* simulator = nullptr;
    World* world = nullptr;
    Actor* unit = nullptr;
    // What the fire actions reach of the battle; null where nothing is driven (tools, AI probes).
    FireActionPort* fire = nullptr;
    // What the walk and the melee reach of the battle; null where nothing is driven.
    WalkActionPort* walk = nullptr;
    MeleeActionPort* melee = nullptr;
    // What the support actions reach of the battle; null where nothing is driven.
    SupportActionPort* support = nullptr;
    RoamActionPort* roam = nullptr;
    // What the activation reaches of the battle; null where nothing is driven.
    ActivateActionPort* activate = nullptr;
    // What the teleport reaches of the battle; null where nothing is driven.
    TeleportActionPort* teleport = nullptr;
    // What the spawning actions reach of the battle; null where nothing is driven.
    SpawnActionPort* spawn = nullptr;
    // The action gives up: it is deselected.
    bool cancel = false;
    // The selected step or the perform step is finished.
    bool done = false;
    // After performing, the action stays selected for another use.
    bool keepSelected = false;
};

struct ActionContext
{
    ActionContext() = default;
    ActionContext(Simulator* simulator, World* world, Actor* unit);
    // The same unit thought to stand on the tile: its position and bounds follow the tile, and it
    // counts as moved unless the tile is the context's own.
    static ActionContext AtTile(const ActionContext& context, const iVector2& tile);

    Simulator* simulator = nullptr;
    World* world = nullptr;
    Actor* unit = nullptr;
    FireActionPort* fire = nullptr;
    SupportActionPort* support = nullptr;
    ActivateActionPort* activate = nullptr;
    SpawnActionPort* spawn = nullptr;
    // The AI's score terms for ability orders; null leaves them out.
    AiScoringPort* scoring = nullptr;
    // The unit's collision box in the world: x, y, width, height.
    fpRect bounds;
    fpVector2 position;
    iVector2 tile;
    bool moved = false;
    std::int32_t shotsFired = 0;
    std::int32_t actionPoints = 0;
    float movementLeft = 0.0f;
    // Candidates that target queries use instead of the unit's known targets; null for a unit's own.
    const std::unordered_set<std::int32_t>* targets = nullptr;
    // The driver's test that the unit may act now; the driver's own contexts fill it.
    bool canAct = true;
};

} // namespace qrn
