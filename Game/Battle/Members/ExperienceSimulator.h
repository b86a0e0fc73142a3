#pragma once
// Experience points of the crew; rules arrive later.
namespace qrn {

class Simulator;
class World;

class ExperienceSimulator
{
public:
    ExperienceSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    ExperienceSimulator(const ExperienceSimulator&) = delete;
    ExperienceSimulator& operator=(const ExperienceSimulator&) = delete;

    void Update() {}

private:
    [[maybe_unused]] Simulator* simulator_;
    [[maybe_unused]] World* world_;
};

} // namespace qrn
