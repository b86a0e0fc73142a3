#pragma once
// On-screen pointers; rules arrive later. Until then each request is recorded.
#include <string>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Battle/StandInLog.h"
#include "Game/World/Entity.h"

namespace qrn {

class Simulator;
class World;
struct FrameTime;

class PointerSimulator
{
public:
    PointerSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    PointerSimulator(const PointerSimulator&) = delete;
    PointerSimulator& operator=(const PointerSimulator&) = delete;

    void Update(const FrameTime&) {}
    // Recorded as "pointer" with the key's entity, the kind and the position's x.
    void ShowPointerFor(Entity::ID key, const fpVector2& position, const std::string& kind, bool flyIn)
    {
        (void)flyIn;
        log.Record("pointer", key, kind, position.x);
    }

    StandInLog log;

private:
    [[maybe_unused]] Simulator* simulator_;
    [[maybe_unused]] World* world_;
};

} // namespace qrn
