/*
 * Keeps, on each actor, a map from modifier name to a group of instances, and adds, counts down
 * and removes those instances. Adding only stores an instance; the next Update presents it and
 * notes the ids of the effects it spawns, which removal later uses to destroy them. Turn ticks and
 * action events lower the round counts and decide what ends. Where an action or activation event
 * ends modifiers, names are collected during the loop and the map is changed afterwards. A change
 * in a unit's set of modifiers is followed by RefreshActions on the tactics controller.
 */
#include "Game/Battle/ModifierSimulator.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Actions/ActionStep.h"
#include "Game/Battle/BarkSimulator.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Base/PropertyGetters.h"
#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/Actor.h"
#include "Game/World/Effect.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// An action "Type" that removes a modifier: the type itself or "any".
bool MatchesActionType(mapped_const_string_ref rule, mapped_const_string_ref type)
{
    // An empty rule means that no action removes the modifier, so it must not match the empty type
    // of a unit without a current action.
    return rule != "" && (rule == type || rule == "any");
}

mapped_const_string_ref CurrentActionType(const Actor& unit)
{
    return unit.currentAction ? unit.currentAction->GetDefinition().Type : mapped_const_string_ref();
}

bool HasActionRemoval(const ModifierDefinition& definition)
{
    return definition.RemoveOnActionDone != "" || definition.RemoveOnActionSelected != "";
}

void AddUnique(std::vector<std::string>& names, const std::string& name)
{
    // Several instances of one stack can ask for the same removal; the name is kept once, in the
    // order of first appearance.
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

} // namespace

ModifierSimulator::ModifierSimulator(World& world, Simulator& simulator, TacticsController& tactics,
                                     BattleStandIns& standIns)
    : world_(&world), simulator_(&simulator), tactics_(&tactics), standIns_(&standIns),
      removedConnection_(world.onEntityUnregistered.Connect([this](Entity& entity) { OnEntityRemoved(entity); }))
{}

void ModifierSimulator::OnEntityRemoved(Entity& entity)
{
    // The check is what makes the cast valid, since the world raises this event for other entities
    // too.
    if (entity.IsActor())
        RemoveAllModifiers(static_cast<Actor&>(entity));
}

ModifierInstance* ModifierSimulator::AddModifier(Actor& unit, const std::string& name)
{
    if (unit.GetDefinition().ImmuneTo.contains(name))
        return nullptr;
    const ModifierDefinition* definition = TableOf<ModifierDefinition>().Find(name);
    if (definition == nullptr)
        return nullptr;
    std::vector<ModifierInstance>& group = unit.modifiers[name];
    // A limit of 0 or less means no limit, while a limit of 2 refuses the third instance. A group
    // just created by the lookup above has size 0 and cannot be refused, so no empty group is left
    // behind.
    if (definition->MaxStack > 0 && group.size() >= static_cast<std::size_t>(definition->MaxStack))
        return nullptr;
    ModifierInstance instance;
    instance.roundsLeft = definition->RoundsActive;
    instance.definition = definition;
    // Needs the definition and the round count in place, because it reads the first and may raise
    // the second.
    OnInstanceAdded(unit, instance);
    group.push_back(std::move(instance));
    tactics_->RefreshActions(unit);
    // The local instance has been moved from, so the caller gets the address of the stored one.
    return &unit.modifiers[name].back();
}

ModifierInstance* ModifierSimulator::ApplyModifier(Actor& unit, const std::string& name)
{
    const ModifierDefinition* definition = TableOf<ModifierDefinition>().Find(name);
    if (definition == nullptr)
        return nullptr;
    std::vector<ModifierInstance>* group = unit.modifiers.find_value(name);
    if (group == nullptr || group->empty())
        return AddModifier(unit, name);
    ModifierInstance& newest = group->back();
    // Only the newest instance is refreshed; older ones in the stack keep their counts. The count
    // is set and not added to, so with 3 active rounds and 1 left it returns to 3, before the
    // possible extra round below.
    newest.roundsLeft = definition->RoundsActive;
    OnInstanceAdded(unit, newest);
    return &newest;
}

// Balances the countdown that is about to happen. Take a modifier of 1 round that ends at TurnEnd,
// put on a unit of the active faction with no action points left: the coming turn end would lower
// it to 0 and remove it at once. Raised to 2, it drops to 1 and lasts until the faction's next
// turn end.
void ModifierSimulator::OnInstanceAdded(Actor& unit, ModifierInstance& instance) const
{
    // Units of other factions are not in their turn, so their first countdown is already a later
    // one and they keep the plain count.
    if (unit.faction != world_->GetActiveFactionName().c_str())
        return;
    if (unit.actionPoints > 0) {
        // Only a non-free action being performed by the active unit ends its activation now.
        const bool performing = world_->GetActiveActor() == &unit && unit.actionPhase == 2 && unit.currentAction &&
                                !unit.currentAction->GetDefinition().Free;
        if (!performing)
            return;
    }
    const ModifierDefinition& definition = *instance.definition;
    // The RemoveOnActionDone case keeps the running action from removing what it has just caused:
    // with 0 rounds the count becomes 1, OnActionDone skips it, the next turn start lowers it to
    // 0, and a later matching action removes it.
    if (definition.RemoveTime == ModifierRemoveTime::TurnEnd ||
        definition.RemoveTime == ModifierRemoveTime::ActorDone || definition.RemoveOnActionDone != "")
        ++instance.roundsLeft;
}

void ModifierSimulator::DestroyEffects(const ModifierInstance& instance) const
{
    for (std::int32_t id : instance.values) {
        // Effects are kept by id and not by pointer, so one that has already left the registry is
        // simply not found.
        if (Entity* effect = world_->registry.Find(Entity::ID(static_cast<std::uint32_t>(id))))
            simulator_->GetEntitySimulator().DestroyEntity(*effect, false);
    }
}

// Runs once for a name when its whole group goes, not for each instance, and must come before the
// map entry is erased because the name may be that entry's key.
void ModifierSimulator::OnModifierRemoved(Actor& unit, const std::string& name) const
{
    const ModifierDefinition* definition = TableOf<ModifierDefinition>().Find(name);
    if (definition != nullptr && definition->Animation != "")
        unit.PlayAnimation("done");
}

// Drops the whole stack of the name. The actions are refreshed after the erase so that they are
// worked out from the remaining modifiers.
void ModifierSimulator::RemoveModifier(Actor& unit, const std::string& name)
{
    auto found = unit.modifiers.find(name);
    if (found == unit.modifiers.end())
        return;
    for (const ModifierInstance& instance : found->second)
        DestroyEffects(instance);
    OnModifierRemoved(unit, name);
    unit.modifiers.erase(found);
    tactics_->RefreshActions(unit);
}

void ModifierSimulator::RemoveAllModifiers(Actor& unit)
{
    // Leaves early so that a unit without modifiers causes no refresh.
    if (unit.modifiers.empty())
        return;
    for (const auto& [name, group] : unit.modifiers) {
        for (const ModifierInstance& instance : group)
            DestroyEffects(instance);
        OnModifierRemoved(unit, name);
    }
    // Cleared only after the loop that reads the groups, with a single refresh for all names.
    unit.modifiers.clear();
    tactics_->RefreshActions(unit);
}

void ModifierSimulator::ShowText(Actor& unit, const ModifierDefinition& definition) const
{
    standIns_->worldTexts->ShowActorWorldTextFormatted(
        unit, definition.WorldTextDefinition.str(), Localize(definition.LocalizedNameId.str()), definition.Icon.str());
}

void ModifierSimulator::Update()
{
    bool spawned = false;
    for (const auto& [id, unit] : world_->registry.Actors()) {
        for (auto& [name, group] : unit->modifiers) {
            for (ModifierInstance& instance : group) {
                if (!instance.isNew)
                    continue;
                // Cleared before anything is shown, so each instance is presented once. A refresh
                // through ApplyModifier leaves the flag alone and stays silent.
                instance.isNew = false;
                const ModifierDefinition& definition = *instance.definition;
                if (definition.WorldTextOnAdded && definition.LocalizedNameId != "" &&
                    definition.WorldTextDefinition != "")
                    ShowText(*unit, definition);
                tactics_->GetBarks().BarkModifier(*unit, name);
                const fpRect bounds = unit->GetBounds();
                // Effects start at the middle of the unit's bounds: x 10 and width 4 give 12.
                const fpVector2 centre{bounds.x + bounds.width * 0.5f, bounds.y + bounds.height * 0.5f};
                for (const ModifierEffect& entry : definition.OngoingEffects) {
                    Effect* effect =
                        simulator_->GetEntitySimulator().SpawnEffect(centre, 0.0f, entry.Effect.str(), 0.0f, true);
                    if (effect == nullptr)
                        continue;
                    spawned = true;
                    // Without this id DestroyEffects could not find the effect when the modifier
                    // ends. The cast back to unsigned there restores the same value.
                    instance.values.push_back(static_cast<std::int32_t>(effect->id.value));
                    effect->scale = unit->GetActorDefinition().EffectScale;
                    effect->attachedId = unit->id;
                    effect->boneName = entry.Bone;
                    effect->keepWhenFinished = true;
                }
                if (definition.ActivateTutorial != "" && definition.ActivateTutorialInstantly)
                    standIns_->tutorials->ShowTutorialPopupOnActor(definition.ActivateTutorial.str(), *unit);
            }
        }
    }
    // Done once, after the loops over the registry's actors, however many effects were spawned.
    if (spawned)
        simulator_->GetEntitySimulator().ProcessPendingEntities();
}

// An instance loses a round at its own RemoveTime. One that an action can remove also loses a
// round at TurnStart, where its count works as a delay: with 2 rounds, two turn starts bring it to
// 0, and only then does a matching action end it.
void ModifierSimulator::TickModifiers(const std::string& faction, ModifierRemoveTime trigger)
{
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (unit->faction != faction.c_str())
            continue;
        bool lost = false;
        for (auto group = unit->modifiers.begin(); group != unit->modifiers.end();) {
            std::vector<ModifierInstance>& instances = group->second;
            // Walks backwards, so erasing at i moves only instances that were already visited.
            for (std::size_t i = instances.size(); i-- > 0;) {
                ModifierInstance& instance = instances[i];
                const ModifierDefinition& definition = *instance.definition;
                const bool counts = definition.RemoveTime == trigger ||
                                    (trigger == ModifierRemoveTime::TurnStart && HasActionRemoval(definition));
                // An instance that stands at 0 is not counted further, so a modifier defined with
                // 0 rounds does not run out here and stays until something else removes it.
                if (instance.roundsLeft <= 0 || !counts)
                    continue;
                --instance.roundsLeft;
                // A count that reaches 0 through the action delay leaves the instance in place for
                // OnActionPerformed or OnActionDone.
                if (instance.roundsLeft <= 0 && definition.RemoveTime == trigger) {
                    DestroyEffects(instance);
                    instances.erase(instances.begin() + static_cast<std::ptrdiff_t>(i));
                    lost = true;
                }
            }
            if (instances.empty()) {
                // The key is still needed here, so the erase follows. It returns the next group,
                // which is why the loop header does not advance.
                OnModifierRemoved(*unit, group->first);
                group = unit->modifiers.erase(group);
            } else {
                ++group;
            }
        }
        if (lost)
            tactics_->RefreshActions(*unit);
    }
}

void ModifierSimulator::OnActionPerformed(Actor& unit)
{
    const mapped_const_string_ref type = CurrentActionType(unit);
    // Names are copied first because RemoveModifier erases from the map this loop walks through.
    std::vector<std::string> names;
    for (const auto& [name, group] : unit.modifiers) {
        for (const ModifierInstance& instance : group) {
            if (instance.roundsLeft <= 0 && MatchesActionType(instance.definition->RemoveOnActionSelected, type))
                AddUnique(names, name);
        }
    }
    for (const std::string& name : names)
        RemoveModifier(unit, name);
}

void ModifierSimulator::OnActionDone(Actor& unit)
{
    const mapped_const_string_ref type = CurrentActionType(unit);
    std::vector<std::string> removeNames;
    std::vector<std::string> applyNames;
    for (const auto& [name, group] : unit.modifiers) {
        for (const ModifierInstance& instance : group) {
            // While rounds are left, the instance is neither removed by the action nor does it run
            // its MoveDone properties.
            if (instance.roundsLeft > 0)
                continue;
            if (MatchesActionType(instance.definition->RemoveOnActionDone, type))
                AddUnique(removeNames, name);
            if (type == "movement")
                RunTriggerProperties(*instance.definition, unit, ModifierEvent::MoveDone, applyNames);
        }
    }
    FinishRemovals(unit, removeNames, applyNames);
}

void ModifierSimulator::OnActorDone(Actor& unit)
{
    std::vector<std::string> removeNames;
    std::vector<std::string> applyNames;
    for (auto& [name, group] : unit.modifiers) {
        for (ModifierInstance& instance : group) {
            // The count is lowered only for instances that end at ActorDone, since the second test
            // is not reached for others. An instance with 1 round left is marked for removal here
            // and still runs its properties one last time below.
            if (instance.definition->RemoveTime == ModifierRemoveTime::ActorDone && --instance.roundsLeft <= 0)
                AddUnique(removeNames, name);
            RunTriggerProperties(*instance.definition, unit, ModifierEvent::ActorDone, applyNames);
        }
    }
    FinishRemovals(unit, removeNames, applyNames);
}

// The order matters when a name stands in both lists: with a MaxStack of 1, adding first would be
// refused and the removal would then leave nothing. This way the unit ends with one new instance
// at full rounds.
void ModifierSimulator::FinishRemovals(Actor& unit, std::vector<std::string>& removeNames,
                                       std::vector<std::string>& applyNames)
{
    for (const std::string& name : removeNames)
        RemoveModifier(unit, name);
    for (const std::string& name : applyNames)
        AddModifier(unit, name);
}

// Action points and movement change at once, while follow-up modifiers are only noted. Hit points
// are not changed here; they travel as the value of the posted step.
void ModifierSimulator::RunTriggerProperties(const ModifierDefinition& definition, Actor& unit, ModifierEvent trigger,
                                             std::vector<std::string>& applyNames) const
{
    const auto found = definition.EventProperties.find(trigger);
    if (found == definition.EventProperties.end())
        return;
    const PropertyMap& properties = found->second;
    const std::int32_t hitPoints = properties.GetInt("HitPoints", 0);
    if (definition.LocalizedNameId != "" && definition.WorldTextDefinition != "") {
        SequenceActorEffect* step = simulator_->GetSequenceSimulator().PostActorEffectDefault(unit.id, std::string());
        step->name = Localize(definition.LocalizedNameId.str());
        step->worldText = definition.WorldTextDefinition.str();
        step->worldTextArg = definition.Icon.str();
        step->value = hitPoints;
        const GameSession* session = world_->gameSession;
        // The tutorial popup is attached to the step only when the session has persistent data and
        // agrees that it should be shown.
        if (definition.TickTutorial != "" && session != nullptr && session->persistent != nullptr &&
            session->ShouldShowTutorialPopup(definition.TickTutorial.str()))
            step->popup = definition.TickTutorial.str();
    }
    // Added to what is left: 1 point and a property of 2 give 3. A missing property adds 0.
    unit.actionPoints += properties.GetInt("AddRemainingActions", 0);
    // Sets the movement back to the full walk distance, whatever was left of it.
    if (GetBool(properties, "RestoreMovement", false))
        unit.movementLeft = unit.GetActorDefinition().WalkDistance;
    const std::string apply = GetString(properties, "ApplyModifier", std::string());
    // The callers are looping over the unit's modifiers, so adding has to wait for FinishRemovals.
    // Repeated names are kept, so two instances can ask for two follow-ups.
    if (!apply.empty())
        applyNames.push_back(apply);
}

void ModifierSimulator::ShowAttackTexts(Actor& unit)
{
    for (const auto& [name, group] : unit.modifiers) {
        if (group.empty())
            continue;
        // Instances of a group share the definition of their name, so the front one speaks for the
        // stack and one text is shown per name.
        const ModifierDefinition& definition = *group.front().definition;
        if (definition.WorldTextOnAttack && definition.LocalizedNameId != "" && definition.WorldTextDefinition != "")
            ShowText(unit, definition);
    }
}

bool ModifierSimulator::PlayModifierAnimation(Actor& unit)
{
    // The first animation in the map's order wins, and later modifiers are not looked at.
    for (const auto& [name, group] : unit.modifiers) {
        for (const ModifierInstance& instance : group) {
            if (instance.definition->Animation != "") {
                unit.PlayAnimation(instance.definition->Animation.str());
                return true;
            }
        }
    }
    return false;
}

void ModifierSimulator::ApplyModifierInRadius(Actor& source, const std::string& name, bool sameFaction,
                                              float innerDistanceUnits, float radiusUnits)
{
    // The unit's reference point: its position raised to the middle of its body.
    const fpRect body = source.GetBounds();
    const fpVector2 reference{source.GetPosition().x, body.y + body.height * 0.5f};
    std::vector<Entity*> found;
    // The query covers a square with sides of twice the radius around the reference point, so a
    // unit near a corner can be found although it is farther away than the radius.
    tactics_->GetPhysics().GetObjectsInRect(
        ToNumber(CollisionType::Actor),
        {reference.x - radiusUnits, reference.y - radiusUnits, radiusUnits * 2.0f, radiusUnits * 2.0f}, found);
    // The rectangle query may report a unit once per fixture.
    std::sort(found.begin(), found.end());
    // unique drops only neighbouring duplicates, hence the sort before it. Otherwise the same unit
    // could be handled twice.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    const ActionContext context(simulator_, world_, &source);
    for (Entity* entity : found) {
        if (!entity->IsActor())
            continue;
        Actor& unit = static_cast<Actor&>(*entity);
        // With sameFaction set, only units of the source's faction pass; without it, only the
        // others. The source itself is not excluded by this test.
        if (!unit.alerted || (unit.faction == source.faction) != sameFaction)
            continue;
        const fpVector2 offset = unit.GetPosition() - source.GetPosition();
        const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y);
        // With an inner distance of 100, a unit at 80 is taken without a line of fire being
        // evaluated, while one at 150 is skipped if its line is Blocked. Other results let it
        // through.
        if (distance > innerDistanceUnits &&
            standIns_->targeting.EvaluateLineOfFire(source, context, radiusUnits, source.GetTilePosition(), unit,
                                                    unit.GetTilePosition()) == LineOfFire::Blocked)
            continue;
        if (ModifierInstance* instance = ApplyModifier(unit, name))
            instance->value = static_cast<std::int32_t>(source.id.value);
    }
}

} // namespace qrn
