/*
 * Works out what one hit does to an object and carries it out. The calculation is shared: a
 * preview runs it without changing the victim, while the real hit goes on to lower hit points and
 * then handle effects, death, floating text, counters and modifiers, in that order. The critical
 * roll depends on the victim's seed and the caller's, so a preview and a hit given the same inputs
 * roll alike. Victims and attackers are looked up by id in the world, and the attacker may be
 * missing. The simulator may be null too, in which case the steps that need it are skipped.
 */
#include "Game/Battle/CombatSimulator.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Battle/AbilitySimulator.h"
#include "Game/Battle/BarkSimulator.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/ModifierSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/TurnSimulator.h"
#include "Game/Battle/TweenSimulator.h"
#include "Game/Battle/WorldTextSimulator.h"
#include "Game/Definitions/Base/BodyPartDefinition.h"
#include "Game/Definitions/Base/DamageInfo.h"
#include "Game/Definitions/Base/DamageTypeDefinition.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/Definitions/Battle/PerkDefinition.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Debug command kinds: a switch stays on, a command is cleared by its reader.

const char* const kHitAnimation = "hit";
const char* const kCritSound = "crit_hit";
const char* const kHitCriticalIcon = "Icons/Symbols/hit_critical";
const char* const kBonusText = "damage_actor_bonus";
const char* const kNoDamageText = "damage_none";

// Half away from zero.
double RoundHalfAway(double x)
{
    // Zero takes the second branch and stays zero; 2.5 becomes 3 and -2.5 becomes -3.
    return x > 0.0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
}

bool IsPlayerFaction(const World& world, const GameObject& object)
{
    return object.faction == world.playerFactionName.c_str();
}

bool ShowDamageSetting()
{
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    // Without a settings handler the numbers are shown.
    return settings == nullptr || settings->GetBool("Game.ShowDamage");
}

// A shielded target makes ComputeDamage return false, so previews and real hits both pass it by.
// An alerted actor gets past the first test even on such a tile, and a turret without an animation
// machine is not shielded by the second.
bool IsShielded(const World& world, const GameObject& target)
{
    // Units the player has not met yet cannot be shot through the fog.
    if (world.IsEntityTileFree(target) && !(target.IsActor() && static_cast<const Actor&>(target).alerted))
        return true;
    // A turret is exposed only while it aims.
    return target.GetDefinition().SpecialType == SmartObjectType::Turret && target.animationMachine != nullptr &&
           target.IsInAnimationState("Aim") != 1;
}

} // namespace

// Defined once as constants and reused in the constructor's list, so the listed key and the one
// compared elsewhere cannot drift apart.
const DebugCommandKey CombatSimulator::kKillAllCommand{DebugKeyKind::Command, "game debug", "killAll"};
const DebugCommandKey CombatSimulator::kTakeAllCommand{DebugKeyKind::Command, "game debug", "takeAll"};

// The world must outlive this object, which keeps only a pointer to it. The simulator may be null;
// the damage code tests for that before each use.
CombatSimulator::CombatSimulator(World& world, Simulator* simulator)
    : world_(&world), simulator_(simulator), debugCommands_{{DebugKeyKind::Switch, "actor", "invincible"},
                                                            kKillAllCommand,
                                                            kTakeAllCommand,
                                                            {DebugKeyKind::Switch, "game debug", "ids"},
                                                            {DebugKeyKind::Switch, "game debug", "names"},
                                                            {DebugKeyKind::Switch, "actor", "actorNames"}}
{}

// Order decides the result: type factor, flat bonus, body part, critical amount, hit scale, hurt
// multiplier, then rounding. Amount 4 at factor 1.5 is 6, a bonus of 2 makes 8, a part modifier of
// 0.5 gives 4, a critical amount of 3 gives 7, a scale of 0.5 gives 3.5, and that rounds to 4.
// False means the hit does no damage at all; `object` may then be null.
bool CombatSimulator::ComputeDamage(Entity::ID target, GameObject*& object, const DamageInfo& damage,
                                    const HitInfo& hit, std::uint32_t seed, bool preview, DamageResult& result)
{
    object = world_->registry.GetGameObject(target);
    // An object already being destroyed takes no further hits, so it cannot be killed twice.
    if (object == nullptr || object->destroyState != 0 || object->invulnerable)
        return false;
    GameObject& victim = *object;
    if (IsShielded(*world_, victim))
        return false;
    if (invincible && IsPlayerFaction(*world_, victim))
        return false;
    const GameObjectDefinition& definition = victim.GetDefinition();
    Actor* source = world_->registry.GetActor(hit.sourceId);
    // Such an object never loses hit points here. The interaction is skipped for a preview, which
    // must not set anything off.
    if (HasAny(definition.InteractionType, InteractionTriggers::Damage)) {
        // The object reacts instead of taking damage.
        if (!preview && simulator_ != nullptr && source != nullptr)
            simulator_->GetInteractionSimulator().CanInteract(
                source->id, victim.id, ToNumber(InteractionTriggers::Damage), true, false, false);
        return false;
    }
    // Only player units hit by their own side count as friendly fire; other factions hurting each
    // other do not get the reduced or raised factor.
    const bool friendly = source != nullptr && source->faction == victim.faction && IsPlayerFaction(*world_, victim);

    auto value = static_cast<float>(static_cast<double>(damage.Amount) *
                                    static_cast<double>(GetDamageTypeFactor(damage, victim.armorType, friendly)));
    float critValue = damage.CritFactor;
    std::int32_t critAmount = damage.CritAmount;
    bool critAllowed = damage.CanCrit;
    result.bonusApplied = false;
    bool forceCrit = false;
    // Only previews add this point. The flag lives in the result, so a result passed through
    // several previews receives it once.
    if (source != nullptr && preview && !result.previewBonusTaken &&
        source->damageRemainderUsed < source->damageRemainder) {
        value += 1.0f;
        result.previewBonusTaken = true;
    }
    if (source != nullptr && simulator_ != nullptr) {
        std::int32_t bonus = 0;
        // Also fills in whether a critical is forced and which perks took part; ApplyDamage needs
        // those perks later for OnHitDealt and the flanker counter.
        simulator_->GetAbilitySimulator().GetAttackBonus(*source, victim, hit, preview, bonus, forceCrit, result.perks);
        if (bonus != 0) {
            // Added before the body part's factor, so it is scaled too: a bonus of 2 on a part
            // with 1.5 is worth 3.
            value += static_cast<float>(bonus);
            result.bonusApplied = true;
        }
    }

    const BodyPartDefinition& part = FindBodyPartDefinition(hit.bodyPart, victim);
    value *= part.DamageModifier;
    critValue *= part.CritFactor;
    critAllowed = critAllowed && part.CanCrit;

    result.crit = forceCrit;
    // The critical value is the chance of not getting a critical. A factor of 0.8 leaves 20
    // percent, and a part factor of 0.5 lowers it to 0.4 and leaves 60. At 1 or more there is no
    // roll, and a forced critical needs none.
    if (!forceCrit && critAllowed && critValue < 1.0f) {
        // Seeded from target and call so the same shot always rolls the same.
        Random roll(/*w*/ (seed << 16) + victim.seed, /*z*/ (victim.seed << 16) + seed);
        result.crit = (1.0f - critValue) > roll.NextFloat();
    }
    if (result.crit) {
        // As with the extra point above, the result remembers that it was taken, so a series of
        // previews uses it once.
        if (preview && source != nullptr && !result.previewCritTaken &&
            source->critRemainderUsed < source->critRemainder) {
            result.previewCritTaken = true;
            ++critAmount;
        }
        // The amount is added flat, after the body part's factor. A critical that adds nothing is
        // withdrawn, so it brings no critical sound or icon.
        if (critAmount >= 1)
            value += static_cast<float>(critAmount);
        else
            result.crit = false;
    }
    // Scaling down does not push a hit below 1 unless it was there already: 3 at a scale of 0.2
    // would be 0.6 and becomes 1, while 0.5 stays 0.5.
    if (hit.scale != 1.0f)
        value = std::max(hit.scale * value, std::min(value, 1.0f));
    result.immune = false;
    if (victim.IsActor()) {
        const float hurt = static_cast<const Actor&>(victim).GetActorDefinition().HurtMultiplier;
        // A multiplier of exactly 0 marks the unit immune, which also rules out the direct kill
        // below and, in ApplyDamage, the modifiers.
        value *= hurt;
        result.immune = hurt == 0.0f;
    }
    double taken = value;
    // A direct kill replaces the computed value with all the hit points the victim has left.
    if (definition.CanBeDirectKilled && damage.CanDirectKill && !result.immune)
        taken = victim.hitPoints;
    result.damage = std::max(0, static_cast<std::int32_t>(RoundHalfAway(taken)));
    return true;
}

// Fills the result without applying it. The caller can pass one result through several previews,
// as the flags in it keep the extra points from being counted again.
bool CombatSimulator::PreviewDamage(std::uint32_t seed, const HitInfo& hit, DamageResult& result, Entity::ID target,
                                    const DamageInfo& damage)
{
    GameObject* object = nullptr;
    const bool hits = ComputeDamage(target, object, damage, hit, seed, true, result);
    // An object with a minimum of hit points cannot be brought to zero by ApplyDamage, so the
    // preview reports it as immune.
    if (hits && object->GetDefinition().HitPointsMin > 0)
        result.immune = true;
    return hits;
}

bool CombatSimulator::ApplyDamage(const HitInfo& hit, Entity::ID target, const DamageInfo& damage, std::uint32_t seed)
{
    DamageResult result;
    GameObject* object = nullptr;
    // On false the hit ends here, with no sound, text or modifier.
    if (!ComputeDamage(target, object, damage, hit, seed, false, result))
        return false;
    GameObject& victim = *object;
    const GameObjectDefinition& definition = victim.GetDefinition();
    Actor* unit = victim.IsActor() ? static_cast<Actor*>(&victim) : nullptr;
    if (unit != nullptr) {
        if (simulator_ != nullptr) {
            // Runs before the hit points drop, so abilities and barks still see the unit as it was
            // before the hit.
            simulator_->GetAbilitySimulator().OnDamageTaken(*unit, result.damage, hit);
            simulator_->GetTacticsController().GetBarks().BarkDamaged(result.damage, *unit);
        }
        if (result.damage > 0) {
            // blockAlert keeps the unit from being alerted, but the damage is still added to
            // damageSinceMend.
            if (!unit->blockAlert)
                unit->alerted = true;
            unit->damageSinceMend += result.damage;
        }
    }
    victim.hitPoints = std::max(0, victim.hitPoints - result.damage);
    // The minimum is applied after the clamp to zero: 10 hit points, 30 damage and a minimum of 1
    // leave 1, and CheckKill then finds the object alive.
    if (definition.HitPointsMin > 0)
        victim.hitPoints = std::max(victim.hitPoints, definition.HitPointsMin);

    if (result.damage > 0) {
        // An aiming unit flinches only in the middle of firing.
        const bool flinch =
            unit == nullptr || !unit->aimFlag ||
            (unit->animationMachine != nullptr && unit->animationMachine->GetCurrentState() != nullptr &&
             unit->animationMachine->GetCurrentState()->GetName().starts_with("Fire"));
        if (flinch)
            victim.PlayAnimation(kHitAnimation);
        HitFlash& flash = TweenSimulator::RequestFlash(*world_, victim.id);
        flash.timeLeft = kFlashSeconds;
        flash.duration = kFlashSeconds;
        if (definition.ShakeAmplitude > 0.0f) {
            // The shake grows with the part of the full hit points lost: 5 of 20 gives a quarter
            // of both strength and duration. Without a hit point total it runs at full strength.
            const float share =
                definition.HitPoints > 0
                    ? std::clamp(static_cast<float>(result.damage) / static_cast<float>(definition.HitPoints), 0.0f,
                                 1.0f)
                    : 1.0f;
            TweenSimulator::RequestShake(*world_, victim.id, definition.ShakeAmplitude * share,
                                         definition.ShakeDuration * share);
        }
        if (simulator_ != nullptr)
            simulator_->GetTacticsCamera().RequestActorFocus(victim, 0);
    }

    // Death goes before critical, and critical before hurt. The test against zero holds because
    // the hit points were clamped above.
    mapped_const_string_ref sound = victim.hitPoints == 0 ? definition.DeathSound
                                    : result.crit         ? mapped_const_string_ref::Intern(kCritSound)
                                                          : definition.HurtSound;
    if (sound != "")
        world_->PlaySoundAtEntity(victim, sound, 1.0f, 1.0f);

    // The victim and its definition are still read further down, so destroying the entity must
    // leave the object in memory until this method returns.
    const bool killed = CheckKill(victim, result.damage, damage.DamageRadius > 0.0f, hit);
    if (killed && unit != nullptr) {
        // Clears the world's alert flag once no alerted unit outside the player's faction is left.
        // The victim is skipped because it can still be in the registry with its own flag set.
        bool anyAlerted = false;
        for (const auto& [id, other] : world_->registry.Actors()) {
            if (id != victim.id && other->alerted && !IsPlayerFaction(*world_, *other)) {
                anyAlerted = true;
                break;
            }
        }
        if (!anyAlerted)
            world_->enemiesAlerted = false;
    }

    const BodyPartDefinition& part = FindBodyPartDefinition(hit.bodyPart, victim);
    Actor* source = world_->registry.GetActor(hit.sourceId);
    // Needs the perks and the bonus flag collected by ComputeDamage.
    if (source != nullptr && simulator_ != nullptr)
        simulator_->GetAbilitySimulator().OnHitDealt(result.perks, *source, victim, result.bonusApplied);

    // The first match names the text: no damage, then a bonus, then the body part's own. If none
    // applies the name stays empty and nothing is shown. The "killer" modifier counts only when
    // this hit killed.
    if (definition.ShowDamageOnHit && ShowDamageSetting()) {
        std::string name;
        if (result.damage == 0)
            name = kNoDamageText;
        else if (source != nullptr &&
                 ((killed && source->HasModifier("killer")) || result.bonusApplied || source->HasModifier("camper") ||
                  source->HasModifier("leader") || source->HasModifier("soaker")))
            name = kBonusText;
        else if (part.WorldTextDefinition != "")
            name = part.WorldTextDefinition.c_str();
        if (!name.empty() && simulator_ != nullptr) {
            WorldTextSimulator& texts = simulator_->GetWorldTextSimulator();
            const std::string text = std::to_string(result.damage);
            const std::string argument = result.crit ? kHitCriticalIcon : "";
            if (definition.ShowDamageAtPosition)
                texts.SpawnFormatted(hit.position, name, text, argument);
            else
                texts.ShowActorWorldTextFormatted(victim, name, text, argument);
        }
    }

    // A hit without a source may still apply modifiers; only an attacker's definition can forbid
    // them.
    const bool modifiersAllowed = source == nullptr || source->GetActorDefinition().CanApplyModifiers;
    if (source != nullptr && simulator_ != nullptr)
        simulator_->GetAbilitySimulator().AfterHit(*source, victim, result.damage, damage, killed);
    // The counters record only what player units do to units of other factions, not damage to
    // objects or their own side.
    if (source != nullptr && IsPlayerFaction(*world_, *source) && unit != nullptr &&
        !IsPlayerFaction(*world_, victim)) {
        Achievements::UpdateCounter("cntr_deal_damage", result.damage, false, true);
        if (killed) {
            for (const std::string& perk : result.perks) {
                const PerkDefinition* found = TableOf<PerkDefinition>().Find(perk);
                if (found != nullptr && found->Class == "flanker") {
                    Achievements::UpdateCounter("cntr_flanker_kill", 1, false, true);
                    // One kill counts once, however many flanker perks took part.
                    break;
                }
            }
        }
    }

    const bool resetRequested = world_->gameSession != nullptr && world_->gameSession->resetRequest;
    // A dead or immune victim gets no modifiers, and none are applied once the session has asked
    // for a reset.
    if (!killed && modifiersAllowed && !result.immune && !resetRequested) {
        for (const OnHitModifier& onHit : damage.OnHit)
            ApplyOnHitModifier(onHit.ApplyModifier, victim, onHit.ApplyModifierChance * damage.ModifierFactor, source);
        // The body part rolls separately from the damage's own modifiers, so one hit can apply
        // several. A part chance of 0.5 with a factor of 0.4 gives 0.2.
        ApplyOnHitModifier(part.ApplyModifier, victim, damage.ModifierFactor * part.ApplyModifierChance, source);
    }
    return true;
}

float CombatSimulator::GetDamageTypeFactor(const DamageInfo& damage, mapped_const_string_ref armorType, bool friendly)
{
    const DamageTypeDefinition* type = TableOf<DamageTypeDefinition>().Find(damage.DamageType.c_str());
    // An unknown damage type uses the "Default" row, so that row has to exist in the table.
    if (type == nullptr)
        type = &TableOf<DamageTypeDefinition>().Get("Default");
    float factor = type->GetMultiplier(armorType);
    if (friendly)
        factor *= type->FriendlyFireMultiplier;
    return factor;
}

// Tries the full name, then the stem before the first dot or underscore, then a default for actors
// or objects. "arm_left" without its own row falls back to "arm". The result refers to a table
// entry, so callers do not own it.
const BodyPartDefinition& CombatSimulator::FindBodyPartDefinition(const std::string& part, const GameObject& target)
{
    const auto& table = TableOf<BodyPartDefinition>();
    if (!part.empty()) {
        if (const BodyPartDefinition* found = table.Find(part))
            return *found;
        const std::size_t cut = part.find_first_of("._");
        if (cut != std::string::npos) {
            if (const BodyPartDefinition* stem = table.Find(part.substr(0, cut)))
                return *stem;
        }
    }
    return table.Get(target.IsActor() ? "actor_default" : "object_default");
}

// Returns whether the target died, judged by its hit points alone; the damage and hit values only
// shape the debris.
bool CombatSimulator::CheckKill(GameObject& target, std::int32_t damage, bool radiusDamage, const HitInfo& hit)
{
    if (target.hitPoints > 0)
        return false;
    if (target.IsActor() && IsPlayerFaction(*world_, target) && simulator_ != nullptr) {
        TurnSimulator& turns = simulator_->GetTurnSimulator();
        // Raises the save frequency to AtOnce when a player unit dies, and leaves a setting that
        // is already as high or higher.
        if (ToNumber(turns.saveFrequency) < ToNumber(SaveGameFrequency::AtOnce))
            turns.saveFrequency = SaveGameFrequency::AtOnce;
    }
    // Has to come before the destruction below, as the body parts are made from the target.
    if (target.GetDefinition().CreateDebrisOnDeath && world_->rigidCharacters != nullptr)
        world_->rigidCharacters->SpawnBodyParts(target, static_cast<float>(damage), radiusDamage,
                                                {hit.bodyPart, hit.position, hit.force, hit.forcePerDamage});
    // Without a simulator the object is only marked, which is enough for ComputeDamage to reject
    // later hits on it.
    if (simulator_ != nullptr)
        simulator_->GetEntitySimulator().DestroyEntity(target, false);
    else
        target.destroyState = 1;
    return true;
}

void CombatSimulator::ApplyOnHitModifier(mapped_const_string_ref name, GameObject& target, float chance, Actor* source)
{
    if (name == "" || !target.IsActor() || target.hitPoints <= 0)
        return;
    Random* random = GetGlobalRandom();
    // With no random source the roll is 0, so any chance above zero succeeds.
    const float roll = random != nullptr ? random->NextFloat() : 0.0f;
    // The comparison is strict, so a chance of 0 never applies the modifier, even on a roll of 0.
    if (!(chance > roll) || simulator_ == nullptr)
        return;
    auto& unit = static_cast<Actor&>(target);
    // Read before ApplyModifier, which can add the entry; afterwards a new stun could not be told
    // from one already held, and only new ones are counted.
    const bool held = unit.modifiers.find(name.c_str()) != unit.modifiers.end();
    const ModifierInstance* instance =
        simulator_->GetTacticsController().GetModifiers().ApplyModifier(unit, name.c_str());
    if (source != nullptr && instance != nullptr && instance->definition != nullptr &&
        instance->definition->Name == "stun" && !held && IsPlayerFaction(*world_, *source) &&
        !IsPlayerFaction(*world_, unit))
        Achievements::UpdateCounter("cntr_cause_stun", 1, false, true);
}

} // namespace qrn
