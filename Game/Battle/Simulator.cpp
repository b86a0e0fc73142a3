#include "Game/Battle/Simulator.h"

#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/Battle/BattleMembers.h"
#include "Game/Battle/ChildSpawnSimulator.h"
#include "Game/Battle/EffectSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/GameEvents.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

template <class Member>
Member& Require(Member* member, const char* name)
{
    if (member == nullptr)
        ThrowAssertReleaseError(std::string("Simulator: the ") + name + " member is missing");
    return *member;
}

// A member of the running game's record; missing while Init has not run.
template <class Member>
Member& Require(const std::unique_ptr<BattleMembers>& members, std::unique_ptr<Member> BattleMembers::*field,
                const char* name)
{
    return Require(members ? ((*members).*field).get() : nullptr, name);
}

} // namespace

Simulator::Simulator(World& world) : world_(&world) {}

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
    if (entities_)
        entities_->DestroyAllEntities();
}

EntitySimulator& Simulator::GetEntitySimulator() const
{
    return Require(entities_.get(), "entity");
}

ChildSpawnSimulator& Simulator::GetChildSpawnSimulator() const
{
    return Require(childSpawn_.get(), "child-spawn");
}

EffectSimulator& Simulator::GetEffectSimulator() const
{
    return Require(effects_.get(), "effect");
}

PhysicsSimulator& Simulator::GetPhysicsSimulator() const
{
    return Require(members_, &BattleMembers::physics, "physics");
}

TileMapSimulator& Simulator::GetTileMapSimulator() const
{
    return Require(members_, &BattleMembers::tileMaps, "tile-map");
}

TacticsController& Simulator::GetTacticsController() const
{
    return Require(members_, &BattleMembers::tactics, "tactics");
}

LocomotionSimulator& Simulator::GetLocomotionSimulator() const
{
    return Require(members_, &BattleMembers::tactics, "locomotion").GetLocomotion();
}

SequenceSimulator& Simulator::GetSequenceSimulator() const
{
    return Require(members_, &BattleMembers::sequence, "sequence");
}

EncounterSimulator& Simulator::GetEncounterSimulator() const
{
    return Require(members_, &BattleMembers::encounter, "encounter");
}

PatchsetCache& Simulator::GetPatchsetCache() const
{
    if (!members_)
        throw AssertReleaseError("The battle has no patch caches");
    return members_->patches;
}

void Simulator::RefreshCrewAboard()
{
    ProcessQueues();
    if (GameEvents* events = GameEvents::GetInstance())
        events->assetFlushRequested.Raise();
}

void Simulator::ProcessQueues()
{
    entities_->ProcessDestroyQueue();
    entities_->ProcessPendingEntities();
}

void Simulator::UpdateUnits(float dt)
{
    // A unit's motion may remove entities at once, so the list is taken first.
    unitScratch_.clear();
    for (const auto& [id, unit] : world_->registry.Actors())
        unitScratch_.push_back(unit->id);
    for (const Entity::ID id : unitScratch_) {
        Entity* unit = world_->registry.Find(id);
        if (unit != nullptr && unit->IsActor())
            ports_.locomotion->UpdateUnit(dt, static_cast<Actor&>(*unit));
    }
}

void Simulator::UpdateTileMaps(const FrameTime& frame)
{
    GameSession* session = world_->gameSession;
    ShipTravel* travel = members_ ? &members_->travel : nullptr;
    if (session == nullptr || travel == nullptr) {
        ports_.tileMaps->Update(frame);
        return;
    }
    // Ships fly by the session's mode and travel speed; the navigation member hands both back.
    travel->gameState = session->GetGameState();
    travel->speed = session->shipSpeed;
    ports_.tileMaps->Update(frame);
    session->shipSpeed = travel->speed;
    session->travelValue = travel->approach;
}

void Simulator::Update(const FrameTime& frame)
{
    if (!entities_)
        ThrowAssertReleaseError("Simulator: updated before its members were built");
    // The members not built yet keep their places in the order as notes. First the encounter,
    // whose busy flag holds back everything below.
    if (members_ && members_->encounter) {
        members_->encounter->Update(frame);
        if (members_->encounter->IsBusy())
            return;
    }
    ports_.physics->UpdateActiveEntities();
    // The loot member.
    UpdateTileMaps(frame);
    // Combat, then the tactics controller, which moves every unit along its path, then turns.
    if (members_ && members_->tactics) {
        members_->tactics->Update(frame.dt);
        members_->standIns->turn.Update(frame.dt);
    } else {
        UpdateUnits(frame.dt);
    }
    ports_.physics->Step(frame);
    // Projectiles and timers, then the first pass over the queues.
    ProcessQueues();
    // Camera, conversations, experience, interaction, evacuation, mission completion.
    if (members_ && members_->standIns)
        members_->standIns->camera.Update(frame.dt);
    if (members_ && members_->sequence)
        members_->sequence->Update(frame.dt);
    // Tips, tutorials, music, event actions, abilities, markers and the crew.
    ports_.tileMaps->UpdateReveal();
    // Missions, scripts, tweens and pointers.
    ports_.rigidCharacters->UpdateCharacters(frame);
    childSpawn_->Update();
    ports_.rigidCharacters->UpdateChildren(frame);
    effects_->Update();
    ProcessQueues();
    ports_.physics->PostStep();
}

} // namespace qrn
