/*
 * Tracks generator objects through the world's entity events and turns their reach into modifiers
 * on units. Update first rebuilds the list of running generators, then walks the actors, asks
 * IsInRange about each candidate and adds or removes the modifier where the answer differs from
 * what the unit carries. The world's shieldPairs doubles as memory: the pairs of one pass decide
 * in the next which units get the wider reach. A dirty flag forces a last pass when generators
 * stop or vanish, so that leftover modifiers are taken away.
 */
#include "Game/Battle/ProximityModifierSimulator.h"

#include <algorithm>
#include <string>

#include "Game/Battle/ModifierSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/World/Actor.h"
#include "Game/World/GameObject.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

bool IsGenerator(const Entity& entity)
{
    return entity.type == EntityType::GameObject &&
           static_cast<const GameObject&>(entity).GetDefinition().SpecialType == SmartObjectType::ShieldGenerator;
}

std::int32_t IdOf(const Entity& entity)
{
    return static_cast<std::int32_t>(entity.id.value);
}

} // namespace

ProximityModifierSimulator::ProximityModifierSimulator(Simulator& simulator, World& world)
    : simulator_(&simulator), world_(&world)
{
    // Nothing here scans entities that are already registered, so this object must exist before
    // the generators are registered. The lambdas capture this, which is why the connections are
    // kept as a member.
    connections_.push_back(world.onEntityRegistered.Connect([this](Entity& entity) { OnEntityRegistered(entity); }));
    connections_.push_back(world.onEntityUnregistered.Connect([this](Entity& entity) { OnEntityRemoved(entity); }));
}

void ProximityModifierSimulator::OnEntityRegistered(Entity& entity)
{
    if (IsGenerator(entity))
        generators_.push_back(static_cast<GameObject*>(&entity));
}

void ProximityModifierSimulator::OnEntityRemoved(Entity& entity)
{
    if (!IsGenerator(entity))
        return;
    // Both lists hold raw pointers, so the object has to leave them before it is destroyed.
    std::erase(generators_, static_cast<GameObject*>(&entity));
    std::erase(activeGenerators_, static_cast<GameObject*>(&entity));
    // The erase above has already shortened the active list, so the count comparison in Update
    // would miss this loss; the flag makes the pass happen.
    dirty_ = true;
}

void ProximityModifierSimulator::Update()
{
    // Must be read before the clear. If two generators ran and one remains, 1 < 2 sets the flag;
    // with none remaining, the flag is what gets past the early return.
    const std::size_t activeBefore = activeGenerators_.size();
    activeGenerators_.clear();
    for (GameObject* generator : generators_) {
        if (generator->interaction.Active && !world_->IsEntityTileFree(*generator))
            activeGenerators_.push_back(generator);
    }
    // Fewer generators than last time: one more pass takes the shields of the stopped ones away,
    // also when none is left running.
    if (activeGenerators_.size() < activeBefore)
        dirty_ = true;
    // Returning here leaves shieldPairs untouched, which is right because the last pass without
    // active generators already left it empty.
    if (activeGenerators_.empty() && !dirty_)
        return;

    std::vector<Pair>& pairs = world_->shieldPairs;
    // Keeps the last pass's pairs for IsInRange while the world's list is refilled.
    previousPairs_.swap(pairs);
    pairs.clear();
    ModifierSimulator& modifiers = simulator_->GetTacticsController().GetModifiers();
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (unit->faction == world_->playerFactionName.c_str() || !unit->alerted)
            continue;
        const mapped_const_string_ref modifier = unit->GetActorDefinition().ShieldModifier;
        if (modifier.empty())
            continue;
        const std::string name = modifier.str();
        // A unit whose tile counts as free is treated as out of range without asking IsInRange, so
        // it loses the modifier and adds no pairs.
        const bool inRange = !world_->IsEntityTileFree(*unit) && IsInRange(*unit, pairs);
        // Comparing with the present state limits the calls to changes; a unit that stays in range
        // is not given the modifier again.
        const bool has = unit->HasModifier(name);
        if (inRange && !has)
            modifiers.AddModifier(*unit, name);
        else if (!inRange && has)
            modifiers.RemoveModifier(*unit, name);
    }
    // Pairs were gathered unit by unit; sorting orders them by generator id, then unit id.
    std::stable_sort(pairs.begin(), pairs.end());
    // Outside Update this list is empty, so a direct call to IsInRange applies no extra margin.
    previousPairs_.clear();
    dirty_ = false;
}

bool ProximityModifierSimulator::IsInRange(const Actor& unit, std::vector<Pair>& pairs) const
{
    bool result = false;
    const std::int32_t unitId = IdOf(unit);
    // The loop does not stop at the first hit, because each generator in reach must contribute its
    // own pair.
    for (const GameObject* generator : activeGenerators_) {
        const float range = generator->GetDefinition().Range;
        // With range 0 distance plays no part: the binding's target alone counts as in range, and
        // no pair is added.
        if (range == 0.0f) {
            const auto binding = world_->entityBindings.find(IdOf(*generator));
            if (binding != world_->entityBindings.end() && binding->second.targetId == unitId)
                result = true;
            continue;
        }
        const fpVector2 offset = unit.GetCenter() - generator->GetCenter();
        const float distanceSquared = offset.x * offset.x + offset.y * offset.y;
        const Pair pair{IdOf(*generator), unitId};
        float reach = unit.GetActorDefinition().ShieldRangeMultiplier * range;
        // The margin stops a unit at the edge from flickering. With range 300 and multiplier 1, a
        // unit at distance 340 is not picked up (90000 < 115600), but one paired in the last pass
        // is kept (reach 350, 122500 >= 115600).
        if (std::find(previousPairs_.begin(), previousPairs_.end(), pair) != previousPairs_.end())
            reach += kKeepShieldMarginUnits;
        if (reach * reach >= distanceSquared) {
            pairs.push_back(pair);
            result = true;
        }
    }
    return result;
}

} // namespace qrn
