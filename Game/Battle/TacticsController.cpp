#include "Game/Battle/TacticsController.h"

#include <cstdlib>

#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Units and both cover kinds stand in the way of a unit.
constexpr std::uint32_t kOccupantMask = static_cast<std::uint32_t>(
    ToNumber(CollisionType::Actor) | ToNumber(CollisionType::CoverSoft) | ToNumber(CollisionType::CoverHard));
// From this state on a pop-up cover is lowered (nobody near, or a unit on its tile).
constexpr std::int32_t kCoverLowered = 2;

fpRect TileRect(const iVector2& tile)
{
    return fpRect(static_cast<float>(tile.x) * kTileWidthUnits, static_cast<float>(tile.y) * kTileHeightUnits,
                  kTileWidthUnits, kTileHeightUnits);
}

bool IsLive(const Entity& entity)
{
    return entity.destroyState == 0;
}

} // namespace

TacticsController::TacticsController(World& world, PhysicsSimulator& physics) : world_(&world), physics_(&physics) {}

GameObject* TacticsController::GetActorAtTile(const iVector2& tile, const Actor* ignored, bool testBounds)
{
    const fpRect rect = TileRect(tile);
    found_.clear();
    physics_->GetObjectsInRect(kOccupantMask, rect, found_);
    for (Entity* entity : found_) {
        if (entity->type != EntityType::GameObject || !IsLive(*entity))
            continue;
        auto* object = static_cast<GameObject*>(entity);
        if (object->objectState >= kCoverLowered)
            continue;
        fpRect overlap = object->GetBounds();
        const bool onTile =
            object->GetTilePosition() == tile || (testBounds && !object->IsActor() && overlap.Intersect(rect));
        if (!onTile)
            continue;
        if (object->IsActor()) {
            const auto* unit = static_cast<const Actor*>(object);
            if (unit->locomotion.HasPath() || unit == ignored)
                continue;
        }
        return object;
    }
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (unit != ignored && IsLive(*unit) && unit->locomotion.HasPath() && unit->GetTargetTile() == tile)
            return unit;
    }
    return nullptr;
}

bool TacticsController::IsAdjacentEnemy(const Actor& candidate, const Actor& unit, const iVector2& tile)
{
    if (!IsLive(candidate) || candidate.GetActorDefinition().IsFlying || candidate.faction == unit.faction)
        return false;
    const iVector2 at = candidate.GetTilePosition();
    return std::abs(at.x - tile.x) == 1 && std::abs(at.y - tile.y) <= 1;
}

void TacticsController::CollectAdjacentEnemies(std::span<Actor* const> source, const Actor& unit, const iVector2& tile,
                                               std::vector<Entity::ID>& out)
{
    for (const Actor* candidate : source) {
        if (candidate != nullptr && IsAdjacentEnemy(*candidate, unit, tile))
            out.push_back(candidate->id);
    }
}

bool TacticsController::HasAdjacentEnemies(const iVector2& tile, const Actor& unit) const
{
    for (const auto& [id, candidate] : world_->registry.Actors()) {
        if (IsAdjacentEnemy(*candidate, unit, tile))
            return true;
    }
    return false;
}

} // namespace qrn
