#pragma once
// Tweens of the World; rules arrive later.
namespace qrn {

class Simulator;
class World;

class TweenSimulator
{
public:
    TweenSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    TweenSimulator(const TweenSimulator&) = delete;
    TweenSimulator& operator=(const TweenSimulator&) = delete;

    void Update(float) {}

private:
    [[maybe_unused]] Simulator* simulator_;
    [[maybe_unused]] World* world_;
};

} // namespace qrn
