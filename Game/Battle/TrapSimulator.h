#pragma once
// Traps: game objects that fire a projectile every few rounds. Each counts the rounds in which
// its tile is revealed; at its delay it fires, shown through a "triggerTrap" camera step when a
// player unit stands within its focus range, else at once.
namespace qrn {

class GameObject;
class Simulator;
class World;

class TrapSimulator
{
public:
    TrapSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    TrapSimulator(const TrapSimulator&) = delete;
    TrapSimulator& operator=(const TrapSimulator&) = delete;

    // Every trap of every map, in each map's trap order, counts the new round.
    void OnNewRound();
    // Plays the "triggerTrap" step when it is the first unfinished one.
    void Update();

    void AdvanceTrap(GameObject& trap);
    void FireTrap(GameObject& trap);
    // Whether a player unit stands close enough for the firing to be shown.
    bool NeedsTriggerStep(const GameObject& trap) const;

private:
    Simulator* simulator_;
    World* world_;
};

} // namespace qrn
