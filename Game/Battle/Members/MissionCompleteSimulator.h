#pragma once
// The end of a mission once the World's mission-complete flag is set; rules arrive later.
namespace qrn {

class Simulator;
class World;

class MissionCompleteSimulator
{
public:
    MissionCompleteSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    MissionCompleteSimulator(const MissionCompleteSimulator&) = delete;
    MissionCompleteSimulator& operator=(const MissionCompleteSimulator&) = delete;

    void Update() {}

private:
    [[maybe_unused]] Simulator* simulator_;
    [[maybe_unused]] World* world_;
};

} // namespace qrn
