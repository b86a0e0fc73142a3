#pragma once
// One ship of a battle: an entity of type TileMap with its cell layers, search graph, rooms, zones,
// player starts, script graph, docking state and hull.
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Framework/Code/Common/Engine/Script/ScriptSystem.h"
#include "Game/World/Entity.h"
#include "Game/World/Graph.h"
#include "Game/World/PlayerStart.h"
#include "Game/World/RoomInfo.h"
#include "Game/World/TileMapLayer.h"
#include "Game/World/TileMapZone.h"

namespace qrn {

class HullDefinition;
class TileMapSimulator;

#define QRN_DOCKING_STATE_WORDS(X)                                                                                     \
    X(Docking, 0, nullptr)                                                                                             \
    X(Docked, 1, nullptr)                                                                                              \
    X(Undocking, 2, nullptr)
QRN_VOCABULARY(DockingState, int32_t, QRN_DOCKING_STATE_WORDS)

// Where a ray met a matching cell.
struct RayCastHit
{
    fpVector2 point; // world
    fpVector2 normal;
    std::int32_t column = 0; // foreground layer cell
    std::int32_t row = 0;
    float remaining = 0.0f; // the ray's length minus the distance travelled to the hit
    std::uint32_t cell = 0;
};

// A script entity of a placed patch layer, waiting for the map's script system.
struct TileMapScriptEntity
{
    std::shared_ptr<const Patchset::ScriptEntity> Script; // keeps its patch layer alive
    fpVector2 Offset;                                     // world offset of the placement
    std::int32_t RoomNumber = 0;
    std::int32_t Id = 0;
};

// Tiles ordered by row, then column.
struct TileOrder
{
    bool operator()(const iVector2& a, const iVector2& b) const { return a.y != b.y ? a.y < b.y : a.x < b.x; }
};

class TileMap : public Entity
{
public:
    // Cell bits that keep a room's cell from being blocked: outside, blocked, stops projectiles,
    // closed door.
    static constexpr std::uint32_t kDefaultRoomBlockMask = 0x06030000;

    TileMap();
    ~TileMap() override;

    void Write(OutputArchive& archive) const override;
    void Read(InputArchive& archive) override;

    // Sizes the graph to the foreground layer and gives it fresh nodes.
    void BuildGraph();
    // The foreground layer; the index must be valid.
    TileMapLayer& GetActiveLayer();
    const TileMapLayer& GetActiveLayer() const;
    bool HasActiveLayer() const;
    // Reference position minus the map's position.
    fpVector2 GetOffset() const;
    // The tile of the map's own origin.
    iVector2 GetOriginTile() const { return GetTilePosition(); }

    // Node kinds, headroom, ladder marks and no-fly air of the graph, after the exterior and the
    // cells revealed from the start; the map's entities must exist.
    void UpdateFlightData(TileMapSimulator& simulator);
    // The flight data between the reveal set-up and the node fog: kinds, rooms, headroom, fog
    // bits, ladders and no-fly zones.
    void UpdateNodeKinds(TileMapSimulator& simulator);
    // The solid-for-physics bit on the cell under the local cell, so a ladder top carries a body.
    void MarkPlatformBelow(const iVector2& local);
    // Exterior cells, hull holes and rooms without fog are known from the start.
    void InitializeReveal();
    // Queues the neighbours above, left, right and below the local cell that the mask lets in.
    void QueueRevealNeighbours(const iVector2& local);
    // Clears the fog bit of standable nodes on or under known cells.
    void UpdateNodeFog();

    // Queries over the foreground layer and the graph; none changes or allocates anything.
    GraphNode* GetNodeAtPosition(const fpVector2& p);
    GraphNode* GetNode(const iVector2& tile);
    // The same with the map's origin tile worked out already.
    const GraphNode* GetNode(const iVector2& tile, const iVector2& origin) const;
    const GraphNode* FindFloorNodeBelow(const iVector2& tile, std::int32_t maxRows) const;
    std::uint32_t GetLayerFlags(const iVector2& tile) const;
    // The same for a caller that has the map's origin tile already.
    std::uint32_t GetLayerFlags(const iVector2& tile, const iVector2& origin) const;
    // Whether the grid at the origin covers the tile inside the ship; `cell` gets the tile's
    // foreground flags when the grid covers it.
    bool CoversTile(const iVector2& tile, const iVector2& origin, std::uint32_t& cell) const;
    // The active layer's cell at a world tile (offset 0 without a layer); far tiles stay outside the grid.
    iVector2 GetLayerCell(const iVector2& tile) const;
    std::int32_t GetRoomIndex(const iVector2& tile) const;
    // Null when the map has no room of the cell's index.
    const RoomInfo* GetRoomAt(const iVector2& tile) const;
    bool OverlapsRect(const fpRect& rect, std::uint32_t mask, bool exact) const;
    // d a unit vector, length in world units. NaN in any input misses.
    bool RayCast(const fpVector2& d, const fpVector2& s, float length, std::uint32_t mask, RayCastHit& hit) const;

    std::vector<std::shared_ptr<TileMapLayer>> Layers;
    std::int32_t ForegroundIndex = -1;
    fpVector2 ForegroundOffset; // not saved
    Graph SearchGraph;
    std::shared_ptr<ScriptSystem> Scripts;
    // Docking: seconds left of the motion (negative while departing), its length, the state, where
    // the ship comes from and where it docks, whether the "dock" event was sent, whether it leaves
    // on its own once docked, and where it is now while it flies.
    float DockingTimer = 0.0f;
    float DockingDuration = 0.0f;
    DockingState Docking = DockingState::Docking;
    fpVector2 DockingStart;
    fpVector2 DockingEnd;
    std::int32_t DockCuePlayed = 0;
    bool UndockRequested = false;
    fpVector2 ReferencePosition;
    // The box of the foreground cells that show a tile, in the map's frame; zero until the
    // battle camera computes it. Not saved.
    fpRect ContentRect;
    iVector2 ExitTile{-1, -1};
    std::int32_t PlayerShipPair[2] = {0, 0};
    fpVector2 PlayerStartPosition{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    std::unordered_map<std::string, std::int32_t> NamedEntities;
    std::vector<RoomInfo> Rooms;
    std::vector<TileMapZone> Zones;
    std::vector<std::int32_t> TrapObjectIds;
    // Also the reveal mask: cells with any of these bits neither take nor pass on the reveal.
    std::uint32_t RoomBlockMask = kDefaultRoomBlockMask;
    // Local cells waiting for the reveal flood, taken last first; not saved.
    std::vector<iVector2> RevealQueue;
    // Set when the flood reveals a cell; the minimap clears it after redrawing. Not saved.
    bool RevealChanged = false;
    const HullDefinition* Hull = nullptr;
    bool ScriptsPending = true; // not saved
    bool BuildFlag = true;      // not saved
    std::int32_t ShopCounter = 0;
    std::int32_t HighestSpawnPriority = std::numeric_limits<std::int32_t>::min();
    std::vector<PlayerStart> PlayerStarts;
    // Made by the level builder; not saved.
    std::vector<TileMapScriptEntity> ScriptEntities;
    std::set<iVector2, TileOrder> DoorTiles;
};

} // namespace qrn
