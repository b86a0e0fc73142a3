#pragma once
// The battle member that turns every tile map of the World into one navigation graph, keeps door
// and unit blocking on it, flies ships in and out, and uncovers ships for the player.
#include <cstdint>
#include <functional>
#include <string>

#include <boost/noncopyable.hpp>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Persistence/GameSessionState.h"
#include "Game/World/Entity.h"
#include "Game/World/Graph.h"

namespace qrn {

class Actor;
class Door;
class GameObject;
class GameObjectDefinition;
class TileMap;
class World;

// The player's travel between encounters, as the running game keeps it.
struct ShipTravel
{
    // Units per second.
    float speed = 0.0f;
    // Shows the approach of a docking ship to the presentation.
    float approach = 0.0f;
    // 0 tactics, 1 roaming, 2 none.
    GameState gameState = GameState::Tactics;
};

// What the navigation member asks of the other battle members; a hook left empty is skipped
// (a test that answers false).
struct TileMapHooks
{
    // The interaction member opens or closes a door and locks or unlocks it, with its animation,
    // sound, room links, cells and links; empty: the simulator's own door switch (SetDoorActive).
    std::function<void(Door&, bool open, bool locked)> setDoorActive;
    // The encounter ends with the player leaving it.
    std::function<void(std::int32_t)> leaveEncounter;
    // Whether a crew member aboard the player's ship keeps a docked ship from leaving.
    std::function<bool(const Actor&)> blocksUndocking;
    // Enemies that the player's units now see become alert.
    std::function<void()> alertVisibleEnemies;
    // A unit revealed to the player becomes known to the enemy turn.
    std::function<void(Entity::ID)> revealToEnemies;
    // The units' move ranges are out of date.
    std::function<void()> markRangeDirty;
    // A world event by name ("dock", "undock").
    std::function<void(const std::string&)> sendEvent;
    std::function<void(Entity&)> destroyEntityImmediate;
    std::function<void()> processDestroyQueue;
    // The copies of the map's chains on other maps' bodies go.
    std::function<void(TileMap&)> removeMapChainCopies;
    // Pushes the loose bodies near the view by the force.
    std::function<void(const fpVector2&)> shake;
    // A debug rectangle in world units, kept for the seconds.
    std::function<void(const fpRect&, float)> debugRect;
    // The session's travel fields; null: the simulator keeps its own.
    ShipTravel* travel = nullptr;
};

class TileMapSimulator : public IGraphMap, private boost::noncopyable
{
public:
    // Reads "Game.ShipAcceleration" and "Game.ShipSpeed" once and hands the World a path finder
    // over this simulator, releasing any earlier one.
    explicit TileMapSimulator(World& world, TileMapHooks hooks = {});
    ~TileMapSimulator() override;

    // ---- The graph as the path finder sees it ----
    // The node of the map under the world tile; null off every map and on exterior cells.
    GraphNode* GetNode(const iVector2& tile) override;
    void ResetSearch() override;
    void ResetMarkedSearch() override;

    // ---- Graph building ----
    // Empties every link list, then builds the links of every map that stays.
    void RebuildGraph();
    void ResetNodes(TileMap& map);
    void BuildLinks(TileMap& map);
    // RebuildGraph, then the blocking of every game object (after a saved battle is read).
    void RebuildAll();

    struct DropLanding
    {
        std::int32_t rows = 0;
        GraphNode* node = nullptr; // the empty node when no map holds the landing
    };
    // Falls from the point through air nodes, at most 1000 rows.
    DropLanding FindDropLanding(iVector2 point);

    // ---- Blocking ----
    // The object's node (or the given one): enemy units, doors and hatches.
    void UpdateObjectLinks(GameObject& object, GraphNode* node = nullptr);
    void UpdateActorLinks();
    // The stand-in door switch: sets open and locked and updates the door's cells and links;
    // nothing when the door is already in that state.
    void SetDoorActive(Door& door, bool open, bool locked);

    // ---- Queries ----
    GraphNode* GetEntityNode(const Entity& entity);
    // A negative maximum means unlimited.
    GraphNode* FindFloorNodeBelow(const iVector2& tile, std::int32_t maxRows);
    GraphNode* GetFloorNodeAtPosition(const fpVector2& position);
    // The first ladder-marked node of the 20 rows above; else the node 20 rows up (maybe null).
    GraphNode* FindLadderNodeAbove(const iVector2& tile);
    // The first downward ladder link of the ladder node above the tile.
    Link* FindHatchLink(const iVector2& tile);
    fpRect GetNodeBounds(const GraphNode& node);
    static fpRect GetNodePairBounds(const GraphNode& a, const GraphNode& b);
    // Where a flyer hovers over the tile: raised through plain air, at most its "MinFlyHeight".
    iVector2 GetHoverTile(const GameObjectDefinition& definition, const iVector2& tile);

    // ---- Docking ----
    void Update(float dt);
    // Sends one docked ship away; true when one left.
    bool Undock(bool onlySelfLeaving);
    void ApplyImpact(float strength);
    void SetDockingDoorsOpen(bool open);
    bool AreDockingDoorsOpen() const;
    void RemoveDepartingShips();

    // ---- Fog of war ----
    // The door's cells stop or pass the reveal flood as it is closed or open.
    void SetDoorBlocking(Door& door);
    void UpdateReveal();
    void ResetFog();

    // ---- Used by the node kinds of a tile map ----
    // The node at the world tile, or the empty node.
    GraphNode& NodeOrEmpty(const iVector2& tile);
    // Nodes upwards from this one before the first solid one or one without a kind.
    std::int32_t CountHeadroom(const GraphNode& node);
    // A ladder rung or top one can step off: a fogged floor with a body under it.
    void MakeLadderStep(TileMap& map, GraphNode& node);
    static fpRect GetCellRect(const GraphNode& node);
    static fpRect GetCellRect(const iVector2& cell);
    void DebugRect(const fpRect& rect, float seconds) const;

    World& GetWorld() const { return *world_; }
    const TileMapHooks& GetHooks() const { return hooks_; }
    ShipTravel& GetTravel() { return hooks_.travel != nullptr ? *hooks_.travel : ownTravel_; }
    // Flags 0 everywhere: what the graph building reads where no map has a node.
    GraphNode& GetEmptyNode() { return emptyNode_; }

    float shipAcceleration = 0.0f;
    float shipSpeed = 0.0f;

private:
    void AddLink(GraphNode& from, GraphNode& to, std::int32_t type, std::uint32_t kind);
    void AddGroundLinks(GraphNode& node);
    // The drop from the node over the side cell to the landing, and the jump back up.
    void AddDropLinks(GraphNode& node, const iVector2& from);
    void AddLadderLinks(TileMap& map, GraphNode& node);
    void AddAirLinks(GraphNode& node);

    World* world_;
    TileMapHooks hooks_;
    GraphNode emptyNode_;
    ShipTravel ownTravel_;
};

} // namespace qrn
