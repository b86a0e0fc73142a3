// Whole generation passes over small hand-built ships: which placed entities stay, and the
// pickups, required objects, enemies and bonus units added, with the global generator at a fixed
// state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/ContentWarning.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Items/PickupDefinition.h"
#include "Game/Definitions/Mission/LevelGenerationSettings.h"
#include "Game/Generation/EntityGenerator.h"
#include "Game/Generation/PopulationContext.h"
#include "Game/World/World.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/Generation/GenerationTestSupport.h"
#include "tests/Game/Generation/ShipFixture.h"

namespace qrn {
namespace entity_generation_test {

using test::ShipFixture;

// Rotations in these tests are in radians, and the placement cases use quarter turns of it.
constexpr float kPi = 3.14159265f;

// A Max of 0 sets no upper limit: Entry("grunt") still yields five grunts when the budget and the
// room allow them, and Entry("grunt", 3) yields its minimum of three.
PatchEntry Entry(const char* name, std::int32_t min = 0, std::int32_t max = 0, bool preplaced = false)
{
    PatchEntry entry;
    entry.Name = mapped_const_string_ref::Intern(name);
    entry.Min = min;
    entry.Max = max;
    entry.Preplaced = preplaced;
    return entry;
}

class EntityGenerationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The definition tables are shared by the whole process, so they are emptied before
        // loading and again in TearDown. Otherwise definitions from another suite could mix with
        // these.
        test::ClearTable<ActorDefinition>();
        test::ClearTable<GameObjectDefinition>();
        test::ClearTable<PickupDefinition>();
        // A grunt costs 1, so a budget of 3 units buys three of them and the expected counts can
        // be read straight from the budgets.
        test::LoadElements<ActorDefinition>(
            test::Element<ActorDefinition>("grunt", "<SpawnCost>1</SpawnCost>") +
            test::Element<ActorDefinition>("guard", "<DirectTowardEntrance>front_facing</DirectTowardEntrance>") +
            test::Element<ActorDefinition>("sentry", "<DirectTowardEntrance>back_facing</DirectTowardEntrance>"));
        test::LoadElements<GameObjectDefinition>(
            test::Element<GameObjectDefinition>("crate", "<SpecialType>Loot</SpecialType>") +
            test::Element<GameObjectDefinition>("beacon", "") +
            test::Element<GameObjectDefinition>("lamp", "<RemoveUnattached>1</RemoveUnattached>") +
            test::Element<GameObjectDefinition>("stand", "<RemoveFlying>1</RemoveFlying>") +
            test::Element<GameObjectDefinition>("hatchling", "<RemoveBlocked>1</RemoveBlocked>") +
            test::Element<GameObjectDefinition>("post", "<SpawnGroup>posts</SpawnGroup>"));
        // "supplies" names an object that was loaded above. "misspelt" asks for "crates", which no
        // definition has, and is there for the test of that failure.
        test::LoadElements<PickupDefinition>(
            test::Element<PickupDefinition>("supplies", "<GameObject>crate</GameObject>"
                                                        "<Amount Constant=\"1\" DensityConstant=\"0.5\"/>") +
            test::Element<PickupDefinition>("misspelt", "<GameObject>crates</GameObject>"
                                                        "<Amount Constant=\"2\"/>"));
        // A tier of 1 leaves pickup densities unscaled unless a test sets its own.
        settings_.LootTier = 1.0f;
    }
    void TearDown() override
    {
        test::ClearTable<ActorDefinition>();
        test::ClearTable<GameObjectDefinition>();
        test::ClearTable<PickupDefinition>();
    }

    // One pass over the ship with the global generator at a state of the seed.
    void Generate(ShipFixture& ship, std::uint32_t seed = 1)
    {
        // The scope object must stay alive until Generate returns. Both numbers depend on the
        // seed, so seed 4 always starts from Random(4, 1004).
        test::GlobalRandomScope scope(Random(seed, 1000u + seed));
        // The pass works on ship.placed in place: rejected entries get their skip flag and new
        // ones are appended, so the indices of entities placed by hand stay valid.
        EntityGenerator::Generate(settings_, context_, world_, *ship.map, ship.placed);
    }

    static std::set<std::int32_t> RoomsOf(const std::vector<const PlacedEntity*>& entries)
    {
        std::set<std::int32_t> rooms;
        for (const PlacedEntity* entry : entries)
            rooms.insert(entry->room);
        return rooms;
    }

    // Settings and context are new for each test but carry over between passes inside one. Loops
    // that call Generate repeatedly therefore have to overwrite whatever an earlier pass must not
    // leave behind.
    LevelGenerationSettings settings_;
    PopulationContext context_{nullptr, nullptr};
    World world_{nullptr};
};

// Room 0 is columns 1-7, room 1 (an annex) columns 8-10.
ShipFixture WithAnnex(std::int32_t cells = 300, std::int32_t capacity = -1)
{
    // The first list gives the room of each column, the second the rooms' cell count and unit
    // capacity. A capacity of -1 leaves the unit cap to the cell count. Columns 0 and 11 are
    // listed too, but the usable ones are 1 to 10.
    return ShipFixture({0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}, {{cells, capacity, 0}, {300, -1, 2}});
}

ShipFixture OneRoom(std::int32_t cells = 300)
{
    // Of the ten columns 8 have a standable tile, which is the number the pickup count and cut-off
    // tests calculate with.
    return ShipFixture(std::vector<std::int32_t>(10, 0), {{cells}});
}

TEST_F(EntityGenerationTest, EntitiesWithoutFootingAreSkipped)
{
    struct Case
    {
        const char* what;
        const char* definition;
        fpVector2 position;
        float rotation;
        bool kept;
    };
    // Rotation says which side the back is on: 0 is the floor, a quarter turn the left wall, a
    // half turn the ceiling and three quarters the right wall. Angles have to be brought into one
    // turn first: 2 pi counts as 0, and -1.5 pi as a quarter turn, so that case looks for a left
    // wall and finds none.
    const Case cases[] = {
        {"standing on the floor", "lamp", {300.0f, 240.0f}, 0.0f, true},
        {"standing in the air", "lamp", {300.0f, 180.0f}, 0.0f, false},
        {"standing, rotation one turn on", "lamp", {300.0f, 240.0f}, 2.0f * kPi, true},
        {"back to the left wall", "lamp", {180.0f, 150.0f}, kPi / 2.0f, true},
        {"back to the left, no wall there", "lamp", {300.0f, 150.0f}, kPi / 2.0f, false},
        {"back to the left, rotation negative", "lamp", {300.0f, 150.0f}, -1.5f * kPi, false},
        {"hanging from the ceiling", "lamp", {300.0f, 120.0f}, kPi, true},
        {"hanging under air", "lamp", {300.0f, 180.0f}, kPi, false},
        {"back to the right wall", "lamp", {1020.0f, 150.0f}, 1.5f * kPi, true},
        {"back to the right, no wall there", "lamp", {900.0f, 150.0f}, 1.5f * kPi, false},
        {"on a standable node", "stand", ShipFixture::OnDeck(3), 0.0f, true},
        {"on an air node", "stand", {420.0f, 180.0f}, 0.0f, false},
        {"off the grid", "stand", {-600.0f, 180.0f}, 0.0f, false},
        {"on a door tile", "hatchling", ShipFixture::OnDeck(4), 0.0f, false},
        {"beside a door tile", "hatchling", ShipFixture::OnDeck(5), 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShipFixture ship = OneRoom();
        // Every case has this door tile. It decides the two hatchling cases: the one in column 4
        // stands on it and goes, the one in column 5 stays.
        ship.map->DoorTiles.insert({4, ShipFixture::kDeckRow});
        ship.Place(c.definition, c.position, 0, c.rotation);
        Generate(ship);
        // A skipped entity is flagged and not erased, so the list still holds one entry whichever
        // way the case goes.
        ASSERT_EQ(ship.placed.size(), 1u);
        EXPECT_EQ(!ship.placed[0].skip, c.kept);
    }
}

TEST_F(EntityGenerationTest, NothingReachableFromTheExitChangesNothing)
{
    ShipFixture ship = OneRoom();
    // The exit in the air: the tree holds its node alone, which is not standable.
    ship.map->ExitTile = {5, 2};
    // This lamp hangs in the air and would be skipped in a normal pass. That it stays shows the
    // pass ends before it judges the entities already placed.
    ship.Place("lamp", {300.0f, 180.0f}, 0);
    settings_.Pickups = mapped_const_string_ref::Intern("supplies");
    // Pickups, a minimum and a budget are all asked for, so an unchanged list can only come from
    // the unreachable exit and not from empty settings.
    settings_.EnemySpawn = {Entry("grunt", 2)};
    settings_.EnemySpawnBaseUnits = 5.0f;
    Generate(ship);
    ASSERT_EQ(ship.placed.size(), 1u);
    EXPECT_FALSE(ship.placed[0].skip);
}

TEST_F(EntityGenerationTest, SpawnGroupsThinToTheirRates)
{
    // Two rooms of three posts each and one post that must spawn.
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        // Five columns for each room. Placing order matters below: entries 0 to 5 are the ordinary
        // posts and entry 6 is the forced one.
        ShipFixture ship({0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, {{100}, {100}});
        for (const std::int32_t column : {1, 2, 3})
            ship.Place("post", ShipFixture::OnDeck(column), 0);
        for (const std::int32_t column : {5, 6, 7})
            ship.Place("post", ShipFixture::OnDeck(column), 1);
        // The entity is copied before ForceSpawn is set, because setting it on the original would
        // force the first post as well.
        auto forced = std::make_shared<Patchset::Entity>(*ship.placed[0].entity);
        forced->Properties["ForceSpawn"] = Variant(true);
        PlacedEntity& mustSpawn =
            ship.placed.emplace_back(PlacedEntity::FromCustomEntity({0.0f, 0.0f}, forced, nullptr));
        // This entry goes into the list without ship.Place, so its room has to be set by hand. The
        // reference is used only until here, as later growth of the list could invalidate it.
        mustSpawn.room = 0;

        SpawnRate rate;
        rate.RoomRate = 0.5f;
        // Storing a whole new rate also removes the RoomMaxCount of 0 that the previous seed left
        // in the settings.
        settings_.SpawnRates[mapped_const_string_ref::Intern("posts")] = rate;
        Generate(ship, seed);
        for (const std::int32_t room : {0, 1}) {
            std::int32_t kept = 0;
            for (std::size_t i = 0; i < 6; ++i)
                kept += ship.placed[i].room == room && !ship.placed[i].skip ? 1 : 0;
            // Half of three posts is 1.5, so a room may keep one or two depending on the draw, but
            // never none or all three.
            EXPECT_TRUE(kept == 1 || kept == 2) << "room " << room << " seed " << seed;
        }
        EXPECT_FALSE(ship.placed[6].skip);

        // A room maximum of 0 skips the group in every room; the forced one stays.
        for (PlacedEntity& entry : ship.placed)
            entry.skip = false;
        // RoomRate is still 0.5 here, so the maximum has to win over the rate. The flags were
        // cleared just before, since skips left from the first pass would let this check succeed
        // without any work.
        settings_.SpawnRates[mapped_const_string_ref::Intern("posts")].RoomMaxCount = 0;
        Generate(ship, seed);
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_TRUE(ship.placed[i].skip) << i;
        EXPECT_FALSE(ship.placed[6].skip);
    }
}

TEST_F(EntityGenerationTest, PickupCountFollowsTheDensityAndThePopulationsCount)
{
    // (0.5 density x tier 1 x 8 standable tiles) + 1 = 5; the context may ask for more, not fewer.
    struct Case
    {
        std::int32_t wanted;
        std::size_t placed;
    };
    // The larger number wins: -1 and 3 both leave the calculated 5, while 7 raises it.
    for (const Case& c : {Case{-1, 5}, Case{3, 5}, Case{7, 7}}) {
        SCOPED_TRACE(c.wanted);
        ShipFixture ship = OneRoom();
        settings_.Pickups = mapped_const_string_ref::Intern("supplies");
        // The count is keyed by the game object "crate" and not by the pickup definition
        // "supplies" that leads to it.
        context_.pickupCounts[mapped_const_string_ref::Intern("crate")] = c.wanted;
        Generate(ship);
        const std::vector<const PlacedEntity*> crates = ship.Generated(0, "crate");
        EXPECT_EQ(crates.size(), c.placed);
        // Equal tiles collapse in the set, so two crates on one tile would make it smaller than
        // the list.
        std::set<iVector2, TileOrder> tiles;
        for (const PlacedEntity* crate : crates) {
            EXPECT_TRUE(crate->claimed);
            // A tag of -1 marks a crate that belongs to no required entry, although it is claimed
            // like one.
            EXPECT_EQ(crate->requiredTag, -1);
            tiles.insert(crate->resolved.tile);
        }
        EXPECT_EQ(tiles.size(), crates.size()) << "one crate per tile";
    }
}

// Counts from content past the map's standable tiles are cut to them, with one warning naming the
// encounters file, the encounter and the element: a loot tier of 2000000000 reserved tens of gigabytes
// for its pickups, and an enemy minimum of 2000000000 kept the build busy for good.
TEST_F(EntityGenerationTest, CountsPastTheStandableTilesAreCutWithAWarning)
{
    // 0.1 x 2000000000 x 8 tiles is 1.6 billion pickups; 1 x 2000000000 x 8 passes the int's end.
    test::LoadElements<PickupDefinition>(
        test::Element<PickupDefinition>("hoard", "<GameObject>crate</GameObject><Amount DensityLinear=\"0.1\"/>") +
        test::Element<PickupDefinition>("trove", "<GameObject>crate</GameObject><Amount DensityLinear=\"1\"/>"));
    struct Case
    {
        const char* what;
        const char* pickups; // "": the enemies are asked for
        std::int32_t minimum;
        const char* placed;
        const char* element;
    };
    // In the second case 1 x 2000000000 x 8 is 16 billion. The count is held within the int's
    // range, and the warning reports 2147483646, one below the largest 32-bit value.
    for (const Case& c : {Case{"a loot tier of 2000000000", "hoard", 0, "crate",
                               "the pickup count of GeneratorDefinition LootTier asks for "},
                          Case{"pickups past the int's end", "trove", 0, "crate",
                               "the pickup count of GeneratorDefinition LootTier asks for 2147483646"},
                          Case{"an enemy minimum of 2000000000", "", 2000000000, "grunt",
                               "EnemySpawn Entry 'grunt' Min asks for 2000000000"}}) {
        SCOPED_TRACE(c.what);
        // Both loot cases warn about the same encounter and element, so earlier warnings are
        // forgotten to let each case expect exactly one of its own.
        ForgetContentWarnings();
        ShipFixture ship = OneRoom();
        // Starts from empty settings so that the pickups of an earlier case are not placed in the
        // enemy case as well.
        settings_ = LevelGenerationSettings();
        settings_.Name = "boarding";
        settings_.LootTier = 2.0e9f;
        if (*c.pickups != '\0')
            settings_.Pickups = mapped_const_string_ref::Intern(c.pickups);
        else
            settings_.EnemySpawn = {Entry("grunt", c.minimum, c.minimum)};
        // Has to exist before the pass runs, or the warning would be logged with nobody collecting
        // it.
        test::LogCapture log;
        Generate(ship);
        const std::size_t placed = ship.Generated(0, c.placed).size();
        // The cut reduces the request and does not drop it, so something must still be placed. The
        // exact number is left open between 1 and 8.
        EXPECT_GT(placed, 0u);
        EXPECT_LE(placed, 8u) << "one to a standable tile";
        std::size_t warnings = 0;
        for (const std::string& line : log.Lines()) {
            if (line.find("Definitions/encounters.xml: encounter 'boarding': " + std::string(c.element)) !=
                std::string::npos) {
                ++warnings;
                EXPECT_NE(line.find("more than the map's 8 standable tiles"), std::string::npos) << line;
            }
        }
        EXPECT_EQ(warnings, 1u);
    }
}

TEST_F(EntityGenerationTest, MisspeltPickupObjectSkipsOnlyThePickups)
{
    ShipFixture ship = WithAnnex();
    settings_.Pickups = mapped_const_string_ref::Intern("misspelt");
    settings_.EnemySpawn = {Entry("grunt", 2)};
    // The fields are the object's name, the value and the count, then the tag: one beacon with
    // value 5 and no tag.
    context_.entries.push_back({mapped_const_string_ref::Intern("beacon"), 5, 1, -1});
    test::LogCapture log;
    Generate(ship);
    // The bad name costs only the two pickups. The enemies and the required beacon, checked next,
    // must still arrive in the same pass.
    EXPECT_EQ(ship.Generated(0, "crates").size(), 0u);
    EXPECT_EQ(ship.Generated(0, "grunt").size(), 2u);
    EXPECT_EQ(ship.Generated(0, "beacon").size(), 1u);
    std::size_t warnings = 0;
    for (const std::string& line : log.Lines()) {
        if (line.find("'crates'") != std::string::npos) {
            ++warnings;
            // The warning has to name the pickup definition as well as the missing object, so that
            // the wrong entry can be found in the content.
            EXPECT_NE(line.find("misspelt"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(warnings, 1u);
}

TEST_F(EntityGenerationTest, RequiredObjectsClaimOrAddAndStopAtAnUnknownName)
{
    ShipFixture ship = OneRoom();
    // One beacon is already there and two are required, so the pass claims this one and adds just
    // one more.
    ship.Place("beacon", ShipFixture::OnDeck(6), 0);
    context_.entries.push_back({mapped_const_string_ref::Intern("beacon"), 9, 2, 3});
    // An unknown object ends the list of requirements. The crate behind it is valid but is never
    // placed, unlike the misspelt pickup, which costs only itself.
    context_.entries.push_back({mapped_const_string_ref::Intern("nameless"), 1, 1, -1});
    context_.entries.push_back({mapped_const_string_ref::Intern("crate"), 1, 1, -1});
    Generate(ship);
    std::vector<const PlacedEntity*> beacons = ship.Generated(0, "beacon");
    ASSERT_EQ(beacons.size(), 2u);
    for (const PlacedEntity* beacon : beacons) {
        EXPECT_TRUE(beacon->claimed);
        // Both the claimed and the added beacon must carry the entry's value 9 and tag 3.
        EXPECT_EQ(beacon->requiredValue, 9u);
        EXPECT_EQ(beacon->requiredTag, 3);
    }
    EXPECT_NE(beacons[0]->resolved.tile, beacons[1]->resolved.tile);
    EXPECT_TRUE(ship.Generated(0, "crate").empty());
}

TEST_F(EntityGenerationTest, MinimumEnemiesAreRecordedInTheList)
{
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        ShipFixture ship = WithAnnex();
        // No budget: only the minimum of the entry is placed.
        settings_.EnemySpawn = {Entry("grunt", 3)};
        Generate(ship, seed);
        const std::vector<const PlacedEntity*> grunts = ship.Generated(0, "grunt");
        ASSERT_EQ(grunts.size(), 3u) << seed;
        // Nothing else may be in the list: the three grunts are its only entries.
        EXPECT_EQ(ship.placed.size(), 3u);
        std::set<std::int32_t> columns;
        for (const PlacedEntity* grunt : grunts) {
            EXPECT_EQ(grunt->room, 0);
            EXPECT_TRUE(grunt->claimed);
            EXPECT_FALSE(grunt->skip);
            // Value 0 and tag -1 set enemies apart from required objects, which carry their
            // entry's value and tag.
            EXPECT_EQ(grunt->requiredValue, 0u);
            EXPECT_EQ(grunt->requiredTag, -1);
            EXPECT_EQ(grunt->resolved.definition, ActorDefinition::Find("grunt"));
            // The position follows from the chosen tile, so a unit must stand at the deck point of
            // its own column.
            EXPECT_EQ(grunt->WorldPosition(), ShipFixture::OnDeck(grunt->resolved.tile.x));
            columns.insert(grunt->resolved.tile.x);
        }
        EXPECT_EQ(columns.size(), 3u);
        // The set is sorted, so its last element is the rightmost column. Room 0 ends at 7, and a
        // grunt at 8 would stand in the annex.
        EXPECT_LE(*columns.rbegin(), 7);
    }
}

TEST_F(EntityGenerationTest, RoomUnitCapsLimitTheEnemies)
{
    // 300 cells give a cap of 5, 50 cells a cap of 1; the budget would pay for 20.
    struct Case
    {
        std::int32_t cells;
        std::int32_t capacity;
        std::size_t grunts;
    };
    // The third and fourth cases keep 300 cells, which alone would allow 5, and show that a
    // capacity of 0 or more replaces that cap. A capacity of 0 means no enemies at all, not "no
    // limit".
    for (const Case& c : {Case{300, -1, 5}, Case{50, -1, 1}, Case{300, 2, 2}, Case{300, 0, 0}}) {
        SCOPED_TRACE(c.cells);
        ShipFixture ship = WithAnnex(c.cells, c.capacity);
        settings_.EnemySpawn = {Entry("grunt")};
        // The budget is far above every cap, so the room and not the money decides the count.
        settings_.EnemySpawnBaseUnits = 40.0f;
        Generate(ship);
        const std::vector<const PlacedEntity*> grunts = ship.Generated(0, "grunt");
        EXPECT_EQ(grunts.size(), c.grunts);
        EXPECT_TRUE(RoomsOf(grunts).count(1) == 0) << "the annex stays empty";
    }
}

TEST_F(EntityGenerationTest, AnnexesGetNoEnemiesBonusUnitsOrPickups)
{
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        ShipFixture ship = WithAnnex();
        settings_.Pickups = mapped_const_string_ref::Intern("supplies");
        settings_.EnemySpawn = {Entry("grunt", 1)};
        settings_.EnemySpawnBaseUnits = 6.0f;
        settings_.BonusSpawn = {Entry("grunt")};
        settings_.BonusSpawnBaseUnits = 6.0f;
        Generate(ship, seed);
        // Without this an empty list would pass, because the loop below would have nothing to
        // check.
        ASSERT_FALSE(ship.placed.empty());
        for (const PlacedEntity& made : ship.placed) {
            EXPECT_EQ(made.room, 0) << made.entity->Definition.c_str();
            EXPECT_LE(made.resolved.tile.x, 7);
        }
    }
}

TEST_F(EntityGenerationTest, BonusUnitsUseTheUnitsLeftAndTheirOwnBudget)
{
    ShipFixture ship = OneRoom();
    settings_.BonusSpawn = {Entry("grunt")};
    // 3 units at a cost of 1 give three grunts, below the cap of 5 that 300 cells allow. No
    // enemies are asked for, so all of them come from the bonus budget.
    settings_.BonusSpawnBaseUnits = 3.0f;
    Generate(ship);
    EXPECT_EQ(ship.Generated(0, "grunt").size(), 3u);

    // Enemies that spend the room's cap leave no bonus units.
    ShipFixture full = OneRoom(50);
    // The bonus entry and its 3 units are still set from the first half. 50 cells cap the room at
    // one unit, and the enemy spawn takes it.
    settings_.EnemySpawn = {Entry("grunt")};
    settings_.EnemySpawnBaseUnits = 3.0f;
    Generate(full);
    EXPECT_EQ(full.Generated(0, "grunt").size(), 1u);
}

TEST_F(EntityGenerationTest, PreplacedUnitsWithACostStayOnlyWhenAPickTakesThem)
{
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken);
        ShipFixture ship = OneRoom();
        ship.Place("grunt", ShipFixture::OnDeck(6), 0);
        // When taken, the entry is for grunts and allows preplaced ones, so its 1 unit goes to the
        // grunt already standing there. Otherwise the entry is for guards, no pick claims the
        // grunt, and it is skipped.
        settings_.EnemySpawn = {Entry(taken ? "grunt" : "guard", 0, 1, taken)};
        settings_.EnemySpawnBaseUnits = 1.0f;
        Generate(ship);
        EXPECT_EQ(!ship.placed[0].skip, taken);
    }
}

TEST_F(EntityGenerationTest, UnitsFaceTheirRoomsEntrance)
{
    // The room is entered at column 1.
    struct Case
    {
        const char* definition;
        std::int32_t column;
        bool direct;
        float scale;
    };
    // A scale of -1 mirrors the unit. A guard at column 5 has the entrance on its left and is
    // mirrored, and at column 1 it is not; a sentry turns its back and gets the opposite. With the
    // setting off, or for an object without a facing such as the beacon, the scale stays 1.
    const Case cases[] = {
        {"guard", 5, true, -1.0f},  {"guard", 1, true, 1.0f},  {"sentry", 5, true, 1.0f},
        {"sentry", 1, true, -1.0f}, {"guard", 5, false, 1.0f}, {"beacon", 5, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.definition) + " at " + std::to_string(c.column));
        ShipFixture ship = OneRoom();
        ship.Place(c.definition, ShipFixture::OnDeck(c.column), 0);
        settings_.DirectActorsTowardEntrance = c.direct;
        Generate(ship);
        EXPECT_EQ(ship.placed[0].scaleX, c.scale);
    }
}

TEST_F(EntityGenerationTest, SameStateSameLevel)
{
    // Builds a new ship for each run, since a pass changes the list it is given and a second one
    // over the same ship would start from different content.
    const auto run = [this](std::uint32_t seed) {
        ShipFixture ship = WithAnnex();
        settings_.Pickups = mapped_const_string_ref::Intern("supplies");
        settings_.EnemySpawn = {Entry("grunt", 1)};
        settings_.EnemySpawnBaseUnits = 3.0f;
        Generate(ship, seed);
        // Definition and column are joined as text in list order, so the comparison also covers
        // the order in which units were added, and a failure prints readable names.
        std::vector<std::string> made;
        for (const PlacedEntity& entry : ship.placed)
            made.push_back(std::string(entry.entity->Definition.c_str()) + "@" + std::to_string(entry.resolved.tile.x));
        return made;
    };
    EXPECT_EQ(run(4), run(4));
}

} // namespace entity_generation_test
} // namespace qrn
