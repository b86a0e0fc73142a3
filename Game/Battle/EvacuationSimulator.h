#pragma once
// The crew's way out of a mission: the banner while the whole crew stands in the evacuation zone,
// the offer at the end of the player's turn, and the one "evac" step that runs the departure stage
// by stage (confirmation, gathering, hiding, undocking, the leaving ship, the arriving evacuation
// ship, the ready room, the end). It also picks the evacuation point of a ship by "EvacPrio".
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Engine/DebugCommandKey.h"
#include "Game/World/Entity.h"

namespace qrn {

class Simulator;
class SequenceEvac;
class TileMap;
class World;
struct FrameTime;

// The camera shake as the enemy ship undocks: seconds and strength.
inline constexpr float kEvacUndockShakeSeconds = 0.7f;
inline constexpr float kEvacUndockShakeStrength = 10.0f;
// The leaving ship's flight: world units along x, seconds.
inline constexpr float kEvacLeaveDistance = 4000.0f;
inline constexpr float kEvacLeaveSeconds = 4.0f;
// The evacuation ship comes in from this far left (world units) over these seconds.
inline constexpr float kEvacArriveDistance = 2000.0f;
inline constexpr float kEvacArriveSeconds = 2.0f;
// Pauses (s): after the confirmation, after the crew has hidden, after the undocking.
inline constexpr float kEvacConfirmPause = 0.4f;
inline constexpr float kEvacGatheredPause = 2.0f;
inline constexpr float kEvacUndockPause = 0.5f;
// The leaving ship's engine sound value per unit of its flight's progress.
inline constexpr float kEvacEngineSoundScale = 2000.0f;
// The view around the camera target is widened by this on each side before the leaving ship
// counts as gone (world units).
inline constexpr float kEvacViewMargin = 1000.0f;
// Where a ship that has left is parked (world y).
inline constexpr float kEvacParkedY = 10000000.0f;
// The popup parameter of the question.
inline constexpr float kEvacPopupValue = -1.0f;

class EvacuationSimulator
{
public:
    EvacuationSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    EvacuationSimulator(const EvacuationSimulator&) = delete;
    EvacuationSimulator& operator=(const EvacuationSimulator&) = delete;

    // Fade, debug commands, banner, the turn-end offer, then the first "evac" step when it leads.
    void Update(const FrameTime& frame);
    // The player's turn, no defeat, an active zone, and every standing crew unit still inside an
    // evacuation zone with no "evac" step waiting.
    bool CanEvacuate() const;
    // The end of the player's faction turn: the offer is queued before the faction changes, once
    // the battle has settled.
    void OnPlayerTurnEnd() { OfferAtTurnEnd(CanEvacuate()); }
    // The question's answer: 0 calls the evacuation off, anything else starts it.
    void OnConfirm(std::int32_t answer);
    // The crew is home: stowed, the end of the game posted when it is due, and a save at once.
    // The closing conversation calls it when it ends.
    void FinishEvacuation();
    // Marks the evacuation point of the ship: the lowest "EvacPrio" group that yields a candidate,
    // chosen within it by mode (0 nearest the crew, 1 path cost to the entry against the target,
    // 2 random; negative: none).
    void ChooseEvacPoint(Entity::ID shipId, std::int32_t mode, float target);

    // The popup's loot line: empty when nothing was there to take, else the share collected.
    static std::string ComposeLootLine(std::int32_t collected, std::int32_t remaining);
    // The crew onto the evacuation ship just built: its crew positions shuffled, shared round-robin;
    // the step's camera target and the ship's flight in from the left.
    void PlaceCrewOnShip(SequenceEvac& step, TileMap& ship);

    // Debug commands of the category "game": an evacuation from the undocking on, the second one
    // after completing every objective and taking all the loot.
    const DebugCommandKey evacKey{DebugKeyKind::Command, "game", "evac"};
    const DebugCommandKey evacMaxKey{DebugKeyKind::Command, "game", "evacMax"};
    bool evacRequested = false;
    bool evacMaxRequested = false;

private:
    void RunDebugRequests();
    void UpdateBanner(bool canEvac);
    void OfferAtTurnEnd(bool canEvac);
    void RunStage(SequenceEvac& step, float dt);
    void Confirm(SequenceEvac& step);
    void Gather(SequenceEvac& step);
    void Hide(SequenceEvac& step);
    void Undock(SequenceEvac& step);
    void FlyAway(SequenceEvac& step, float dt);
    void ArriveShip(SequenceEvac& step, float dt);
    void GoToReadyRoom(SequenceEvac& step);
    void End(SequenceEvac& step);
    std::string LootLine() const;

    Simulator* simulator_;
    World* world_;
    std::vector<EventConnection> connections_;
};

} // namespace qrn
