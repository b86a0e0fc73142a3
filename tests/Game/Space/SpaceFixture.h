/*
 * Gives space map tests a small world without the game's own data. Helpers assemble map XML as
 * text, and the fixture parses it and loads it into the session's graph, which the world,
 * controller and path finder then work on. The constructor fills the shared definition tables and
 * the destructor empties them again, so tests do not see each other's definitions. A test calls
 * LoadGraph before it looks up nodes by name.
 */
#pragma once
// A session with a campaign, a space world over it and its controller, the encounter and ship
// definitions the map reads, and graphs made from XML text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "Game/Definitions/Catalogue.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Definitions/Mission/SpaceActorDefinition.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/SpaceMapState.h"
#include "Game/Space/SpaceMapController.h"
#include "Game/Space/SpaceMapGraph.h"
#include "Game/Space/SpacePathFinder.h"
#include "Game/Space/SpaceWorld.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn::test {

// "<Node>" elements: id, name (empty: none), position, encounter (empty: none).
inline std::string SpaceNode(int id, const std::string& name, float x, float y, const std::string& encounter = "",
                             const std::string& extra = "")
{
    std::string text = "<Node><Id>" + std::to_string(id) + "</Id>";
    // An empty name leaves the element out altogether, and the encounter below is treated the same
    // way.
    if (!name.empty())
        text += "<Name>" + name + "</Name>";
    // std::to_string writes six decimals, so 1.5 becomes 1.500000.
    text += "<Position>" + std::to_string(x) + " " + std::to_string(y) + "</Position>";
    if (!encounter.empty())
        text += "<Encounter>" + encounter + "</Encounter>";
    // The extra text goes in unchanged as further child elements, so it has to be well-formed XML
    // itself.
    return text + extra + "</Node>";
}

inline std::string SpaceEdge(int first, int second)
{
    return "<Edge First=\"" + std::to_string(first) + "\" Second=\"" + std::to_string(second) + "\"/>";
}

inline std::string SpaceGraphFile(const std::string& nodes, const std::string& edges)
{
    return "<SpaceMap><Nodes>" + nodes + "</Nodes><Edges>" + edges + "</Edges></SpaceMap>";
}

// The bundle's territories and encounters, read from the sources as the game reads them.
inline void LoadSampleTerritories(const std::string& content)
{
    const std::pair<DefinitionTableBase*, const char*> tables[] = {
        {&TableOf<TerritoryDefinition>(), "TerritoryDefinition"},
        {&TableOf<EncounterDefinition>(), "EncounterDefinition"}};
    for (const auto& [table, className] : tables) {
        // The tables are shared by the whole program, so entries of earlier tests are removed
        // before the file is read.
        table->Clear();
        // The path comes from the catalogue and is relative to the content folder.
        const std::string file = FindCatalogueEntry(className).file;
        pugi::xml_document document;
        EXPECT_TRUE(document.load_file((content + "/" + file).c_str())) << file;
        DefinitionTableBase::ReadElements(table, document.document_element(), file);
    }
}

class SpaceFixture : public ::testing::Test
{
protected:
    SpaceFixture()
    {
        // Starts from an empty table, so that only the three encounters below exist.
        ClearTable<EncounterDefinition>();
        LoadElements<EncounterDefinition>(
            Element<EncounterDefinition>("main_mission", "<MissionType>tolva</MissionType>") +
            Element<EncounterDefinition>("second_mission", "<MissionType>tolva</MissionType>"
                                                           "<SharedLocationName>second_place</SharedLocationName>") +
            Element<EncounterDefinition>("side_bar", "<MissionType>bar</MissionType>"));
        ClearTable<SpaceActorDefinition>();
        LoadElements<SpaceActorDefinition>(
            Element<SpaceActorDefinition>("ship", "<Movement MaxSpeed=\"6\"/><Rotation Speed=\"5\" Max=\"20\"/>"));
        // A campaign record keeps a state per quest and needs at least one.
        ClearTable<QuestDefinition>();
        LoadElements<QuestDefinition>(Element<QuestDefinition>("any_quest", ""));
        // Created after the quest table is filled, because its states are made from the quests
        // found there.
        session.persistent = std::make_shared<Persistent>();
    }
    ~SpaceFixture() override
    {
        // The members are destroyed only after this body has run, so the world is emptied by hand
        // while the definitions it uses still exist.
        world.Clear();
        ClearTable<EncounterDefinition>();
        ClearTable<SpaceActorDefinition>();
        ClearTable<QuestDefinition>();
    }

    // Replaces the session's graph with the files, in order.
    void LoadGraph(const std::vector<std::string>& files, const std::string& mapName = "reach")
    {
        // Drops the documents of an earlier call; nodes of the old XML must not be used after
        // this.
        documents_.clear();
        std::vector<std::pair<std::string, pugi::xml_node>> roots;
        for (std::size_t i = 0; i < files.size(); ++i) {
            // Each document has its own allocation, so it stays at its address when the vector
            // grows. The roots are only handles into the documents.
            auto& document = documents_.emplace_back(std::make_unique<pugi::xml_document>());
            EXPECT_TRUE(document->load_string(files[i].c_str())) << files[i];
            // The roots are named file0, file1 and so on, in the order given.
            roots.emplace_back("file" + std::to_string(i), document->document_element());
        }
        SpaceMapGraph::LoadTerritory(session.spaceMap, mapName, roots);
    }

    SpaceMapNode& Node(const std::string& name)
    {
        SpaceMapNode* node = session.spaceMap.FindNodeByName(name);
        // An ASSERT would need a function that returns void, so the miss is recorded and the test
        // goes on.
        EXPECT_NE(node, nullptr) << name;
        // After a miss the first node stands in for the one asked for, which needs a graph with at
        // least one node.
        return node != nullptr ? *node : session.spaceMap.GetNodes().front();
    }

    std::vector<std::string> Names(const std::vector<SpaceMapNode*>& nodes) const
    {
        // The order of the nodes is kept, so a test can compare a whole path with a list of names.
        std::vector<std::string> names;
        for (const SpaceMapNode* node : nodes)
            names.push_back(node->name);
        return names;
    }

    // The order of these members matters: each one is built from those above it, and they are
    // destroyed in reverse.
    GameSession session;
    SpaceWorld world{&session};
    SpaceMapController controller{world, nullptr};
    SpacePathFinder pathFinder{controller, world};

private:
    // Owns the parsed XML of the last LoadGraph call, so nodes that point into it stay valid until
    // the next call.
    std::vector<std::unique_ptr<pugi::xml_document>> documents_;
};

} // namespace qrn::test
