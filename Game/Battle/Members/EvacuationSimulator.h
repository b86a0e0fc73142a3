/*
 * Keeps pointers to the simulator and the World it is built with, without owning either, so both
 * must outlive it; a step ignores the frame time and changes nothing.
 */
#pragma once
// The crew's evacuation; rules arrive later.
namespace qrn {

class Simulator;
class World;
struct FrameTime;

class EvacuationSimulator
{
public:
    EvacuationSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    EvacuationSimulator(const EvacuationSimulator&) = delete;
    EvacuationSimulator& operator=(const EvacuationSimulator&) = delete;

    void Update(const FrameTime&) {}

private:
    [[maybe_unused]] Simulator* simulator_;
    [[maybe_unused]] World* world_;
};

} // namespace qrn
