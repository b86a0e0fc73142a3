// The tile-map visuals: layer records, the shared tile textures of a tileset, and the decorations
// and props the patch layers place.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <box2d/b2_dynamic_tree.h>

#include "Framework/Code/Common/Core/ContentWarning.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/FringeSet.h"
#include "Game/World/TileMap.h"

namespace qrn {

namespace {

// Valid slots run from 1 to this number. Quads of a layer without a visual carry 0.
constexpr std::int32_t kSlotCount = 3;

// A numbered piece name: at least two digits.
std::string PieceName(const char* prefix, int number)
{
    char digits[16];
    // Padding applies only below 10: 7 becomes "07", 12 stays "12" and 123 stays "123". The buffer
    // holds the longest 32-bit int with its sign.
    std::snprintf(digits, sizeof digits, "%02d", number);
    return std::string(prefix) + digits;
}

// The tile index of a name; 0 (the empty tile) when the tileset lacks it.
std::int32_t FindPiece(const Tileset& tileset, const std::string& name)
{
    return tileset.FindTile(mapped_const_string_ref::InternString(name));
}

// Appends the numbered pieces prefix01, prefix02, ... up to the first missing number.
void CollectNumberedPieces(const Tileset& tileset, const TileCoordinateList& list, const char* prefix,
                           std::vector<TileTexture>& out)
{
    // The first gap ends the sequence: with 01, 02 and 04 present, two pieces are collected.
    // kMaxTiles bounds the search even if no number is missing.
    for (int number = 1; number <= static_cast<int>(Tileset::kMaxTiles); ++number) {
        const std::int32_t index = FindPiece(tileset, PieceName(prefix, number));
        if (index <= 0)
            break;
        // Copies an already resolved texture, so ResolveTileTextures must have filled list.tiles
        // before.
        out.push_back(list.tiles[static_cast<std::size_t>(index)]);
    }
}

void TakePiece(const Tileset& tileset, const TileCoordinateList& list, const char* name, TileTexture& out)
{
    // A missing name leaves out untouched. For a new list that is a TileTexture without a physical
    // texture, which BuildLadderSpans skips.
    const std::int32_t index = FindPiece(tileset, name);
    if (index > 0)
        out = list.tiles[static_cast<std::size_t>(index)];
}

// Starts as an inside-out box, so the first rectangle added replaces all four limits without a
// special case.
struct BoundsAccumulator
{
    float minX = std::numeric_limits<float>::infinity();
    float minY = std::numeric_limits<float>::infinity();
    float maxX = -std::numeric_limits<float>::infinity();
    float maxY = -std::numeric_limits<float>::infinity();

    void Add(const fpRect& r)
    {
        minX = std::min(minX, r.x);
        minY = std::min(minY, r.y);
        maxX = std::max(maxX, r.Right());
        maxY = std::max(maxY, r.Bottom());
    }
    // True until something has been added. A rectangle of no width still counts as content: one at
    // x = 5 gives 5 <= 5.
    bool Empty() const { return !(minX <= maxX); }
};

fpVector2 CentreOf(const fpRect& r)
{
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

// The bounds in metres; the tree keeps each proxy fat by its own 0.1 m on every side.
b2AABB ProxyBox(const fpRect& r)
{
    b2AABB box;
    // Both axes are divided by the tile width, never by the tile height, so distances keep their
    // proportions. Whatever queries these trees has to scale its box in the same way.
    box.lowerBound.Set(r.x / kTileWidthUnits, r.y / kTileWidthUnits);
    box.upperBound.Set(r.Right() / kTileWidthUnits, r.Bottom() / kTileWidthUnits);
    return box;
}

void* ProxyData(std::size_t index)
{
    // The index itself travels in the pointer, which must not be dereferenced. Null therefore
    // stands for element 0 and not for missing data.
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(index));
}

// The decoration's transform: the pivot to the origin, scaled, turned, then placed at the position
// and depth (row vectors: the first factor applies first).
fpMatrix4 DecorationTransform(const fpVector2& position, float depth, const fpVector2& pivot, const fpVector2& scale,
                              float rotation)
{
    // Moving the pivot to the origin first makes scale and rotation act around it. With pivot (10,
    // 0), scale 2, no rotation and position (100, 50), the picture point (15, 0) goes to (5, 0),
    // then (10, 0), then (110, 50).
    fpMatrix4 m = fpMatrix4::MakeTranslation({-pivot.x, -pivot.y, 0.0f});
    m = m * fpMatrix4::MakeScale({scale.x, scale.y, 1.0f});
    if (rotation != 0.0f)
        m = m * fpMatrix4::RotationZ(rotation);
    return m * fpMatrix4::MakeTranslation({position.x, position.y, depth});
}

} // namespace

void ResolveTileTexture(TileTexture& out, const std::string& fileName, TextureHandler* textures)
{
    // Cleared first, so each early return leaves a texture with no physical picture, which is what
    // callers test for.
    out = TileTexture{};
    if (fileName.empty() || textures == nullptr)
        return;
    out.texture = textures->GetTexture(fileName);
    const PhysicalTexture* physical = out.texture.physical.get();
    if (physical == nullptr)
        return;
    const fpRect& r = out.texture.rect;
    // The rectangle is in the physical texture's own units, and the scales turn it into texture
    // coordinates. With a uScale of 1/256, a rectangle at x = 64 that is 32 wide runs from 0.25 to
    // 0.375.
    out.uLeft = r.x * physical->uScale;
    out.vTop = r.y * physical->vScale;
    out.uRight = r.Right() * physical->uScale;
    out.vBottom = r.Bottom() * physical->vScale;
}

void ResolveTileTextures(TileCoordinateList& list, const Tileset& tileset, TextureHandler* textures)
{
    // The list mirrors tileset.Tiles index for index, because map cells and FindTile results
    // address it directly. A tile without a picture must keep its place, or all later indices
    // would shift.
    list.tiles.assign(tileset.Tiles.size(), TileTexture{});
    for (std::size_t i = 0; i < tileset.Tiles.size(); ++i) {
        const TileRecord& tile = tileset.Tiles[i];
        ResolveTileTexture(list.tiles[i], tile.File, textures);
        // A tile with no file name is blank on purpose and gives no warning; only a named picture
        // that fails to load does.
        if (textures != nullptr && !tile.File.empty() && !list.tiles[i].texture.physical)
            WarnContent(tileset.Path, "tile '" + tile.Name.str() + "'",
                        "its picture '" + tile.File + "' is missing; the tile draws nothing");
    }
}

// Builds the layer records and their decorations, then registers the visual under the map's id.
// Tile and ladder spans are not built here but in RebuildLayerSpans, which OnHullChanged can reach
// only after this registration.
void Visualizer::CreateTileMapVisual(TileMap& map)
{
    auto visual = std::make_unique<TileMapVisual>();
    visual->tileMap = &map;
    // Chosen before the new visual is registered, so a visual that is about to be replaced under
    // the same id still occupies its slot.
    visual->slot = NextTileMapSlot();
    visual->layers.reserve(map.Layers.size());
    for (std::size_t i = 0; i < map.Layers.size(); ++i) {
        const TileMapLayer& layer = *map.Layers[i];
        TileLayerVisual& record = visual->layers.emplace_back();
        record.tileMap = &map;
        // The raw back pointer stays valid when the unique_ptr is moved into the table, since the
        // object itself does not move.
        record.visual = visual.get();
        record.layerIndex = static_cast<std::int32_t>(i);
        // The map layers of this game carry no hidden flag: every layer is shown.
        record.hidden = false;
        record.active = record.layerIndex == map.ForegroundIndex;
        // Ladders stand on the foreground layer.
        record.hasLadders = record.active && layer.TileSet != nullptr;
        if (layer.TileSet) {
            record.tiles = GetTileCoordinateList(*layer.TileSet);
            if (!layer.TileSet->FringeSet.empty() && services.assets != nullptr)
                record.fringes = services.assets->Get<FringeSet>(
                    mapped_const_string_ref::InternString("Tiles/" + layer.TileSet->FringeSet));
        }
    }
    // Needs the slot and the tileMap pointers set above, as both go into the decorations' vertices
    // or the environment lookup.
    BuildLayerDecorations(*visual);
    tileMapVisuals[map.id.value] = std::move(visual);
}

// Returns the lowest slot not in use: with 1 and 3 taken it gives 2. It reserves nothing; a slot
// counts as taken once its visual is in tileMapVisuals.
std::int32_t Visualizer::NextTileMapSlot() const
{
    bool used[kSlotCount + 1] = {};
    for (const auto& [id, visual] : tileMapVisuals) {
        if (visual->slot >= 1 && visual->slot <= kSlotCount)
            used[visual->slot] = true;
    }
    for (std::int32_t slot = 1; slot <= kSlotCount; ++slot) {
        if (!used[slot])
            return slot;
    }
    // With all slots taken, the new map shares slot 1 with the visual already there.
    return 1;
}

// Layers with the same tileset path share one list. The cache keeps only a weak reference, so the
// list dies with its last user and the next request builds it anew.
std::shared_ptr<TileCoordinateList> Visualizer::GetTileCoordinateList(const Tileset& tileset)
{
    std::weak_ptr<TileCoordinateList>& entry = tileSpriteSets[tileset.Path];
    if (std::shared_ptr<TileCoordinateList> live = entry.lock())
        return live;
    auto list = std::make_shared<TileCoordinateList>();
    // Must come first: the ladder pieces below are copies of entries in list->tiles.
    ResolveTileTextures(*list, tileset, textureHandler);
    CollectNumberedPieces(tileset, *list, "ladder_end_", list->ladderEnds);
    TakePiece(tileset, *list, "ladder_platform", list->ladderPlatform);
    CollectNumberedPieces(tileset, *list, "ladder_mid_", list->ladderMids);
    // The unnumbered name is a fallback, used only if "ladder_mid_01" does not exist. A tileset
    // with both draws the numbered pieces.
    if (list->ladderMids.empty()) {
        const std::int32_t single = FindPiece(tileset, "ladder_mid");
        if (single > 0)
            list->ladderMids.push_back(list->tiles[static_cast<std::size_t>(single)]);
    }
    TakePiece(tileset, *list, "ladder_bottom", list->ladderBottom);
    const std::int32_t solid = FindPiece(tileset, "solid");
    // FindPiece reports a missing name as 0, but 0 is also the empty tile's index in a cell.
    // Turning it into -1 keeps empty cells from being taken for solid ones.
    list->solidIndex = solid > 0 ? solid : -1;
    entry = list;
    return list;
}

// Sorts the decals of each source into still pictures (decorations) and animated props, then
// indexes both by their bounds. The trees are built last because their proxies carry list
// positions, which have to be final.
void Visualizer::BuildLayerDecorations(TileMapVisual& visual)
{
    const float aspect = ViewAspect(services.screenArea ? services.screenArea() : fpRect{});
    for (TileLayerVisual& record : visual.layers) {
        const TileMapLayer& layer = record.Layer();
        BoundsAccumulator accumulated;
        for (const SourceLayer& source : layer.Sources) {
            if (!source.Layer)
                continue;
            const Patchset::Layer& patch = *source.Layer;
            // The placement counts in cells and is converted to units; the decals' positions are
            // relative to this point.
            const fpVector2 base{layer.WorldOffset.x + static_cast<float>(source.Placement.x) * kTileWidthUnits,
                                 layer.WorldOffset.y + static_cast<float>(source.Placement.y) * kTileHeightUnits};
            const auto textureCount = std::count_if(patch.Decals.begin(), patch.Decals.end(),
                                                    [](const auto& d) { return d.Kind == DecalKind::Texture; });
            // Several sources append to the same lists, so the space is reserved on top of what
            // earlier ones added.
            record.decorations.reserve(record.decorations.size() + static_cast<std::size_t>(textureCount));
            record.props.reserve(record.props.size() + patch.Decals.size() - static_cast<std::size_t>(textureCount));
            for (const Patchset::Decal& item : patch.Decals) {
                const fpVector2 position = base + item.Position;
                if (item.Kind == DecalKind::Texture) {
                    if (textureHandler == nullptr)
                        continue;
                    Decoration decoration;
                    const fpMatrix4 m =
                        DecorationTransform(position, patch.Depth, item.Origin, item.Scale, item.Rotation);
                    if (!MakeDecoration(decoration, item.Asset.str(), *textureHandler, item.Id, m, item.Color,
                                        visual.slot, record.hidden, aspect))
                        continue;
                    accumulated.Add(decoration.bounds);
                    // The environment depends on the centre of the finished bounds, which exist
                    // only after MakeDecoration. That is why it is patched into the vertices
                    // afterwards, in the same byte MakeQuad uses.
                    const std::uint8_t environment = GetRoomEnvironment(CentreOf(decoration.bounds), record);
                    for (LightOverlayVertex& v : decoration.quad)
                        v.color2[3] = environment;
                    record.decorations.push_back(std::move(decoration));
                } else if (!record.hidden && ingameEffects) {
                    PropItem prop;
                    prop.depth = patch.Depth;
                    prop.name = item.Asset.str();
                    prop.position = position;
                    prop.scale = item.Scale;
                    prop.rotation = item.Rotation;
                    prop.color = item.Color;
                    prop.hidden = record.hidden;
                    prop.animation = item.Animation.str();
                    // Placed props run their animation over and over, at the placement's pace.
                    prop.mode = PlayMode::Loop;
                    prop.rate = item.TimeScale;
                    Prop made;
                    if (!MakeProp(prop, *ingameEffects, aspect, made))
                        continue;
                    // As with decorations, the bounds that MakeProp worked out decide the room. A
                    // prop that could not be made adds neither an entry nor bounds.
                    made.environment = GetRoomEnvironment(CentreOf(made.bounds), record);
                    accumulated.Add(made.bounds);
                    record.props.push_back(std::move(made));
                }
            }
        }
        // A layer with nothing placed gets no trees, so both pointers can be null. With at least
        // one item both trees exist, though one of them may be empty.
        if (accumulated.Empty())
            continue;
        record.decorationTree = std::make_shared<b2DynamicTree>();
        record.propTree = std::make_shared<b2DynamicTree>();
        for (std::size_t i = 0; i < record.decorations.size(); ++i) {
            const std::int32_t proxy =
                record.decorationTree->CreateProxy(ProxyBox(record.decorations[i].bounds), ProxyData(i));
            // Each entry holds the list position, the kind (0 for a decoration, 1 for a prop) and
            // the proxy id, which is unique only within its own tree.
            record.proxies.push_back({static_cast<std::int32_t>(i), 0, proxy});
        }
        for (std::size_t i = 0; i < record.props.size(); ++i) {
            const std::int32_t proxy = record.propTree->CreateProxy(ProxyBox(record.props[i].bounds), ProxyData(i));
            record.proxies.push_back({static_cast<std::int32_t>(i), 1, proxy});
        }
        // The rebuild takes its root from the existing leaves, so it must not run on a tree
        // without proxies.
        if (!record.decorations.empty())
            record.decorationTree->RebuildBottomUp();
        if (!record.props.empty())
            record.propTree->RebuildBottomUp();
    }
}

// Reads the cell from the map's active layer, whatever layer is passed in; that argument only
// leads to the map. The result is 0 when there is no active layer or it has no cells.
std::uint8_t Visualizer::GetRoomEnvironment(const fpVector2& point, const TileLayerVisual& layer) const
{
    const TileMap& map = *layer.tileMap;
    if (!map.HasActiveLayer())
        return 0;
    const TileMapLayer& active = map.GetActiveLayer();
    if (!active.HasCells())
        return 0;
    return RoomEnvironment(map, active.GetCell(FloorToCell(static_cast<double>(point.x) / kTileWidthUnits),
                                               FloorToCell(static_cast<double>(point.y) / kTileHeightUnits)));
}

} // namespace qrn
