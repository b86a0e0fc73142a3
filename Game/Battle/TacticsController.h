#pragma once
// The battle member that runs the units: each frame it decides whether units may act at all (the
// sequence gate), drives the active unit (through the AI turn for other factions), lets the
// actions run, notices when a unit has nothing left to do and hands the turn on, and runs the
// unit effect and teleport steps. It owns the seven parts of unit behaviour and answers the tile
// queries about units and objects the rest of the battle shares. Its loadout, action-list and
// cover side is in TacticsLoadout.cpp, its unit effect and teleport steps in TacticsSteps.cpp.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
class ActorActionSimulator;
class AiTurnSimulator;
class AimSimulator;
class AlertSimulator;
class BarkSimulator;
class GameObject;
class LocomotionSimulator;
class ModifierSimulator;
class PhysicsSimulator;
class Simulator;
class World;
struct BattleStandIns;
struct UserInput;

class TacticsController
{
public:
    // Tile queries only: no parts (every part access asserts).
    TacticsController(World& world, PhysicsSimulator& physics);
    // The battle's controller: takes the locomotion part, then makes the others in order (aim,
    // barks, AI turn, modifiers, actions, alert) and connects to the World's entity events and the
    // session's mode change.
    TacticsController(Simulator& simulator, World& world, PhysicsSimulator& physics, BattleStandIns& standIns,
                      std::unique_ptr<LocomotionSimulator> locomotion);
    // Connections first, then the parts in reverse order.
    ~TacticsController();
    TacticsController(const TacticsController&) = delete;
    TacticsController& operator=(const TacticsController&) = delete;

    // ---- Parts ----
    LocomotionSimulator& GetLocomotion() const;
    AimSimulator& GetAim() const;
    BarkSimulator& GetBarks() const;
    AiTurnSimulator& GetAiTurn() const;
    ModifierSimulator& GetModifiers() const;
    ActorActionSimulator& GetActions() const;
    AlertSimulator& GetAlert() const;
    BattleStandIns& GetStandIns() const;
    Simulator& GetSimulator() const;
    World& GetWorld() const { return *world_; }
    PhysicsSimulator& GetPhysics() const { return *physics_; }
    bool HasParts() const { return actions_ != nullptr; }

    // ---- The frame ----
    void Update(float dt);
    // False while the first unfinished sequence step is one that holds units still.
    bool UnitsMayAct() const;
    void UpdateActiveUnit();
    void CheckUnitTurnEnd();
    void UpdateGrayedOut(float dt, Actor& unit);
    void ResetRoamingTurnOrder();
    // Battle input for the active unit; true when movement took a skip press.
    bool HandleInput(UserInput& input);
    void OnGameStateChanged();
    // Seconds since construction.
    float GetTime() const { return time_; }

    // ---- Queries ----
    // What occupies the tile: the first live unit or cover object over it whose tile it is (with
    // `testBounds`, also a non-unit whose bounds overlap the tile). A unit counts only while it has
    // no path and is not `ignored`; failing all that, a unit walking into the tile. Lowered pop-up
    // covers do not occupy their tile.
    GameObject* GetActorAtTile(const iVector2& tile, const Actor* ignored, bool testBounds);
    // Appends the ids of the units of `source` that stand beside the tile (one column off, at most
    // one row off), are not flying, and are of a faction other than the unit's.
    static void CollectAdjacentEnemies(std::span<Actor* const> source, const Actor& unit, const iVector2& tile,
                                       std::vector<Entity::ID>& out);
    // Whether any unit of the World is such an enemy.
    bool HasAdjacentEnemies(const iVector2& tile, const Actor& unit) const;
    GameObject* FindInteractableAtTile(const iVector2& tile, Actor& unit);
    GameObject* FindInteractableAtObject(const GameObject& object, Actor& unit);
    Actor* FindActorByDefinition(const std::string& name) const;
    bool IsUnitIdle(const Actor& unit) const;
    // No live shot is flying, no loose body is awake and no unit is walking or held by its
    // animation.
    bool AreUnitsSettled() const;
    // Some live projectile (not a preview) is still flying.
    bool IsProjectileInFlight() const;
    bool CheckActorTiles(const Actor& unit) const;
    bool IsPlayerUnit(const Actor& unit) const;

    // ---- Orders ----
    bool OrderWalkTo(Actor& unit, const iVector2& tile, bool force);
    bool TrySelectActor(GameObject& object);
    void ActivateTurrets();
    void ClearGuard(const std::string& faction);
    // The faction's turn begins: its units' acted marks go, each is asked to re-aim.
    void BeginFactionTurn(const std::string& faction);

    // ---- Loadout, action list and cover (TacticsLoadout.cpp) ----
    void RefreshActions(Actor& unit);
    void RebuildPerks(Actor& unit);
    void SetActorHat(Actor& unit, const std::string& hat);
    void EquipWeapon(Actor& unit, const std::string& weapon);
    void SetActorWeapon(Actor& unit, const std::string& weapon);
    void ApplyCrewEquipment();
    void StoreCrewHats();
    bool UnlockHat(const std::string& hat);
    std::int32_t GetCoverSides(Actor& unit);
    void UpdateCover(Actor& unit);
    void RefreshAdjacency();
    void UpdateChargeEffect(Actor& unit);
    bool CheckUnitDone(Actor& unit);
    void FinishUnit(Actor& unit);
    void OnEntityRegistered(Entity& entity);
    void OnEntityRemoved(Entity& entity);

    // ---- Unit effect and teleport steps, mending (TacticsSteps.cpp) ----
    void RunActorEffectStep();
    void RunTeleportStep(float dt);
    void MendUnit(Actor& unit);

private:
    static bool IsAdjacentEnemy(const Actor& candidate, const Actor& unit, const iVector2& tile);
    void UpdateUnits(float dt, bool& adjacencyDirty);
    void HandleAimClick(Actor& unit, UserInput& input);

    World* world_;
    PhysicsSimulator* physics_;
    Simulator* simulator_ = nullptr;
    BattleStandIns* standIns_ = nullptr;
    std::unique_ptr<LocomotionSimulator> locomotion_;
    std::unique_ptr<AimSimulator> aim_;
    std::unique_ptr<BarkSimulator> barks_;
    std::unique_ptr<AiTurnSimulator> aiTurn_;
    std::unique_ptr<ModifierSimulator> modifiers_;
    std::unique_ptr<ActorActionSimulator> actions_;
    std::unique_ptr<AlertSimulator> alert_;
    float time_ = 0.0f;
    std::vector<EventConnection> connections_;
    bool rubberBand_ = false;
    bool mouseControl_ = false;
    std::vector<Entity*> found_; // scratch of the tile query
};

} // namespace qrn
