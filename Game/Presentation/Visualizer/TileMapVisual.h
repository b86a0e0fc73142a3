#pragma once
// What a tile map (one ship) needs for drawing: per layer its tile textures, fringe pieces, tile
// spans, decorations and props with their culling trees, and the ship's hull.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/Matrix.h"
#include "Framework/Code/Common/Core/ObjectPool.h"
#include "Framework/Code/Common/Effects/AnimationPlayer.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Game/Generation/HullGenerator.h"
#include "Game/Presentation/Visualizer/TextureSpan.h"

class b2DynamicTree;
struct b2AABB;

namespace qrn {

class FringeSet;
class HandledRigidCharacter;
class IngameEffects;
class TextureHandler;
class TileMap;
class TileMapLayer;
class TileMapVisual;
class Tileset;

// A texture with its corners in 0..1 of the physical texture.
struct TileTexture
{
    Texture texture;
    float uLeft = 0.0f;
    float vTop = 0.0f;
    float uRight = 0.0f;
    float vBottom = 0.0f;
};

// The textures of one tileset, shared by every layer that uses it.
struct TileCoordinateList
{
    std::vector<TileTexture> tiles;
    std::vector<TileTexture> ladderEnds;
    TileTexture ladderPlatform;
    std::vector<TileTexture> ladderMids;
    TileTexture ladderBottom;
    // The filler tile; -1 when the tileset has none.
    std::int32_t solidIndex = -1;
};

// One entry per tile of the tileset, each from its file name; without a handler all stay empty.
void ResolveTileTextures(TileCoordinateList& list, const Tileset& tileset, TextureHandler* textures);
// An empty name, or a texture that is not found, keeps an empty Texture and zero corners.
void ResolveTileTexture(TileTexture& out, const std::string& fileName, TextureHandler* textures);

struct Decoration
{
    LightQuad quad;
    Texture texture;
    fpRect bounds;
    std::int32_t tag = 0;
};

struct Prop
{
    std::shared_ptr<HandledRigidCharacter> effect;
    fpVector2 position;
    fpRect bounds;
    std::uint8_t environment = 0;
};

// The light environment of the room a cell word names; 0 when the map has no such room.
std::uint8_t RoomEnvironment(const TileMap& map, std::uint32_t cell);

// The horizontal growth of a culling box for an item at this depth: parallax moves items further
// back across more of the screen.
float DepthMargin(float depth);
// viewAspect: height / width of the first screen view's visible area (0 for a degenerate view).
fpRect GrowByDepth(const fpRect& bounds, float depth, float viewAspect);
// height / width of the area; 0 when either side is not positive, so no vertical margin follows.
float ViewAspect(const fpRect& area);
// How far a layer at this depth shows beyond the view on each side (x) and above and below (y):
// 0.65 x depth across, scaled by the view's height / width upright; a negative depth counts as 0 and
// a view without height gets no vertical margin.
fpVector2 LayerParallaxMargin(float depth, const fpRect& view);

// A texture quad through the matrix (row vectors; its z translation is the depth), with the
// premultiplied colour (halved on a hidden layer) and second colour (slot, 0, 0, 0). False, and
// nothing written, when the texture has no physical texture.
bool MakeDecoration(Decoration& out, const std::string& textureName, TextureHandler& textures, std::int32_t tag,
                    const fpMatrix4& transform, PackedColor color, std::int32_t slot, bool hidden, float viewAspect);

// An animated prop spawned through the in-game effects and posed at the position (tile-map frame).
struct PropItem
{
    float depth = 0.0f;
    std::string name;
    fpVector2 position;
    fpVector2 scale{1.0f, 1.0f};
    float rotation = 0.0f;
    PackedColor color{0xffffffffu};
    bool hidden = false;
    std::string animation;
    PlayMode mode = PlayMode::Loop;
    float rate = 1.0f;
};
// False, and nothing written, when no effect results.
bool MakeProp(const PropItem& item, IngameEffects& effects, float viewAspect, Prop& out);

// The indices stored with the tree's proxies that overlap the box, into out (emptied first; its
// capacity is kept, so steady frames do not allocate).
void QueryTree(const b2DynamicTree& tree, const b2AABB& box, std::vector<std::int32_t>& out);

struct LayerProxy
{
    std::int32_t index = 0;
    std::int32_t kind = 0; // 0 decoration, 1 prop
    std::int32_t proxy = 0;
};

// One layer of a tile map as drawn.
class TileLayerVisual
{
public:
    TileLayerVisual();
    ~TileLayerVisual();
    TileLayerVisual(TileLayerVisual&&) noexcept;
    TileLayerVisual& operator=(TileLayerVisual&&) noexcept;

    const TileMapLayer& Layer() const;

    TileMap* tileMap = nullptr;
    TileMapVisual* visual = nullptr;
    std::int32_t layerIndex = 0;
    bool hidden = false;
    bool active = false;
    std::vector<Decoration> decorations;
    std::vector<Prop> props;
    // Tile and ladder quads, rebuilt on every tile-map event.
    bool hasLadders = false;
    std::vector<TextureSpan> spans;
    std::shared_ptr<BinTree2D> spanTree;
    std::vector<LayerProxy> proxies;
    std::shared_ptr<b2DynamicTree> decorationTree;
    std::shared_ptr<b2DynamicTree> propTree;
    std::shared_ptr<TileCoordinateList> tiles;
    std::shared_ptr<FringeSet> fringes;
};

class TileMapVisual : public PooledObjectThreadSafe
{
public:
    TileMap* tileMap = nullptr;
    std::vector<TileLayerVisual> layers;
    HullVisual hull;
    // 1 to 3: the map's entry in the light overlay's offsets.
    std::int32_t slot = 1;
    bool hullBuilt = false;
    std::uint32_t seed[2] = {0, 0};
};

} // namespace qrn
