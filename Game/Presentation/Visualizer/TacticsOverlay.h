#pragma once
// The battle's tile overlay on the player's turn: the planned path as glowing strips (walk and run
// parts), the goal marker and the no-shoot icon, the move range's floor lines and boxes, the zone
// markers and the aim gizmo.
#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/LineStrip.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Game/Navigation/MovePath.h"
#include "Game/Physics/FrameTime.h"
#include "Game/Presentation/Visualizer/RangeTiles.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
class AssetHandler;
class Entity;
class SpriteManager;
class TextureHandler;
class TileMap;
class World;
struct PathTreeEntry;
struct RenderContext;

// What the goal marker shows; bit 0 is the run variant.
enum class MarkerKind : std::int32_t
{
    Forbidden = 0,
    Move = 2,
    MoveRun = 3,
    Cover = 4,
    CoverRun = 5,
    Interact = 8,
    InteractRun = 9,
    Melee = 16,
    MeleeRun = 17,
};

// The kind with its run variant when `run` is set.
MarkerKind WithRun(MarkerKind kind, bool run);

// From frame 0 with the time at 0, playing and looping, its children started over.
void StartLooping(Sprite& sprite);

// The slot sprites of one evacuation or trigger zone and the unit icons above its owner.
struct ZoneMarkerSet
{
    std::vector<SpritePtr> slots;
    std::vector<SpritePtr> units;
    bool seen = false;
};

class TacticsOverlay
{
public:
    // Tile size in world units and the anchor grid's spacing.
    static constexpr float kTileWidth = kTileWidthUnits;
    static constexpr float kTileHeight = kTileHeightUnits;

    // Builds the markers from the loaded "UI/ui" sprite set and looks up the path textures
    // (cached only: no GL work, so it may run on the worker that builds the Game). Without the
    // asset handler or the loaded set every sprite stays empty.
    TacticsOverlay(World* world, TextureHandler* textures, AssetHandler* assets = nullptr);
    ~TacticsOverlay();
    TacticsOverlay(const TacticsOverlay&) = delete;
    TacticsOverlay& operator=(const TacticsOverlay&) = delete;

    // ---- TacticsOverlayPath.cpp: the step, the path strips, the goal marker ----
    void Update(const FrameTime& timing);
    void OnMoveRangeChanged() { rangeDirty = true; }
    // Tiles from the unit's tile to the goal.
    void BuildPathLines(const std::vector<iVector2>& tiles);
    iVector2 EntryAnchor(const RangeTile& tile, const iVector2& from, const iVector2& at) const;
    iVector2 ExitAnchor(const RangeTile& a, const RangeTile& b, const iVector2& from, const iVector2& to) const;
    void AddTileRoute(const iVector2& tile, RangeTile& record, const iVector2& fromCell, const iVector2& toCell,
                      bool prevRun);
    // Breadth-first over the tile's anchor graph; from the goal back to the start, empty when
    // the cells do not join.
    std::vector<PathAnchor*> FindAnchorRoute(RangeTile& record, const iVector2& start, const iVector2& goal);
    void AddEdgePiece(std::vector<LinePoint>& line, const iVector2& tile);
    MarkerKind ChooseMarkerKind(const PathTreeEntry& entry) const;
    // Free mode: only the roam's goal marker, placed and animated.
    void UpdateRoamMarker(const Actor& unit, float dt);
    // The strips, the goal marker and the no-shoot icon for the walk's path and interaction target.
    void RebuildPathDisplay(const Actor& unit, const MovePath& path, std::uint32_t target);
    void UpdateNoShootIcon(const Actor& unit, const PathTreeEntry* goalEntry, bool pathNonEmpty, std::uint32_t target);
    // The goal marker's animation and the no-shoot icon's pop, every battle step.
    void AnimatePathMarkers(float dt);
    // The goal marker's point over a goal tile.
    static fpVector2 GoalMarkerPoint(const iVector2& goal);
    // The range tile of the tile, made empty when absent.
    RangeTile& RangeTileAt(const iVector2& tile) { return rangeTiles[tile]; }
    // The world point of an anchor cell of a tile.
    static fpVector2 AnchorPoint(const iVector2& tile, const iVector2& cell);

    // ---- TacticsOverlayRange.cpp: the move range's records ----
    void RebuildRange();
    // Over the tile maps RebuildRange listed; `listed`, when given, is the tree's entry of one of
    // the tile's nodes, taken without a lookup.
    void AddRangeTile(const iVector2& tile, const PathTreeEntry* listed = nullptr);
    void AddRangeShape(const iVector2& tile, bool run, std::int32_t shapes, std::int32_t linkType,
                       const iVector2& linkEnd, const iVector2& c0, const iVector2& c1, const iVector2& c2);
    void AddRangeBoxes(const PathTreeEntry& entry);
    void AddObjectBox(const Entity& object, const PathTreeEntry& entry);

    // ---- TacticsOverlayDraw.cpp: drawing ----
    void Draw(RenderContext& context);
    // The range, the path strips, the boxes and the goal marker show: the player's turn, nothing
    // staged, a unit with an action selected that shows its path.
    bool ShowsPathAndRange() const;
    void DrawRange(RenderContext& context);
    void DrawBoxes(RenderContext& context, const std::unordered_set<std::int32_t>& set, const Texture& corner,
                   const Texture& box);

    // ---- TacticsOverlayMarkers.cpp: zone markers and the aim gizmo ----
    void UpdateZoneMarkers(float dt);
    void UpdateAimGizmo(float dt);

    TextureHandler* textureHandler = nullptr;
    World* world = nullptr;
    std::vector<EventConnection> connections;
    double time = 0.0;
    std::unordered_map<std::int32_t, SpritePtr> markerSprites;
    SpritePtr endMarker;
    SpritePtr noShootIcon;
    SpritePtr aimGizmo;
    bool gizmoActive = false;
    bool gizmoShown = false;
    fpVector2 gizmoPos;
    float gizmoAlpha = 0.0f;
    bool rangeDirty = false;
    MovePath shownPath;
    bool startRun = false;
    bool goalRun = false;
    bool noShootShown = false;
    bool noShootPop = false;
    std::unordered_map<std::uint32_t, ZoneMarkerSet> zoneMarkers;
    RangeTileMap rangeTiles;
    // The battle's tile maps with their origins, listed once per range rebuild.
    struct RangeMap
    {
        const TileMap* map;
        iVector2 origin;
    };
    std::vector<RangeMap> rangeMaps;
    // Scratch of DrawRange: one strip's points.
    std::vector<LinePoint> rangeLine;
    // Scratch of FindAnchorRoute, in the order anchors joined it.
    std::vector<PathAnchor*> anchorOpenSet;
    std::vector<LinePoint> walkLine;
    std::vector<LinePoint> runLine;
    std::vector<LinePoint> startEdgeLine;
    std::vector<LinePoint> endEdgeLine;
    Texture overlayActiveTexture;
    Texture overlayPassiveTexture;
    // Made on the main thread by the renderer's CreateRenderResources; null before.
    std::unique_ptr<ColorTextureOverlay> overlayEffect;
    Texture lineActiveWalk;
    Texture lineActiveRun;
    Texture linePassiveWalk;
    Texture linePassiveRun;
    std::uint32_t shownTarget = 0;
    std::unordered_set<std::int32_t> walkBoxes;
    std::unordered_set<std::int32_t> runBoxes;
    Texture boxActionCorner;
    Texture boxSprintCorner;
    Texture boxAction;
    Texture boxSprint;
    // The loaded "UI/ui" set the markers come from; held so the zone markers can make more.
    std::shared_ptr<SpriteManager> uiSprites;
    // Debug switch "disablePath" of "visualizer": off in play, set only from the debug menus.
    bool disablePath = false;
};

} // namespace qrn
