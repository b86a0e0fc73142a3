#pragma once
// The encounter member: it turns the session's pending request into a mission (briefing, crew
// selection, the level build on the worker thread) and takes the battle through the mission's
// phases: docking, boarding, battle, and back to roaming when the encounter is left.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Engine/DebugCommandKey.h"

namespace qrn {

class EncounterDefinition;
class PopulationContext;
class Simulator;
class TileMap;
class World;
struct EncounterRequest;
struct FrameTime;

class EncounterSimulator
{
public:
    // Seconds a new encounter's ship takes to dock.
    static constexpr float kApproachSeconds = 5.0f;
    // When set, the global generator restarts from it as an encounter begins loading, so the same
    // choices give the same ship, crew places and enemies.
    static constexpr const char* kRandomSeedSetting = "Game.RandomSeed";
    // Seconds the player's ship takes to leave once the crew has boarded.
    static constexpr float kPlayerShipUndockSeconds = 10.0f;
    // Seconds before the battle root restarts the encounter after the restart event.
    static constexpr float kRestartDefeatSeconds = 2.0f;
    // Updates that "resetEncounter1000x" asks for a restart in.
    static constexpr std::int32_t kRestartRepeatUpdates = 1000;
    // Units of other factions the "combat" command recruits.
    static constexpr std::size_t kDebugCombatUnits = 4;
    // The roster counter of the debug test crew.
    static constexpr std::uint32_t kTestCrewRosterCounter = 20;
    // The input freeze that holds every input.
    static constexpr std::int32_t kFullInputFreeze = 2;

    // Where a job goes: the level build to the worker, its completion back to the main thread.
    using Job = std::function<void()>;
    using PostJob = std::function<void(Job)>;

    // Clears the flags, declares the debug commands and listens to the World's restart event.
    EncounterSimulator(Simulator& simulator, World& world);
    ~EncounterSimulator();
    EncounterSimulator(const EncounterSimulator&) = delete;
    EncounterSimulator& operator=(const EncounterSimulator&) = delete;

    // The debug commands, the pending request, then the phase machine.
    void Update(const FrameTime& frame);
    // Set while a level is built on the worker; the battle and the game hold still meanwhile.
    bool IsBusy() const { return busy; }
    bool IsBarLoading() const { return barLoading; }
    bool IsShowingLoadingScreen() const { return false; }
    // The selection as last deployed, repeats as 0.
    const std::vector<std::uint32_t>& GetCompanions() const { return companions_; }

    // ---- Briefing and crew selection ----
    void OfferEncounter();
    void OnBriefingAccepted();
    void OnBriefingCancelled();
    // The campaign's selected crew for the encounter: the crew order cut at "CharacterLimit", then
    // filled from the roster.
    void PrepareCrewSelection(const EncounterDefinition& encounter);

    // ---- The level build ----
    // Sets busy and posts the build to the worker queue.
    void BeginEncounterLoading();
    // The build itself. Catches everything: the completion is always posted, with the error text.
    void BuildEncounterJob();
    // Clears busy, barLoading and the background flag; raises a build error as AssertReleaseError.
    void FinishEncounterLoading(const std::string& error);
    // Builds at once on the caller's thread, docked, without briefing or busy flag; null for an
    // unknown encounter or when nothing was built.
    TileMap* StartEncounterNow(const std::string& encounterName, const std::string& nodeName);
    // Builds the enemy ship and enters the encounter; null for an unknown encounter, while an
    // enemy ship still exists, or when the level has no map.
    TileMap* BuildEncounter(const std::string& nodeName, const EncounterRequest& request, bool restart);

    // Master loot indices 0..lootCount-1: the level's placed "loot_master" entries take them from
    // the last one back, then new entries of one chest each are appended.
    static void AssignMasterLoot(PopulationContext& context, std::int32_t lootCount);

    // ---- Phases ----
    void EnterEncounter();
    // The selected crew as units: turn list, weapons, hats, hit points.
    void DeployCrew();
    // Run at the end of every update.
    void AdvancePhase();
    // Phase 0 and the clean-up; with destroyShip the encounter is released and its ship destroyed.
    void LeaveEncounter(bool destroyShip);
    void RecordEncounterEnd();
    TileMap* GetEncounterShip() const;

    // ---- Restart ----
    void OnRestartRequested();
    void RequestRestart();

    // ---- Debug commands: what the debug menu sets ----
    struct DebugRequests
    {
        bool combat = false;
        bool resetEncounter = false;
        bool resetEncounter1000x = false;
    };
    DebugRequests& GetDebugRequests() { return debugRequests_; }
    const std::vector<DebugCommandKey>& GetDebugCommands() const { return debugCommands_; }

    // Tools and tests may run the jobs themselves; by default they go to the process-wide queues
    // and run inline when those do not exist.
    void SetJobQueues(PostJob worker, PostJob mainThread);

    bool busy = false;
    bool barLoading = false;

private:
    void ProcessDebugRequests();
    // True when a build was started: the update ends there.
    bool ProcessPendingRequest();
    // The first not-done "board" step of the sequence queue takes the value as its done flag.
    void MarkBoardStepDone(bool done);
    // The camera's zoom returns to rest and an expired temporary mode ends.
    void SettleCamera();
    bool IsBarMission() const;
    // What the crew, mission and completion members do at the encounter's turns.
    void ReplaceNonCrewWithDummies();
    void PlaceCrewAtStations();
    void PlaceCrew();
    void WalkCrewToReadyRoom();
    void AddEncounterObjectives(PopulationContext& context);
    void StartObjectives();
    void BeginMission();
    void EndMission(bool destroyShip);
    void PostToWorkerQueue(Job job);
    void PostToMainQueue(Job job);

    Simulator* simulator_;
    World* world_;
    std::vector<EventConnection> connections_;
    std::vector<DebugCommandKey> debugCommands_;
    DebugRequests debugRequests_;
    std::int32_t restartRepeatsLeft_ = 0;
    // The deployed selection: a repeated character is 0 after its first place.
    std::vector<std::uint32_t> companions_;
    // The request the worker builds; the main thread does not touch it while busy.
    std::shared_ptr<EncounterRequest> buildRequest_;
    PostJob postWorker_;
    PostJob postMain_;
};

} // namespace qrn
