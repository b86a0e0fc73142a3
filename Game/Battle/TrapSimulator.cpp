/*
 * Counts rounds for the traps of each tile map and fires those whose delay has been reached.
 * OnNewRound hands each trap that counts to AdvanceTrap, which either posts a camera step through
 * the sequence simulator or fires at once. A posted step is played by Update when it becomes the
 * first unfinished one in the world's queue, and the shot then falls within that step. Both routes
 * end in FireTrap.
 */
#include "Game/Battle/TrapSimulator.h"

#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSceneSteps.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/World/Actor.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {
namespace {

// A trap fires straight down the screen.
const fpVector2 kFireDirection{0.0f, 1.0f};

// The middle of the entity's box; the position is its body's while it has one.
fpVector2 CentreOf(const Entity& entity)
{
    return entity.GetPosition() + entity.boundsOffset + entity.boundsSize * 0.5f;
}

} // namespace

void TrapSimulator::OnNewRound()
{
    for (const auto& [mapId, entity] : world_->registry.View(EntityType::TileMap)) {
        const auto& map = static_cast<const TileMap&>(*entity);
        // A firing may destroy objects; the list itself stays as it is.
        const std::vector<std::int32_t> traps = map.TrapObjectIds;
        for (const std::int32_t id : traps) {
            GameObject* trap = world_->registry.GetGameObject(Entity::ID(static_cast<std::uint32_t>(id)));
            // Under the fog of war a trap does not count.
            if (trap != nullptr && !world_->IsEntityTileFree(*trap))
                AdvanceTrap(*trap);
        }
    }
}

void TrapSimulator::AdvanceTrap(GameObject& trap)
{
    ++trap.trapRound;
    // With a delay of 3 the counter reaches 1 and 2 without effect, then fires at 3 and starts
    // again from 0. A delay of 1 or less fires on each round that counts.
    if (trap.trapRound < trap.GetDefinition().TrapUpdateRoundDelay)
        return;
    if (NeedsTriggerStep(trap))
        simulator_->GetSequenceSimulator().PostTriggerTrap(trap.id);
    else
        FireTrap(trap);
    trap.trapRound = 0;
}

bool TrapSimulator::NeedsTriggerStep(const GameObject& trap) const
{
    const float range = trap.GetDefinition().TrapFocusRange;
    // Written as a negation so that a NaN range is turned away along with zero and negative ones.
    if (!(range > 0.0f))
        return false;
    const fpVector2 centre = CentreOf(trap);
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (unit->faction != world_->playerFactionName.c_str())
            continue;
        const fpVector2 offset = CentreOf(*unit) - centre;
        // Squared lengths spare the square root; a unit exactly at the range still counts.
        if (offset.x * offset.x + offset.y * offset.y <= range * range)
            return true;
    }
    return false;
}

void TrapSimulator::FireTrap(GameObject& trap)
{
    simulator_->GetEntitySimulator().SpawnProjectile(trap.GetPosition(), trap.GetDefinition().TrapProjectile.str(),
                                                     kFireDirection);
}

void TrapSimulator::Update()
{
    Sequence* front = FindFirstUnfinishedStep(world_->sequenceQueue);
    if (front == nullptr || front->key != "triggerTrap")
        return;
    auto& step = static_cast<SequenceTriggerTrap&>(*front);
    const Constants& constants = Constants::GetDefault();
    // The time the camera has spent at the trap.
    const float elapsed = step.camera.linger;
    if (!step.triggered && (elapsed > constants.TrapCameraTriggerTime || step.skip)) {
        // The step holds only an id, so a trap destroyed while the step waited is not found and
        // nothing is fired; the step still runs to its end.
        if (GameObject* trap = world_->registry.GetGameObject(step.trap))
            FireTrap(*trap);
        step.triggered = true;
    }
    const float end = constants.TrapCameraTriggerTime + constants.TrapCameraLingerTime;
    if (elapsed >= end || step.skip)
        step.done = true;
}

} // namespace qrn
