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
    // Starts the encounter of a quest that asks to begin at once; quests arrive later, so never.
    bool StartPendingQuestEncounter() { return false; }

private:
    [[maybe_unused]] Simulator* simulator_;
    [[maybe_unused]] World* world_;
};

} // namespace qrn
