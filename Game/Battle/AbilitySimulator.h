#pragma once
// The battle member that carries out the perk rules. The state lives in the units' perks; the other
// members call the hooks below when something happens, and the frame update polls every perk. A
// rule that fires applies the perk's effect as its definition names it (text, sound, effect,
// modifier, counters, hit points, achievement). It also keeps the chargebeam's charges and the
// leader's aura, and sets the World's loot-detection flag.
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Engine/DebugCommandKey.h"
#include "Game/Rules/PerkData.h"

namespace qrn {

class Actor;
class Entity;
class GameObject;
class PerkDataChargebeam;
class PerkDataFlanker;
class PerkDataKiller;
class PerkDataLeader;
class PerkDataSoaker;
class Simulator;
class World;
struct DamageInfo;
struct HitInfo;

// One-shot requests of the debug menu; Update clears them.
struct AbilityDebugRequests
{
    bool addOneCharge = false;
};

class AbilitySimulator
{
public:
    // Without a Simulator (small tests) effects that need other members (world texts, spawned
    // effects, modifiers, the sequence queue) are skipped.
    explicit AbilitySimulator(World& world, Simulator* simulator = nullptr);
    AbilitySimulator(const AbilitySimulator&) = delete;
    AbilitySimulator& operator=(const AbilitySimulator&) = delete;

    PerkDataChargebeam* GetChargebeamPerk(const Actor& unit) const;
    PerkDataFlanker* GetFlankerPerk(const Actor& unit) const;
    PerkDataLeader* GetLeaderPerk(const Actor& unit) const;
    PerkDataSoaker* GetSoakerPerk(const Actor& unit) const;
    PerkDataKiller* GetKillerPerk(const Actor& unit) const;

    // Per frame: the debug request, every perk's poll, the loot-detection flag.
    void Update();
    // Camper: a unit became the active unit.
    void OnActorActivated(Actor& activated);
    // Every perk of the faction's units ends its turn; no gate.
    void OnFactionTurnEnd(const std::string& faction);
    // Flanker set-up and the killer's per-action flag: a unit's action begins to perform.
    void OnActionPerform(Actor& unit);
    // Flanker bonus of one hit of a unit on a game object.
    void GetAttackBonus(Actor& attacker, GameObject& target, const HitInfo& hit, bool preview, std::int32_t& bonus,
                        bool& forceCrit, std::vector<std::string>& perks);
    // Guts, the self-damage cap and the soaker, before a hit unit's hit points change.
    void OnDamageTaken(Actor& unit, std::int32_t& damage, const HitInfo& hit);
    // The effects of the perks whose attack bonus fired; "flanked" above the target when shown.
    void OnHitDealt(const std::vector<std::string>& perks, Actor& attacker, GameObject& target, bool show);
    // Killer, chargebeam and vampire after the damage rules are done with a hit.
    void AfterHit(Actor& attacker, GameObject& target, std::int32_t dealt, const DamageInfo& damage, bool killed);
    // The leaders' auras after the units' tile occupancy changed.
    void UpdateLeaders();
    // Quicklooter: the unit picked up loot.
    void OnLootPicked(Actor& unit);
    void OnEntityRemoved(Entity& entity);
    // Every crew perk's effect removed and its state reset, between tactics and roaming.
    void OnModeChanged();

    // The chargebeam's / chargeheal's steps; false without the perk or with no steps.
    bool GetChargeStepDamage(const Actor& unit, std::vector<std::int32_t>& steps) const;
    bool GetChargeStepHeal(const Actor& unit, std::vector<std::int32_t>& steps) const;
    // The step the current charges reach (the last when they exceed the steps); 0 without either.
    std::int32_t GetChargebeamDamage(const Actor& unit) const;
    std::int32_t GetChargehealAmount(const Actor& unit) const;
    std::int32_t GetMaxCharges(const Actor& unit) const;
    // One charge more, while below the number of steps.
    void AddCharge(const PerkDefinition& definition, Actor& unit);
    // Sets the charge count with its "IncrementalModifier"; nothing happens without one.
    void SetCharges(Actor& unit, std::int32_t count);
    void AddOneChargeToActiveActor();

    // The battle gate, and the perk's own restriction to the unit's own weapon.
    bool CanTrigger(const Actor& unit, const PerkDefinition& definition) const;
    void ApplyPerkEffect(const PerkDefinition& definition, Actor& unit);
    void RemovePerkEffect(Actor& unit, const PerkDefinition& definition);

    const std::vector<DebugCommandKey>& GetDebugCommands() const { return debugCommands_; }
    AbilityDebugRequests debug;

private:
    // Tactics mode, the battle phase and no "evac" step first in the queue.
    bool InBattle() const;
    void UpdateLootDetection();

    World* world_;
    Simulator* simulator_;
    std::vector<EventConnection> connections_;
    PerkList scratch_;
    std::vector<DebugCommandKey> debugCommands_;
};

} // namespace qrn
