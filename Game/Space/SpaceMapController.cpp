#include "Game/Space/SpaceMapController.h"

#include <algorithm>

#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/SpaceMapState.h"
#include "Game/Space/SpaceMapGraph.h"
#include "Game/Space/SpaceWorld.h"

namespace qrn {

SpaceMapController::SpaceMapController(SpaceWorld& world, AssetHandler* assets) : world_(&world), assets_(assets) {}

const TerritoryDefinition* SpaceMapController::FindTerritoryOrFirst(const std::string& territory)
{
    if (const TerritoryDefinition* found = TerritoryDefinition::Find(territory))
        return found;
    const DefinitionTable<TerritoryDefinition>& table = TableOf<TerritoryDefinition>();
    LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
            "Territories: no territory '" + territory + "'; " +
                (table.size() > 0 ? "the first one, '" + table.At(0).Name.str() + "', is used" : "none to use"));
    return table.size() > 0 ? &table.At(0) : nullptr;
}

void SpaceMapController::LoadTerritoryGraph(const std::string& territory)
{
    SpaceMapState& map = world_->session->spaceMap;
    const TerritoryDefinition* definition = FindTerritoryOrFirst(territory);
    if (definition == nullptr || assets_ == nullptr) {
        map.Clear();
    } else {
        SpaceMapGraph::LoadTerritory(map, definition->Map.str(), *assets_);
        map.BuildExits(definition->ExitDestinations);
    }
    UpdateMapBounds();
}

SpaceMapNode* SpaceMapController::FindArrivalNode(const std::string& node, const std::string& startNode) const
{
    SpaceMapState& map = world_->session->spaceMap;
    if (SpaceMapNode* named = map.FindNodeByName(node))
        return named;
    if (SpaceMapNode* start = map.FindNodeByName(startNode))
        return start;
    return map.GetNodes().empty() ? nullptr : &map.GetNodes().front();
}

void SpaceMapController::UpdateMapBounds()
{
    fpVector2 low;
    fpVector2 high;
    for (const SpaceMapNode& node : world_->session->spaceMap.GetNodes()) {
        low = fpVector2(std::min(low.x, node.position.x), std::min(low.y, node.position.y));
        high = fpVector2(std::max(high.x, node.position.x), std::max(high.y, node.position.y));
    }
    world_->bounds = fpRect(low.x - kBoundsMarginX, low.y - kBoundsMarginY, high.x - low.x + 2.0f * kBoundsMarginX,
                            high.y - low.y + 2.0f * kBoundsMarginY);
}

void SpaceMapController::ResetSearch()
{
    for (SpaceMapNode& node : world_->session->spaceMap.GetNodes()) {
        node.searchPrevious = nullptr;
        node.searchCost = 0.0f;
        node.searchClosed = false;
    }
}

void SpaceMapController::ClearReachable()
{
    for (SpaceMapNode& node : world_->session->spaceMap.GetNodes()) {
        node.reachable = false;
        if (fullAccess)
            node.blocking = false;
    }
}

} // namespace qrn
