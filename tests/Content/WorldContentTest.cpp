// The built Bundle/'s tilesets and ship patches load, and every patch names only tiles of its
// tileset and things the bundle defines or the level builder knows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Battle/MaterialDefinition.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Definitions/Items/PhysicalObjectDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/OutsetDefinition.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "Game/World/Patchset.h"
#include "Game/World/Tileset.h"
#include "tests/Content/BundleContent.h"

namespace qrn {
namespace world_content_test {

// Definitions the level builder places itself rather than looking them up.
const std::set<std::string> kLevelMarkers = {"exit",   "room_info", "player_start", "crew_position", "objective_zone",
                                             "effect", "crew",      "player_proxy", "evac"};

// Checks the bundle's world data against the definition tables: tiles against materials, ship
// patches against tilesets and placeable definitions, and the start territory's graph against the
// encounters. Tilesets and patches are read through the game's own classes, while the graph is
// read as plain XML, so its test depends on element names and not on the map loader. CheckPatch
// does the walk shared by the ships; what a particular ship must contain is left to the test that
// calls it.
class WorldContentTest : public test::BundleContent
{
protected:
    // Walks the layers once, checking tiles and entities as it goes, and notes on the way whether
    // a foreground layer turned up. An ASSERT that fails here leaves this function only, not the
    // calling test.
    static void CheckPatch(const Patchset::Patch& patch)
    {
        bool hasForeground = false;
        for (const auto& layer : patch.Layers) {
            SCOPED_TRACE(layer->Name);
            // A layer without tiles skips this part but still has its entities checked below.
            if (layer->Tiles) {
                const auto found = tilesets_->find(layer->Tileset);
                ASSERT_NE(found, tilesets_->end()) << layer->Tileset;
                const Tileset& tileset = *found->second;
                for (const Patchset::TileMapping& mapping : layer->Mappings) {
                    // A mapping may be unnamed; only a named one must lead to a tile, and index 0
                    // counts as not found.
                    if (!mapping.Name.empty()) {
                        EXPECT_NE(tileset.FindTile(mapping.Name), 0) << mapping.Name.c_str();
                    }
                }
                // Every row was read whole: each holds hull, and no cell names a missing mapping.
                for (int y = 0; y < layer->MapSize.y; ++y) {
                    bool hasTile = false;
                    for (int x = 0; x < layer->MapSize.x; ++x) {
                        // A cell holds an index into the layer's mappings: with 5 mappings, 0 to 4
                        // are valid. 0 is an empty cell, so a row of 0 0 3 0 passes and a row of
                        // zeros fails.
                        EXPECT_LT(layer->GetTile(x, y), layer->Mappings.size()) << x << "," << y;
                        hasTile = hasTile || layer->GetTile(x, y) != 0;
                    }
                    EXPECT_TRUE(hasTile) << "row " << y;
                }
                // The foreground is a tile layer at depth exactly 0; one is enough, and layers at
                // other depths may come before or after it.
                hasForeground = hasForeground || layer->Depth == 0.0f;
            }
            for (const Patchset::Entity& entity : layer->Entities) {
                const std::string definition = entity.Definition.c_str();
                SCOPED_TRACE(entity.Name + " " + definition);
                // One of the three tables is enough. A name in none of them must be one of the
                // level markers.
                const bool defined = TableOf<GameObjectDefinition>().Contains(definition) ||
                                     TableOf<ActorDefinition>().Contains(definition) ||
                                     TableOf<PhysicalObjectDefinition>().Contains(definition);
                EXPECT_TRUE(defined || kLevelMarkers.count(definition) == 1);
                if (definition == "effect") {
                    // The marker alone does not say what to play, so the property must name a
                    // defined effect. An entity without the property makes at() throw, which also
                    // fails the test.
                    EXPECT_TRUE(TableOf<EffectDefinition>().Contains(entity.Properties.at("Effect").ToString()));
                }
                if (definition == "room_info") {
                    EXPECT_EQ(entity.Properties.at("Environment").ToString(), "default");
                }
            }
        }
        EXPECT_TRUE(hasForeground);
    }
};

TEST_F(WorldContentTest, TheTenTilesetsLoad)
{
    // Equal sizes here and a successful at() for each path below mean that the loaded tilesets are
    // those of the list, with none left over.
    ASSERT_EQ(tilesets_->size(), kTilesetPaths.size());
    for (const char* path : kTilesetPaths) {
        const Tileset& tileset = *tilesets_->at(path);
        EXPECT_EQ(tileset.Path, path);
        // More than one, since the tile with index 0 is not counted as a real one.
        EXPECT_GT(tileset.Tiles.size(), 1u) << path;
        EXPECT_EQ(tileset.TileSize, fpVector2(120, 60)) << path;
        for (const TileRecord& tile : tileset.Tiles) {
            // A tile may go without a material, but a name that is given has to be defined.
            if (!tile.Material.empty()) {
                EXPECT_TRUE(TableOf<MaterialDefinition>().Contains(tile.Material.c_str())) << tile.Material.c_str();
            }
        }
    }
}

TEST_F(WorldContentTest, TheCowbotTilesetHasEveryKindOfTile)
{
    const Tileset& cowbot = *tilesets_->at("Tilesets/cowbot.xml");
    EXPECT_FALSE(cowbot.FringeSet.empty());
    EXPECT_FALSE(cowbot.LadderAnimation.empty());
    EXPECT_GT(cowbot.LadderClimbSpeed, 0.0f);
    // Sets keep one of each value, so their sizes give the number of different kinds and not of
    // tiles.
    std::set<TileSlope> slopes;
    std::set<TileSpecial> specials;
    bool solidWithMaterial = false;
    bool openWall = false;
    for (const TileRecord& tile : cowbot.Tiles) {
        // Left out so that its values cannot stand in for a kind that no real tile has.
        if (tile.Index == 0)
            continue;
        slopes.insert(tile.Slope);
        specials.insert(tile.Special);
        solidWithMaterial = solidWithMaterial || (tile.Solid && !tile.Material.empty());
        // A tile that can be passed through and has no special role.
        openWall = openWall || (!tile.Solid && tile.Special == TileSpecial::None);
        // A removing tile has no picture. For the others rfind at position 0 matches only a
        // leading "Tiles/": "Tiles/a.png" gives 0, "Old/Tiles/a.png" does not.
        if (tile.Special == TileSpecial::Remove) {
            EXPECT_TRUE(tile.File.empty());
        } else
            EXPECT_EQ(tile.File.rfind("Tiles/", 0), 0u) << tile.Name.c_str();
    }
    // Exactly five of each, so a further kind in use would fail as well; TileSpecial::None counts
    // as one of the specials.
    EXPECT_EQ(slopes.size(), 5u);
    EXPECT_EQ(specials.size(), 5u);
    EXPECT_TRUE(solidWithMaterial);
    EXPECT_TRUE(openWall);
}

TEST_F(WorldContentTest, TheShipPatchesTheDefinitionsNameLoad)
{
    struct Ship
    {
        const char* patchset;
        const char* patch;
    };
    // The player's ship (constants) and the outpost encounter's ship.
    const Ship ships[] = {{"player_ships", "player_ship_a"}, {"outposts", "outpost_small"}};
    for (const Ship& ship : ships) {
        SCOPED_TRACE(ship.patchset);
        // "outposts" becomes "Patchsets/outposts.le", and the name read from the set must match
        // that file name without its ending.
        const Patchset set(std::string("Patchsets/") + ship.patchset + ".le");
        EXPECT_EQ(set.Name, ship.patchset);
        const Patchset::Patch* patch = set.FindPatch(ship.patch);
        ASSERT_NE(patch, nullptr);
        ASSERT_GE(patch->Layers.size(), 2u);
        // The counts below are still taken if this returns early on a failed ASSERT, so one run
        // can report both.
        CheckPatch(*patch);
        int decals = 0;
        // Gathered over all layers, because a needed entity may lie on any of them.
        // "door_standard" is the one needed name that is not a level marker, so CheckPatch
        // requires it to be in a definition table.
        std::multiset<std::string> definitions;
        for (const auto& layer : patch->Layers) {
            decals += static_cast<int>(layer->Decals.size());
            for (const Patchset::Entity& entity : layer->Entities)
                definitions.insert(entity.Definition.c_str());
        }
        EXPECT_GE(decals, 1);
        for (const char* needed : {"exit", "room_info", "player_start", "crew_position", "door_standard", "effect"})
            EXPECT_GE(definitions.count(needed), 1u) << needed;
    }
}

// The start territory's node graph, its base file with its extensions: every encounter of the bundle
// is played at one of its nodes, a node's encounter is defined, the edges join its nodes, and the
// outset's ship position and the territory's start are nodes. Nothing else would take the ship to an
// encounter.
TEST_F(WorldContentTest, EveryEncounterHasANodeInTheStartTerritory)
{
    // A full path, because pugixml opens the files itself and does not go through FileHandler's
    // content root.
    const std::string bundle = std::string(QRN_BINARY_DIR) + "/Bundle/";
    const OutsetDefinition& outset = TableOf<OutsetDefinition>().Get("start");
    pugi::xml_document territories;
    ASSERT_TRUE(territories.load_file((bundle + "Definitions/territories.xml").c_str()));
    // Stays a null node, which tests as false, if no territory has the outset's name; if two had
    // it, the later would be used.
    pugi::xml_node found;
    for (pugi::xml_node entry : territories.child("TerritoryDefinitions").children("Territory")) {
        if (outset.Territory == entry.child_value("Name"))
            found = entry;
    }
    ASSERT_TRUE(found) << outset.Territory.c_str();
    const std::string map = found.child_value("Map");
    // The base file is listed without a look at the disk, so if it is absent the load below fails
    // the test.
    std::vector<std::filesystem::path> files{bundle + "SpaceMaps/" + map + ".ge"};
    for (const auto& entry : std::filesystem::directory_iterator(bundle + "SpaceMaps")) {
        const std::string name = entry.path().filename().string();
        // The underscore keeps other maps out: for a map "sector", "sector_east.ge" is an
        // extension and "sectors.ge" is not.
        if (name.starts_with(map + "_") && name.ends_with(".ge"))
            files.push_back(entry.path());
    }

    // Shared by the base file and its extensions, so an id used again in another file is caught as
    // a duplicate.
    std::set<int> ids;
    std::set<std::string> names;
    std::set<std::string> played;
    std::vector<std::pair<int, int>> edges;
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        pugi::xml_document graph;
        ASSERT_TRUE(graph.load_file(file.c_str()));
        for (pugi::xml_node node : graph.document_element().child("Nodes").children("Node")) {
            // A node without an Id reads as 0, so two such nodes collide in the check below.
            const int id = node.child("Id").text().as_int();
            EXPECT_TRUE(ids.insert(id).second) << "node " << id << " twice";
            // A node without a name goes by its number: id 7 is entered as "7", and the outset or
            // the territory may refer to it that way.
            names.insert(node.child("Name") ? node.child_value("Name") : std::to_string(id));
            const std::string encounter = node.child_value("Encounter");
            if (encounter.empty())
                continue;
            EXPECT_TRUE(TableOf<EncounterDefinition>().Contains(encounter)) << "node " << id << ": " << encounter;
            // insert reports false for an encounter already seen, in this file or an earlier one.
            EXPECT_TRUE(played.insert(encounter).second) << encounter << " at two nodes";
        }
        // Collected here and checked after the last file, since the directory lists the extensions
        // in no fixed order.
        for (pugi::xml_node edge : graph.document_element().child("Edges").children("Edge"))
            edges.emplace_back(edge.attribute("First").as_int(), edge.attribute("Second").as_int());
    }
    // An extension's edges may join the base file's nodes.
    for (const auto& [first, second] : edges) {
        EXPECT_EQ(ids.count(first), 1u) << first;
        EXPECT_EQ(ids.count(second), 1u) << second;
    }
    EXPECT_EQ(names.count(outset.SpaceMapPosition.c_str()), 1u) << outset.SpaceMapPosition.c_str();
    EXPECT_EQ(names.count(found.child_value("StartNode")), 1u) << found.child_value("StartNode");
    // The opposite direction to the loop above: there a node's encounter had to be defined, here a
    // defined encounter must have a node. With the check for a second node, each encounter has
    // exactly one.
    const DefinitionTable<EncounterDefinition>& encounters = TableOf<EncounterDefinition>();
    for (std::size_t i = 0; i < encounters.size(); ++i)
        EXPECT_EQ(played.count(encounters.At(i).Name.c_str()), 1u) << encounters.At(i).Name.c_str();
}

} // namespace world_content_test
} // namespace qrn
