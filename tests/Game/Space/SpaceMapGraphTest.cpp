// Territory graph files into the session's map state: file order, defaults, duplicates, dropped
// edges and encounters, bounds and exits; and the asset that lists a map's files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "Game/Space/SpaceMapAsset.h"
#include "tests/Framework/Engine/LogCapture.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Game/Space/SpaceFixture.h"
#include "tests/Support/TextureContent.h"

namespace qrn {
namespace space_map_graph_test {

using test::SpaceEdge;
using test::SpaceGraphFile;
using test::SpaceNode;

// One text of all captured lines, for searching across them and for showing the whole log when a
// check fails.
std::string Joined(const testing::LogCapture& log)
{
    std::string text;
    for (const std::string& line : log.Lines())
        text += line + "\n";
    return text;
}

// Loads graph files given as strings through the fixture's LoadGraph, which names them "file0",
// "file1" and so on, and reads the result from the session's map. The names matter, because log
// lines and errors are matched against them.
class SpaceMapGraphTest : public test::SpaceFixture
{
protected:
    // Names in the order the map stores the nodes, which is the order the other lists and indices
    // rely on.
    std::vector<std::string> NodeNames() const
    {
        std::vector<std::string> names;
        for (const SpaceMapNode& node : session.spaceMap.GetNodes())
            names.push_back(node.name);
        return names;
    }
};

TEST_F(SpaceMapGraphTest, NodesAndEdgesOfSeveralFilesAccumulateInFileOrder)
{
    // The ids are out of order on purpose: 4 is read before 3, so the expected list can only come
    // from file order. The last file has another root element and is still read, and the edge 2-4
    // joins nodes from two files.
    LoadGraph({SpaceGraphFile(SpaceNode(1, "start", 0, 0) + SpaceNode(2, "bar", 10, 0), SpaceEdge(1, 2)),
               SpaceGraphFile(SpaceNode(4, "far", 30, 0), SpaceEdge(2, 4)),
               "<Other><Nodes>" + SpaceNode(3, "side", 20, 0) + "</Nodes></Other>"});
    EXPECT_EQ(NodeNames(), (std::vector<std::string>{"start", "bar", "far", "side"}));
    ASSERT_EQ(session.spaceMap.GetEdges().size(), 2u);
    EXPECT_EQ(session.spaceMap.GetEdges()[1].first, 2);
    EXPECT_EQ(session.spaceMap.GetEdges()[1].second, 4);
    EXPECT_EQ(session.spaceMap.GetTerritoryName(), "reach");
    // The index is the place in the node list, 2 for the third node read, and has nothing to do
    // with its id 4.
    EXPECT_EQ(session.spaceMap.IndexOf(Node("far")), 2u);
}

// One node element and the fields it should give. The encounter is expected in both encounter and
// baseEncounter, which start out equal.
struct SpaceNodeCase
{
    const char* what;
    std::string element;
    int32_t id;
    const char* name;
    fpVector2 position;
    const char* encounter;
    int32_t requiredReputation;
    bool gate;
    bool tolvaMission;
};

TEST_F(SpaceMapGraphTest, ANodeReadsItsFieldsAndKeepsDefaultsForAbsentOnes)
{
    // The cases fix the fallbacks: a missing id is 0, a missing or empty name becomes the id in
    // decimal, and only a reputation above 0 makes a gate. An encounter without a definition is
    // cleared and not kept as a dangling name.
    const std::vector<SpaceNodeCase> cases = {
        {"no fields", "<Node/>", 0, "0", {0, 0}, "", 0, false, false},
        {"unnamed node named by its id", "<Node><Id>7</Id></Node>", 7, "7", {0, 0}, "", 0, false, false},
        {"empty name", "<Node><Id>8</Id><Name></Name></Node>", 8, "8", {0, 0}, "", 0, false, false},
        {"position with spaces and a comma",
         "<Node><Position>  12.5, -40</Position></Node>",
         0,
         "0",
         {12.5f, -40},
         "",
         0,
         false,
         false},
        {"gate",
         "<Node><Name>g</Name><RequiredReputation>2</RequiredReputation></Node>",
         0,
         "g",
         {0, 0},
         "",
         2,
         true,
         false},
        {"negative reputation is no gate",
         "<Node><RequiredReputation>-1</RequiredReputation></Node>",
         0,
         "0",
         {0, 0},
         "",
         -1,
         false,
         false},
        {"main mission",
         "<Node><Encounter>main_mission</Encounter></Node>",
         0,
         "0",
         {0, 0},
         "main_mission",
         0,
         false,
         true},
        {"bar mission", "<Node><Encounter>side_bar</Encounter></Node>", 0, "0", {0, 0}, "side_bar", 0, false, false},
        {"unknown encounter counts as none",
         "<Node><Encounter>nowhere</Encounter></Node>",
         0,
         "0",
         {0, 0},
         "",
         0,
         false,
         false},
    };
    for (const SpaceNodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Kept for the whole iteration, because the element passed to ReadNode is only a handle
        // into this document.
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(c.element.c_str()));
        // A new node for each case, so an absent field shows its default and not a value from the
        // case before.
        SpaceMapNode node;
        SpaceMapGraph::ReadNode(document.document_element(), node, "case.ge");
        EXPECT_EQ(node.id, c.id);
        EXPECT_EQ(node.name, c.name);
        EXPECT_EQ(node.position.x, c.position.x);
        EXPECT_EQ(node.position.y, c.position.y);
        EXPECT_EQ(node.encounter, c.encounter);
        EXPECT_EQ(node.baseEncounter, c.encounter);
        EXPECT_EQ(node.requiredReputation, c.requiredReputation);
        EXPECT_EQ(node.gate, c.gate);
        EXPECT_EQ(node.tolvaMission, c.tolvaMission);
        // A node just read starts shut: blocking and not reachable until the state of the map is
        // worked out.
        EXPECT_TRUE(node.blocking);
        EXPECT_FALSE(node.reachable);
    }
}

TEST_F(SpaceMapGraphTest, AnUnnamedNodeIsFoundByItsIdInDecimal)
{
    // The name is an empty element here, so the decimal fallback is also tested through a whole
    // file and the lookup by name.
    LoadGraph({SpaceGraphFile(SpaceNode(7, "", 5, 5) + SpaceNode(8, "named", 0, 0), "")});
    ASSERT_NE(session.spaceMap.FindNodeByName("7"), nullptr);
    EXPECT_EQ(session.spaceMap.FindNodeByName("7")->id, 7);
}

TEST_F(SpaceMapGraphTest, OfTwoNodesWithOneIdTheLaterIsFoundByIdAndEachByName)
{
    // Both nodes stay in the map. Only the lookup by id is replaced by the later one, so code that
    // goes by id never reaches "first".
    LoadGraph({SpaceGraphFile(SpaceNode(3, "first", 0, 0), ""), SpaceGraphFile(SpaceNode(3, "second", 1, 1), "")});
    ASSERT_NE(session.spaceMap.FindNodeById(3), nullptr);
    EXPECT_EQ(session.spaceMap.FindNodeById(3)->name, "second");
    EXPECT_EQ(Node("first").id, 3);
    EXPECT_EQ(Node("second").id, 3);
}

TEST_F(SpaceMapGraphTest, EdgesToIdsNoNodeHasAreDroppedAndLogged)
{
    testing::LogCapture log;
    // Ids are checked against the nodes of all files together: 2-1 in the second file is kept
    // although node 1 comes from the first, while 9 and 5 exist in neither.
    LoadGraph({SpaceGraphFile(SpaceNode(0, "zero", 0, 0) + SpaceNode(1, "one", 1, 0),
                              "<Edge First=\"1\"/>" + SpaceEdge(1, 9) + SpaceEdge(0, 1)),
               SpaceGraphFile(SpaceNode(2, "two", 2, 0), SpaceEdge(2, 1) + SpaceEdge(5, 2))});
    // Plain pairs, so the whole list can be compared at once, order included.
    std::vector<std::pair<int32_t, int32_t>> kept;
    for (const SpaceMapEdge& edge : session.spaceMap.GetEdges())
        kept.emplace_back(edge.first, edge.second);
    // An edge without "Second" ends at id 0, which exists here.
    EXPECT_EQ(kept, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {0, 1}, {2, 1}}));
    EXPECT_TRUE(Joined(log).find("file0: edge 1-9") != std::string::npos) << Joined(log);
    EXPECT_TRUE(Joined(log).find("file1: edge 5-2") != std::string::npos) << Joined(log);
}

// An edge end no 32-bit id holds would join another node once cut: the file is refused, naming
// itself, and the graph loaded before stays.
TEST_F(SpaceMapGraphTest, AnEdgeEndOutsideTheIdRangeRefusesTheFile)
{
    const std::string nodes = SpaceNode(1, "one", 0, 0) + SpaceNode(2, "two", 1, 0);
    // The graph that must survive each refused load. Its single edge is the sign looked for after
    // every case.
    LoadGraph({SpaceGraphFile(nodes, SpaceEdge(1, 2))});
    // Cut to 32 bits, 4294967297 would become 1 and quietly join node "one". The next two lie just
    // past either end of the range, and the last is too long even for 64 bits.
    const std::pair<const char*, const char*> cases[] = {
        {"First", "4294967297"},
        {"Second", "2147483648"},
        {"First", "-2147483649"},
        {"Second", "99999999999999999999999"},
    };
    for (const auto& [end, value] : cases) {
        SCOPED_TRACE(std::string(end) + "=" + value);
        // The other end gets a valid id, so the error can come only from the end under test.
        const bool first = std::string(end) == "First";
        const std::string edge =
            std::string("<Edge First=\"") + (first ? value : "1") + "\" Second=\"" + (first ? "2" : value) + "\"/>";
        try {
            // The first file is sound and the second carries the bad edge. The message must
            // therefore name 'file1', and nothing of the first file may replace the old graph,
            // which still has its edge.
            LoadGraph({SpaceGraphFile(nodes, ""), SpaceGraphFile("", edge)});
            // Records the failure without throwing, so the catch below does not swallow it.
            ADD_FAILURE() << "loaded";
        } catch (const std::exception& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr("Could not read 'file1': the edge end " + std::string(end) +
                                                           "=\"" + value + "\" is out of the range of node ids"));
        }
        ASSERT_EQ(session.spaceMap.GetEdges().size(), 1u);
        EXPECT_EQ(session.spaceMap.GetEdges()[0].second, 2);
    }
    // The ends of the range are ids.
    LoadGraph({SpaceGraphFile(SpaceNode(-2147483647 - 1, "low", 0, 0) + SpaceNode(2147483647, "high", 1, 0),
                              "<Edge First=\"-2147483648\" Second=\"2147483647\"/>")});
    // Both limits are accepted as ids. The lowest is written as -2147483647 - 1 because 2147483648
    // does not fit an int before the minus sign is applied.
    ASSERT_EQ(session.spaceMap.GetEdges().size(), 1u);
    EXPECT_EQ(session.spaceMap.GetEdges()[0].first, -2147483647 - 1);
    EXPECT_EQ(session.spaceMap.GetEdges()[0].second, 2147483647);
}

TEST_F(SpaceMapGraphTest, AnEncounterNoDefinitionNamesIsLoggedAndLeavesTheNodeWithout)
{
    // Capturing starts before the load, since the message is written while the file is read.
    testing::LogCapture log;
    LoadGraph({SpaceGraphFile(SpaceNode(1, "lost", 0, 0, "nowhere"), "")});
    // The node itself is kept with its place and name; it only becomes a node without an
    // encounter.
    EXPECT_TRUE(Node("lost").encounter.empty());
    EXPECT_FALSE(Node("lost").tolvaMission);
    EXPECT_TRUE(Joined(log).find("no encounter 'nowhere'") != std::string::npos) << Joined(log);
}

TEST_F(SpaceMapGraphTest, BoundsReachFromTheOriginPastTheOutermostNodes)
{
    struct BoundsCase
    {
        const char* what;
        std::string nodes;
        fpRect bounds;
    };
    // The origin always counts, and a margin of 1440 by 960 is added on each side. Nodes reaching
    // x 400 and y 300 give a width of 400 + 2880 = 3280 and a height of 300 + 1920 = 2220. With x
    // from -200 to 300 the left edge is -200 - 1440 = -1640 and the width 500 + 2880 = 3380.
    const std::vector<BoundsCase> cases = {
        {"no nodes", "", {-1440, -960, 2880, 1920}},
        {"all positive", SpaceNode(1, "a", 100, 50) + SpaceNode(2, "b", 400, 300), {-1440, -960, 3280, 2220}},
        {"both sides", SpaceNode(1, "a", -200, -100) + SpaceNode(2, "b", 300, 400), {-1640, -1060, 3380, 2420}},
    };
    for (const BoundsCase& c : cases) {
        SCOPED_TRACE(c.what);
        LoadGraph({SpaceGraphFile(c.nodes, "")});
        controller.UpdateMapBounds();
        EXPECT_EQ(world.bounds, c.bounds);
    }
}

TEST_F(SpaceMapGraphTest, ExitsKeepDefinitionOrderSkipUnknownNodesAndTakeTheLaterOfOneNode)
{
    LoadGraph({SpaceGraphFile(SpaceNode(1, "a", 0, 0) + SpaceNode(2, "b", 1, 0) + SpaceNode(3, "c", 2, 0), "")});
    // Each entry gives the exit's node, the node it leads to, the territory it leads to and
    // whether progress is reset. "nowhere" is not in the graph and is skipped. The second "b"
    // replaces the first but keeps its place, so node 2 still comes first and now leads to "east".
    session.spaceMap.BuildExits({{"b", "in", "north", false},
                                 {"nowhere", "in", "west", false},
                                 {"c", "in", "south", false},
                                 {"b", "entry", "east", true}});
    ASSERT_EQ(session.spaceMap.GetExits().size(), 2u);
    EXPECT_EQ(session.spaceMap.GetExits()[0].first, 2);
    ASSERT_NE(session.spaceMap.FindExit(2), nullptr);
    EXPECT_EQ(session.spaceMap.FindExit(2)->ToTerritory, "east");
    EXPECT_TRUE(session.spaceMap.FindExit(2)->ResetProgress);
    EXPECT_EQ(session.spaceMap.FindExit(1), nullptr);
    EXPECT_EQ(session.spaceMap.FindExitNodeTo("south"), &Node("c"));
    // None leads there: the first exit's node.
    EXPECT_EQ(session.spaceMap.FindExitNodeTo("west"), &Node("b"));
    // With no exits there is no first one to fall back on, so the result is null and callers have
    // to expect that.
    session.spaceMap.BuildExits({});
    EXPECT_EQ(session.spaceMap.FindExitNodeTo("south"), nullptr);
}

TEST_F(SpaceMapGraphTest, ANewGraphDropsTheExitsOfTheLastOne)
{
    LoadGraph({SpaceGraphFile(SpaceNode(1, "a", 0, 0), "")});
    session.spaceMap.BuildExits({{"a", "in", "north", false}});
    ASSERT_NE(session.spaceMap.FindExit(1), nullptr);
    // The new node has the id of the old one. An exit kept by mistake would still be found under
    // 1, so the null below shows that the exits were really dropped.
    LoadGraph({SpaceGraphFile(SpaceNode(1, "b", 0, 0), "")});
    EXPECT_EQ(session.spaceMap.FindExit(1), nullptr);
    EXPECT_EQ(session.spaceMap.FindExitNodeTo("north"), nullptr);
}

TEST_F(SpaceMapGraphTest, AShipArrivesAtTheNamedNodeElseTheStartElseTheFirst)
{
    struct ArrivalCase
    {
        const char* what;
        const char* node;
        const char* start;
        const char* arrives; // null: none
    };
    // The search goes through three steps: the wanted node, the territory's start, then the first
    // node.
    const std::vector<ArrivalCase> cases = {
        {"the named node", "gate", "start", "gate"},
        {"an unknown node: the start", "nowhere", "start", "start"},
        {"unknown node and start: the first node", "nowhere", "lost", "first"},
    };
    // "first" has the highest id, so reaching it shows that the last step goes by file order and
    // not by the lowest id.
    LoadGraph(
        {SpaceGraphFile(SpaceNode(4, "first", 0, 0) + SpaceNode(1, "start", 0, 0) + SpaceNode(2, "gate", 0, 0), "")});
    for (const ArrivalCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(controller.FindArrivalNode(c.node, c.start), &Node(c.arrives));
    }
    // An empty graph has no first node either, and the search ends in null.
    LoadGraph({SpaceGraphFile("", "")});
    EXPECT_EQ(controller.FindArrivalNode("start", "start"), nullptr);
}

// Writes real files into a temporary content folder, so that finding the files of a map, opening
// them and reading them are tested together.
class SpaceMapAssetTest : public test::SpaceFixture
{
protected:
    SpaceMapAssetTest()
    {
        AssetHandler::RegisterAssetType<SpaceMapAsset>("SpaceMap");
        const std::string dir = env_.ContentDir();
        test::WriteContentFile(
            dir, "SpaceMaps/reach.ge",
            SpaceGraphFile(SpaceNode(1, "start", 0, 0) + SpaceNode(2, "gate", 50, 0), SpaceEdge(1, 2)));
        // The extension has an edge from its own node to node 1 of the base file, so it only makes
        // sense loaded together with it.
        test::WriteContentFile(dir, "SpaceMaps/reach_side.ge",
                               SpaceGraphFile(SpaceNode(6, "locked", 0, 80), SpaceEdge(1, 6)));
        // Begins with "reach" but has no underscore after it, so it is a map of its own and must
        // not be taken for an extension.
        test::WriteContentFile(dir, "SpaceMaps/reachfar.ge", SpaceGraphFile(SpaceNode(9, "other", 0, 0), ""));
        // Its elements are never closed, so the file exists but cannot be parsed.
        test::WriteContentFile(dir, "SpaceMaps/broken.ge", "<SpaceMap><Nodes>");
        // Called once the files have been written, so that they are there when the file handler
        // takes up the folder.
        FileHandler::Initialize(dir);
    }
    ~SpaceMapAssetTest() override
    {
        FileHandler::Shutdown();
        AssetHandler::ClearAssetTypes();
    }

    // Declared before the asset handler and so destroyed after it.
    TempEnvironment env_;
    AssetHandler assets_;
};

TEST_F(SpaceMapAssetTest, TheBaseFileComesFirstThenItsExtensionsOnly)
{
    EXPECT_EQ(SpaceMapAsset::ListFiles("reach"),
              (std::vector<std::string>{"SpaceMaps/reach.ge", "SpaceMaps/reach_side.ge"}));
    // Loads by the map's file name, while LoadTerritoryByName in the sector tests starts from a
    // territory definition.
    SpaceMapGraph::LoadTerritory(session.spaceMap, "reach", assets_);
    std::vector<std::string> names;
    for (const SpaceMapNode& node : session.spaceMap.GetNodes())
        names.push_back(node.name);
    EXPECT_EQ(names, (std::vector<std::string>{"start", "gate", "locked"}));
    // One edge comes from the base file, 1-2, and one from the extension, 1-6.
    EXPECT_EQ(session.spaceMap.CollectEdges(1).size(), 2u);
}

TEST_F(SpaceMapAssetTest, AMissingOrBrokenBaseFileFailsNamingIt)
{
    // A file that is not there and one that cannot be parsed fail alike: an exception whose text
    // holds the path.
    for (const char* map : {"absent", "broken"}) {
        SCOPED_TRACE(map);
        try {
            SpaceMapGraph::LoadTerritory(session.spaceMap, map, assets_);
            ADD_FAILURE() << "loaded";
        } catch (const std::exception& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr(std::string("SpaceMaps/") + map + ".ge"));
        }
    }
}

// The sample sectors of the bundle's sources, read as the game reads them.
class SpaceSampleSectorsTest : public test::SpaceFixture
{
protected:
    // Takes the content folder of the source tree, so changes to the sample sectors can break the
    // expected lists and counts below.
    SpaceSampleSectorsTest()
    {
        AssetHandler::RegisterAssetType<SpaceMapAsset>("SpaceMap");
        const std::string content = std::string(QRN_SOURCE_DIR) + "/Content";
        test::LoadSampleTerritories(content);
        FileHandler::Initialize(content);
    }
    ~SpaceSampleSectorsTest() override
    {
        FileHandler::Shutdown();
        AssetHandler::ClearAssetTypes();
        // The territories went into a table shared by the program and would otherwise stay for the
        // tests that follow.
        TableOf<TerritoryDefinition>().Clear();
    }

    std::vector<std::string> NodeNames() const
    {
        std::vector<std::string> names;
        for (const SpaceMapNode& node : session.spaceMap.GetNodes())
            names.push_back(node.name);
        return names;
    }

    TempEnvironment env_;
    AssetHandler assets_;
};

TEST_F(SpaceSampleSectorsTest, TheFirstSectorHasItsSideNodeGateMissionAndExit)
{
    // Loading by name also fills in the exits from the territory's definition, which the checks on
    // "exit_1" below depend on.
    SpaceMapGraph::LoadTerritoryByName("sector_1", &assets_, session.spaceMap);
    // The base file, then its extensions by name: the drills, the other sample encounters, the raid,
    // then the side node.
    EXPECT_EQ(NodeNames(),
              (std::vector<std::string>{"start", "bar_1", "mission_1", "gate_1", "exit_1", "tutorial_drill_1",
                                        "practice_drill_1", "outpost_1", "drill_1", "briefing_1", "survey_1",
                                        "freighter_1", "tavern_1", "raid_1", "side_1"}));
    EXPECT_TRUE(Node("mission_1").tolvaMission);
    EXPECT_TRUE(Node("gate_1").gate);
    EXPECT_EQ(Node("gate_1").requiredReputation, 2);
    // Counts the edges of the base file and its extensions together, so an edge dropped for an
    // unknown id would lower it.
    EXPECT_EQ(session.spaceMap.GetEdges().size(), 12u);
    EXPECT_EQ(session.spaceMap.FindExitNodeTo("sector_2"), &Node("exit_1"));
    ASSERT_NE(session.spaceMap.FindExit(Node("exit_1").id), nullptr);
    EXPECT_EQ(session.spaceMap.FindExit(Node("exit_1").id)->ToNode, "entry");
}

TEST_F(SpaceSampleSectorsTest, TheSecondSectorsExitStartsANewCampaign)
{
    SpaceMapGraph::LoadTerritoryByName("sector_2", &assets_, session.spaceMap);
    ASSERT_NE(session.spaceMap.FindNodeByName("entry"), nullptr);
    const ExitDestination* exit = session.spaceMap.FindExit(Node("exit_2").id);
    ASSERT_NE(exit, nullptr);
    // The flag comes from the exit's definition. The graph test above only passes it through by
    // hand.
    EXPECT_TRUE(exit->ResetProgress);
}

TEST_F(SpaceSampleSectorsTest, AnUnknownTerritoryLeavesAnEmptyMap)
{
    // A full map is loaded first, so the empty lists show that the unknown name cleared it. No
    // exception is raised here, unlike for a map whose base file is missing.
    SpaceMapGraph::LoadTerritoryByName("sector_1", &assets_, session.spaceMap);
    SpaceMapGraph::LoadTerritoryByName("nowhere", &assets_, session.spaceMap);
    EXPECT_TRUE(session.spaceMap.GetNodes().empty());
    EXPECT_TRUE(session.spaceMap.GetExits().empty());
}

} // namespace space_map_graph_test
} // namespace qrn
