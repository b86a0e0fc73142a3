/*
 * Checks the questions a World answers about its maps, tiles, crew, bodies, encounter, quests and
 * sounds. The fixture puts a World over a plain GameSession, and Add gives an entity an id,
 * registers it and keeps it alive. Tests then set fields on the world, the session or the entities
 * directly and compare the answers. WorldObjectivesTest adds a small quest table and campaign
 * progress on top. The test for overlapping maps builds its own World, because it has to choose
 * ids and registration order itself.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Rules/QuestAvailability.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn {
namespace world_queries_test {

using ID = IDType<Entity>;

mapped_const_string_ref Intern(const char* text)
{
    return mapped_const_string_ref::Intern(text);
}

// A World over its own session, with entities registered under fresh ids.
class WorldQueriesTest : public ::testing::Test
{
protected:
    WorldQueriesTest() : world(&session) {}

    // Takes ownership and returns a reference that stays good for the whole test: owned may grow
    // and move its pointers, but the entities themselves stay where they are. The id is set before
    // Register, so the registry first meets the entity with its final id.
    template <class T>
    T& Add(std::unique_ptr<T> entity)
    {
        entity->id = world.TakeEntityId();
        world.registry.Register(*entity);
        T& added = *entity;
        owned.push_back(std::move(entity));
        return added;
    }

    // A 6 x 4 map at the world origin (tiles (0,0) to (5,3)) whose cells cellAt gives.
    TileMap& AddMap(const std::function<std::uint32_t(int, int)>& cellAt, fpVector2 origin = {})
    {
        // A tile is 120 by 60 world units, so an origin of {2400, 600} puts the map's first cell
        // at world tile (20, 10).
        return Add(test::MakeMap(6, 4, cellAt, origin));
    }

    // The definition holds only a name. That is enough here, and it is the name GetCrewMember uses
    // to find a unit's record.
    Actor& AddUnit(const char* definitionName = "gunner")
    {
        auto definition = std::make_shared<ActorDefinition>();
        definition->Name = Intern(definitionName);
        return Add(std::make_unique<Actor>(definition));
    }

    // The vector owns the node, and the returned pointer stays valid when the vector grows,
    // because only the unique_ptrs move. It must not be used after the vector is gone.
    static GraphNode* Node(std::vector<std::unique_ptr<GraphNode>>& nodes, int x, int y)
    {
        nodes.push_back(std::make_unique<GraphNode>());
        nodes.back()->tileX = x;
        nodes.back()->tileY = y;
        return nodes.back().get();
    }

    // The order of these members matters. session is built before world, which takes its address,
    // and on the way out owned is destroyed first, while the world and its registry still exist.
    GameSession session;
    World world;
    std::vector<std::unique_ptr<Entity>> owned;
};

TEST_F(WorldQueriesTest, TheActiveFactionIsTheEntryAtTheIndex)
{
    struct Case
    {
        std::vector<std::string> order;
        std::int32_t index;
        const char* name;
        bool player;
    };
    // With two entries, 2 is one past the end and -1 is before the start. Both fall back to the
    // default name, which is not the player's at this point.
    const Case cases[] = {
        {{}, 0, "", false},
        {{"cowbots", "pirates"}, 0, "cowbots", true},
        {{"cowbots", "pirates"}, 1, "pirates", false},
        {{"cowbots", "pirates"}, 2, "", false},
        {{"cowbots", "pirates"}, -1, "", false},
    };
    for (const Case& c : cases) {
        world.factionOrder = c.order;
        world.factionIndex = c.index;
        EXPECT_EQ(world.GetActiveFactionName(), c.name) << c.index;
        EXPECT_EQ(world.IsPlayerFactionActive(), c.player) << c.index;
    }
    // Out of range the default name answers, and may be the player's.
    world.defaultFactionName = "cowbots";
    // The index is still -1 from the last case, so this answer comes from the default name alone.
    EXPECT_TRUE(world.IsPlayerFactionActive());
}

TEST_F(WorldQueriesTest, TileMapsCoverTheirGridInsideTheShip)
{
    const std::uint32_t outside = cell::kOutside;
    // Column 5 is outside the ship, so this map covers only columns 0 to 4 of its grid.
    TileMap& first = AddMap([&](int x, int) { return x == 5 ? outside : 1u; });
    // 1200 / 120 puts this map's first cell at world tile (10, 0), so the query for (11, 1) below
    // lands inside its grid and only the destroy state can hide it.
    TileMap& doomed = AddMap([](int, int) { return 1u; }, {1200.0f, 0.0f});
    TileMap& far = AddMap([](int, int) { return 2u; }, {2400.0f, 600.0f});
    // Set apart from the map's origin so that the offset checked below cannot be mistaken for zero
    // or for the unit's own position.
    far.ReferencePosition = {2500.0f, 640.0f};
    doomed.destroyState = 1;
    struct Case
    {
        const char* name;
        iVector2 tile;
        TileMap* map;
    };
    // The far map spans world tiles (20, 10) to (25, 13), so 26 is one column past it. The last
    // case uses coordinates so large that multiplying them by the tile size would overflow a
    // 32-bit integer.
    const Case cases[] = {
        {"inside", {2, 1}, &first},
        {"the first map's last row", {0, 3}, &first},
        {"an outside cell", {5, 1}, nullptr},
        {"below the grid", {2, 4}, nullptr},
        {"left of the grid", {-1, 0}, nullptr},
        {"a map being destroyed", {11, 1}, nullptr},
        {"the far map", {22, 12}, &far},
        {"past the far map", {26, 12}, nullptr},
        {"far away", {1 << 30, -(1 << 30)}, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(world.GetTileMapAt(c.tile), c.map) << c.name;
        // GetLayerFlags takes the world tile, not one counted from the map's corner. Where no map
        // answers, the world cell must be 0.
        EXPECT_EQ(world.GetWorldCell(c.tile), c.map != nullptr ? c.map->GetLayerFlags(c.tile) : 0u) << c.name;
    }

    // Ids and offsets of what stands over a map.
    Actor& unit = AddUnit();
    // 2450 / 120 and 650 / 60 round down to tile (20, 10), on the far map.
    unit.SetPosition({2450.0f, 650.0f});
    EXPECT_EQ(world.GetTileMapIdAt(unit), far.id);
    // The offset runs from the map's origin to its ReferencePosition: 2500 - 2400 = 100 and 640 -
    // 600 = 40. The unit's position only picks the map.
    EXPECT_EQ(world.GetTileMapOffset(unit), fpVector2(100.0f, 40.0f));
    // This is tile (10, 0), on the map being destroyed, so the answers are those for no map at
    // all: an empty id and a zero offset.
    unit.SetPosition({1250.0f, 10.0f});
    EXPECT_EQ(world.GetTileMapIdAt(unit), ID());
    EXPECT_EQ(world.GetTileMapOffset(unit), fpVector2());
}

TEST(WorldQueriesOverlapTest, OverlappingMapsAnswerWithTheLowestIdThatCoversTheTileInAnyRegistrationOrder)
{
    // The ids of a map pair whose registry order had flipped after a reload.
    const std::uint32_t outside = cell::kOutside;
    // Running both orders shows that the answer depends on the ids and not on which map was
    // registered first.
    for (const bool lowFirst : {true, false}) {
        SCOPED_TRACE(lowFirst ? "lower id registered first" : "higher id registered first");
        GameSession session;
        World world(&session);
        auto low = test::MakeMap(6, 4, [&](int x, int) { return x == 2 ? outside : 1u; }, {});
        auto high = test::MakeMap(6, 4, [](int, int) { return 2u; }, {});
        // Ids are set by hand instead of taken from the world, because which one is lower is the
        // point of the test.
        low->id = ID(10);
        high->id = ID(327682);
        for (TileMap* map :
             lowFirst ? std::vector<TileMap*>{low.get(), high.get()} : std::vector<TileMap*>{high.get(), low.get()})
            world.registry.Register(*map);
        EXPECT_EQ(world.GetTileMapAt({1, 1}), low.get());
        EXPECT_EQ(world.GetWorldCell({1, 1}), 1u);
        // Where the lower one's cell is outside the ship, the other answers.
        EXPECT_EQ(world.GetTileMapAt({2, 1}), high.get());
        EXPECT_EQ(world.GetWorldCell({2, 1}), 2u);
        // The maps are declared after the world and so are destroyed before it. Taking them out
        // here keeps the registry from holding pointers to maps that are gone.
        world.registry.Unregister(*low);
        world.registry.Unregister(*high);
    }
}

TEST_F(WorldQueriesTest, FreeTilesAreTheOnesThePlayerHasNotSeen)
{
    // Free means unseen: neither revealed nor outside the hull. A wall is no more seen than a floor.
    const std::uint32_t wall = cell::kStopsProjectiles | cell::kSolid;
    const std::uint32_t seen = cell::kRevealed | 1u;
    // A slope that stops projectiles is judged by the cell on its open side: the one above for a
    // floor slope, at y - 1, and the one below for a ceiling slope, at y + 1.
    const std::uint32_t floorSlope = cell::kSlope | cell::kSlopeFloor | cell::kStopsProjectiles;
    const std::uint32_t ceilingSlope = cell::kSlope | cell::kStopsProjectiles;
    // Row 0: seen above the floor slope at (3,1); the hull's outside at (5,0); an unseen wall at (0,0).
    // Row 2: seen below the ceiling slope at (4,1); a slope that stops nothing at (0,2) is seen itself.
    AddMap([&](int x, int y) -> std::uint32_t {
        if (y == 0 && x == 0)
            return wall;
        if (y == 0 && x == 3)
            return seen;
        // These two slopes are themselves revealed. (1,1) has an unseen cell above it and (3,1) a
        // seen one, so their different answers show that the slope's own bit is not what counts.
        if (y == 1 && (x == 1 || x == 3))
            return floorSlope | cell::kRevealed;
        if (y == 1 && x == 4)
            return ceilingSlope;
        if (y == 2 && x == 4)
            return seen;
        // Without kStopsProjectiles no neighbour is consulted, so this slope's own revealed bit
        // decides.
        if (y == 2 && x == 0)
            return cell::kSlope | cell::kSlopeFloor | cell::kRevealed;
        if (y == 3 && x == 1)
            return seen;
        if (y == 0 && x == 5)
            return cell::kOutside;
        if (y == 3 && x == 5)
            return seen | wall;
        return 1u;
    });
    struct Case
    {
        const char* name;
        iVector2 tile;
        bool free;
        bool freeWithNeighbours;
    };
    // Only the four cells sharing an edge count as neighbours: (2,2) stays free although (1,3),
    // diagonal to it, is seen. The slope at (1,1) is judged at (1,0). The four cells around (1,1)
    // are unseen, but (1,1) itself, just below the judged cell, is revealed, and that makes the
    // answer with neighbours false.
    const Case cases[] = {
        {"uncovered, uncovered neighbours", {40, 40}, true, true},
        {"an unseen cell beside a seen one", {1, 2}, true, false}, // (1,3) below is seen
        {"an unseen cell, unseen around", {2, 2}, true, true},
        {"a revealed cell", {3, 0}, false, false},
        {"an unseen wall", {0, 0}, true, true},
        {"a revealed wall", {5, 3}, false, false},
        // No map covers a cell outside its hull: world cell 0.
        {"outside the hull", {5, 0}, true, true},
        {"a revealed floor slope judged by the unseen cell above", {1, 1}, true, false},
        {"a floor slope under a revealed cell", {3, 1}, false, false},
        {"a ceiling slope over a revealed cell", {4, 1}, false, false},
        {"a slope that stops nothing is judged itself", {0, 2}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(world.IsTileFree(c.tile, false), c.free) << c.name;
        EXPECT_EQ(world.IsTileFree(c.tile, true), c.freeWithNeighbours) << c.name;
    }

    // The blocked reading of the same cells: walls are closed, seen or not; a cell outside the hull
    // reads as no cell and is open; a solid slope is read on its open side.
    const std::pair<iVector2, bool> open[] = {{{0, 0}, false}, {{5, 3}, false}, {{5, 0}, true}, {{3, 0}, true},
                                              {{2, 2}, true},  {{1, 1}, true},  {{4, 1}, true}, {{40, 40}, true}};
    // Being revealed plays no part here: (3,0) is seen and open. The slopes at (1,1) and (4,1) are
    // read at (1,0) and (4,2), neither of which is a wall.
    for (const auto& [tile, expected] : open)
        EXPECT_EQ(world.IsTileOpen(tile), expected) << tile.x << "," << tile.y;

    // A walking unit is judged at its node, a standing one at its own tile.
    std::vector<std::unique_ptr<GraphNode>> nodes;
    Actor& unit = AddUnit();
    unit.SetPosition({250.0f, 130.0f}); // tile (2, 2), unseen
    // The node lies on a seen tile and the unit's own position on an unseen one, so each answer
    // below tells which of the two was used.
    unit.locomotion.node = Node(nodes, 3, 0);
    EXPECT_TRUE(world.IsEntityTileFree(unit));
    unit.locomotion.moving = true;
    EXPECT_FALSE(world.IsEntityTileFree(unit));
    unit.locomotion.moving = false;
    // Links left in the path count as walking even when moving is false. The link leads to the
    // unseen (2,2), so the false answer shows that the unit's node is judged and not the node
    // ahead.
    unit.locomotion.path.links = {LinkHandle{Node(nodes, 2, 2), 0}};
    EXPECT_FALSE(world.IsEntityTileFree(unit));
    // Without a node there is nothing to judge a walk by, so the unit's own tile answers, although
    // its path still has a link.
    unit.locomotion.node = nullptr;
    EXPECT_TRUE(world.IsEntityTileFree(unit));
    // Other entities by their tile.
    GameObject& crate = Add(std::make_unique<GameObject>(0, std::make_shared<GameObjectDefinition>()));
    crate.SetPosition({370.0f, 10.0f}); // tile (3, 0)
    EXPECT_FALSE(world.IsEntityTileFree(crate));
}

TEST_F(WorldQueriesTest, CrewIsCountedOnceOnTheGivenTiles)
{
    std::vector<std::unique_ptr<GraphNode>> nodes;
    Actor& onTile = AddUnit();
    Actor& elsewhere = AddUnit();
    Actor& offGraph = AddUnit();
    Actor& notCrew = AddUnit();
    onTile.locomotion.node = Node(nodes, 2, 3);
    elsewhere.locomotion.node = Node(nodes, 9, 9);
    notCrew.locomotion.node = Node(nodes, 2, 3);
    offGraph.SetPosition({250.0f, 190.0f}); // stands on (2, 3) but on no node
    // (2,3) is listed twice to show that a unit is not counted twice, and (9,8) misses the unit on
    // (9,9) by one row.
    const std::vector<iVector2> tiles = {{2, 3}, {2, 3}, {9, 8}};
    // No crew ids are set yet, so units standing on the right nodes still count for nothing.
    EXPECT_EQ(world.CountCrewOnTiles(tiles), 0);
    // notCrew is left out although it shares the node tile (2,3). 4242 belongs to no entity here
    // and must simply be passed over.
    world.crewIds = {static_cast<std::int32_t>(onTile.id.value), static_cast<std::int32_t>(elsewhere.id.value),
                     static_cast<std::int32_t>(offGraph.id.value), 4242};
    // Only onTile counts. offGraph is crew and its position lies on (2,3), since 250 / 120 and 190
    // / 60 round down to 2 and 3, but a unit without a node is not counted.
    EXPECT_EQ(world.CountCrewOnTiles(tiles), 1);
    EXPECT_EQ(world.CountCrewOnTiles({{9, 9}, {2, 3}}), 2);
    EXPECT_EQ(world.CountCrewOnTiles({}), 0);
}

// An entity is unsettled while its body is awake: entities without a body and static bodies
// never are, a dynamic body is until it goes to sleep.
TEST_F(WorldQueriesTest, AnAwakeBodyLeavesTheWorldUnsettledUntilItSleeps)
{
    // The physics world is never stepped, so the crate's body changes between awake and asleep
    // only through the SetAwake calls below.
    b2World physics(b2Vec2(0.0f, 10.0f));
    AddUnit();
    b2BodyDef fixed;
    fixed.type = b2_staticBody;
    Actor& wall = AddUnit();
    wall.body = physics.CreateBody(&fixed);
    EXPECT_FALSE(world.HasUnsettledEntity());

    b2BodyDef falling;
    falling.type = b2_dynamicBody;
    Actor& crate = AddUnit();
    crate.body = physics.CreateBody(&falling);
    // Box2D creates a dynamic body awake by default. Without this the expectation below could fail
    // for a reason that has nothing to do with the World.
    ASSERT_TRUE(crate.body->IsAwake());
    EXPECT_TRUE(world.HasUnsettledEntity());
    crate.body->SetAwake(false);
    EXPECT_FALSE(world.HasUnsettledEntity());
    crate.body->SetAwake(true);
    EXPECT_TRUE(world.HasUnsettledEntity());

    // An entity the World no longer lists does not count.
    world.registry.Unregister(crate);
    // The crate's body is still awake here, so the answer can only have changed because the crate
    // left the registry.
    EXPECT_FALSE(world.HasUnsettledEntity());
    world.registry.Register(crate);
    // The bodies belong to the local physics world and are freed with it when the test returns,
    // while the fixture destroys the actors later. Clearing the pointers keeps the actors from
    // holding freed bodies.
    wall.body = nullptr;
    crate.body = nullptr;
}

TEST_F(WorldQueriesTest, EncounterNamesAndSuppressedActions)
{
    auto encounter = std::make_shared<EncounterDefinition>();
    encounter->Name = Intern("derelict");
    encounter->SharedLocationName = Intern("derelict_place");
    struct Case
    {
        const char* name;
        bool withEncounter;
        MissionType type;
        const char* asked;
        bool current;
    };
    // A name matches the encounter's own name or its shared location. The empty name is a case of
    // its own: it matches when there is no encounter or when the encounter is a bar, and not for
    // other encounters.
    const Case cases[] = {
        {"own name", true, MissionType::None, "derelict", true},
        {"shared place", true, MissionType::None, "derelict_place", true},
        {"another name", true, MissionType::None, "outpost", false},
        {"empty name, no encounter", false, MissionType::None, "", true},
        {"empty name, a bar", true, MissionType::Bar, "", true},
        {"empty name, not a bar", true, MissionType::None, "", false},
        {"a name, no encounter", false, MissionType::None, "derelict", false},
    };
    for (const Case& c : cases) {
        // The world shares this same definition object, so changing its type here is what the
        // query sees.
        encounter->MissionType = c.type;
        world.encounter = c.withEncounter ? encounter : nullptr;
        EXPECT_EQ(world.IsCurrentEncounterName(Intern(c.asked)), c.current) << c.name;
    }

    // With nothing suppressed, even the empty name is not. Once "walk" is listed, other actions
    // stay allowed.
    EXPECT_FALSE(world.IsActionSuppressed(Intern("walk")));
    EXPECT_FALSE(world.IsActionSuppressed(Intern("")));
    world.suppressedActions = {Intern("walk")};
    EXPECT_TRUE(world.IsActionSuppressed(Intern("walk")));
    EXPECT_FALSE(world.IsActionSuppressed(Intern("shoot")));
}

// Quests: one offered here, one offered elsewhere, one still locked, one unlocked by a completed
// quest, one completed, one offered anywhere.
class WorldObjectivesTest : public WorldQueriesTest
{
protected:
    void SetUp() override
    {
        // The definition table is shared by all tests in the process, so it is emptied before
        // loading and again in TearDown.
        test::ClearTable<QuestDefinition>();
        test::LoadElements<QuestDefinition>(
            test::Element<QuestDefinition>("here", "<Encounter>derelict</Encounter>") +
            test::Element<QuestDefinition>("elsewhere", "<Encounter>outpost</Encounter>") +
            test::Element<QuestDefinition>("locked", "<Encounter>derelict</Encounter><UnlockedBy>first</UnlockedBy>") +
            test::Element<QuestDefinition>("unlocked", "<Encounter>derelict</Encounter><UnlockedBy>done</UnlockedBy>") +
            test::Element<QuestDefinition>("done", "<Encounter>derelict</Encounter>") +
            test::Element<QuestDefinition>("first", "<Encounter>outpost</Encounter>") +
            test::Element<QuestDefinition>("anywhere", ""));
        // Made after the quests are loaded. The loop below uses the log entries at once without
        // checking for null, so the new Persistent must already hold one for each of these quests.
        session.persistent = std::make_shared<Persistent>();
        // Each quest gets one objective with the quest's own name, so a list of objective names
        // tells directly which quests were let in.
        for (const char* quest : {"here", "elsewhere", "locked", "unlocked", "done", "first", "anywhere"})
            Objectives(quest).push_back(Objective(quest));
        // Completing "done" opens "unlocked". "first" stays unfinished, which keeps "locked"
        // closed.
        QuestLog::Find(session.persistent->Quests, Intern("done"))->Completed = true;
        auto encounter = std::make_shared<EncounterDefinition>();
        encounter->Name = Intern("derelict");
        world.encounter = encounter;
    }
    void TearDown() override { test::ClearTable<QuestDefinition>(); }

    // Returns the stored list itself, so tests can add to it, clear it or compare addresses within
    // it. The quest must exist, as the result of Find is used unchecked.
    std::vector<ObjectiveState>& Objectives(const char* quest)
    {
        return QuestLog::Find(session.persistent->Quests, Intern(quest))->Objectives;
    }

    static ObjectiveState Objective(const char* name)
    {
        ObjectiveState objective;
        objective.Name = Intern(name);
        return objective;
    }

    // A set hides order and duplicates, so tests that care about either look at the list from
    // GetObjectives directly.
    std::set<std::string> Names()
    {
        std::set<std::string> names;
        for (const ObjectiveState* objective : world.GetObjectives())
            names.insert(objective->Name.c_str());
        return names;
    }
};

TEST_F(WorldObjectivesTest, TheWorldsObjectivesComeFirstThenThoseOfAvailableQuestsHere)
{
    world.objectives = {Objective("escape"), Objective("survive")};
    // This refers to a list that each call rebuilds, so the entries are checked before Names()
    // calls GetObjectives again.
    const std::vector<ObjectiveState*>& list = world.GetObjectives();
    ASSERT_GE(list.size(), 2u);
    // The list points at the world's own objectives and not at copies, so a change made through it
    // reaches the world.
    EXPECT_EQ(list[0], &world.objectives[0]);
    EXPECT_EQ(list[1], &world.objectives[1]);
    // "anywhere" is absent on purpose: a quest with no encounter name is not offered while the
    // world is at an encounter that is not a bar. The other quests drop out for being elsewhere,
    // locked or completed.
    EXPECT_EQ(Names(), (std::set<std::string>{"escape", "survive", "here", "unlocked"}));
    // The list is rebuilt at each call, not appended to.
    EXPECT_EQ(world.GetObjectives().size(), 4u);

    // A quest's objectives are handed out as they are, all of them.
    Objectives("here").push_back(Objective("here_second"));
    bool found = false;
    // Comparing addresses shows that the second objective is the stored one itself and that the
    // list does not stop at a quest's first.
    for (ObjectiveState* objective : world.GetObjectives())
        found = found || objective == &Objectives("here")[1];
    EXPECT_TRUE(found);

    // Without an encounter only the quests offered anywhere are.
    world.encounter = nullptr;
    world.objectives.clear();
    // With no encounter, the empty encounter name is the current one, so the answer turns around:
    // "anywhere" comes in, and the quests tied to a named encounter drop out.
    EXPECT_EQ(Names(), (std::set<std::string>{"anywhere"}));
    // A quest without objectives adds nothing.
    Objectives("anywhere").clear();
    EXPECT_TRUE(world.GetObjectives().empty());
}

TEST_F(WorldObjectivesTest, QuestAvailability)
{
    const Persistent& progress = *session.persistent;
    struct Case
    {
        const char* quest;
        bool available;
    };
    // The check gets only the campaign progress, not the world, so the place plays no part: what
    // counts is being known, unlocked and not yet completed. An unknown quest is simply not
    // available.
    for (const Case& c : {Case{"here", true}, Case{"locked", false}, Case{"unlocked", true}, Case{"done", false},
                          Case{"no_such_quest", false}}) {
        EXPECT_EQ(IsQuestAvailable(progress, Intern(c.quest)), c.available) << c.quest;
    }
}

TEST_F(WorldQueriesTest, TheCrewMemberRecordOfAUnit)
{
    Actor& unit = AddUnit("gunner");
    Actor& stranger = AddUnit("pirate");
    EXPECT_EQ(world.GetCrewMember(unit), nullptr); // no campaign progress
    test::ClearTable<QuestDefinition>();
    test::LoadElements<QuestDefinition>(test::Element<QuestDefinition>("any", ""));
    session.persistent = std::make_shared<Persistent>();
    // Emptied so that the gunner has no record, whatever crew a new Persistent starts with.
    session.persistent->Crew.clear();
    EXPECT_EQ(world.GetCrewMember(unit), nullptr);
    // Indexing the map creates the record. Its key is the name of the actor's definition, which is
    // why the pirate still has none.
    session.persistent->Crew["gunner"].Experience["combat"] = 3;
    ASSERT_NE(world.GetCrewMember(unit), nullptr);
    // The same address means that callers get the stored record and can change progress through
    // it.
    EXPECT_EQ(world.GetCrewMember(unit), &session.persistent->Crew["gunner"]);
    EXPECT_EQ(world.GetCrewMember(stranger), nullptr);
    test::ClearTable<QuestDefinition>();
}

TEST_F(WorldQueriesTest, SoundRequestsGoOntoTheSessionsQueue)
{
    GameObject& crate = Add(std::make_unique<GameObject>(0, std::make_shared<GameObjectDefinition>()));
    crate.SetPosition({100.0f, 50.0f});
    // The expected centre is position plus offset plus half the size: 100 - 10 + 10 = 100 across
    // and 50 - 20 + 5 = 35 down.
    crate.boundsOffset = {-10.0f, -20.0f};
    crate.boundsSize = {20.0f, 10.0f};
    // NaN compares false with everything, so a test for "volume <= 0" would let it through. The
    // request must be dropped unless the volume is known to be above 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::function<void()> request;
        bool queued;
        fpVector2 at;
        bool nonPositional;
    };
    // Requests with an empty cue or without a positive volume must leave the queue untouched. For
    // those cases the at and nonPositional columns are not looked at.
    const Case cases[] = {
        {"plain", [&] { world.PlaySound(Intern("beep"), 0.5f, 1.25f); }, true, {}, true},
        {"plain, empty cue", [&] { world.PlaySound(Intern(""), 0.5f, 1.25f); }, false, {}, true},
        {"plain, volume 0", [&] { world.PlaySound(Intern("beep"), 0.0f, 1.25f); }, false, {}, true},
        {"plain, volume NaN", [&] { world.PlaySound(Intern("beep"), nan, 1.25f); }, false, {}, true},
        {"plain, volume below 0", [&] { world.PlaySound(Intern("beep"), -1.0f, 1.25f); }, false, {}, true},
        {"at",
         [&] {
             world.PlaySoundAt({7.0f, -3.0f}, 0.5f, Intern("beep"), 1.25f);
         },
         true,
         {7.0f, -3.0f},
         false},
        {"at, empty cue",
         [&] {
             world.PlaySoundAt({7.0f, -3.0f}, 0.5f, Intern(""), 1.25f);
         },
         false,
         {},
         false},
        {"at, volume NaN",
         [&] {
             world.PlaySoundAt({7.0f, -3.0f}, nan, Intern("beep"), 1.25f);
         },
         false,
         {},
         false},
        {"at the entity's centre",
         [&] { world.PlaySoundAtEntity(crate, Intern("beep"), 0.5f, 1.25f); },
         true,
         {100.0f, 35.0f},
         false},
        {"at the entity, volume 0",
         [&] { world.PlaySoundAtEntity(crate, Intern("beep"), 0.0f, 1.25f); },
         false,
         {},
         false},
    };
    for (const Case& c : cases) {
        // All cases share one session, so the queue is emptied before each to make its size speak
        // for this request alone.
        session.soundRequests.clear();
        c.request();
        // An ASSERT, because the lines below read the first request and would have nothing to read
        // if the queue were empty.
        ASSERT_EQ(session.soundRequests.size(), c.queued ? 1u : 0u) << c.name;
        if (!c.queued)
            continue;
        const SoundRequest& request = session.soundRequests[0];
        EXPECT_EQ(request.cue, "beep") << c.name;
        // Exact comparison is fine here: 0.5 and 1.25 have exact float values and are expected to
        // arrive unchanged.
        EXPECT_EQ(request.volume, 0.5f) << c.name;
        EXPECT_EQ(request.pitch, 1.25f) << c.name;
        EXPECT_EQ(request.x, c.at.x) << c.name;
        EXPECT_EQ(request.y, c.at.y) << c.name;
        EXPECT_EQ(request.nonPositional, c.nonPositional) << c.name;
    }
    // Requests pile up until the audio empties the queue.
    world.PlaySound(Intern("a"), 1.0f, 1.0f);
    world.PlaySound(Intern("b"), 1.0f, 1.0f);
    EXPECT_EQ(session.soundRequests.size(), 2u);
}

} // namespace world_queries_test
} // namespace qrn
