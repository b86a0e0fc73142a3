/*
 * Turns generation settings into the layers of a tile map. Build takes one of two paths: a single
 * named patch copied layer by layer, or a random layout in which each room draws a patch whose
 * layers are merged into layers spanning the map. Both copy tiles with BlitLayer, note in Sources
 * where each patch layer went, and need a foreground layer before BuildRooms runs. A tileset that
 * isn't loaded only costs its layer, but the first one is remembered in missingTileset_ to explain
 * a missing foreground. Patches, decks and deck layers are drawn from random_, so the order of the
 * loops is part of the result.
 */
#include "Game/Generation/LevelBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <unordered_map>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/ContentWarning.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/HullDefinition.h"
#include "Game/Definitions/Battle/MaterialDefinition.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Generation/LayoutGenerator.h"
#include "Game/Generation/ShuffleDeck.h"
#include "Game/World/CellWord.h"
#include "Game/World/Entity.h"
#include "Game/World/TileMap.h"

namespace qrn {

namespace {

constexpr const char* kLightPrefix = "Light";
// Layers of depths closer than this share a map layer.
constexpr float kDepthTolerance = 0.00001f;

bool IsLightLayer(const Patchset::Layer& layer)
{
    // Only the start of the name counts and case matters: "Light2" and "Lighthouse" are lights,
    // "light" and "BackLight" are not.
    return layer.Name.rfind(kLightPrefix, 0) == 0;
}

std::string PatchLabel(const Patchset::Patch& patch)
{
    return (patch.Owner != nullptr ? patch.Owner->Path : std::string()) + ": patch '" + patch.Name + "'";
}

// Where the patch's tiles are anchored: the offset of its last depth-0 layer that is not a light.
iVector2 PatchAnchor(const Patchset::Patch& patch)
{
    // Searched from the back, the same direction in which BuildRandomLayout copies the layers.
    // Without such a layer the patch is anchored at its own origin.
    for (auto it = patch.Layers.rbegin(); it != patch.Layers.rend(); ++it) {
        if ((*it)->Depth == 0.0f && !IsLightLayer(**it))
            return (*it)->TileOffset;
    }
    return {0, 0};
}

// The layer position each "Deck" group of the patch uses this time; groups are drawn in the order
// their first layer is met from the last layer.
std::unordered_map<std::string, std::size_t> ChooseDeckLayers(const Patchset::Patch& patch, Random& random)
{
    // A vector rather than a hash map, because the groups are drawn in this order and the order of
    // a hash map isn't fixed.
    std::vector<std::pair<std::string, std::vector<std::size_t>>> groups;
    for (std::size_t p = patch.Layers.size(); p-- > 0;) {
        const std::string& deck = patch.Layers[p]->Deck;
        if (deck.empty())
            continue;
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == deck; });
        if (group == groups.end()) {
            groups.emplace_back(deck, std::vector<std::size_t>());
            group = groups.end() - 1;
        }
        group->second.push_back(p);
    }
    std::unordered_map<std::string, std::size_t> chosen;
    for (const auto& [deck, positions] : groups) {
        const std::uint64_t r = random.NextUInt();
        // Scales a 32-bit number to a position without a modulo: for 3 layers, r = 0x80000000
        // gives 1.5, cut to 1, and the largest r still gives 2. A group with a single layer uses
        // up a draw as well.
        chosen[deck] = positions[static_cast<std::size_t>((r * positions.size()) >> 32)];
    }
    return chosen;
}

// A patch-entity property that names a definition, on the entities that use it (any, or those of one
// definition): a misspelt name would throw, or spawn nothing, halfway through the population.
struct NamedProperty
{
    const char* property;
    const char* onDefinition; // null: every entity
    const char* kind;
    bool (*known)(const std::string& name);
};

// One row per check; an entity is held against every row, so a "crew" entity has both its Weapon
// and its Actor tested. An Actor property on another definition is not looked at.
const NamedProperty kNamedProperties[] = {
    {"Weapon", nullptr, "Weapon", [](const std::string& name) { return TableOf<WeaponDefinition>().Contains(name); }},
    {"Actor", "crew", "Actor", [](const std::string& name) { return TableOf<ActorDefinition>().Contains(name); }},
    {"Effect", "effect", "Effect", [](const std::string& name) { return TableOf<EffectDefinition>().Contains(name); }},
};

// Throws at the first unknown name. Both build paths call it before they copy anything from the
// patch. A property that is absent or empty passes.
void CheckNamedProperties(const Patchset::Patch& patch)
{
    for (const std::shared_ptr<Patchset::Layer>& layer : patch.Layers) {
        for (const Patchset::Entity& entity : layer->Entities) {
            for (const NamedProperty& row : kNamedProperties) {
                if (row.onDefinition != nullptr && entity.Definition != row.onDefinition)
                    continue;
                const auto found = entity.Properties.find(row.property);
                if (found == entity.Properties.end())
                    continue;
                const std::string value = found->second.ToString();
                if (!value.empty() && !row.known(value))
                    ThrowAssertReleaseError(PatchLabel(patch) + " layer '" + layer->Name + "' entity '" + entity.Name +
                                            "' (" + entity.Definition.str() + "): property '" + row.property +
                                            "' value '" + value + "' names no " + row.kind + " definition");
            }
        }
    }
}

bool SameTileset(const TileMapLayer& layer, const std::string& tileset)
{
    // A patch layer without a tileset matches map layers that have none, so layers without tiles
    // can share a map layer too.
    if (tileset.empty())
        return layer.TileSet == nullptr || layer.TileSet->Path.empty();
    return layer.TileSet != nullptr && layer.TileSet->Path == tileset;
}

} // namespace

LevelBuilder::LevelBuilder(PatchsetCache& patches, const TilesetTable& tilesets, Random& random)
    : patches_(patches), tilesets_(tilesets), random_(random)
{}

// Null when the tileset isn't loaded, and callers then leave the layer out. A tile whose material
// is unknown only causes a warning; the tileset is still used.
std::shared_ptr<Tileset> LevelBuilder::FindTileset(const Patchset::Layer& layer, const std::string& source)
{
    const auto found = tilesets_.find(layer.Tileset);
    if (found != tilesets_.end()) {
        for (const TileRecord& tile : found->second->Tiles) {
            if (!tile.Material.empty() && TableOf<MaterialDefinition>().Find(tile.Material.c_str()) == nullptr)
                WarnContent(found->second->Path, "tile '" + tile.Name.str() + "'",
                            "Material '" + tile.Material.str() +
                                "' has no material definition; the tile stops no projectiles");
        }
        return found->second;
    }
    const std::string line = source + " layer '" + layer.Name + "': tileset '" + layer.Tileset + "' is not loaded";
    LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
            "Patchsets: " + line + "; the layer's tiles are left out");
    // Only the first failure is kept, for the message in RequireForeground.
    if (missingTileset_.empty())
        missingTileset_ = line;
    return nullptr;
}

void LevelBuilder::RequireForeground(const TileMap& map, const std::string& what) const
{
    // A negative index means no tile layer of depth 0 was added. This has to be checked before the
    // active layer is used, and the message names the first tileset that wasn't loaded, if there
    // was one.
    if (map.ForegroundIndex < 0)
        ThrowAssertReleaseError("Level has no tile layer of depth 0: " + what +
                                (missingTileset_.empty() ? std::string() : " (" + missingTileset_ + ")"));
}

void LevelBuilder::Build(std::vector<PlacedEntity>& entities, const LevelGenerationSettings& settings, TileMap& map)
{
    // Clears what an earlier build on the same builder left behind, so its tileset isn't blamed
    // for a failure in this one.
    missingTileset_.clear();
    map.Hull = TableOf<HullDefinition>().Find(settings.HullType.c_str());
    if (!settings.SpecificPatchset.empty())
        BuildSpecificPatch(entities, settings, map);
    else
        BuildRandomLayout(entities, settings, map);
    // Goes last, since it replaces the layer in every Sources entry and would miss entries added
    // afterwards.
    KeepSavedParts(map);
}

void LevelBuilder::KeepSavedParts(TileMap& map)
{
    // One record per patch layer, so placements of the same layer still share it, as a load of
    // the saved map would have them.
    std::unordered_map<const Patchset::Layer*, std::shared_ptr<Patchset::Layer>> parts;
    for (const std::shared_ptr<TileMapLayer>& layer : map.Layers) {
        for (SourceLayer& source : layer->Sources) {
            if (source.Layer == nullptr)
                continue;
            std::shared_ptr<Patchset::Layer>& part = parts[source.Layer.get()];
            // The first entry that refers to a patch layer creates the saved part and later ones
            // reuse it: a layer placed in three rooms ends up as three entries sharing one part.
            if (part == nullptr)
                part = source.Layer->SavedPart();
            source.Layer = part;
        }
    }
}

// Copies the layer's tiles into the target with its top left cell at offset. It stops with false
// at the first cell that falls outside the target, and cells written before that stay. A false
// result therefore means partly copied, not untouched.
bool LevelBuilder::BlitLayer(const Patchset::Layer& layer, TileMapLayer& target, iVector2 offset,
                             const std::string& source)
{
    const Tileset* tileset = target.TileSet.get();
    bool reported = false;
    for (std::int32_t j = 0; j < layer.MapSize.y; ++j) {
        for (std::int32_t i = 0; i < layer.MapSize.x; ++i) {
            const std::int32_t column = offset.x + i;
            const std::int32_t row = offset.y + j;
            // The test for cells also guards the tileset pointer, which is first used further
            // down.
            if (column < 0 || row < 0 || column >= target.Width || row >= target.Height || !target.HasCells())
                return false;
            const std::uint8_t b = layer.GetTile(i, j);
            // The tile byte is an index into the layer's mappings. One without a mapping is logged
            // once per call, not once per cell, and leaves the target cell alone.
            if (b >= layer.Mappings.size()) {
                if (!reported) {
                    LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
                            "Patchsets: " + source + " layer '" + layer.Name + "': tile " + std::to_string(b) +
                                " has no mapping (" + std::to_string(layer.Mappings.size()) +
                                " mappings); its cells are left as they were");
                    reported = true;
                }
                continue;
            }
            const Patchset::TileMapping& mapping = layer.Mappings[b];
            // Mappings name tiles rather than number them, so the name is looked up in the
            // target's tileset. A name it doesn't know leaves the cell as it was.
            const std::int32_t* index = tileset->NameIndex.find_value(mapping.Name);
            if (index == nullptr || *index < 0 || static_cast<std::size_t>(*index) >= tileset->Tiles.size())
                continue;
            target.CellAt(column, row) =
                ComposeCellWord(tileset->Tiles[static_cast<std::size_t>(*index)], mapping.FlipX, mapping.FlipY);
        }
    }
    return true;
}

// Each patch layer becomes a map layer of its own, in patch order, with no merging, no choice
// among decks and no test for portals. A patch that isn't found adds no layers, so
// RequireForeground reports it under its name.
void LevelBuilder::BuildSpecificPatch(std::vector<PlacedEntity>& entities, const LevelGenerationSettings& settings,
                                      TileMap& map)
{
    const std::string what = std::string(settings.SpecificPatchset.c_str()) + "/" + settings.SpecificPatch.c_str();
    const PatchsetCache::PatchRef patch =
        patches_.FindPatch(settings.SpecificPatchset.c_str(), settings.SpecificPatch.c_str());
    if (patch != nullptr) {
        CheckNamedProperties(*patch);
        const std::string label = PatchLabel(*patch);
        for (const std::shared_ptr<Patchset::Layer>& source : patch->Layers) {
            auto layer = std::make_shared<TileMapLayer>();
            layer->Depth = source->Depth;
            layer->WorldOffset = {static_cast<float>(source->TileOffset.x) * kTileWidthUnits,
                                  static_cast<float>(source->TileOffset.y) * kTileHeightUnits};
            layer->CellOffset = source->TileOffset;
            layer->Light = IsLightLayer(*source);
            layer->Sources.push_back({source, 0, {0, 0}, ToNumber(RoomType::MainRoute), patch->Name});
            if (source->Tiles) {
                std::shared_ptr<Tileset> tileset = FindTileset(*source, label);
                // Drops the whole layer, its Sources entry included, since it hasn't been added to
                // the map yet.
                if (tileset == nullptr)
                    continue;
                layer->SetCells(std::move(tileset), source->MapSize.x, source->MapSize.y);
                BlitLayer(*source, *layer, {0, 0}, label);
                // The layer is appended just below, so the current count is its index. With
                // several tile layers of depth 0 the last one wins, whereas a random layout keeps
                // the first.
                if (source->Depth == 0.0f)
                    map.ForegroundIndex = static_cast<std::int32_t>(map.Layers.size());
            }
            map.Layers.push_back(std::move(layer));
        }
    }
    RequireForeground(map, what);
    BuildRooms(settings, entities, map);

    const TileMapLayer& active = map.GetActiveLayer();
    // Both offsets are copied because the loop below shifts the active layer too; read through the
    // reference, they would be 0 for every layer after it.
    const fpVector2 worldOffset = active.WorldOffset;
    const iVector2 cellOffset = active.CellOffset;
    map.ForegroundOffset = worldOffset;
    for (const std::shared_ptr<TileMapLayer>& layer : map.Layers) {
        // Makes the active layer the origin: with its cell offset at 4, a layer at 6 moves to 2
        // and the active one to 0. BuildRooms has run by then and works with the offsets before
        // the shift.
        layer->WorldOffset = layer->WorldOffset - worldOffset;
        layer->CellOffset = layer->CellOffset - cellOffset;
    }
}

void LevelBuilder::BuildRandomLayout(std::vector<PlacedEntity>& entities, const LevelGenerationSettings& settings,
                                     TileMap& map)
{
    std::vector<PlacedRoom> rooms;
    LayoutGenerator(settings, random_).Generate(rooms);

    std::vector<std::size_t> order(rooms.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Sorts positions, not rooms, because room.index must go on matching the list. Rooms of higher
    // priority are copied later and overwrite shared cells; equal priorities keep placement order.
    // Priorities 2, 0, 2 give the order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [&rooms](std::size_t a, std::size_t b) {
        return rooms[a].templ->Priority < rooms[b].templ->Priority;
    });

    // The extra column and row leave space for a patch that is one tile larger than its blocks,
    // even at the right and lower border.
    const std::int32_t width = kTilesPerBlock * settings.OuterSize.x + 1;
    const std::int32_t height = kTilesPerBlock * settings.OuterSize.y + 1;
    const std::string group = settings.PatchsetGroup.c_str();
    // One deck per template name for the whole map, so rooms of the same template go on drawing
    // from the same deck.
    std::unordered_map<mapped_const_string_ref, std::shared_ptr<ShuffleDeck<PatchsetCache::PatchRef>>> decks;

    for (const std::size_t roomIndex : order) {
        const PlacedRoom& room = rooms[roomIndex];
        std::shared_ptr<ShuffleDeck<PatchsetCache::PatchRef>>& deck = decks[room.templ->Name];
        if (deck == nullptr) {
            patches_.LoadAll(group);
            if (const PatchsetCache::PatchList* list = patches_.GroupPatches(group, room.templ->Name))
                deck = std::make_shared<ShuffleDeck<PatchsetCache::PatchRef>>(*list, random_);
        }
        // No patch in the group for this template: the room stays in the list, but no tiles are
        // copied for it.
        if (deck == nullptr)
            continue;
        const PatchsetCache::PatchRef patch = deck->Draw(random_);
        CheckNamedProperties(*patch);
        const std::string label = PatchLabel(*patch);
        const iVector2 anchor = PatchAnchor(*patch);
        // Drawn anew for each room, so two rooms with the same patch can show different layers of
        // a deck.
        const std::unordered_map<std::string, std::size_t> chosen = ChooseDeckLayers(*patch, random_);

        // From last to first, so where layers of one patch share a map layer, the earlier ones are
        // written over the later ones. New map layers are appended in this order too.
        for (std::size_t p = patch->Layers.size(); p-- > 0;) {
            const std::shared_ptr<Patchset::Layer>& source = patch->Layers[p];
            if (!source->Deck.empty() && chosen.at(source->Deck) != p)
                continue;
            const bool light = IsLightLayer(*source);
            TileMapLayer* target = nullptr;
            // Light layers are never merged; each one copied gets a map layer of its own.
            if (!light) {
                for (const std::shared_ptr<TileMapLayer>& layer : map.Layers) {
                    if (!layer->Light && std::fabs(layer->Depth - source->Depth) < kDepthTolerance &&
                        SameTileset(*layer, source->Tileset)) {
                        target = layer.get();
                        break;
                    }
                }
            }
            if (target == nullptr) {
                auto layer = std::make_shared<TileMapLayer>();
                layer->Depth = source->Depth;
                layer->Light = light;
                if (source->Tiles) {
                    std::shared_ptr<Tileset> tileset = FindTileset(*source, label);
                    if (tileset == nullptr)
                        continue;
                    // Sized for the whole map rather than for this room, because later rooms with
                    // the same depth and tileset are copied into it as well.
                    layer->SetCells(std::move(tileset), width, height);
                    if (source->Depth == 0.0f && map.ForegroundIndex < 0)
                        map.ForegroundIndex = static_cast<std::int32_t>(map.Layers.size());
                }
                target = layer.get();
                map.Layers.push_back(std::move(layer));
            }
            // A layer tied to a portal is copied only where the room's portal is connected. The
            // test comes after the map layer was found or created, so that layer exists even if
            // this room adds nothing to it.
            if (source->Portal != 0 && room.connected.count(source->Portal) == 0)
                continue;
            // Subtracting the anchor puts the anchor layer exactly on the room's first block while
            // the others keep their distance to it. With the anchor at 3 and a room at block 2, a
            // layer at 3 lands on 2 * kTilesPerBlock and one at 5 two tiles further on.
            const iVector2 offset{source->TileOffset.x + kTilesPerBlock * room.x - anchor.x,
                                  source->TileOffset.y + kTilesPerBlock * room.y - anchor.y};
            // A layer without tiles skips the copy but is still recorded below. One that ran over
            // the edge of the map isn't recorded, though the cells already copied remain.
            if (source->Tiles && !BlitLayer(*source, *target, offset, label))
                continue;
            // Fillers leave tiles but no source entry. The index is stored plus one, which keeps 0
            // for the layers of a specific patch.
            if (room.type != RoomType::Filler)
                target->Sources.push_back({source, room.index + 1, offset, ToNumber(room.type), patch->Name});
        }
    }
    RequireForeground(map, group);
    BuildRooms(settings, entities, map);
}

} // namespace qrn
