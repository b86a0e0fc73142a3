#pragma once
// On-screen pointers; rules arrive later.
namespace qrn {

class Simulator;
class World;
struct FrameTime;

class PointerSimulator
{
public:
    PointerSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    PointerSimulator(const PointerSimulator&) = delete;
    PointerSimulator& operator=(const PointerSimulator&) = delete;

    void Update(const FrameTime&) {}

private:
    [[maybe_unused]] Simulator* simulator_;
    [[maybe_unused]] World* world_;
};

} // namespace qrn
