// Seeds of the world's readers: the sample tilesets and patch files, tile maps built from them, and
// saved entities.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/Definitions/Battle/HullDefinition.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/Door.h"
#include "Game/World/Effect.h"
#include "Game/World/Ladder.h"
#include "Game/World/Patchset.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/RewardList.h"
#include "Game/World/ShapeObject.h"
#include "Game/World/SpaceGameState.h"
#include "Game/World/TileMap.h"
#include "Game/World/Tileset.h"
#include "fuzz/Seeds/Seeds.h"

namespace qrn::fuzz {

namespace {

namespace fs = std::filesystem;

// Binding a reference to kSampleContent reads nothing from it, so this alias holds whatever order
// the globals of different files are initialised in.
const fs::path& kContent = kSampleContent;

// The patch's tile layer over its tileset, its cells composed from the mappings.
std::unique_ptr<TileMap> MapOf(const Patchset::Patch& patch, const TilesetTable& tilesets, const char* hull)
{
    auto map = std::make_unique<TileMap>();
    for (const auto& source : patch.Layers) {
        auto layer = std::make_shared<TileMapLayer>();
        // A layer whose source has no tiles, or names a tileset the table lacks, skips the block
        // below and still joins the map, just without cells.
        layer->Depth = source->Depth;
        layer->CellOffset = source->TileOffset;
        layer->Sources.push_back({source, 0, {0, 0}, 0, source->Name});
        const auto tileset = tilesets.find(source->Tileset);
        if (source->Tiles && tileset != tilesets.end()) {
            // The cell grid gets its tileset and size here, before the loops write through CellAt,
            // and their bounds are the same MapSize.
            layer->SetCells(tileset->second, source->MapSize.x, source->MapSize.y);
            for (int y = 0; y < source->MapSize.y; ++y) {
                for (int x = 0; x < source->MapSize.x; ++x) {
                    const std::uint8_t index = source->GetTile(x, y);
                    // A tile index past the mappings composes nothing and leaves the cell as
                    // SetCells made it. With three mappings, 0 to 2 are composed, while 3 or 255
                    // is skipped.
                    if (index >= source->Mappings.size())
                        continue;
                    const Patchset::TileMapping& mapping = source->Mappings[index];
                    const Tileset& tiles = *tileset->second;
                    const TileRecord& tile = tiles.Tiles[static_cast<std::size_t>(tiles.FindTile(mapping.Name))];
                    layer->CellAt(x, y) = ComposeCellWord(tile, mapping.FlipX, mapping.FlipY);
                }
            }
            // The index is taken before push_back, so the current size is the place this layer is
            // about to get: with two layers already in the map, ForegroundIndex becomes 2. If
            // several layers with cells have depth 0, the last one wins.
            if (source->Depth == 0.0f)
                map->ForegroundIndex = static_cast<std::int32_t>(map->Layers.size());
        }
        map->Layers.push_back(layer);
    }
    // From here to the named entities the values are fixed, not taken from the patch, so the
    // sample ships get the same id, position, rooms, zone and player start.
    map->id = Entity::ID(1);
    map->SetPosition({1200, 600});
    RoomInfo room;
    room.Environment = "default";
    room.Cells = {1, 1, 4, 2};
    room.PortalCells = {{5, 2}};
    room.DoorIds = {0};
    room.NeighbourRooms = {0};
    // The default RoomInfo takes index 0 and the filled room index 1, so the 0 in NeighbourRooms
    // has an entry to refer to.
    map->Rooms = {RoomInfo{}, room};
    map->Zones.push_back({true, ZoneType::Evacuation, {{1, 1}, {2, 1}}, 3, "evac"});
    map->PlayerStarts.push_back({{2, 2}, 1, "", true});
    map->NamedEntities["door_mid"] = 6;
    map->Hull = TableOf<HullDefinition>().Find(hull);
    // The graph is built last, once layers, rooms and hull are set. Keep new map content above
    // this call.
    map->BuildGraph();
    return map;
}

Bytes Saved(const TileMap& map)
{
    OutputArchive archive(1024);
    map.Write(archive);
    // The archive is local to this function, so its bytes are copied into a vector the caller
    // owns.
    return Bytes(archive.GetData(), archive.GetData() + archive.GetLength());
}

// The entity target's input: the class byte, then the saved block.
template <class Object>
Bytes SavedEntity(std::uint8_t kind, const Object& object)
{
    OutputArchive archive(256);
    object.Write(archive);
    // The braces matter: for kind 3 they make a vector with the single element 3, whereas
    // parentheses would make three zero bytes.
    Bytes bytes{kind};
    bytes.insert(bytes.end(), archive.GetData(), archive.GetData() + archive.GetLength());
    return bytes;
}

// The class bytes run from 0 to 9, one object for each, and they must agree with the numbering the
// entity target reads. The seeds are written with mustAccept, so one that its target does not
// accept throws and ends the run.
void WriteEntitySeeds(const SeedWriter& seeds)
{
    // One default-built definition, not looked up in a content table, is shared by the game
    // object, the door and the loot.
    const auto definition = std::make_shared<GameObjectDefinition>();
    GameObject object(0, definition);
    object.faction = mapped_const_string_ref::Intern("pirates");
    object.properties["ShopIndex"] = Variant(2);
    object.GetVisualOverride().TextureDecks = {
        {{{mapped_const_string_ref::Intern("lid"), mapped_const_string_ref::Intern("lid_rusty")}}}};
    seeds.Write("entity", "game_object", SavedEntity(0, object), true);
    Door door(definition);
    door.cells = {{1, 2}, {3, 4}};
    seeds.Write("entity", "door", SavedEntity(1, door), true);
    Loot loot(definition);
    loot.lootName = "chest";
    seeds.Write("entity", "loot", SavedEntity(2, loot), true);
    PhysicalObject debris(std::make_shared<PhysicalObjectDefinition>());
    debris.rects = {{0.0f, 0.0f, 10.0f, 20.0f}};
    debris.points = {{0.0f, 0.0f}, {10.0f, 0.0f}, {5.0f, 8.0f}};
    debris.partImage = mapped_const_string_ref::Intern("arm");
    debris.fade = {true, 0.5f, 1.0f, 1};
    seeds.Write("entity", "physical_object", SavedEntity(3, debris), true);
    Ladder ladder;
    ladder.length = 4;
    seeds.Write("entity", "ladder", SavedEntity(4, ladder), true);
    ShapeObject shape(ShapeObject::kRectangle);
    shape.name = "NoFlyZone";
    shape.size = {240.0f, 120.0f};
    seeds.Write("entity", "shape", SavedEntity(5, shape), true);
    Effect effect(std::make_shared<EffectDefinition>());
    effect.onEvent = "alarm";
    effect.boneName = mapped_const_string_ref::Intern("Muzzle");
    effect.persistent = true;
    seeds.Write("entity", "effect", SavedEntity(6, effect), true);
    Actor actor(std::make_shared<ActorDefinition>());
    actor.hat = mapped_const_string_ref::Intern("tricorn");
    actor.cooldowns[3] = 2;
    ModifierInstance stunned;
    stunned.values = {1};
    stunned.definition = TableOf<ModifierDefinition>().Find("stunned");
    // Without a "stunned" entry in the content, the actor is saved with no modifier rather than
    // with an instance whose definition is null.
    if (stunned.definition != nullptr)
        actor.modifiers["stunned"] = {stunned};
    actor.idSet.insert(5);
    actor.pairList = {{1, 2}};
    actor.nameSet.insert(mapped_const_string_ref::Intern("seen"));
    // Perks and actions follow the same rule as the modifier: a null from Create is left out, so
    // the lists hold no null pointers and the actor seed is still written.
    if (std::shared_ptr<PerkData> perk = PerkData::Create(mapped_const_string_ref::Intern("sharpshooter")))
        actor.perks.push_back(perk);
    if (ActionPtr action = Action::Create(mapped_const_string_ref::Intern("shoot")))
        actor.actions.push_back(action);
    seeds.Write("entity", "actor", SavedEntity(7, actor), true);
    RewardList rewards;
    rewards.count = 2;
    // Both entries name loot_master and differ only in the second value, so the seed holds a
    // repeated name.
    rewards.entries = {{"loot_master", 0}, {"loot_master", 3}};
    seeds.Write("entity", "reward_list", SavedEntity(8, rewards), true);
    // Target point, duration and easing match the camera move of the "ships-and-camera" section
    // seed, but here the block stands alone behind its class byte.
    SpaceGameState camera;
    camera.active = true;
    camera.targetPoint = fpVector2(400.0f, -120.0f);
    camera.duration = 1.5f;
    camera.easing = EasingType::SmoothStep;
    seeds.Write("entity", "space_camera_move", SavedEntity(9, camera), true);
}

} // namespace

// Seeds go to disk one by one, and Write checks a seed only after writing it. A throw therefore
// leaves the earlier seeds, and the refused one too, in the folder.
void WriteWorldSeeds(const SeedWriter& seeds)
{
    // Each entry is read and must be accepted as a tileset, so nothing but tileset files belongs
    // directly in this folder.
    for (const fs::directory_entry& file : fs::directory_iterator(kContent / "Tilesets"))
        seeds.Write("tileset", file.path().filename().string(), ReadFileBytes(file.path()), true);
    seeds.Write(
        "tileset", "small",
        TextBytes("<T><Tiles><Tile Name=\"a\" Slope=\"FloorUp\" Solid=\"1\"/><Tile Name=\"b\" Special=\"remove\"/>"
                  "</Tiles></T>"),
        true);
    // Patch groups are folders of patch files.
    for (const fs::directory_entry& file : fs::recursive_directory_iterator(kContent / "Patchsets")) {
        // The recursive walk also yields the group folders themselves, which have no bytes to
        // read.
        if (!file.is_regular_file())
            continue;
        // The group folder is dropped from the seed's name, so patch files need names that are
        // unique across groups: Write truncates, and a second file of the same name would replace
        // the first.
        seeds.Write("patchset", file.path().filename().string(), ReadFileBytes(file.path()), true);
        // The same bytes serve a second target, so a patch file has to be accepted by both.
        seeds.Write("level", file.path().filename().string(), ReadFileBytes(file.path()), true);
    }
    seeds.Write("encounter", "encounters", ReadFileBytes(kContent / "Definitions" / "encounters.xml"), true);

    // Loaded once and shared by the maps below; MapOf looks up each layer's tileset in it by name.
    const TilesetTable tilesets = LoadTilesets();
    const struct
    {
        const char* file;
        const char* patch;
        const char* hull;
    } ships[] = {{"Patchsets/player_ships.le", "player_ship_a", "hull_player"},
                 {"Patchsets/outposts.le", "outpost_small", ""}};
    for (const auto& ship : ships) {
        const Patchset patchset(ship.file);
        const Patchset::Patch* patch = patchset.FindPatch(ship.patch);
        // MapOf takes the patch by reference, so a null must stop here. The throw also makes a
        // patch renamed in the content show up instead of silently losing its seed.
        if (patch == nullptr)
            throw std::runtime_error(std::string("No patch ") + ship.patch);
        // The map is a temporary that lives until the end of this statement, long enough for Saved
        // to copy its bytes out.
        seeds.Write("tilemap", ship.patch, Saved(*MapOf(*patch, tilesets, ship.hull)), true);
    }
    WriteEntitySeeds(seeds);
}

} // namespace qrn::fuzz
