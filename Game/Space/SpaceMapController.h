#pragma once
// The space map's hold on the session's territory graph: loading a territory's graph, the map
// bounds the camera stays in, the per-node working fields the searches share, and the node states
// the campaign decides: quest replacements and locks, reputation gates and quest markers.
#include <string>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class AssetHandler;
class SpaceStatusPort;
class SpaceWorld;
class TerritoryDefinition;
struct SpaceMapNode;

class SpaceMapController
{
public:
    // How far the bounds reach beyond the outermost nodes, in map units.
    static constexpr float kBoundsMarginX = 1440.0f;
    static constexpr float kBoundsMarginY = 960.0f;

    // Recounts (without checking gates) whenever the session's progress changes.
    SpaceMapController(SpaceWorld& world, AssetHandler* assets);

    // The territory's graph and exits into the session's map state, then the bounds. An unknown
    // territory takes the first of the table (logged); with none the graph is emptied.
    void LoadTerritoryGraph(const std::string& territory);
    // The nodes' extent from the origin out, widened by the margins, into the world's bounds.
    void UpdateMapBounds();
    // Clears every node's search fields.
    void ResetSearch();
    // Clears every node's reachable flag; with full access also every blocking flag.
    void ClearReachable();

    // Where a ship arrives: the node of that name, else the territory's start node, else the first
    // node; null only for an empty graph.
    SpaceMapNode* FindArrivalNode(const std::string& node, const std::string& startNode) const;

    // Every node's current encounter along completed quest replacements, then its quest lock.
    void RefreshNodes();
    // Each main mission's obtainable reputation into its location's record, the territory's earned
    // and obtainable sums; with updateAchievements the counters, with checkGates a camera tour over
    // the gates the new sum opens and the session's sums. Opened gates stay open.
    void RecountReputation(bool updateAchievements, bool checkGates);
    // Pointers and first camera tours for the available quests; nothing while leaving a territory.
    void UpdateQuestMarkers();
    // The first node named so, or whose encounter or its shared location is so named.
    SpaceMapNode* FindNodeByEncounter(const std::string& name) const;
    // Unit direction along the node's first edge; zero without one.
    fpVector2 GetExitDirection(const SpaceMapNode* node) const;
    // Where a tour starts and returns to: the player ship, else the camera.
    fpVector2 GetShipPosition() const;

    // The debug switch that lets the ship pass every node.
    bool fullAccess = false;
    // The overlay that shows quest pointers; may be null.
    SpaceStatusPort* status = nullptr;

    // The key of a location's campaign record: the encounter's shared location, else its name.
    static std::string LocationOf(const std::string& encounter);
    // The territory of the name, else the table's first (logged); null with an empty table.
    static const TerritoryDefinition* FindTerritoryOrFirst(const std::string& territory);

private:
    SpaceWorld* world_;
    AssetHandler* assets_;
    EventConnection progressChanged_;
};

} // namespace qrn
