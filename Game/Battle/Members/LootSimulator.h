#pragma once
// Loot on the map and its pick-up; rules arrive later.
namespace qrn {

class Simulator;
class World;

class LootSimulator
{
public:
    LootSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    LootSimulator(const LootSimulator&) = delete;
    LootSimulator& operator=(const LootSimulator&) = delete;

    void Update() {}

private:
    [[maybe_unused]] Simulator* simulator_;
    [[maybe_unused]] World* world_;
};

} // namespace qrn
