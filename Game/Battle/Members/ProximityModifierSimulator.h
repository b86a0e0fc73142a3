/*
 * Stores the simulator and the World as pointers it does not own and cannot be copied; a step
 * takes no arguments and leaves the state of both untouched.
 */
#pragma once
// Modifiers that follow nearness; rules arrive later.
namespace qrn {

class Simulator;
class World;

class ProximityModifierSimulator
{
public:
    ProximityModifierSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    ProximityModifierSimulator(const ProximityModifierSimulator&) = delete;
    ProximityModifierSimulator& operator=(const ProximityModifierSimulator&) = delete;

    void Update() {}

private:
    [[maybe_unused]] Simulator* simulator_;
    [[maybe_unused]] World* world_;
};

} // namespace qrn
