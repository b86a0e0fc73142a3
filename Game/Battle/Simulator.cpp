#include "Game/Battle/Simulator.h"

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/Battle/ChildSpawnSimulator.h"
#include "Game/Battle/EffectSimulator.h"
#include "Game/Battle/EntitySimulator.h"

namespace qrn {

Simulator::Simulator(World& world, const SimulatorPorts& ports) : world_(&world), ports_(ports)
{
    if (!ports.physics || !ports.tileMaps || !ports.locomotion || !ports.rigidCharacters || !ports.combat ||
        !ports.projectiles || !ports.loot || !ports.scripts || !ports.tactics || !ports.modifiers ||
        !ports.levelBuilding)
        ThrowAssertReleaseError("Simulator: a battle member is missing");
    entities_ = std::make_unique<EntitySimulator>(*this, world);
    childSpawn_ = std::make_unique<ChildSpawnSimulator>(*this, world);
    effects_ = std::make_unique<EffectSimulator>(*this, world);
}

Simulator::~Simulator()
{
    entities_->DestroyAllEntities();
}

void Simulator::ProcessQueues()
{
    entities_->ProcessDestroyQueue();
    entities_->ProcessPendingEntities();
}

void Simulator::Update(const FrameTime& frame)
{
    // The members not built yet keep their places in the order as notes. First the encounter,
    // whose busy flag will hold back everything below.
    ports_.physics->UpdateActiveEntities();
    // The loot member.
    ports_.tileMaps->Update(frame);
    // Combat, tactics and turns.
    ports_.physics->Step(frame);
    // Projectiles and timers, then the first pass over the queues.
    ProcessQueues();
    // Camera, conversations, experience, interaction, evacuation, mission completion, sequences,
    // tips, tutorials, music, event actions, abilities, markers and the crew.
    ports_.tileMaps->UpdateReveal();
    // Missions, scripts, tweens, pointers and rigid characters; children follow the child spawns.
    childSpawn_->Update();
    effects_->Update();
    ProcessQueues();
    ports_.physics->PostStep();
}

} // namespace qrn
