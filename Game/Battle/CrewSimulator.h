#pragma once
// The player's crew in the battle world: which units belong to it, where they stand on the player's
// ship (stations, ready room) and on a boarded ship, the roster characters missing from the map, and
// recruiting the characters met on board through a confirmation popup with price and reputation.
// Keeps the campaign's roster and the World's crew id list in step with the units on the map.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/ShortRandom.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/World/PlayerStart.h"

namespace qrn {

class Actor;
class PersonaDefinition;
class Persistent;
class Simulator;
class TileMap;
class World;

// Where recruiting a character stands.
#define QRN_RECRUIT_STATE_WORDS(X)                                                                                     \
    X(Idle, 0, nullptr)                                                                                                \
    X(Ask, 1, nullptr)                                                                                                 \
    X(Waiting, 2, nullptr)                                                                                             \
    X(Accepted, 3, nullptr)                                                                                            \
    X(Declined, 4, nullptr)                                                                                            \
    X(Recruiting, 5, nullptr)
QRN_VOCABULARY(RecruitState, std::int32_t, QRN_RECRUIT_STATE_WORDS)

// The recruit popup's texts, already localized.
struct RecruitText
{
    std::string text;
    std::string status;
};

class CrewSimulator
{
public:
    // The recruit popup's answer that declines.
    static constexpr std::int32_t kDeclineAnswer = 0;
    // A unit this many columns before the player ship's dock tile, or further on, is at its edge.
    static constexpr std::int32_t kDockingEdgeColumns = 2;

    CrewSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    CrewSimulator(const CrewSimulator&) = delete;
    CrewSimulator& operator=(const CrewSimulator&) = delete;

    // Moves recruiting on: nothing without a pending unit or while a conversation runs.
    void Update();

    // ---- Crew queries ----
    // The live units of the World's crew id list, in list order.
    void CollectCrewActors(std::vector<Actor*>& out) const;
    // Any id of the World's crew list names a unit that is not being destroyed.
    bool HasLiveCrew() const;
    // For each roster character in roster order, the unit of that definition when on the map.
    void CollectCrewOnBoard(std::vector<Actor*>& out) const;
    // In the roster and some live unit of the crew list has that definition name.
    bool IsCrewMemberOnBoard(const std::string& name) const;
    // The money covers the persona's cost and the session's reputation its requirement.
    bool CanAfford(const PersonaDefinition& persona) const;

    // ---- Positions ----
    // The station of the named persona when it has one, else the tile of the level's player start.
    iVector2 FindCrewPosition(const std::string& name, const Actor& unit, bool placing) const;
    // The tile of the first player-ship station whose crew name is the station; unless placing, a
    // station another unit stands on is passed over. None without a player ship or such a station.
    std::optional<iVector2> FindStationTile(const std::string& station, const Actor& unit, bool placing) const;
    // The unit's own ready-room slot, else a free unnamed ready-room slot, else any free unnamed
    // position, else the ship's dock tile.
    iVector2 FindReadyRoomSlot(const Actor& unit) const;
    // The tile of the first boarding position; (0, 0) when there is none.
    iVector2 GetFirstEnemyCrewPosition() const;
    // True without a player ship, or when the unit stands at most two columns before its dock tile.
    bool IsAtDockingEdge(const Actor& unit) const;
    // Whether the unit, aboard the player's ship, keeps a docked ship from leaving: it stands at
    // the docking edge.
    bool BlocksUndocking(const Actor& unit) const;
    // The crew positions of every ship except the player's, in ship order.
    std::vector<PlayerStart> CollectBoardingPositions() const;

    // ---- Movement and placement ----
    // Walks to the crew position (a free station); false when no path was found.
    bool WalkToCrewPosition(Actor& unit);
    // A forced walk to the unit's station, taken or not.
    void SendToStation(Actor& unit);
    void WalkCrewToReadyRoom();
    // After a mission: the unit goes to its station (taken or not) and stands down.
    void StowCrewMember(Actor& unit);
    // Boarding positions by Priority (ties shuffled), each crew member walks to the best free one.
    void WalkCrewToBoardingPositions();
    // Sorted by Priority ascending (stable), each run of equal Priority shuffled with the generator.
    static void ShuffleByPriority(std::vector<PlayerStart>& positions, ShortRandom& random);
    // The i-th crew member onto the i-th boarding position; with fewer positions the rest stay
    // where they are (logged with the patch name).
    void PlaceCrew();
    void PlaceCrewAtStations();
    // Before the player's ship leaves: each crew member spawned aboard it who now stands on another
    // ship belongs to that ship, so the departure does not take them along.
    void HandOverBoardedCrew();

    // ---- Roster ----
    // Unless forced, the name must be a persona; it must be a unit definition. The roster gets the
    // character, and the first unit of that definition joins the crew on the map.
    void AddCrewMember(const std::string& name, bool skipUnseen, bool force);
    // Adds the character and appends it to the campaign's crew list.
    void Recruit(const std::string& name);
    // The unit of that definition already on the map, else a new one at the crew position; null for
    // a name that is not both a persona and a unit definition.
    Actor* SpawnCrewMember(const std::string& name);
    void SpawnMissingCrew();
    void SpawnCrewAtStations();
    void ReplaceNonCrewWithDummies();
    // Once the crew is home: the crew id list keeps only the units still on the map and alive (in
    // their order, each once), and the crew names follow it.
    void SettleCrew();

    // ---- Recruiting ----
    void AskToRecruit(std::int32_t actorId);
    void ShowRecruitPopup(std::int32_t actorId);
    void OnRecruitAnswer(std::int32_t answer);
    void AcceptRecruit();
    void RecruitPending(std::int32_t actorId);
    // The popup's text and status line for the persona at that reputation and money.
    static RecruitText ComposeRecruitText(const PersonaDefinition& persona, std::int32_t reputation,
                                          std::int32_t money);

    std::int32_t GetPendingActorId() const { return pendingActorId_; }
    RecruitState GetRecruitState() const { return recruitState_; }

private:
    // The session's generator; tools and tests without a session use this member's own.
    ShortRandom& Random15();
    // A walk unless another unit stands on the tile; true when a path was found or it stands there.
    bool WalkTo(Actor& unit, const iVector2& tile);
    // The character's points in each level category become the threshold of its recruit level,
    // through the experience member so that the cap and the perks follow.
    void SetRecruitLevels(Actor& unit, const PersonaDefinition& persona);
    // The running encounter's fixed patch, or its name for a generated ship; empty outside one.
    std::string EncounterPatchName() const;

    Simulator* simulator_;
    World* world_;
    std::int32_t pendingActorId_ = 0;
    RecruitState recruitState_ = RecruitState::Idle;
    ShortRandom ownRandom_;
};

} // namespace qrn
