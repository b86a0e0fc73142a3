#pragma once
// Zones and zone banners; rules arrive later.
namespace qrn {

class Simulator;
class World;

class MarkerSimulator
{
public:
    MarkerSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    MarkerSimulator(const MarkerSimulator&) = delete;
    MarkerSimulator& operator=(const MarkerSimulator&) = delete;

    void Update() {}

private:
    [[maybe_unused]] Simulator* simulator_;
    [[maybe_unused]] World* world_;
};

} // namespace qrn
