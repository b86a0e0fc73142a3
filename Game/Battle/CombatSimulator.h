#pragma once
// The battle member that turns hits into damage: the damage formula shared by real hits and the
// aiming preview, and everything a real hit sets off (alert, bark, hit animation, flash, shake,
// sound, damage numbers, kill, on-hit modifiers). It also keeps the books of destruction (what a
// destroyed object sets off, expiry, pop-up covers, hit-point triggers, oil patches) and plays the
// "spawn", "gameObjectEffect" and "victory" steps. Reinforcements and revealing stay here too.
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Engine/DebugCommandKey.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
class BodyPartDefinition;
class GameObject;
class SequenceGameObjectEffect;
class SequenceSpawn;
class SequenceVictory;
class Simulator;
class World;
struct DamageInfo;
struct FrameTime;

// The debug menu's switches of this member: toggles stay on until switched off, commands are
// one-shot requests that Update clears.
struct CombatDebugSwitches
{
    bool killAll = false;
    bool takeAll = false;
    bool ids = false;
    bool names = false;
    bool actorNames = false;
};

// One hit as its caller describes it.
struct HitInfo
{
    // The attacking unit; none when the hit has no attacker.
    Entity::ID sourceId;
    // The struck part (empty when unknown); selects a body-part definition.
    std::string bodyPart;
    // World point of the hit; damage numbers shown at a position appear here.
    fpVector2 position;
    // Push along the direction of travel of what hit.
    fpVector2 force;
    // Push added per point of damage to the debris of a killed object.
    fpVector2 forcePerDamage;
    // Damage scale of this hit (an explosion's falloff).
    float scale = 1.0f;
};

// The outcome of one damage computation.
struct DamageResult
{
    // Hit points the hit takes; never negative.
    std::int32_t damage = 0;
    bool crit = false;
    // The attacker's perk attack bonus added damage.
    bool bonusApplied = false;
    // The target cannot be harmed: "HurtMultiplier" 0, or in a preview a "HitPointsMin" object.
    bool immune = false;
    // This preview used one point of the attacker's preview damage / crit remainder.
    bool previewBonusTaken = false;
    bool previewCritTaken = false;
    // The attacker's perks whose attack bonus fired.
    std::vector<std::string> perks;
};

class CombatSimulator
{
public:
    // Crit chances are compared with one draw of a private generator seeded from these.
    static constexpr std::uint32_t kCritMultiplierS = 36969;
    static constexpr std::uint32_t kCritMultiplierT = 18000;
    // Seconds a damaged object flashes.
    static constexpr float kFlashSeconds = 0.4f;

    // Without a Simulator (tools, small tests) a hit changes only the target and the World: the
    // reactions of other members (barks, tweens, texts, destruction, modifiers) are skipped.
    explicit CombatSimulator(World& world, Simulator* simulator = nullptr);

    // The frame's bookkeeping: debug switches, every object's expiry, pop-up cover, door pointer,
    // fade and hit-point triggers, then the first "spawn" step, the deferred creations, the
    // "gameObjectEffect" steps and the "victory" step. Needs the Simulator.
    void Update(const FrameTime& frame);
    // What follows the destruction of a game object (the entity life cycle calls it once per
    // object); with `immediate` only the graph and the move range are refreshed.
    void OnGameObjectDestroyed(GameObject& object, bool immediate);
    // The end of a projectile that leaves something behind: an empty type is broken data, an
    // unknown one is ignored; deferred creations wait for the next Update.
    void CreateOnEnd(const std::string& type, std::int32_t range, bool deferred, std::int32_t mask,
                     const fpVector2& position);
    // Counts down the turns of objects that live for a number of rounds.
    void OnNewRound();
    // The game object of that level name with the lowest id; null when none.
    GameObject* FindGameObjectByName(const std::string& name) const;
    const std::vector<DebugCommandKey>& GetDebugCommands() const { return debugCommands_; }
    // The one-shot commands that defeat every enemy and take everything lying about.
    static const DebugCommandKey kKillAllCommand;
    static const DebugCommandKey kTakeAllCommand;

    // Applies one hit. False when the target takes no hit at all (not found, destroyed,
    // indestructible, shielded, a "damage" interaction object); true otherwise, also at 0 damage.
    // The seed feeds the crit roll.
    bool ApplyDamage(const HitInfo& hit, Entity::ID target, const DamageInfo& damage, std::uint32_t seed);
    // The damage ApplyDamage would compute, with nothing in the battle changed.
    bool PreviewDamage(std::uint32_t seed, const HitInfo& hit, DamageResult& result, Entity::ID target,
                       const DamageInfo& damage);
    // The formula both share; hands the target (or null) back through `object`. Outside a preview
    // a "damage" interaction object runs its interaction instead.
    bool ComputeDamage(Entity::ID target, GameObject*& object, const DamageInfo& damage, const HitInfo& hit,
                       std::uint32_t seed, bool preview, DamageResult& result);
    // The damage type's factor against the armour type ("Default" for an unknown type), times the
    // friendly-fire factor with friendly fire.
    static float GetDamageTypeFactor(const DamageInfo& damage, mapped_const_string_ref armorType, bool friendly);
    // The part of that name, else of its stem before the first '.' or '_', else "actor_default" for
    // a unit and "object_default" for any other object (both must exist).
    static const BodyPartDefinition& FindBodyPartDefinition(const std::string& part, const GameObject& target);
    // At 0 hit points: the player's save is hurried for a player unit, debris flies and the object
    // is queued for destruction; true then.
    bool CheckKill(GameObject& target, std::int32_t damage, bool radiusDamage, const HitInfo& hit);
    // Rolls the chance on the global generator and applies the modifier to a living unit.
    void ApplyOnHitModifier(mapped_const_string_ref name, GameObject& target, float chance, Actor* source);

    // ---- Reinforcements (CombatReinforcements.cpp) ----
    // A wave of the encounter's tier within the budget through the ship's spawn points; returns the
    // part of the budget spent.
    float SpawnReinforcements(std::int32_t tier, float budget, Entity::ID ship, std::int32_t priority);
    // The spawn point of the highest priority nearest to the position; none when there is none.
    Entity::ID FindReinforcementSpawn(const fpVector2& position);
    // One group of units through the spawn point; they wait in the pending entities. Unless the
    // point's tile is free, a "spawn" step shows their arrival.
    void SpawnReinforcement(Entity::ID spawnPoint, const std::vector<std::string>& names);
    // A single unit made ready for the fight at the position, registered at once; null when the
    // definition is unknown. Without `mayAct` it gets no action points this turn.
    Actor* SpawnUnitAt(const fpVector2& position, const std::string& name, bool mayAct);
    // The same, then walking to a random reachable tile within the distance.
    Actor* SpawnUnitWalkingIn(const std::string& name, const fpVector2& position, float distance, bool mayAct);
    // The same, then flying along the offset (in tiles) through open air.
    Actor* SpawnUnitFlyingIn(bool mayAct, const fpVector2& offset, const std::string& name, const fpVector2& position);
    // Every unit the given one would take as a hostile target joins its known targets.
    void RevealActorsTo(Actor& unit);

    // Debug switch: player-faction targets take no hit.
    bool invincible = false;
    CombatDebugSwitches debug;

private:
    // ---- Per-frame work (CombatUpdate.cpp) ----
    void UpdateDebugSwitches();
    void DrawDebugTexts() const;
    // False when the object was handed to destruction and is done for this frame.
    bool UpdateExpiry(GameObject& object, float dt);
    void UpdatePopupCover(GameObject& cover);
    void UpdateDoorPointer(GameObject& door);
    static void UpdateFade(GameObject& object, float dt);
    void RunHitpointTriggers(GameObject& object);
    // The tile holding a world point.
    static iVector2 TileAt(const fpVector2& point);
    // A cover's bounds grown by a tile on every side: where the units it shelters stand.
    static fpRect GetCoverReach(const GameObject& cover);
    // Whether one of the objects beside the tile (cover level 3) is `cover`.
    bool IsCoverBeside(const iVector2& tile, const GameObject& cover);

    // ---- Reinforcements (CombatReinforcements.cpp) ----
    // A new unit's turn resources, alert and targets; it joins the turn order of its faction.
    void MakeReady(Actor& unit, bool mayAct);
    void EnterTurnOrder(Actor& unit);
    // The running player turn still has a unit that can act.
    bool MayReinforcementsAct() const;
    // The floor tiles within a short walk of the spawn point, nearest first.
    std::vector<iVector2> FindLandingTiles(const GameObject& point);
    // Sends the unit to the first usable landing tile not yet taken; `taken` grows by it.
    void Land(Actor& unit, const std::vector<iVector2>& tiles, std::vector<iVector2>& taken);
    // A path to the tile; the graph learns where the unit will stand. False without a path.
    bool SendTo(Actor& unit, const iVector2& tile);
    // Where the reinforcements are measured from: the crew's mean tile centre.
    fpVector2 GetCrewCentre() const;

    // ---- Kills and creations (CombatKills.cpp) ----
    // Oil patches spread from the point over the floor within the range.
    void CreateNow(std::int32_t range, std::int32_t mask, const fpVector2& position);

    // ---- Sequence steps (CombatSteps.cpp) ----
    void UpdateSpawnStep(SequenceSpawn& step);
    void UpdateGameObjectEffects();
    // True when the step finished in this call.
    bool RunGameObjectEffect(SequenceGameObjectEffect& step);
    bool IsEffectImmediate(const SequenceGameObjectEffect& step, GameObject* object);
    void ApplyEffectKind(SequenceGameObjectEffect& step, GameObject*& object);
    void UpdateVictory(SequenceVictory& step, float dt);

    World* world_;
    Simulator* simulator_;
    std::vector<DebugCommandKey> debugCommands_;
    // Ids of the objects visited this frame and the units near a pop-up cover; kept to spare the
    // allocations.
    std::vector<Entity::ID> visit_;
    std::vector<GameObject*> nearUnits_;
};

} // namespace qrn
