#pragma once
// The battle member that turns hits into damage: the damage formula shared by real hits and the
// aiming preview, and everything a real hit sets off (alert, bark, hit animation, flash, shake,
// sound, damage numbers, kill, on-hit modifiers). Reinforcements and revealing stay here too.
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/Battle/StandInLog.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
class BodyPartDefinition;
class GameObject;
class Simulator;
class World;
struct DamageInfo;
struct FrameTime;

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

    void Update(const FrameTime&) {}

    // Applies one hit. False when the target takes no hit at all (not found, destroyed,
    // indestructible, shielded, a "damage" interaction object); true otherwise, also at 0 damage.
    // The seed feeds the crit roll. Every call is recorded in `log` as "damage"; a hit taken also as
    // "hurt" with the hit points it takes and "crit" as the text of a critical one.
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
    // is queued for destruction; true then, recorded in `log` as "kill" with the definition name.
    bool CheckKill(GameObject& target, std::int32_t damage, bool radiusDamage, const HitInfo& hit);
    // Rolls the chance on the global generator and applies the modifier to a living unit.
    void ApplyOnHitModifier(mapped_const_string_ref name, GameObject& target, float chance, Actor* source);

    // A reinforcement wave of the tier within the budget; the units spent, `reinforcementsSpent`.
    float SpawnReinforcements(std::int32_t tier, float budget, Entity::ID ship, std::int32_t priority);
    // Every unit the given one would take as a hostile target joins its known targets.
    void RevealActorsTo(Actor& unit);

    // Debug switch: player-faction targets take no hit.
    bool invincible = false;
    float reinforcementsSpent = 0.0f;
    StandInLog log;

private:
    World* world_;
    Simulator* simulator_;
};

} // namespace qrn
