#include "Game/Battle/SimulatorScriptBattle.h"

#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Game/Battle/Simulator.h"
#include "Game/World/Actor.h"
#include "Game/World/GameObject.h"
#include "Game/World/ShapeObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

SimulatorScriptBattle::SimulatorScriptBattle(Simulator& simulator) : simulator_(simulator) {}

SimulatorScriptBattle::~SimulatorScriptBattle() = default;

World& SimulatorScriptBattle::GetWorld() const
{
    return simulator_.GetWorld();
}

void SimulatorScriptBattle::BuildScriptSystem(TileMap& map)
{
    scripts_.BuildScriptSystem(map);
}

void SimulatorScriptBattle::BindCallbacks(TileMap& map)
{
    if (map.Scripts != nullptr)
        scripts_.BindCallbacks(*map.Scripts);
}

void SimulatorScriptBattle::InitPendingScripts()
{
    scripts_.InitPendingScripts();
}

std::vector<TileMap*> SimulatorScriptBattle::GetTileMaps()
{
    std::vector<TileMap*> maps;
    for (const auto& [id, entity] : GetWorld().registry.View(EntityType::TileMap))
        maps.push_back(static_cast<TileMap*>(entity));
    return maps;
}

Entity* SimulatorScriptBattle::FindPlacedEntity(std::int32_t placementId, std::int32_t levelId, Entity::ID mapId)
{
    for (const auto& [id, entity] : GetWorld().registry.All()) {
        if (entity->sourceKey[0] == placementId && entity->sourceKey[1] == levelId && entity->originMapId == mapId)
            return entity;
    }
    return nullptr;
}

Entity* SimulatorScriptBattle::GetOrSpawnDefaultActor()
{
    return &simulator_.GetOrSpawnDefaultActor();
}

DebugDraw& SimulatorScriptBattle::GetDebugDraw()
{
    if (DebugDraw* view = DebugDraw::GetViewInstance(0))
        return *view;
    if (ownDraw_ == nullptr)
        ownDraw_ = std::make_unique<qrn::DebugDraw>(nullptr, nullptr);
    return *ownDraw_;
}

void SimulatorScriptBattle::ClearShapeOccupiedFlags()
{
    for (const auto& [id, entity] : GetWorld().registry.View(EntityType::ShapeObject))
        static_cast<ShapeObject*>(entity)->occupied = false;
}

void SimulatorScriptBattle::SetEnabled(Entity::ID object, bool enabled, bool)
{
    if (GameObject* found = GetWorld().registry.GetGameObject(object))
        found->interaction.Enabled = enabled;
}

std::optional<std::int32_t> SimulatorScriptBattle::GetActivationCount(Entity::ID object) const
{
    if (const GameObject* found = GetWorld().registry.GetGameObject(object))
        return found->interaction.useCount;
    return std::nullopt;
}

std::int32_t SimulatorScriptBattle::GetRound() const
{
    return GetWorld().roundCounter;
}

namespace {

const ShapeObject* FindShape(const World& world, Entity::ID id)
{
    const Entity* entity = world.registry.Find(id);
    return entity != nullptr && entity->type == EntityType::ShapeObject ? static_cast<const ShapeObject*>(entity)
                                                                        : nullptr;
}

} // namespace

std::optional<fpVector2> SimulatorScriptBattle::GetShapePosition(Entity::ID shape) const
{
    if (const ShapeObject* found = FindShape(GetWorld(), shape))
        return found->GetPosition();
    return std::nullopt;
}

std::optional<bool> SimulatorScriptBattle::IsShapeOccupied(Entity::ID shape) const
{
    if (const ShapeObject* found = FindShape(GetWorld(), shape))
        return found->occupied;
    return std::nullopt;
}

std::optional<fpVector2> SimulatorScriptBattle::GetEntityPosition(Entity::ID entity) const
{
    if (const Entity* found = GetWorld().registry.Find(entity))
        return found->GetPosition();
    return std::nullopt;
}

std::optional<fpRect> SimulatorScriptBattle::GetCollisionBox(Entity::ID entity) const
{
    if (const Entity* found = GetWorld().registry.Find(entity))
        return fpRect(found->boundsOffset.x, found->boundsOffset.y, found->boundsSize.x, found->boundsSize.y);
    return std::nullopt;
}

std::optional<fpVector2> SimulatorScriptBattle::GetHitPoints(Entity::ID object) const
{
    if (const GameObject* found = GetWorld().registry.GetGameObject(object))
        return fpVector2(static_cast<float>(found->hitPoints), static_cast<float>(found->GetDefinition().HitPoints));
    return std::nullopt;
}

std::optional<bool> SimulatorScriptBattle::IsActiveUnitPlayers() const
{
    if (GetWorld().GetActiveActor() == nullptr)
        return std::nullopt;
    return GetWorld().IsPlayerFactionActive();
}

bool SimulatorScriptBattle::IsActiveUnitAiming() const
{
    const Actor* unit = GetWorld().GetActiveActor();
    return unit != nullptr && unit->aimFlag;
}

std::optional<fpVector2> SimulatorScriptBattle::GetActiveUnitPosition() const
{
    if (const Actor* unit = GetWorld().GetActiveActor())
        return unit->GetPosition();
    return std::nullopt;
}

fpRect SimulatorScriptBattle::GetVisibleRect() const
{
    return GetWorld().camera.visibleRect;
}

ScriptCameraShake SimulatorScriptBattle::GetCameraShake() const
{
    const CameraShake& shake = GetWorld().camera.shake;
    return {shake.shakeEasing, shake.shakeDuration, shake.shakeRemaining, shake.shakeStrength};
}

void SimulatorScriptBattle::SetCameraShake(const ScriptCameraShake& shake)
{
    CameraShake& target = GetWorld().camera.shake;
    target.shakeEasing = shake.easing;
    target.shakeDuration = shake.totalTime;
    target.shakeRemaining = shake.timeLeft;
    target.shakeStrength = shake.strength;
}

} // namespace qrn
