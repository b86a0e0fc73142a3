#pragma once
// The encounter member as far as a battle can be started without its phases: it takes the
// session's pending request, builds the encounter's ship on the main thread and, once the ship has
// docked, turns the battle to tactics. The full set-up with boarding, alarms and the loading screen
// replaces it.
#include <cstdint>
#include <string>

namespace qrn {

class Simulator;
class World;
struct FrameTime;

class EncounterSimulator
{
public:
    // Seconds a new encounter's ship takes to dock.
    static constexpr float kApproachSeconds = 5.0f;

    // Marks the player's own ship docked when it is there already.
    EncounterSimulator(Simulator& simulator, World& world);
    EncounterSimulator(const EncounterSimulator&) = delete;
    EncounterSimulator& operator=(const EncounterSimulator&) = delete;

    // Takes a pending request that has not started, then watches the encounter's ship dock; the
    // crew greets a ship mission's boarding with its mission-start barks.
    void Update(const FrameTime& frame);
    // Set while a level is built on the worker; the battle and the game hold still meanwhile.
    bool IsBusy() const { return busy; }
    bool IsShowingLoadingScreen() const { return false; }
    // Ends the encounter: phase 0 and roaming.
    void LeaveEncounter(bool flag);

    // The ship is built within one update today, so nothing sets it yet but tests.
    bool busy = false;

private:
    // Builds the named encounter; false when no encounter has that name.
    bool StartEncounter(const std::string& name, const std::string& node);

    Simulator* simulator_;
    World* world_;
};

} // namespace qrn
