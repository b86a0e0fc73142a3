// The battle root's operations around a level: the player's unit and ship, the start of a level,
// loading a saved battle, and whether the battle is idle enough to be saved.
#include <cmath>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/Battle/BattleMembers.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Generation/PopulationContext.h"
#include "Game/Navigation/WorldMaps.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

bool IsFinite(const fpVector2& point)
{
    return std::isfinite(point.x) && std::isfinite(point.y);
}

} // namespace

bool Simulator::HandleInput(UserInput& input)
{
    // The sequence member only notes skips; movement may take the press.
    GetSequenceSimulator().HandleInput(input);
    // The controller hands skip presses to movement, which may take them.
    return GetTacticsController().HandleInput(input);
}

bool Simulator::IsIdle() const
{
    if (const Sequence* step = FindFirstUnfinishedStep(world_->sequenceQueue)) {
        if (step->key == "spawn" || step->key == "triggerTrap")
            return false;
    }
    if (world_->gameSession != nullptr && world_->gameSession->GetGameState() == GameState::Roaming)
        return true;
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (unit->locomotion.HasPath() || unit->locomotion.IsOnLink())
            return false;
    }
    return true;
}

fpVector2 Simulator::GetPlayerStartPosition() const
{
    const Entity* ship = world_->registry.Find(world_->playerShipId);
    if (ship != nullptr && ship->type == EntityType::TileMap)
        return static_cast<const TileMap&>(*ship).PlayerStartPosition;
    for (TileMap* map : TileMapsOf(*world_)) {
        if (IsFinite(map->PlayerStartPosition))
            return map->PlayerStartPosition;
    }
    return {0.0f, 0.0f};
}

Actor& Simulator::GetOrSpawnDefaultActor()
{
    Entity* current = world_->registry.Find(world_->playerActorId);
    if (current != nullptr && current->IsActor())
        return static_cast<Actor&>(*current);
    const Constants& constants = Constants::GetDefault();
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (unit->GetActorDefinition().Name == constants.Captain) {
            world_->playerActorId = unit->id;
            return *unit;
        }
    }
    EntitySimulator& entities = GetEntitySimulator();
    Actor* made = entities.SpawnActorAt(GetPlayerStartPosition(), constants.Captain.str(), true);
    if (made == nullptr)
        ThrowAssertReleaseError("Captain actor missing: " + constants.Captain.str());
    made->faction = constants.PlayerFaction;
    world_->playerActorId = made->id;
    entities.ProcessPendingEntities();
    return *made;
}

TileMap& Simulator::GetPlayerShip(float dockTime)
{
    Entity* current = world_->registry.Find(world_->playerShipId);
    if (current != nullptr && current->type == EntityType::TileMap)
        return static_cast<TileMap&>(*current);
    const Constants& constants = Constants::GetDefault();
    LevelGenerationSettings settings;
    settings.Name = "ship";
    settings.SpecificPatchset = constants.PlayerShipPatchset;
    settings.SpecificPatch = constants.PlayerShipPatch;
    settings.HullType = constants.PlayerShipHull;
    PopulationContext context(&world_->objectives, nullptr);
    TileMap* ship = GetEntitySimulator().PopulateLevel(context, settings, dockTime, true);
    if (ship == nullptr)
        ThrowAssertReleaseError("Player ship could not be built: " + constants.PlayerShipPatch.str());
    return *ship;
}

void Simulator::FocusCamera(const Actor& unit)
{
    const fpVector2 focus = members_ ? members_->sequenceCamera->GetActorFocusPoint(unit.id) : unit.GetPosition();
    world_->camera.position = focus;
    world_->camera.targetPosition = focus;
}

void Simulator::BeginLevel()
{
    Actor& unit = GetOrSpawnDefaultActor();
    GetPlayerShip(0.0f);
    GetLocomotion().PlaceActor(unit, GetPlayerStartPosition());
    GetScripts().InitPendingScripts();
    FocusCamera(unit);
    if (world_->gameSession != nullptr)
        world_->gameSession->SetGameState(GameState::Roaming);
}

void Simulator::LoadState(InputArchive& archive)
{
    world_->Load(archive);
    GetEntitySimulator().LoadEntities(archive);
    if (const Actor* active = world_->GetActiveActor())
        FocusCamera(*active);
    GameSession* session = world_->gameSession;
    if (session != nullptr && session->mapOpen)
        session->mapOpened.Raise();
}

} // namespace qrn
