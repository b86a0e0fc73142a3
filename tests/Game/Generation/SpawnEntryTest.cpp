/*
 * Checks how a definition name and a world point are turned into a filled SpawnEntry. The fixture
 * loads small actor and game object tables, and the cases call ResolveSpawnEntry directly or reach
 * it through EntityGenerator::ResolveEntry, which takes the name, point and properties from a
 * placed patch entity. Entries start out filled with marker values, so a field the resolver leaves
 * alone can be told from one it writes. A separate test without the fixture pins the starting
 * values of the population records.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Generation/EntityGenerator.h"
#include "Game/Generation/PopulationContext.h"
#include "Game/Generation/SpawnEntry.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/QuestLog.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace spawn_entry_test {

mapped_const_string_ref Name(const char* text)
{
    return mapped_const_string_ref::Intern(text);
}

// Classes that no special type gives, so a field left alone shows.
constexpr std::int32_t kUntouched = 99;

// The markers match nothing the loaded definitions give: 99 is no class of theirs and "before" is
// no spawn group of theirs. forceSpawn starts true so that a property map without a true flag
// shows by turning it false. The fields not set here, such as the tile and the collision box, keep
// SpawnEntry's own defaults.
SpawnEntry Prefilled()
{
    SpawnEntry entry;
    entry.placementClass = kUntouched;
    entry.layerClass = kUntouched;
    entry.spawnGroup = "before";
    entry.forceSpawn = true;
    return entry;
}

class SpawnEntryTest : public ::testing::Test
{
protected:
    // The tables are shared by the whole process, so they are emptied before loading as well as
    // afterwards. "twin" is put in both tables on purpose, with a spawn group only on the actor,
    // so that the order of lookup can be seen in the result.
    void SetUp() override
    {
        test::ClearTable<ActorDefinition>();
        test::ClearTable<GameObjectDefinition>();
        test::LoadElements<ActorDefinition>(
            test::Element<ActorDefinition>("grunt", "<CollisionBox>-10,-50,20,50</CollisionBox>"
                                                    "<TileAnchor>0.5,1</TileAnchor><SpawnGroup>crew</SpawnGroup>"
                                                    "<RemoveFlying>1</RemoveFlying>") +
            test::Element<ActorDefinition>("gunner", "<SpecialType>CoverSingle</SpecialType>") +
            test::Element<ActorDefinition>("twin", "<SpawnGroup>actor_twin</SpawnGroup>"));
        test::LoadElements<GameObjectDefinition>(
            test::Element<GameObjectDefinition>("crate", "<SpecialType>Loot</SpecialType>"
                                                         "<TileAnchor>0,0</TileAnchor>"
                                                         "<RemoveBlocked>1</RemoveBlocked>"
                                                         "<RemoveUnattached>1</RemoveUnattached>") +
            test::Element<GameObjectDefinition>("sandbag", "<SpecialType>Cover</SpecialType>") +
            test::Element<GameObjectDefinition>("popup", "<SpecialType>CoverPopup</SpecialType>") +
            test::Element<GameObjectDefinition>("console", "<SpecialType>Turret</SpecialType>"
                                                           "<SpawnGroup>wall</SpawnGroup>") +
            test::Element<GameObjectDefinition>("twin", "<SpecialType>Loot</SpecialType>") +
            test::Element<GameObjectDefinition>("oil_patch", "<SpawnGroup>floor_hazard</SpawnGroup>"));
    }
    void TearDown() override
    {
        test::ClearTable<ActorDefinition>();
        test::ClearTable<GameObjectDefinition>();
    }
};

TEST_F(SpawnEntryTest, ResolvesByDefinition)
{
    struct Case
    {
        const char* name;
        fpVector2 position;
        std::function<void(const SpawnEntry&)> check;
        // Null stands for an entity without a property map, which is a different case from a map
        // that lacks the flag: the first leaves forceSpawn as it was, the second clears it.
        const PatchProperties* properties = nullptr;
    };
    // "true" sets the flag and "0" clears it. The map holding only "Force" clears it too, which
    // shows that the key has to match in full. These maps are locals of the test because the cases
    // keep pointers to them.
    const PatchProperties forced{{"ForceSpawn", Variant("true")}};
    const PatchProperties notForced{{"ForceSpawn", Variant("0")}};
    const PatchProperties otherProperty{{"Force", Variant("1")}};
    const std::vector<Case> cases = {
        {"grunt",
         {250.0f, 60.2f},
         [](const SpawnEntry& e) {
             EXPECT_EQ(e.definition, &ActorDefinition::Get("grunt"));
             EXPECT_EQ(e.placementClass, 1);
             EXPECT_EQ(e.layerClass, 5);
             // The box is written as x, y, width, height, so -10,-50,20,50 gives y -50 and height
             // 50: it reaches from 50 above the point down to the point itself.
             EXPECT_EQ(e.collisionBox.y, -50.0f);
             EXPECT_EQ(e.collisionBox.height, 50.0f);
             EXPECT_EQ(e.tileAnchor.y, 1.0f);
             EXPECT_EQ(e.spawnGroup, "crew");
             EXPECT_TRUE(e.removeFlying);
             EXPECT_FALSE(e.removeBlocked);
             // The anchor lifts the point half a unit: 59.7 / 60 is still row 0.
             EXPECT_EQ(e.tile, iVector2(2, 0));
             // Without a property map the flag keeps what it had.
             EXPECT_TRUE(e.forceSpawn);
         }},
        {"gunner",
         {0.0f, 0.0f},
         [](const SpawnEntry& e) {
             // The special type decides the classes: a plain actor gets 1 and 5, while a cover
             // type gets 4 and 7, whether it belongs to an actor or to a game object.
             EXPECT_EQ(e.placementClass, 4);
             EXPECT_EQ(e.layerClass, 7);
         }},
        {"twin",
         {0.0f, 0.0f},
         [](const SpawnEntry& e) {
             // The actor wins over the game object of the same name.
             EXPECT_EQ(e.definition, &ActorDefinition::Get("twin"));
             EXPECT_EQ(e.spawnGroup, "actor_twin");
             EXPECT_EQ(e.placementClass, 1);
             EXPECT_EQ(e.layerClass, 5);
         }},
        {"crate",
         {-0.5f, 119.6f},
         [](const SpawnEntry& e) {
             // Looked up with Find, which gives a pointer that may be null, so a crate that failed
             // to load shows as a mismatch here.
             EXPECT_EQ(e.definition, TableOf<GameObjectDefinition>().Find("crate"));
             EXPECT_EQ(e.placementClass, 2);
             EXPECT_EQ(e.layerClass, 6);
             EXPECT_TRUE(e.removeBlocked);
             EXPECT_TRUE(e.removeUnattached);
             EXPECT_FALSE(e.removeFlying);
             EXPECT_EQ(e.spawnGroup, "");
             // 120.1 / 60: the anchor (0, 0) moves it a row down.
             EXPECT_EQ(e.tile, iVector2(0, 2));
             EXPECT_TRUE(e.forceSpawn);
         },
         &forced},
        {"sandbag",
         {0.0f, 0.0f},
         [](const SpawnEntry& e) {
             EXPECT_EQ(e.placementClass, 4);
             EXPECT_EQ(e.layerClass, 7);
             EXPECT_FALSE(e.forceSpawn);
         },
         &notForced},
        {"popup",
         {0.0f, 0.0f},
         [](const SpawnEntry& e) {
             EXPECT_EQ(e.placementClass, 4);
             EXPECT_EQ(e.layerClass, 7);
             EXPECT_FALSE(e.forceSpawn);
         },
         &otherProperty},
        {"console",
         {0.0f, 0.0f},
         [](const SpawnEntry& e) {
             // A game object of another type keeps the classes it had.
             EXPECT_EQ(e.placementClass, kUntouched);
             EXPECT_EQ(e.layerClass, kUntouched);
             EXPECT_EQ(e.spawnGroup, "wall");
         }},
        {"nothing",
         {-1.0f, 59.9f},
         [](const SpawnEntry& e) {
             EXPECT_EQ(e.definition, nullptr);
             // The column is rounded down, not towards zero: -1 + 0.5 - 0.5 is -1, and -1 / 120
             // falls in column -1, where truncation would give 0. The tile is worked out even
             // though no definition was found, using the middle anchor of 0.5, 0.5.
             EXPECT_EQ(e.tile, iVector2(-1, 0));
             EXPECT_EQ(e.tileAnchor, fpVector2(0.5f, 0.5f));
             EXPECT_EQ(e.spawnGroup, "before");
             EXPECT_EQ(e.placementClass, kUntouched);
             // The map given here says "0", yet the flag stays true: without a definition the
             // properties are not applied.
             EXPECT_TRUE(e.forceSpawn);
         },
         &notForced},
        {"oil_patch_wide",
         {240.0f, 60.0f},
         [](const SpawnEntry& e) {
             EXPECT_EQ(e.definition, nullptr);
             // The wide name has no definition of its own and borrows only the spawn group of
             // "oil_patch"; the definition pointer stays null. The next case shows that this holds
             // for the exact name and not for longer names that begin with it.
             EXPECT_EQ(e.spawnGroup, "floor_hazard");
             EXPECT_EQ(e.tile, iVector2(2, 1));
         }},
        {"oil_patch_wide_2",
         {0.0f, 0.0f},
         [](const SpawnEntry& e) {
             EXPECT_EQ(e.definition, nullptr);
             EXPECT_EQ(e.spawnGroup, "before");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpawnEntry entry = Prefilled();
        ResolveSpawnEntry(c.position, Name(c.name), entry, c.properties);
        c.check(entry);
    }
}

// Emptying the table after SetUp takes away "oil_patch", the source of the borrowed group, so the
// entry must keep its marker and the missing definition must not be followed.
TEST_F(SpawnEntryTest, WideOilPatchWithoutTheNarrowOneKeepsItsGroup)
{
    test::ClearTable<GameObjectDefinition>();
    SpawnEntry entry = Prefilled();
    ResolveSpawnEntry({0.0f, 0.0f}, Name("oil_patch_wide"), entry, nullptr);
    EXPECT_EQ(entry.spawnGroup, "before");
}

TEST_F(SpawnEntryTest, GeneratorResolvesPlacedEntitiesThatNameADefinition)
{
    auto layer = std::make_shared<Patchset::Layer>();
    layer->Entities.resize(2);
    Patchset::Entity& crate = layer->Entities[0];
    crate.Position = fpVector2(100.0f, 50.0f);
    crate.Definition = Name("crate");
    crate.Properties["ForceSpawn"] = Variant("1");
    layer->Entities[1].Position = fpVector2(500.0f, 500.0f);

    PlacedEntity placed;
    // This shared pointer points at one entity but shares ownership of the whole layer, so the
    // entity stays valid as long as the placed entity holds it. The layer's vector must not be
    // resized after this, or the address would go stale.
    placed.entity = std::shared_ptr<const Patchset::Entity>(layer, &crate);
    placed.x = 140.0f;
    placed.y = 20.0f;
    SpawnEntry entry = Prefilled();
    // Cleared first, so that the true expected below can come only from the crate's property.
    entry.forceSpawn = false;
    EntityGenerator::ResolveEntry(placed, entry);
    EXPECT_EQ(entry.definition, TableOf<GameObjectDefinition>().Find("crate"));
    // (100 + 140 + 0.5, 50 + 20 + 0.5) with the crate's anchor (0, 0).
    EXPECT_EQ(entry.tile, iVector2(2, 1));
    EXPECT_TRUE(entry.forceSpawn);

    // No definition name, or no patch entity at all: the entry stays as it was.
    PlacedEntity unnamedEntity;
    // This entity has a position but no definition name. At 500, 500 it lies far from tile (0, 0),
    // so a resolve that went ahead in spite of the missing name would show in the tile.
    unnamedEntity.entity = std::shared_ptr<const Patchset::Entity>(layer, &layer->Entities[1]);
    for (const PlacedEntity& unnamed : {unnamedEntity, PlacedEntity{}}) {
        SpawnEntry untouched = Prefilled();
        EntityGenerator::ResolveEntry(unnamed, untouched);
        EXPECT_EQ(untouched.placementClass, kUntouched);
        EXPECT_EQ(untouched.spawnGroup, "before");
        EXPECT_EQ(untouched.tile, iVector2(0, 0));
    }
}

// The context keeps the addresses of the records it is given and not copies, so the caller's
// objectives and encounter must outlive it.
TEST(PopulationContext, StartsEmptyOverTheGivenRecords)
{
    std::vector<ObjectiveState> objectives(2);
    EncounterProgress encounter;
    const PopulationContext context(&objectives, &encounter);
    EXPECT_EQ(context.objectives, &objectives);
    EXPECT_EQ(context.encounter, &encounter);
    EXPECT_TRUE(context.entries.empty());
    EXPECT_TRUE(context.pickupCounts.empty());
    EXPECT_EQ(context.pickupCounts.max_load_factor(), 1.0f);
    EXPECT_EQ(context.word, 0u);
    const PopulationEntry entry;
    EXPECT_EQ(entry.lootIndex, -1);
    EXPECT_EQ(entry.objectiveId, 0u);
    const PlacedEntity placed;
    EXPECT_EQ(placed.requiredTag, -1);
}

} // namespace spawn_entry_test
} // namespace qrn
