#pragma once
// The level scripts; their graphs arrive later, so a step runs nothing.
namespace qrn {

class Simulator;
class World;
struct FrameTime;

class ScriptSimulator
{
public:
    ScriptSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    ScriptSimulator(const ScriptSimulator&) = delete;
    ScriptSimulator& operator=(const ScriptSimulator&) = delete;

    void Update(const FrameTime&) {}

private:
    [[maybe_unused]] Simulator* simulator_;
    [[maybe_unused]] World* world_;
};

} // namespace qrn
