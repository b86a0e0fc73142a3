/*
 * Borrows the simulator and the World, which therefore have to live longer than it does; a step
 * neither counts nor triggers anything.
 */
#pragma once
// Traps counting rounds; rules arrive later.
namespace qrn {

class Simulator;
class World;

class TrapSimulator
{
public:
    TrapSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    TrapSimulator(const TrapSimulator&) = delete;
    TrapSimulator& operator=(const TrapSimulator&) = delete;

    void Update() {}

private:
    [[maybe_unused]] Simulator* simulator_;
    [[maybe_unused]] World* world_;
};

} // namespace qrn
