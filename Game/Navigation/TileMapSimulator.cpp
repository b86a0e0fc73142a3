/*
 * Answers a path search's node lookups and search resets by handing them on to the World's tile
 * maps. The constructor puts the path finder into the World, built over this object, so graph
 * queries come back here through GetNode.
 */
#include "Game/Navigation/TileMapSimulator.h"

#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Navigation/PathFinder.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

TileMapSimulator::TileMapSimulator(World& world, TileMapHooks hooks) : world_(&world), hooks_(std::move(hooks))
{
    // Without settings (tools, tests) ships neither speed up nor travel.
    if (const SettingsHandler* settings = SettingsHandler::GetInstance()) {
        shipAcceleration = settings->GetFloat("Game.ShipAcceleration");
        shipSpeed = settings->GetFloat("Game.ShipSpeed");
    }
    world_->pathFinder = std::make_shared<PathFinder>(*this);
}

TileMapSimulator::~TileMapSimulator() = default;

GraphNode* TileMapSimulator::GetNode(const iVector2& tile)
{
    TileMap* map = world_->GetTileMapAt(tile);
    return map != nullptr ? map->GetNode(tile) : nullptr;
}

void TileMapSimulator::ResetSearch()
{
    // Search state lives in each map's own SearchGraph while a path may cross several maps, so the
    // reset visits all of them.
    for (const auto& [id, entity] : world_->registry.View(EntityType::TileMap))
        static_cast<TileMap*>(entity)->SearchGraph.ResetSearch();
}

void TileMapSimulator::ResetMarkedSearch()
{
    for (const auto& [id, entity] : world_->registry.View(EntityType::TileMap))
        static_cast<TileMap*>(entity)->SearchGraph.ResetMarkedSearch();
}

void TileMapSimulator::DebugRect(const fpRect& rect, float seconds) const
{
    // Calling an empty std::function throws, so an unset hook has to be tested first.
    if (hooks_.debugRect)
        hooks_.debugRect(rect, seconds);
}

} // namespace qrn
