/*
 * Runs the perk rules of a battle: hooks and the per-frame poll decide when a perk fires, and
 * ApplyPerkEffect carries out what its definition asks for. Applying passes through CanTrigger,
 * while removing has no gate, so modifiers can still be taken off once the battle is over. For one
 * attack the data goes from OnActionPerform, which prepares the flanker bonus, to GetAttackBonus,
 * which spends it and names the perks that OnHitDealt then applies. OnDamageTaken must see the hit
 * points before the hit, AfterHit the outcome. Several hooks share scratch_ as their working list,
 * so an effect applied while looping over it must not lead back into a hook that refills it.
 */
#include "Game/Battle/AbilitySimulator.h"

#include "Framework/Code/Common/Core/DefinitionTable.h"

#include <algorithm>
#include <cmath>

#include "Game/Battle/CombatSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/ModifierSimulator.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/WorldTextSimulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/DamageInfo.h"
#include "Game/Definitions/Base/DamageRange.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/PerkDefinition.h"
#include "Game/Definitions/Mission/WorldTextDefinition.h"
#include "Game/Navigation/PathFinder.h"
#include "Game/Navigation/PathTree.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/Rules/PerkKinds.h"
#include "Game/World/Actor.h"
#include "Game/World/Effect.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Link kinds the leader's aura does not cross: fog, ladders, falls and air.
constexpr std::uint32_t kLeaderBlockedLinkKinds = 232;
// The hit of a unit on itself that this perk caps.
constexpr const char* kExplosionResistancePerk = "beatrix_explosion_resistance";
constexpr const char* kReserveBatteryPerk = "ghost_reserve_battery";
constexpr const char* kChargeBeamAction = "ghost_charge_beam";
constexpr const char* kFlankerCritPerk = "flanker_crit";
constexpr const char* kVampirePerk = "vampire";
constexpr const char* kMadDogModifier = "mad_dog";
constexpr const char* kMadDogCounter = "cntr_mad_dog";
constexpr const char* kFlankedWorldText = "flanked";
constexpr const char* kMeleeDamageType = "Melee";

// The step that `charges` reach: the last one when they exceed the list; 0 without either.
std::int32_t StepFor(const std::vector<std::int32_t>& steps, std::int32_t charges)
{
    // Charges count from 1 and the list from 0, hence the minus one. With steps {2, 4, 7}, 2
    // charges give 4 and 5 charges give 7; zero or negative charges give 0 before the cast to an
    // unsigned size.
    if (charges <= 0 || steps.empty())
        return 0;
    const std::size_t index = std::min(steps.size(), static_cast<std::size_t>(charges)) - 1;
    return steps[index];
}

// Null for a name without a definition, which the callers check before applying or removing
// anything.
const PerkDefinition* DefinitionOf(const std::string& perkName)
{
    return PerkDefinition::Find(perkName.c_str());
}

// A missing property comes back as an empty string, and callers take that to mean there is no
// modifier to handle.
std::string PropertyText(const PropertyMap& properties, const char* name)
{
    return properties.GetString(name, std::string());
}

} // namespace

// The mode subscription is made just once, here, so it needs the World's game session to be set
// beforehand. Both callbacks capture this object, which is why the connections are held as a
// member.
AbilitySimulator::AbilitySimulator(World& world, Simulator* simulator)
    : world_(&world), simulator_(simulator), debugCommands_{{DebugKeyKind::Command, "actor", "addOneCharge"}}
{
    connections_.push_back(world.onEntityUnregistered.Connect([this](Entity& entity) { OnEntityRemoved(entity); }));
    if (world.gameSession != nullptr)
        connections_.push_back(world.gameSession->modeChanged.Connect([this]() { OnModeChanged(); }));
}

PerkDataChargebeam* AbilitySimulator::GetChargebeamPerk(const Actor& unit) const
{
    return FindPerk<PerkDataChargebeam>(unit.perks, "chargebeam");
}

PerkDataFlanker* AbilitySimulator::GetFlankerPerk(const Actor& unit) const
{
    return FindPerk<PerkDataFlanker>(unit.perks, "flanker");
}

PerkDataLeader* AbilitySimulator::GetLeaderPerk(const Actor& unit) const
{
    return FindPerk<PerkDataLeader>(unit.perks, "leader");
}

PerkDataSoaker* AbilitySimulator::GetSoakerPerk(const Actor& unit) const
{
    return FindPerk<PerkDataSoaker>(unit.perks, "soaker");
}

PerkDataKiller* AbilitySimulator::GetKillerPerk(const Actor& unit) const
{
    return FindPerk<PerkDataKiller>(unit.perks, "killer");
}

// ---- The gate and the effect ----

bool AbilitySimulator::InBattle() const
{
    // A World without a game session passes this test, so the encounter phase and the queue decide
    // alone.
    if (world_->gameSession != nullptr && world_->gameSession->GetGameState() != GameState::Tactics)
        return false;
    if (world_->encounterPhase != EncounterState::Battle)
        return false;
    return FindCurrentEvacStep(world_->sequenceQueue) == nullptr;
}

bool AbilitySimulator::CanTrigger(const Actor& unit, const PerkDefinition& definition) const
{
    if (!InBattle())
        return false;
    // A perk with this flag rests while the unit holds an override weapon; an empty override means
    // the unit's own weapon is in hand.
    return !definition.DisableForTemporaryWeapons || unit.weaponOverride == "";
}

// Applies each part that the definition names. When there is a world text and a Simulator, a
// sequence step is posted first, and the sound and restored hit points are written to that step;
// without a step both take effect here at once. The parts are independent, so one definition may
// combine a modifier, an action reset and a heal.
void AbilitySimulator::ApplyPerkEffect(const PerkDefinition& definition, Actor& unit)
{
    if (!CanTrigger(unit, definition))
        return;
    SequenceActorEffect* step = nullptr;
    if (definition.WorldTextDefinition != "" && simulator_ != nullptr) {
        step = simulator_->GetSequenceSimulator().PostActorEffect(
            unit.id, Constants::GetDefault().ActorEffectCameraSpeed, std::string());
        const WorldTextDefinition* text = TableOf<WorldTextDefinition>().Find(definition.WorldTextDefinition.c_str());
        const bool ownText = text != nullptr && text->TextStringId != "";
        // The text definition's own string wins. If the definition is not found or has no string,
        // the perk's localized name is displayed instead.
        step->name = Localize(ownText ? text->TextStringId.str() : definition.LocalizedNameId.str());
        step->worldText = definition.WorldTextDefinition.str();
        GameSession* session = world_->gameSession;
        if (definition.TickTutorial != "" && session != nullptr &&
            session->ShouldShowTutorialPopup(definition.TickTutorial.str())) {
            step->popup = definition.TickTutorial.str();
            // Marked as shown as soon as the step gets it, so a second trigger before the step
            // plays does not queue the same popup again.
            session->MarkTutorialPopupShown(definition.TickTutorial.str());
        }
    }
    if (definition.Sound != "") {
        if (step != nullptr)
            step->sound = definition.Sound.str();
        else
            world_->PlaySoundAtEntity(unit, definition.Sound, 1.0f, 1.0f);
    }
    if (definition.ApplyEffect != "" && simulator_ != nullptr) {
        // The middle of the unit's bounds: with x position 10, bounds offset -2 and bounds width
        // 4, the centre is 10 - 2 + 2 = 10.
        const fpVector2 centre = unit.GetPosition() + unit.boundsOffset + unit.boundsSize * 0.5f;
        if (Effect* effect =
                simulator_->GetEntitySimulator().SpawnEffect(centre, 0.0f, definition.ApplyEffect.str(), 0.0f, false)) {
            world_->entityBindings[static_cast<std::int32_t>(effect->id.value)] =
                EntityBinding{static_cast<std::int32_t>(unit.id.value), definition.ApplyEffectBone};
        }
    }
    const std::string modifier = PropertyText(definition.Properties, "AddModifier");
    if (!modifier.empty() && simulator_ != nullptr)
        simulator_->GetTacticsController().GetModifiers().AddModifier(unit, modifier);
    // Read after the modifier: adding one composes the unit's definition anew.
    const ActorDefinition& actor = unit.GetActorDefinition();
    if (definition.Properties.GetBool("ResetDamageAmountOverflow", false)) {
        unit.damageRemainderUsed = 0;
        unit.critRemainderUsed = 0;
    }
    if (definition.Properties.GetBool("ResetActions", false)) {
        // Because the definition was read after the modifier, a perk that raises the action count
        // or walk distance refills the unit to the raised values.
        unit.actionPoints = actor.ActionsPerTurn;
        unit.movementLeft = actor.WalkDistance;
    }
    if (definition.Properties.GetBool("AbortAction", false))
        unit.abortAction = true;
    // Units at full health are left out. The direct branch stops at the maximum: 8 of 10 hit
    // points with 5 to restore gives 10, not 13. The step branch passes on the full amount.
    if (unit.hitPoints < actor.HitPoints) {
        const std::int32_t amount = definition.Properties.GetInt("RestoreHitPoints", 0);
        if (amount != 0) {
            if (step != nullptr)
                step->value = amount;
            else
                unit.hitPoints = std::min(actor.HitPoints, unit.hitPoints + amount);
        }
    }
    if (definition.AchievementCounter != "")
        Achievements::UpdateCounter(definition.AchievementCounter.c_str(), 1, false, true);
}

// Takes back just the modifier. Restored hit points, refilled actions, cleared remainders and
// achievement counts stay as they are. There is deliberately no CanTrigger test in the path, since
// OnModeChanged and OnEntityRemoved may call this when the battle gate is closed.
void AbilitySimulator::RemovePerkEffect(Actor& unit, const PerkDefinition& definition)
{
    const std::string modifier = PropertyText(definition.Properties, "AddModifier");
    if (!modifier.empty() && simulator_ != nullptr)
        simulator_->GetTacticsController().GetModifiers().RemoveModifier(unit, modifier);
}

// ---- Per frame ----

void AbilitySimulator::Update()
{
    if (debug.addOneCharge) {
        // Cleared before acting, so one request from the debug menu adds at most one charge.
        debug.addOneCharge = false;
        AddOneChargeToActiveActor();
    }
    std::vector<std::string> apply;
    std::vector<std::string> remove;
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (unit->perks.empty())
            continue;
        // The two lists live outside the loop to reuse their memory, so they have to be emptied
        // for each unit or the previous unit's perks would be applied to this one.
        apply.clear();
        remove.clear();
        const std::int32_t maxHitPoints = unit->GetActorDefinition().HitPoints;
        for (const std::shared_ptr<PerkData>& perk : unit->perks) {
            bool a = false;
            bool r = false;
            // Polling just collects names; effects follow after the loop. So all perks of the unit
            // are polled against the same maximum, and no effect runs while its perk list is being
            // walked.
            perk->Poll(unit->hitPoints, maxHitPoints, a, r);
            // Removal wins when a poll raises both flags, so a perk lands in at most one of the
            // two lists.
            if (r)
                remove.emplace_back(perk->name.c_str());
            else if (a)
                apply.emplace_back(perk->name.c_str());
        }
        for (const std::string& name : apply) {
            if (const PerkDefinition* definition = DefinitionOf(name))
                ApplyPerkEffect(*definition, *unit);
        }
        for (const std::string& name : remove) {
            if (const PerkDefinition* definition = DefinitionOf(name))
                RemovePerkEffect(*unit, *definition);
        }
    }
    UpdateLootDetection();
}

void AbilitySimulator::UpdateLootDetection()
{
    // Worked out anew on each update, so the flag falls back to false once no crew member in the
    // registry has the property. The first one found settles it.
    world_->lootDetection = false;
    for (const std::int32_t crewId : world_->crewIds) {
        const Actor* unit = world_->registry.FindActor(IDType<Entity>(static_cast<std::uint32_t>(crewId)));
        if (unit != nullptr && unit->GetActorDefinition().Properties.GetBool("LootDetection", false)) {
            world_->lootDetection = true;
            return;
        }
    }
}

// ---- Hooks ----

void AbilitySimulator::OnActorActivated(Actor& activated)
{
    if (!InBattle())
        return;
    for (const auto& [id, unit] : world_->registry.Actors()) {
        PerkDataCamper* camper = FindPerk<PerkDataCamper>(unit->perks, "camper");
        if (camper == nullptr)
            continue;
        // The activated unit gets its camper effects only while it stands still and has not moved.
        // If it has, it takes the other branch, like the units that were not activated, and loses
        // effects that are still active.
        if (unit->id == activated.id && !unit->locomotion.IsMoving() && !unit->moved) {
            CollectPerksOfClass(unit->perks, "camper", scratch_);
            for (const std::shared_ptr<PerkData>& perk : scratch_)
                ApplyPerkEffect(perk->GetDefinition(), *unit);
            // The flag sits on the one perk that FindPerk returned, yet it stands for the whole
            // camper class, whose effects are applied and removed together.
            camper->active = true;
        } else if (camper->active) {
            CollectPerksOfClass(unit->perks, "camper", scratch_);
            for (const std::shared_ptr<PerkData>& perk : scratch_)
                RemovePerkEffect(*unit, perk->GetDefinition());
            camper->active = false;
        }
    }
}

void AbilitySimulator::OnFactionTurnEnd(const std::string& faction)
{
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (unit->faction != faction.c_str())
            continue;
        for (const std::shared_ptr<PerkData>& perk : unit->perks)
            perk->OnTurnEnd();
    }
}

void AbilitySimulator::OnActionPerform(Actor& unit)
{
    // Units outside the crew stop here, so for them neither the flanker bonus is prepared nor the
    // killer flag cleared by this hook.
    if (!InBattle() || world_->GetCrewMember(unit) == nullptr || unit.currentAction == nullptr)
        return;
    const ActionDefinition& action = unit.currentAction->GetDefinition();
    if (action.Type != "attack")
        return;
    PerkDataFlanker* flanker = GetFlankerPerk(unit);
    // The bonus is prepared just for an attack that is the unit's first action, before
    // hasPerformedAnyAction is set.
    if (flanker != nullptr && !unit.hasPerformedAnyAction) {
        const bool melee = action.Class == "Melee";
        const mapped_const_string_ref kind = melee ? MeleeDamageKey() : DefaultDamageKey();
        const DamageMap& changes = flanker->GetDefinition().ActionChanges.Damage;
        if (const auto change = changes.find(kind); change != changes.end()) {
            const DamageInfo base = unit.GetAttackDamage(kind.c_str());
            DamageInfo changed = base;
            // The change is applied to a copy, so the difference from the base is the bonus alone,
            // whatever form the definition gives the change.
            DamageRange::AddModifier(change->second, changed, base.Amount, base.AmountExtra);
            const std::int32_t bonus = changed.Amount - base.Amount;
            if (bonus != 0) {
                // Spreads the bonus over the projectiles without losing the rest. Base 6 changed
                // to 10 with 3 projectiles is a bonus of 4: 1 for each projectile and a remainder
                // of 1, so the hits add 2, 1 and 1. The lower bound of 1 prevents a division by
                // zero.
                const std::int32_t projectiles = std::max(1, unit.attackProjectiles);
                flanker->bonusPerProjectile = bonus / projectiles;
                flanker->remainder = bonus % projectiles;
                // Previews count down their own copy, so showing the expected damage does not use
                // up the remainder meant for the real hits.
                flanker->previewRemainder = flanker->remainder;
            }
        }
    }
    if (PerkDataKiller* killer = GetKillerPerk(unit))
        killer->firedThisAction = false;
}

void AbilitySimulator::GetAttackBonus(Actor& attacker, GameObject& target, const HitInfo& hit, bool preview,
                                      std::int32_t& bonus, bool& forceCrit, std::vector<std::string>& perks)
{
    if (!InBattle())
        return;
    PerkDataFlanker* flanker = GetFlankerPerk(attacker);
    if (flanker == nullptr)
        return;
    bool flanked = false;
    CollectPerksOfClass(attacker.perks, "flanker", scratch_);
    for (const std::shared_ptr<PerkData>& perk : scratch_) {
        if (!CanTrigger(attacker, perk->GetDefinition()) || target.kind == 0 || !target.GetDefinition().CanBeFlanked)
            continue;
        // A hit flanks when its force points the way the target faces, that is, when it comes from
        // behind. A target facing right (1) is flanked by a force of x 5 (sign 1) but not by -5
        // (sign -1). A force without an x part has sign 0, which matches neither facing, so then
        // only the shared column can count.
        const float forceSign = hit.force.x > 0.0f ? 1.0f : (hit.force.x < 0.0f ? -1.0f : 0.0f);
        const float facing = target.direction.x >= 0.0f ? 1.0f : -1.0f;
        const bool sameColumn = attacker.GetTilePosition().x == target.GetTilePosition().x;
        if (sameColumn || forceSign == facing) {
            // Each perk that passes is named, and the caller's list is added to, not cleared.
            // OnHitDealt takes such names to apply the effects.
            perks.emplace_back(perk->name.c_str());
            flanked = true;
        }
    }
    std::int32_t& counter = preview ? flanker->previewRemainder : flanker->remainder;
    if (!flanked)
        return;
    // The remainder is handed out one point per hit until it is gone: with 1 per projectile and a
    // remainder of 1, the first hit adds 2 and later ones 1. A negative share adds nothing.
    if (flanker->bonusPerProjectile > 0 || counter > 0) {
        bonus += flanker->bonusPerProjectile;
        if (counter > 0) {
            --counter;
            ++bonus;
        }
    }
    // Depends on the flank alone, so the crit is forced even when there is no bonus damage to add.
    if (FindPerkByName(attacker.perks, kFlankerCritPerk) != nullptr)
        forceCrit = true;
}

// The effects land on the attacker, the text on the target. The text depends on show alone and not
// on the perk list, so the caller must pass show only for a hit that did flank.
void AbilitySimulator::OnHitDealt(const std::vector<std::string>& perks, Actor& attacker, GameObject& target, bool show)
{
    for (const std::string& name : perks) {
        const PerkDefinition* definition = DefinitionOf(name);
        if (definition != nullptr && CanTrigger(attacker, *definition))
            ApplyPerkEffect(*definition, attacker);
    }
    if (show && simulator_ != nullptr)
        simulator_->GetWorldTextSimulator().ShowActorWorldText(target, kFlankedWorldText, std::string());
}

void AbilitySimulator::OnDamageTaken(Actor& unit, std::int32_t& damage, const HitInfo& hit)
{
    if (!InBattle())
        return;
    const std::uint32_t attacker = hit.sourceId.value;
    if (PerkDataGuts* guts = FindPerk<PerkDataGuts>(unit.perks, "guts")) {
        // Guts is judged anew when the attacker changes, and on each hit without a source id. It
        // arms only above 1 hit point, so a unit already at 1 can be killed by a new attacker.
        if (attacker == 0 || attacker != guts->lastAttackerId) {
            guts->lastAttackerId = attacker;
            guts->triggered = false;
            guts->armed = unit.hitPoints > 1;
        }
        // Leaves the unit at 1 hit point: with 5 left, a hit of 9 becomes 4. Guts stays armed
        // against the same attacker, whose next hit on the last point becomes 0, while the
        // triggered flag keeps the effect to one run.
        if (guts->armed && damage >= unit.hitPoints) {
            damage = unit.hitPoints - 1;
            if (!guts->triggered) {
                guts->triggered = true;
                ApplyPerkEffect(guts->GetDefinition(), unit);
            }
        }
    }
    if (attacker != 0 && attacker == unit.id.value && FindPerkByName(unit.perks, kExplosionResistancePerk) != nullptr)
        damage = std::min(damage, 1);
    // A hit that is still lethal after the reductions above ends here, without touching the
    // soaker's state.
    if (damage >= unit.hitPoints)
        return;
    PerkDataSoaker* soaker = GetSoakerPerk(unit);
    if (soaker == nullptr)
        return;
    const auto attackerValue = static_cast<std::int32_t>(attacker);
    // Repeated hits by one attacker set off the soaker once, until another attacker hits. Hits
    // without a source id are not held back.
    if (attacker != 0 && attackerValue == soaker->lastAttackerId)
        return;
    soaker->lastAttackerId = attackerValue;
    const std::string modifier = PropertyText(soaker->GetDefinition().Properties, "AddModifier");
    // Has to be tested before the effects below, because they may add this very modifier. The
    // attacker is noted only when the hit brings a new shield, so an existing one keeps its
    // earlier attacker.
    if (!modifier.empty() && unit.FindModifier(modifier) == nullptr)
        soaker->shieldAttackerId = attackerValue;
    CollectPerksOfClass(unit.perks, "soaker", scratch_);
    for (const std::shared_ptr<PerkData>& perk : scratch_)
        ApplyPerkEffect(perk->GetDefinition(), unit);
}

void AbilitySimulator::AfterHit(Actor& attacker, GameObject& target, std::int32_t dealt, const DamageInfo& damage,
                                bool killed)
{
    if (!InBattle())
        return;
    const bool melee = damage.DamageType == kMeleeDamageType;
    if (killed && target.GetDefinition().CanTriggerKiller) {
        if (PerkDataKiller* killer = GetKillerPerk(attacker)) {
            const PropertyMap& properties = attacker.GetActorDefinition().Properties;
            const std::int32_t most = properties.GetInt("MaxKillerCount", 1);
            const bool ignore = properties.GetBool("IgnoreMaxKillerCount", false);
            const PerkDefinition& definition = killer->GetDefinition();
            // Melee kills count unless the definition turns AcceptMelee off; the default is true.
            if (CanTrigger(attacker, definition) && (!melee || definition.Properties.GetBool("AcceptMelee", true))) {
                // Two limits apply: the total count, which IgnoreMaxKillerCount lifts, and one
                // trigger per action, which stays in force either way. Killing three targets with
                // one attack therefore triggers the perk once.
                if ((ignore || killer->count < most) && !killer->firedThisAction) {
                    ApplyPerkEffect(definition, attacker);
                    ++killer->count;
                    killer->firedThisAction = true;
                }
                // Stands outside the test above, so with the modifier active each accepted kill
                // counts toward the achievement, even a second one in the same action.
                if (ignore && attacker.FindModifier(kMadDogModifier) != nullptr)
                    Achievements::UpdateCounter(kMadDogCounter, 1, false, true);
            }
        }
        if (PerkDataChargebeam* beam = GetChargebeamPerk(attacker)) {
            const PerkDefinition& definition = beam->GetDefinition();
            // A kill made with the charge beam itself earns no charge, so firing it cannot refill
            // it.
            if (CanTrigger(attacker, definition) && attacker.GetCurrentActionName() != kChargeBeamAction)
                AddCharge(definition, attacker);
        }
    }
    // No kill is needed: a melee hit that dealt damage to an actor is enough. The attacker must be
    // hurt, so at full health the perk's text and sound stay away too.
    if (target.IsActor() && attacker.hitPoints < attacker.GetActorDefinition().HitPoints && dealt > 0 && melee) {
        if (const PerkData* vampire = FindPerkByName(attacker.perks, kVampirePerk))
            ApplyPerkEffect(vampire->GetDefinition(), attacker);
    }
}

void AbilitySimulator::UpdateLeaders()
{
    if (!InBattle() || simulator_ == nullptr || world_->pathFinder == nullptr)
        return;
    TileMapSimulator& tiles = simulator_->GetTileMapSimulator();
    PhysicsSimulator& physics = simulator_->GetPhysicsSimulator();
    std::vector<std::uint32_t> inRange;
    std::vector<GameObject*> found;
    for (const auto& [id, leader] : world_->registry.Actors()) {
        // While a leader has a path its aura is left as it was; followers are worked out again
        // once it stands.
        if (leader->locomotion.HasPath())
            continue;
        PerkDataLeader* perk = GetLeaderPerk(*leader);
        if (perk == nullptr)
            continue;
        const PerkDefinition& definition = perk->GetDefinition();
        // Taken before the list changes, as the end of the loop compares it with the new state to
        // see whether the leader's own effect must start or stop.
        const bool hadFollowers = !perk->followerIds.empty();
        const GraphNode* start = tiles.GetEntityNode(*leader);
        if (start == nullptr)
            continue;
        PathRequest request;
        request.start = {start->tileX, start->tileY};
        // The aura follows walkable links up to this path cost, not straight distance, so a unit
        // close by but reachable just through a blocked link kind stays outside.
        request.costBudget = leader->GetActorDefinition().Properties.GetFloat("LeaderRange", 1.0f);
        request.blockedKinds = kLeaderBlockedLinkKinds;
        const std::shared_ptr<PathTree> tree = world_->pathFinder->BuildTree(request);
        if (tree == nullptr)
            continue;
        inRange.clear();
        for (const PathTreeEntry* entry : tree->GetEntries()) {
            const iVector2 tile{entry->node->tileX, entry->node->tileY};
            const fpRect box{static_cast<float>(tile.x) * kTileWidthUnits,
                             static_cast<float>(tile.y) * kTileHeightUnits, kTileWidthUnits, kTileHeightUnits};
            found.clear();
            physics.GetUnitsInRect(box, found);
            for (GameObject* object : found) {
                // The physics query works on areas, so the rectangle may also return units that
                // overlap it from a neighbouring tile. Comparing tiles keeps each unit on its own
                // one.
                if (!object->IsActor() || object->GetTilePosition() != tile)
                    continue;
                const auto& unit = static_cast<const Actor&>(*object);
                // Units with a path are not counted, so a follower that sets off drops out at the
                // next update and can rejoin when it stands. The search keeps ids unique in case
                // two tree entries share a tile.
                if (unit.faction == leader->faction && !unit.locomotion.HasPath() &&
                    std::find(inRange.begin(), inRange.end(), unit.id.value) == inRange.end())
                    inRange.push_back(unit.id.value);
            }
        }
        for (const std::uint32_t followerId : inRange) {
            // The leader stands on its own start tile but must not be its own follower; otherwise
            // it would never be without followers and its effect would not end.
            if (followerId == leader->id.value)
                continue;
            Actor* follower = world_->registry.FindActor(IDType<Entity>(followerId));
            if (follower == nullptr || follower->faction != leader->faction ||
                std::find(perk->followerIds.begin(), perk->followerIds.end(), followerId) != perk->followerIds.end())
                continue;
            ApplyPerkEffect(definition, *follower);
            // Remembering the id makes the effect run once per stay in range, since later updates
            // find it in the list and skip it.
            perk->followerIds.push_back(followerId);
        }
        // Walks backwards because erasing shifts the later entries down; those have been checked
        // already, so none is skipped.
        for (std::size_t i = perk->followerIds.size(); i-- > 0;) {
            const std::uint32_t followerId = perk->followerIds[i];
            if (std::find(inRange.begin(), inRange.end(), followerId) != inRange.end())
                continue;
            // A follower that has left the registry needs no effect removed, but its id is still
            // erased below.
            if (Actor* follower = world_->registry.FindActor(IDType<Entity>(followerId)))
                RemovePerkEffect(*follower, definition);
            perk->followerIds.erase(perk->followerIds.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // The leader's own effect changes only at the edges: going from 0 to 2 followers applies
        // it, 2 to 1 does nothing, and 1 to 0 removes it.
        if (!hadFollowers && !perk->followerIds.empty())
            ApplyPerkEffect(definition, *leader);
        else if (hadFollowers && perk->followerIds.empty())
            RemovePerkEffect(*leader, definition);
    }
}

void AbilitySimulator::OnLootPicked(Actor& unit)
{
    if (!InBattle())
        return;
    PerkDataQuicklooter* looter = FindPerk<PerkDataQuicklooter>(unit.perks, "quicklooter");
    // Fires for the first loot and then not again until the count returns to zero.
    if (looter != nullptr && looter->count <= 0) {
        ++looter->count;
        ApplyPerkEffect(looter->GetDefinition(), unit);
    }
}

void AbilitySimulator::OnEntityRemoved(Entity& entity)
{
    if (!entity.IsActor())
        return;
    auto& removed = static_cast<Actor&>(entity);
    PerkDataLeader* perk = GetLeaderPerk(removed);
    if (perk == nullptr)
        return;
    // Without this the followers would keep the aura's modifier, since UpdateLeaders no longer
    // visits a leader that has left the registry. Followers are held as ids and looked up here
    // because they may be gone as well.
    CollectPerksOfClass(removed.perks, "leader", scratch_);
    for (const std::uint32_t followerId : perk->followerIds) {
        Actor* follower = world_->registry.FindActor(IDType<Entity>(followerId));
        if (follower == nullptr)
            continue;
        for (const std::shared_ptr<PerkData>& leaderPerk : scratch_)
            RemovePerkEffect(*follower, leaderPerk->GetDefinition());
    }
}

void AbilitySimulator::OnModeChanged()
{
    for (const std::int32_t crewId : world_->crewIds) {
        Actor* unit = world_->registry.FindActor(IDType<Entity>(static_cast<std::uint32_t>(crewId)));
        if (unit == nullptr)
            continue;
        for (const std::shared_ptr<PerkData>& perk : unit->perks) {
            // The effect is removed before Reset so that removal does not run against state
            // already cleared.
            RemovePerkEffect(*unit, perk->GetDefinition());
            perk->Reset();
        }
    }
}

// ---- Charges ----

bool AbilitySimulator::GetChargeStepDamage(const Actor& unit, std::vector<std::int32_t>& steps) const
{
    const PerkDataChargebeam* beam = GetChargebeamPerk(unit);
    if (beam == nullptr)
        return false;
    // Overwrites the caller's list. Without the perk the list is left untouched, so the result
    // must be checked before it is read.
    steps = beam->stepDamage;
    return !steps.empty();
}

bool AbilitySimulator::GetChargeStepHeal(const Actor& unit, std::vector<std::int32_t>& steps) const
{
    const PerkDataChargeheal* heal = FindPerk<PerkDataChargeheal>(unit.perks, "chargeheal");
    if (heal == nullptr)
        return false;
    steps = heal->stepHeal;
    return !steps.empty();
}

std::int32_t AbilitySimulator::GetChargebeamDamage(const Actor& unit) const
{
    const PerkDataChargebeam* beam = GetChargebeamPerk(unit);
    return beam != nullptr ? StepFor(beam->stepDamage, beam->charges) : 0;
}

std::int32_t AbilitySimulator::GetChargehealAmount(const Actor& unit) const
{
    const PerkDataChargebeam* beam = GetChargebeamPerk(unit);
    const PerkDataChargeheal* heal = FindPerk<PerkDataChargeheal>(unit.perks, "chargeheal");
    // The charges are kept by the chargebeam perk while the heal steps belong to chargeheal, so a
    // unit needs both perks to get an amount.
    return beam != nullptr && heal != nullptr ? StepFor(heal->stepHeal, beam->charges) : 0;
}

std::int32_t AbilitySimulator::GetMaxCharges(const Actor& unit) const
{
    const PerkDataChargebeam* beam = GetChargebeamPerk(unit);
    // There is one step per charge, so the length of the damage list is also the charge limit.
    return beam != nullptr ? static_cast<std::int32_t>(beam->stepDamage.size()) : 0;
}

void AbilitySimulator::AddCharge(const PerkDefinition& definition, Actor& unit)
{
    PerkDataChargebeam* beam = GetChargebeamPerk(unit);
    // At the limit nothing happens, not even the effect: with 3 steps, 2 charges become 3 and a
    // further call returns here.
    if (beam == nullptr || beam->stepDamage.empty() ||
        beam->charges >= static_cast<std::int32_t>(beam->stepDamage.size()))
        return;
    ApplyPerkEffect(definition, unit);
    SetCharges(unit, beam->charges + 1);
}

void AbilitySimulator::SetCharges(Actor& unit, std::int32_t count)
{
    PerkDataChargebeam* beam = GetChargebeamPerk(unit);
    if (beam == nullptr)
        return;
    const PerkDefinition& definition = beam->GetDefinition();
    if (!CanTrigger(unit, definition) || count == beam->charges)
        return;
    const std::string modifier = PropertyText(definition.Properties, "IncrementalModifier");
    // Without this property the count itself is not changed either, so charges and modifiers
    // cannot drift apart.
    if (modifier.empty())
        return;
    ModifierSimulator* modifiers = simulator_ != nullptr ? &simulator_->GetTacticsController().GetModifiers() : nullptr;
    // Each count has a modifier of its own, named by the property with the number appended: going
    // from 2 to 3 adds the one ending in 3, then removes the one ending in 2. Adding first means
    // the unit is not left without a charge modifier in between.
    if (count >= 1 && modifiers != nullptr)
        modifiers->AddModifier(unit, modifier + std::to_string(count));
    if (beam->charges > 0 && modifiers != nullptr)
        modifiers->RemoveModifier(unit, modifier + std::to_string(beam->charges));
    beam->charges = count;
    // Past this point the charges have run out, and just the reserve battery can bring one back.
    if (count >= 1)
        return;
    const PerkData* battery = FindPerkByName(unit.perks, kReserveBatteryPerk);
    if (battery == nullptr || !CanTrigger(unit, battery->GetDefinition()))
        return;
    ApplyPerkEffect(battery->GetDefinition(), unit);
    // Set directly, not through SetCharges. The modifier of the old count is already gone, so the
    // one ending in 1 has to be added here to match the new count.
    beam->charges = 1;
    if (modifiers != nullptr)
        modifiers->AddModifier(unit, modifier + "1");
}

void AbilitySimulator::AddOneChargeToActiveActor()
{
    Actor* unit = world_->GetActiveActor();
    if (unit == nullptr)
        return;
    PerkDataChargebeam* beam = GetChargebeamPerk(*unit);
    // Goes through AddCharge, so the debug request obeys the same gate and charge limit as a
    // charge earned in play.
    if (beam != nullptr && CanTrigger(*unit, beam->GetDefinition()))
        AddCharge(beam->GetDefinition(), *unit);
}

} // namespace qrn
