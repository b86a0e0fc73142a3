// The Game's space map over the sample sectors: entering the campaign's territory, the save section
// through it, and the values the Game reads while the map is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Engine/DebugKeyRegistry.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Battle/GameContext.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Persistence/GameSessionState.h"
#include "Game/Space/SpaceMapAsset.h"
#include "Game/Space/SpaceMapGame.h"
#include "Game/Space/SpaceSimulator.h"
#include "Game/Space/SpaceWorld.h"
#include "tests/Framework/Engine/LogCapture.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Game/Persistence/Fixture.h"
#include "tests/Game/Space/SpaceFixture.h"

namespace qrn {
namespace space_map_game_test {

using test::Element;
using test::LoadElements;

// Builds a SpaceMapGame over the sample content of the source tree, with a fresh campaign and no
// territory entered. Tests choose a territory and node in session.persistent, call
// EnterCurrentTerritory, and then read the map through its getters, its dump lines or its saved
// bytes.
class SpaceMapGameTest : public test::SpaceFixture
{
protected:
    SpaceMapGameTest()
    {
        // Asset types, the territory table and the file handler are shared by the whole program,
        // so the destructor takes back what is set up here.
        AssetHandler::RegisterAssetType<SpaceMapAsset>("SpaceMap");
        const std::string content = std::string(QRN_SOURCE_DIR) + "/Content";
        test::LoadSampleTerritories(content);
        LoadElements<SpaceActorDefinition>(Element<SpaceActorDefinition>("player_ship", "<Movement MaxSpeed=\"6\"/>"));
        // Gives the node "mission_1" its quest giver: the quest is matched to a node through the
        // encounter both of them name.
        LoadElements<QuestDefinition>(
            Element<QuestDefinition>("derelict_job", "<Encounter>cowbot_derelict</Encounter>"));
        session.persistent = std::make_shared<Persistent>();
        FileHandler::Initialize(content);
        context.assets = &assets_;
        // Made last, once the campaign, the files and the asset handler it works with are in
        // place.
        map = std::make_unique<SpaceMapGame>(context, session);
    }
    ~SpaceMapGameTest() override
    {
        // Released by hand, since members are destroyed only after this body has run. The map
        // would otherwise outlive the file handler and the territories it was built on.
        map.reset();
        FileHandler::Shutdown();
        AssetHandler::ClearAssetTypes();
        TableOf<TerritoryDefinition>().Clear();
    }

    // Turns the whole section into bytes, so that two states can be compared without listing their
    // fields.
    std::vector<std::uint8_t> Saved() const
    {
        OutputArchive archive(16);
        map->Save(archive);
        return test::BytesOf(archive);
    }

    // The map made anew with the program's debug keys declared.
    DebugKeyRegistry& MapWithDebugKeys()
    {
        // The keys are declared before the map that uses them is made.
        SpaceMapGame::RegisterDebugCommands(keys_);
        SpaceMapGameServices services;
        services.debugKeys = &keys_;
        // The new map is built before the assignment destroys the old one, so for a moment both
        // exist over the same session. Call this before entering a territory: the new map has not
        // entered one.
        map = std::make_unique<SpaceMapGame>(context, session, services);
        return keys_;
    }
    // Both fields must be set before the call, because EnterCurrentTerritory takes its territory
    // and node from the campaign and not from arguments.
    void Enter(const char* territory, std::int32_t node)
    {
        session.persistent->CurrentTerritory = territory;
        session.persistent->CurrentNode = node;
        map->EnterCurrentTerritory();
    }

    TempEnvironment env_;
    AssetHandler assets_;
    // Declared before the map, which keeps a pointer to it, so it is destroyed after the map.
    DebugKeyRegistry keys_;
    GameContext context;
    std::unique_ptr<SpaceMapGame> map;
};

TEST_F(SpaceMapGameTest, TheCampaignsTerritoryIsEnteredAtItsNode)
{
    session.persistent->CurrentTerritory = "sector_1";
    session.persistent->CurrentNode = 3;
    map->EnterCurrentTerritory();
    EXPECT_EQ(map->GetPlayerShipPosition(), Node("mission_1").position);
    EXPECT_TRUE(map->HasQuestGiverAtCurrentNode()) << "an available quest names the node's encounter";
    EXPECT_EQ(map->GetStartCutscene(), "");

    // Entering the same territory again with another node moves the ship there, and the quest
    // giver is looked up for the new node.
    session.persistent->CurrentNode = 1;
    map->EnterCurrentTerritory();
    EXPECT_EQ(map->GetPlayerShipPosition(), Node("start").position);
    EXPECT_FALSE(map->HasQuestGiverAtCurrentNode());
}

TEST_F(SpaceMapGameTest, ASavedMapLoadsBackToTheSameBytesAndTheShipWaitsAtTheNearestNode)
{
    session.persistent->CurrentTerritory = "sector_1";
    session.persistent->CurrentNode = 5;
    map->EnterCurrentTerritory();
    const std::vector<std::uint8_t> bytes = Saved();
    // The bytes are kept in a named vector for as long as the archive reads them.
    InputArchive archive(bytes);
    map->Load(archive);
    EXPECT_EQ(Saved(), bytes);
    ASSERT_NE(map->GetWorld().playerShip, nullptr);
    // Loading does not place the ship on the campaign's node: it waits at "start" although
    // CurrentNode is still 5. Raising mapOpened does the placing, which is why the position is
    // checked only after that event.
    EXPECT_EQ(map->GetWorld().playerShip->legStart, &Node("start")) << "loaded ships start at the origin";
    session.mapOpen = true;
    session.mapOpened.Raise();
    EXPECT_EQ(map->GetPlayerShipPosition(), Node("exit_1").position) << "opening the map puts it on its node";
}

TEST_F(SpaceMapGameTest, OnlyTheOpenMapTakesInput)
{
    session.persistent->CurrentTerritory = "sector_1";
    session.persistent->CurrentNode = 1;
    map->EnterCurrentTerritory();
    UserInput input;
    // The return value tells the caller whether the map consumed the input. Closed, it lets the
    // input pass on; open, it keeps even an input with nothing pressed.
    EXPECT_FALSE(map->HandleInput(input));
    // Moved off its node by hand, so that an update which does run shows as a change in x.
    map->GetWorld().playerShip->position = fpVector2(100.0f, 0.0f);
    map->Update(0.1f);
    EXPECT_EQ(map->GetPlayerShipPosition(), fpVector2(100.0f, 0.0f)) << "the closed map's time stands still";
    session.mapOpen = true;
    EXPECT_TRUE(map->HandleInput(input)) << "the open map swallows input nothing used";
    map->Update(0.1f);
    EXPECT_LT(map->GetPlayerShipPosition().x, 100.0f) << "the ship eases back to its node";
}

// The Game enters the territory after the debug encounter became the request, and loads the map's
// section after the session block restored a briefing's request: neither is dropped.
TEST_F(SpaceMapGameTest, EnteringTheTerritoryOrLoadingTheSectionKeepsThePendingRequest)
{
    session.persistent->CurrentTerritory = "sector_1";
    session.persistent->CurrentNode = 1;
    // Compared by pointer below, so a replaced request fails even if it names the same encounter.
    auto request = std::make_shared<EncounterRequest>();
    request->EncounterName = "cowbot_outpost";
    session.pendingEncounter = request;
    map->EnterCurrentTerritory();
    EXPECT_EQ(session.pendingEncounter, request);
    const std::vector<std::uint8_t> bytes = Saved();
    InputArchive archive(bytes);
    // Entering has already kept the request once; loading is the second place where resetting the
    // map's state could lose it.
    map->Load(archive);
    EXPECT_EQ(session.pendingEncounter, request);
}

TEST_F(SpaceMapGameTest, TheDumpLineNamesTheTerritoryTheShipsNodeItsPositionAndTheCameraMotion)
{
    session.persistent->CurrentTerritory = "sector_1";
    session.persistent->CurrentNode = 1;
    map->EnterCurrentTerritory();
    // Two decimals are printed for the position.
    map->GetWorld().playerShip->position = fpVector2(12.345f, -7.5f);
    EXPECT_EQ(map->DumpLine(), "map sector_1 start 12.35 -7.50 0");
    map->GetWorld().cameraMotion = 2;
    // The node in the line comes from the campaign and the position from the ship. Changing only
    // CurrentNode therefore changes the name and leaves the coordinates alone.
    session.persistent->CurrentNode = 3;
    EXPECT_EQ(map->DumpLine(), "map sector_1 mission_1 12.35 -7.50 2");
    session.persistent->CurrentNode = 99;
    EXPECT_EQ(map->DumpLine(), "map sector_1 99 12.35 -7.50 2") << "a node the graph lacks shows by its id";
}

TEST_F(SpaceMapGameTest, TheMapsDebugKeysAreDeclaredAndTheBoundsSwitchReachesTheRenderer)
{
    DebugKeyRegistry& keys = MapWithDebugKeys();
    for (const char* name : {"mapWinNode", "mapFullAccess", "showBounds"})
        EXPECT_TRUE(keys.IsDeclared("space", name)) << name;
    Enter("sector_1", 1);
    // The switch is only a flag in the registry. The renderer's copy follows in Update, so both
    // directions need an update before they show.
    ASSERT_TRUE(keys.Trigger("space/showBounds"));
    map->Update(0.1f);
    EXPECT_TRUE(map->GetVisualizer().showBounds);
    keys.SetFlag(SpaceMapGame::kShowBoundsSwitch, false);
    map->Update(0.1f);
    EXPECT_FALSE(map->GetVisualizer().showBounds);

    // The overlay is made by CreateRenderResources and not by the constructor, so a map can be
    // built and updated without it.
    EXPECT_EQ(map->GetVisualizer().overlay, nullptr);
    map->CreateRenderResources();
    EXPECT_NE(map->GetVisualizer().overlay, nullptr) << "the edges get their effect";
}

// Where the dump says the ship and the nodes are drawn: the camera's plane point pulled towards the
// view's centre by the node's depth (60 below a plane a visible width, 1920, from the eye).
TEST_F(SpaceMapGameTest, TheViewLinesPlaceTheShipAndTheNodesInViewAndLightTheReachableOnes)
{
    Enter("sector_1", 1);
    session.mapOpen = true;
    session.mapOpened.Raise();
    // An update of no length refreshes the nodes' state while nothing moves.
    map->Update(0.0f);
    Camera2D& camera = map->GetWorld().camera;
    camera.viewport = fpRect(0.0f, 0.0f, 1920.0f, 1080.0f);
    camera.scale = 1.0f;
    // Set after the event and the update, both of which may move the camera, and followed by
    // UpdateTransform because no further update runs before the dump.
    camera.position = fpVector2(-400.0f, 0.0f);
    camera.UpdateTransform();

    // A snapshot: "has" and "named" search these lines and do not see later changes to the world.
    // The ship, 400 units right of the camera, appears at 960 + 400 = 1360. The node at the same
    // spot is pulled in by 1920 / 1980, so 400 becomes 388 and it appears at 1348.
    const std::vector<std::string> lines = map->DumpViewLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "mapship 1360 540") << "a ship without a look is drawn on the plane";
    // Compares whole lines, so position, light and the blocking mark are checked together. The 1
    // or 0 after the coordinates says whether the node is reachable.
    const auto has = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("mapnode start 1348 540 1"));
    EXPECT_TRUE(has("mapnode bar_1 1755 598 1"));
    EXPECT_TRUE(has("mapnode gate_1 1872 133 0 blocking"))
        << "the gate beyond the unplayed mission is shut and not drawn";
    // The space after the name keeps "side_1" from also matching a longer name that begins the
    // same way.
    const auto named = [&lines](const std::string& name) {
        return std::count_if(lines.begin(), lines.end(),
                             [&name](const std::string& line) { return line.starts_with("mapnode " + name + " "); });
    };
    EXPECT_EQ(named("exit_1"), 0) << "it falls right of the view";
    EXPECT_EQ(named("side_1"), 1);
    // The unplayed mission holds the ship back and says so; the bar does not.
    const auto blocking = [this](const std::string& name) {
        // Dumps anew on each call, unlike the helpers above, so it sees the flag changed below.
        // The ending asks for a node that is both reachable and blocking.
        const std::vector<std::string> now = map->DumpViewLines();
        return std::any_of(now.begin(), now.end(), [&name](const std::string& line) {
            return line.starts_with("mapnode " + name + " ") && line.ends_with(" 1 blocking");
        });
    };
    EXPECT_TRUE(blocking("mission_1"));
    EXPECT_FALSE(blocking("bar_1"));
    SpaceMapNode* mission = session.spaceMap.FindNodeByName("mission_1");
    ASSERT_NE(mission, nullptr);
    mission->blocking = false;
    EXPECT_FALSE(blocking("mission_1"));
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("maptour");
    })) << "no tour runs";
    // The number in the line is the count of places still in the list.
    map->GetWorld().tourPoints = {fpVector2(), fpVector2(100.0f, 0.0f)};
    const std::vector<std::string> touring = map->DumpViewLines();
    EXPECT_EQ(std::count(touring.begin(), touring.end(), "maptour 2"), 1) << "a running tour shows";
}

TEST_F(SpaceMapGameTest, TheDebugTerritoryChoiceEntersItsStartAndTheCommandListsTheTerritories)
{
    DebugKeyRegistry& keys = MapWithDebugKeys();
    Enter("sector_1", 3);

    // The choice arrives as the text shown to the user, and only the part before the description
    // names the territory. The campaign's node is replaced too, so the 3 set above does not carry
    // over into "sector_2".
    map->OnTerritoryChosen("sector_2 - the second sector");
    EXPECT_EQ(session.persistent->CurrentTerritory, "sector_2");
    ASSERT_NE(session.spaceMap.FindNodeByName("entry"), nullptr);
    EXPECT_EQ(session.persistent->CurrentNode, session.spaceMap.FindNodeByName("entry")->id);
    EXPECT_EQ(map->GetPlayerShipPosition(), session.spaceMap.FindNodeByName("entry")->position);
    map->OnTerritoryChosen("nowhere");
    EXPECT_EQ(session.persistent->CurrentTerritory, TableOf<TerritoryDefinition>().At(0).Name.str())
        << "an unknown name falls back to the first territory";

    // Starts after the choices above, so only lines logged by the command and the update are
    // counted.
    testing::LogCapture log;
    ASSERT_TRUE(keys.Trigger("game/territories"));
    // The list is looked for after an update, since triggering may only mark the command for the
    // next one.
    map->Update(0.1f);
    EXPECT_TRUE(keys.IsDeclared("game", "territories"));
    const std::vector<std::string> logged = log.Lines();
    // Matches the end of a line, leaving room for whatever the log puts in front of it.
    const auto listed = [&logged](const std::string& text) {
        return std::count_if(logged.begin(), logged.end(),
                             [&text](const std::string& line) { return line.ends_with(text); });
    };
    // In the table's order, each once.
    EXPECT_EQ(listed("Territory 0: tolva_reach"), 1);
    EXPECT_EQ(listed("Territory 1: sector_1"), 1);
    EXPECT_EQ(listed("Territory 2: sector_2"), 1);
}

} // namespace space_map_game_test
} // namespace qrn
