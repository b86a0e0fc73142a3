#pragma once
// Mission objectives; rules arrive later.
namespace qrn {

class Simulator;
class World;
struct FrameTime;

class MissionSimulator
{
public:
    MissionSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    MissionSimulator(const MissionSimulator&) = delete;
    MissionSimulator& operator=(const MissionSimulator&) = delete;

    void Update(const FrameTime&) {}

private:
    [[maybe_unused]] Simulator* simulator_;
    [[maybe_unused]] World* world_;
};

} // namespace qrn
