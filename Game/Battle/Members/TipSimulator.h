#pragma once
// The World's current tip; rules arrive later.
namespace qrn {

class Simulator;
class World;
struct FrameTime;

class TipSimulator
{
public:
    TipSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    TipSimulator(const TipSimulator&) = delete;
    TipSimulator& operator=(const TipSimulator&) = delete;

    void Update(const FrameTime&) {}

private:
    [[maybe_unused]] Simulator* simulator_;
    [[maybe_unused]] World* world_;
};

} // namespace qrn
