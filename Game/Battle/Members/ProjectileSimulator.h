/*
 * Holds borrowed pointers to the simulator and the World for as long as it lives; a step takes the
 * frame time, reads nothing from it and moves nothing.
 */
#pragma once
// Projectile flight; rules arrive later.
namespace qrn {

class Simulator;
class World;
struct FrameTime;

class ProjectileSimulator
{
public:
    ProjectileSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    ProjectileSimulator(const ProjectileSimulator&) = delete;
    ProjectileSimulator& operator=(const ProjectileSimulator&) = delete;

    void Update(const FrameTime&) {}

private:
    [[maybe_unused]] Simulator* simulator_;
    [[maybe_unused]] World* world_;
};

} // namespace qrn
