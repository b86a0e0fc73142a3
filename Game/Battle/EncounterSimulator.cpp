#include "Game/Battle/EncounterSimulator.h"

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Game/Battle/BarkSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Generation/PopulationContext.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

TileMap* FindMap(const World& world, Entity::ID id)
{
    Entity* entity = world.registry.Find(id);
    return entity != nullptr && entity->type == EntityType::TileMap ? static_cast<TileMap*>(entity) : nullptr;
}

// Docked at once: no time left, no approach.
void MakeDocked(TileMap& map)
{
    map.Docking = DockingState::Docked;
    map.DockingTimer = 0.0f;
    map.DockingDuration = 0.0f;
}

} // namespace

EncounterSimulator::EncounterSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world)
{
    if (TileMap* ship = FindMap(world, world.playerShipId))
        MakeDocked(*ship);
}

void EncounterSimulator::Update(const FrameTime&)
{
    GameSession* session = world_->gameSession;
    if (session == nullptr)
        return;
    const std::shared_ptr<EncounterRequest> request = session->pendingEncounter;
    if (request != nullptr && !request->Started) {
        request->Started = true;
        session->mapOpen = false;
        session->mapClosed.Raise();
        if (!StartEncounter(request->EncounterName, request->NodeName))
            session->pendingEncounter.reset();
    }
    if (world_->encounterPhase != EncounterState::Docking)
        return;
    const TileMap* ship = FindMap(*world_, world_->enemyShipId);
    if (ship != nullptr && ship->Docking == DockingState::Docked) {
        world_->encounterPhase = EncounterState::Battle;
        // Boarding begins: the crew greets a ship mission.
        if (world_->encounter != nullptr && world_->encounter->MissionType == MissionType::Tolva)
            simulator_->GetTacticsController().GetBarks().BarkMissionStart();
        session->SetGameState(GameState::Tactics);
    }
}

bool EncounterSimulator::StartEncounter(const std::string& name, const std::string& node)
{
    std::shared_ptr<const EncounterDefinition> encounter = TableOf<EncounterDefinition>().GetShared(name);
    if (encounter == nullptr)
        return false;
    if (TileMap* ship = FindMap(*world_, world_->playerShipId))
        MakeDocked(*ship);
    simulator_->GetTileMapSimulator().RemoveDepartingShips();
    world_->encounter = encounter;
    world_->encounterNodeName = node;
    world_->objectives.clear();
    world_->enemiesAlerted = false;

    PopulationContext context(&world_->objectives, world_->GetPlaceRecord(true));
    const float dockTime = encounter->DockedFromStart ? 0.0f : kApproachSeconds;
    TileMap* map =
        simulator_->GetEntitySimulator().PopulateLevel(context, encounter->GeneratorDefinition, dockTime, false);
    if (map == nullptr)
        return true;
    world_->enemyShipId = map->id;
    world_->encounterPhase = EncounterState::Docking;
    if (dockTime > 0.0f)
        world_->PlaySound(mapped_const_string_ref::Intern("docking_ambience"), 1.0f, 1.0f);
    return true;
}

void EncounterSimulator::LeaveEncounter(bool)
{
    world_->encounterPhase = EncounterState::Free;
    if (world_->gameSession != nullptr)
        world_->gameSession->SetGameState(GameState::Roaming);
}

} // namespace qrn
