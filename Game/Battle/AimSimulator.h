#pragma once
// The part of the tactics controller that keeps the units' aim: the aim angle turning toward its
// target point and the trajectory preview. A stand-in for now: it records them; the unit turns its
// own aim (`Actor::TurnAimToward`).
#include <cstdint>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Battle/BattleStandIns.h"

namespace qrn {

class Actor;
class Simulator;
class World;

class AimSimulator
{
public:
    AimSimulator(World& world, Simulator& simulator);

    void Update(float dt);
    void SetTarget(Actor& unit, const fpVector2& point);
    // Removes the unit's trajectory preview entity.
    void RemovePreview(Actor& unit);

    std::int32_t updates = 0;
    StandInLog log;

private:
    World* world_;
    Simulator* simulator_;
};

} // namespace qrn
