#pragma once
// The battle's music choice; silent in this build.
namespace qrn {

class Simulator;
class World;
struct FrameTime;

class BattleMusic
{
public:
    BattleMusic(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    BattleMusic(const BattleMusic&) = delete;
    BattleMusic& operator=(const BattleMusic&) = delete;

    void Update(const FrameTime&) {}

private:
    [[maybe_unused]] Simulator* simulator_;
    [[maybe_unused]] World* world_;
};

} // namespace qrn
