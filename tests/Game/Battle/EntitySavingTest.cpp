/*
 * These tests save the entities of a battle, load the bytes into a second battle and check what
 * comes back. The fixture defines the content, populates its own world and writes it out, with the
 * world state ahead of the entity block when both are wanted. A LoadingBattle reads the bytes in
 * that same order and records the calls the rebuild makes. Round trips are compared by writing the
 * loaded side again, while the narrower cases build an entity block by hand and check its result
 * or its error text. Failing loads are also checked for pooled entities left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "Framework/Code/Common/Core/ObjectPool.h"
#include "Game/Actions/ActionRegistry.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/Definitions/Battle/PerkDefinition.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Definitions/Items/LootTables.h"
#include "Game/Definitions/Items/PhysicalObjectDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Definitions/Mission/WorldTextDefinition.h"
#include "Game/Rules/PerkFactory.h"
#include "Game/World/Effect.h"
#include "Game/World/Ladder.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/ShapeObject.h"
#include "Game/World/WorldText.h"
#include "tests/Game/Battle/SimulatorTestSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn::test {
namespace {

using Calls = std::vector<std::string>;
using ID = Entity::ID;

mapped_const_string_ref Intern(const char* text)
{
    return mapped_const_string_ref::Intern(text);
}

// Uses the id text of the recording members, so expected lines built here match recorded ones. The
// id appears as its plain number, as in "UpdateObjectLinks 12".
std::string Id(const Entity& entity)
{
    return RecordingMembers::Id(entity);
}

// The chunks in use in the pools of every entity class: what is left over once a battle is gone
// was leaked (pooled memory stays reachable, so the leak checker does not see it).
std::int32_t LiveEntityChunks()
{
    // Pools are looked up by object size, so two classes can lead to the same pool. The set keeps
    // such a pool from being counted twice: one shared pool with 3 live chunks adds 3, not 6.
    std::set<ObjectPool*> pools;
    for (std::size_t size :
         {sizeof(TileMap), sizeof(GameObject), sizeof(Door), sizeof(Loot), sizeof(Actor), sizeof(PhysicalObject),
          sizeof(Ladder), sizeof(Projectile), sizeof(WorldText), sizeof(ShapeObject), sizeof(Effect)})
        pools.insert(PooledObjectThreadSafe::FindPool(static_cast<std::uint32_t>(size)));
    // A lookup that finds no pool adds a null entry, which has to go before the loop below
    // dereferences each pointer.
    pools.erase(nullptr);
    std::int32_t live = 0;
    for (const ObjectPool* pool : pools)
        live += pool->LiveCount();
    return live;
}

// A second battle to load into: a fresh World with its own Simulator over recording members that
// also record registrations and maps made ready.
struct LoadingBattle
{
    // The handlers capture this, so a LoadingBattle has to stay where it was built. The record is
    // cleared at the end, so that calls made while constructing the Simulator do not mix with
    // those of a load.
    LoadingBattle()
    {
        registered = world.onEntityRegistered.Connect([this](Entity& e) { members.Add("Registered " + Id(e)); });
        ready = world.onTileMapReady.Connect([this](TileMap& map) { members.Add("TileMapReady " + Id(map)); });
        simulator = std::make_unique<Simulator>(world, members.Ports());
        members.calls.clear();
    }
    // The Simulator was built on the world and the members' ports, so it goes first, while both
    // still exist.
    ~LoadingBattle() { simulator.reset(); }

    // withWorldState must match the flag given to Saved, because the world state comes first in
    // the stream and would otherwise be read as the entity block, or the reverse. The remaining
    // count of 0 proves that the load consumed exactly what was written, with no trailing bytes
    // ignored.
    void Load(const std::vector<std::uint8_t>& bytes, bool withWorldState)
    {
        InputArchive input(bytes);
        if (withWorldState)
            world.Load(input);
        simulator->GetEntitySimulator().LoadEntities(input);
        EXPECT_EQ(input.GetRemaining(), 0u);
    }
    // What loading the entity block throws as corrupt data; "" when it loads.
    std::string LoadError(const std::vector<std::uint8_t>& bytes)
    {
        return CorruptText([&] {
            InputArchive input(bytes);
            simulator->GetEntitySimulator().LoadEntities(input);
        });
    }

    // Declaration order matters here: the world takes the session's address, so the session comes
    // first and is destroyed last. The connections follow the world and the members, so they are
    // released while both are still alive.
    GameSession session;
    World world{&session};
    RecordingMembers members;
    EventConnection registered;
    EventConnection ready;
    std::unique_ptr<Simulator> simulator;
};

// Supplies the definitions that the spawns and the loads look up by name, and one populated battle
// to save. The definition tables are shared by both battles of a test, so a loaded entity resolves
// to the same definition object as the saved one. The pointers to spawned entities are set by
// Populate and stay null in tests that do not call it.
class EntitySavingTest : public SimulatorTest
{
protected:
    void SetUp() override
    {
        Define<GameObjectDefinition>("crate");
        Define<GameObjectDefinition>("door").SpecialType = SmartObjectType::Door;
        Define<GameObjectDefinition>("chest").SpecialType = SmartObjectType::Loot;
        // ShieldModifier: the default "shielded", another modifier, none.
        Define<ActorDefinition>("grunt");
        Define<ActorDefinition>("guard").ShieldModifier = Intern("armored");
        Define<ActorDefinition>("drone").ShieldModifier = Intern("");
        Define<ProjectileDefinition>("bolt");
        Define<WorldTextDefinition>("hint");
        Define<EffectDefinition>("spark");
        Define<PhysicalObjectDefinition>("barrel");
        Define<ModifierDefinition>("shielded");
        Define<ModifierDefinition>("stunned");
        Define<PerkDefinition>("steady_aim");
        Define<ActionDefinition>("shoot").Class = mapped_const_string_ref::Intern("FreeFire");
        ActionRegistry::RegisterAll();
        PerkFactory::RegisterAll();
        Define<WeaponDefinition>("pistol");
        Define<EncounterDefinition>("raid");
    }
    // The tables and the item registry are reached without a fixture object, so what a test adds
    // to them, such as "turret" or the shop pistol, would otherwise still be there for the next
    // test.
    void TearDown() override
    {
        ClearTable<GameObjectDefinition>();
        ClearTable<ActorDefinition>();
        ClearTable<ProjectileDefinition>();
        ClearTable<WorldTextDefinition>();
        ClearTable<EffectDefinition>();
        ClearTable<PhysicalObjectDefinition>();
        ClearTable<ModifierDefinition>();
        ClearTable<PerkDefinition>();
        ClearTable<ActionDefinition>();
        ClearTable<WeaponDefinition>();
        ClearTable<EncounterDefinition>();
        ClearTable<QuestDefinition>();
        ItemRegistry::Clear();
    }

    // A registered 4 x 4 map at the origin, inside the ship everywhere, as the population registers it.
    TileMap& AddMap(const fpVector2& origin)
    {
        // release gives up the unique_ptr's ownership, so the map is not deleted when this
        // function returns and the reference handed back stays usable.
        TileMap* map = MakeMap(
                           4, 4, [](int, int) { return 1u; }, origin)
                           .release();
        // The registry finds entities by id, so the map needs its id before it is registered.
        map->id = world.TakeEntityId();
        Entities().RegisterEntity(*map);
        return *map;
    }

    // Both the rounds and the first value come from the argument: Modifier("stunned", 2) gives
    // roundsLeft 2 and values {2, 2}. The definition is looked up by name, so SetUp has to have
    // defined it.
    static ModifierInstance Modifier(const char* name, std::int32_t rounds)
    {
        ModifierInstance instance;
        instance.roundsLeft = rounds;
        instance.values = {rounds, 2};
        instance.definition = TableOf<ModifierDefinition>().Find(name);
        return instance;
    }

    // Both ships, every saved kind of entity and the kinds that are not saved, actors with
    // modifiers, perks and actions; bindings, spawn counts and an encounter in the world state. Hash
    // containers hold at most one entry, so every writing has one order.
    void Populate()
    {
        EntitySimulator& entities = Entities();
        TileMap& player = AddMap({0.0f, 0.0f});
        TileMap& enemy = AddMap({1200.0f, 0.0f});
        world.playerShipId = player.id;
        world.enemyShipId = enemy.id;
        // The same spot on each ship: the enemy map starts at x 1200, so 1330 lies 130 into it, as
        // 130 does on the player's map.
        const fpVector2 onPlayer{130.0f, 70.0f};
        const fpVector2 onEnemy{1330.0f, 70.0f};
        door = entities.SpawnGameObject(onPlayer, "door", false);
        entities.SpawnGameObject(onEnemy, "chest", true);
        entities.SpawnGameObjectFromPatch("crate", {1, 2}, 3, onEnemy);
        entities.SpawnPhysicalObject({4, 5}, onPlayer, "barrel");
        entities.SpawnLadder({250.0f, 10.0f}, 3);
        entities.SpawnRectangleShape({6, 7}, onEnemy, {240.0f, 60.0f});
        entities.SpawnPointShape({8, 9}, onPlayer);
        kept = entities.SpawnEffect(onPlayer, 0.5f, "spark", 2.0f, false);
        // The two effects share a definition but have opposite fates: this one has to come back
        // from a load, the transient one must not.
        kept->persistent = true;
        transient = entities.SpawnEffect(onEnemy, 0.0f, "spark", 0.0f, false);
        projectile = entities.SpawnProjectile(onPlayer, "bolt", {1.0f, 0.0f});
        text = entities.SpawnWorldText(onPlayer, "hint");
        gunner = entities.SpawnActor({0, 0}, 0, onPlayer, "grunt", false);
        gunner->modifiers["stunned"] = {Modifier("stunned", 2)};
        gunner->perks.push_back(PerkData::Create(Intern("steady_aim")));
        gunner->actions.push_back(Action::Create(Intern("shoot")));
        gunner->weapon = Intern("pistol");
        // The weapon was assigned straight to its field, which does nothing else, so the visuals
        // are brought up to date by an explicit call.
        gunner->UpdateEquipmentVisuals();
        gunner->faction = Intern("cowbots");
        // Despite the variable's name this actor uses the "grunt" definition, whose shield
        // modifier is the default "shielded". With the "guard" definition, loading would drop the
        // modifier set below and the byte comparison of the round trip would fail.
        guard = entities.SpawnActorAt(onEnemy, "grunt", true);
        guard->modifiers["shielded"] = {Modifier("shielded", 1)};
        guard->hitPoints = 2;
        // Spawned entities can still be waiting in the pending queue, and the tests walk the
        // registry to work out what to expect, so the queue is processed before anything is saved.
        entities.ProcessPendingEntities();

        // The world state refers to entities by id: the kept effect is bound to the gunner, and
        // the crew and the turn order are lists of ids. It makes sense after a load only if the
        // entities come back under their old ids.
        world.entityBindings[kept->id.value] = {static_cast<std::int32_t>(gunner->id.value), Intern("Hand.R")};
        world.spawnCounts.AddActor(gunner->id, guard->id, Intern("grunt"));
        world.encounter = TableOf<EncounterDefinition>().GetShared("raid");
        world.crewIds = {static_cast<std::int32_t>(gunner->id.value)};
        world.turnOrder = {static_cast<std::int32_t>(gunner->id.value), static_cast<std::int32_t>(guard->id.value)};
        TakeCalls();
    }

    // Writes the world state, if asked for, before the entity block, which is the order
    // LoadingBattle::Load reads in. The tests that work on the entity block alone pass false.
    std::vector<std::uint8_t> Saved(bool withWorldState) const
    {
        OutputArchive output(1024);
        if (withWorldState)
            world.Save(output);
        simulator->GetEntitySimulator().SaveEntities(output);
        return BytesOf(output);
    }

    // Lets two worlds be compared through what they write. A field that Save does not write cannot
    // show up as a difference.
    static std::vector<std::uint8_t> WorldStateBytes(const World& state)
    {
        OutputArchive output(256);
        state.Save(output);
        return BytesOf(output);
    }

    GameObject* door = nullptr;
    Effect* kept = nullptr;
    Effect* transient = nullptr;
    Projectile* projectile = nullptr;
    WorldText* text = nullptr;
    Actor* gunner = nullptr;
    Actor* guard = nullptr;
};

// The entity block of one entity: version, counter, count 1, then the entity.
Bytes OneEntityBlock(const Bytes& entity, std::uint32_t nextId = 50)
{
    return Bytes().Var(0).Raw(nextId).Var(1).Append(entity);
}

// Holds just what the entity itself writes. The type tag, and for some types a kind and a
// definition name, come before it in a block, so callers add them: 3 for a ladder, 1, 0 and a name
// for a game object, 1, 1 and a name for an actor.
Bytes EntityBlockOf(const Entity& entity)
{
    Bytes bytes;
    OutputArchive output(64);
    entity.Write(output);
    bytes.data = BytesOf(output);
    return bytes;
}

TEST_F(EntitySavingTest, APopulatedBattleLoadsIntoAFreshWorldAsItWasSaved)
{
    Populate();
    const std::vector<std::uint8_t> bytes = Saved(true);

    LoadingBattle loaded;
    loaded.Load(bytes, true);

    EXPECT_EQ(WorldStateBytes(loaded.world), WorldStateBytes(world));
    EXPECT_EQ(loaded.world.nextEntityId, world.nextEntityId);
    // Every live entity but projectiles, world texts and passing effects, of its own class, with
    // every saved field.
    std::size_t expected = 0;
    for (const auto& [id, entity] : world.registry.All()) {
        Entity* match = loaded.world.registry.Find(id);
        if (entity == projectile || entity == text || entity == transient) {
            EXPECT_EQ(match, nullptr) << Id(*entity);
            continue;
        }
        ++expected;
        ASSERT_NE(match, nullptr) << Id(*entity);
        // Both sides are reached through base pointers, so typeid compares the dynamic classes. A
        // door that came back as a plain GameObject would fail here.
        EXPECT_EQ(typeid(*match), typeid(*entity)) << Id(*entity);
        EXPECT_EQ(EntityBlockOf(*match).data, EntityBlockOf(*entity).data) << Id(*entity);
    }
    // The loop above goes through the saved side, so it cannot see an additional entity in the
    // loaded world. The equal size rules that out.
    EXPECT_EQ(loaded.world.registry.All().size(), expected);
    EXPECT_NE(dynamic_cast<Door*>(loaded.world.registry.Find(door->id)), nullptr);
    auto* effect = dynamic_cast<Effect*>(loaded.world.registry.Find(kept->id));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(&effect->GetDefinition(), TableOf<EffectDefinition>().Find("spark"));
    Actor* loadedGunner = loaded.world.registry.GetActor(gunner->id);
    ASSERT_NE(loadedGunner, nullptr);
    EXPECT_EQ(loadedGunner->modifiers.count("stunned"), 1u);
    ASSERT_EQ(loadedGunner->perks.size(), 1u);
    EXPECT_EQ(loadedGunner->perks[0]->name, Intern("steady_aim"));
    ASSERT_EQ(loadedGunner->actions.size(), 1u);
    EXPECT_EQ(loadedGunner->registerState, 2);
    EXPECT_EQ(loaded.world.registry.Find(door->id)->registerState, 1);
    // Actors are queued while the block is read and registered at the end, so an empty queue shows
    // that this last step ran for them.
    EXPECT_TRUE(loaded.world.pendingAddQueue.empty());
}

// The rebuild after loading, from the call record: every other entity registered as it is read,
// the maps' flight data and chains, the graph and object links, the actors placed, then
// registered last, the scripts, and the maps made ready.
TEST_F(EntitySavingTest, LoadingRebuildsTheLevelAndRegistersTheActorsLast)
{
    Populate();
    const std::vector<std::uint8_t> bytes = Saved(true);
    LoadingBattle loaded;
    loaded.Load(bytes, true);

    std::vector<const Entity*> others;
    for (const auto& [id, entity] : world.registry.All()) {
        if (entity != projectile && entity != text && entity != transient && !entity->IsActor())
            others.push_back(entity);
    }
    // Puts the expected registrations in the order of the load: maps first, then the rest by
    // ascending id. Actors were left out above because they are registered after the level is
    // rebuilt.
    std::sort(others.begin(), others.end(), [](const Entity* a, const Entity* b) {
        const bool aMap = a->type == EntityType::TileMap;
        const bool bMap = b->type == EntityType::TileMap;
        return aMap != bMap ? aMap : a->id.value < b->id.value;
    });
    Calls expected;
    const auto registration = [&](const Entity& entity) {
        expected.push_back("AddCharacter " + Id(entity));
        expected.push_back("CreateBody " + Id(entity));
        expected.push_back("Registered " + Id(entity));
    };
    for (const Entity* entity : others)
        registration(*entity);
    const std::string player = Id(*world.registry.Find(world.playerShipId));
    const std::string enemy = Id(*world.registry.Find(world.enemyShipId));
    // Each map's chains name the player's ship as well, so the player's map appears twice in its
    // own line and the enemy's line pairs the two.
    expected.insert(expected.end(),
                    {"UpdateFlightData " + player, "CreateMapChains " + player + " " + player,
                     "UpdateFlightData " + enemy, "CreateMapChains " + enemy + " " + player, "RebuildGraph"});
    for (const Entity* entity : others) {
        if (entity->type == EntityType::GameObject)
            expected.push_back("UpdateObjectLinks " + Id(*entity));
    }
    // Both actors are placed before either is registered, so the two placements come ahead of the
    // gunner's three registration lines.
    expected.insert(expected.end(), {"PlaceActor", "PlaceActor"});
    registration(*gunner);
    registration(*guard);
    expected.insert(expected.end(), {"InitPendingScripts", "TileMapReady " + player, "TileMapReady " + enemy});
    // Comparing whole records also catches an extra, missing or repeated call, not just a wrong
    // order.
    EXPECT_EQ(loaded.members.calls, expected);
}

TEST_F(EntitySavingTest, TheCounterContinuesAfterTheStoredValue)
{
    std::unique_ptr<TileMap> saved = MakeMap(1, 1, [](int, int) { return 1u; });
    saved->id = ID(30);
    const Bytes map = EntityBlockOf(*saved);
    // Each pair is the stored counter and the id the next spawn gets. The counter is the last id
    // given out, so 40 leads to 41, and a stored 30 is valid although the map itself has id 30.
    // The largest 32-bit value wraps to 1, not 0, because 0 is not a valid id.
    const std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> cases = {{40, 41}, {30, 31}, {0xFFFFFFFFu, 1}};
    for (const auto& [stored, next] : cases) {
        LoadingBattle loaded;
        loaded.Load(OneEntityBlock(Bytes().Byte(0).Append(map), stored).data, false);
        EXPECT_EQ(loaded.world.nextEntityId, stored);
        Ladder* ladder = loaded.simulator->GetEntitySimulator().SpawnLadder({0.0f, 0.0f}, 1);
        EXPECT_EQ(ladder->id.value, next) << stored;
    }
}

// A saved "shielded" modifier stays unless the actor's definition shields it with another one.
TEST_F(EntitySavingTest, ASavedShieldStaysOnlyWhereTheDefinitionShieldsWithIt)
{
    struct Case
    {
        const char* definition;
        bool kept;
    };
    // The definitions cover the three situations: "grunt" shields with "shielded" itself, "guard"
    // with "armored", and "drone" with none. The modifier is lost just for "guard".
    for (const Case& c : {Case{"grunt", true}, Case{"guard", false}, Case{"drone", true}}) {
        Actor actor(TableOf<ActorDefinition>().GetShared(c.definition));
        actor.id = ID(9);
        actor.modifiers["shielded"] = {Modifier("shielded", 1)};
        const Bytes entity = Bytes().Byte(1).Byte(1).Str(c.definition).Append(EntityBlockOf(actor));
        LoadingBattle loaded;
        loaded.Load(OneEntityBlock(entity).data, false);
        Actor* read = loaded.world.registry.GetActor(ID(9));
        ASSERT_NE(read, nullptr) << c.definition;
        EXPECT_EQ(read->modifiers.count("shielded"), c.kept ? 1u : 0u) << c.definition;
        // The removal has to go through the RemoveModifier member, and once, so a load that merely
        // erased the entry from the map would fail for "guard".
        const bool removed =
            std::count(loaded.members.calls.begin(), loaded.members.calls.end(), "RemoveModifier 9 shielded") == 1;
        EXPECT_EQ(removed, !c.kept) << c.definition;
    }
}

// Without a campaign difficulty the object keeps its definition's shared hit points, logged.
TEST_F(EntitySavingTest, AnObjectOfAnUnknownDifficultyLoadsWithTheSharedDefinition)
{
    GameObjectDefinition& turret = Define<GameObjectDefinition>("turret");
    turret.HitPoints = 4;
    turret.HitPointsList = {3, 5};
    // The object is built before the log capture starts, so a line logged by its constructor would
    // not count towards the single line expected below.
    GameObject saved(0, TableOf<GameObjectDefinition>().GetShared("turret"));
    saved.id = ID(12);
    LogCapture log;
    LoadingBattle loaded;
    loaded.Load(OneEntityBlock(Bytes().Byte(1).Byte(0).Str("turret").Append(EntityBlockOf(saved))).data, false);
    GameObject* object = loaded.world.registry.GetGameObject(ID(12));
    ASSERT_NE(object, nullptr);
    // Compares addresses: the loaded object must use the table's own definition with its 4 hit
    // points, not a copy adjusted from the list {3, 5}.
    EXPECT_EQ(&object->GetDefinition(), &turret);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("turret"), std::string::npos) << log.Lines()[0];
}

// A loaded shop object shows its item: the shop member rebuilds its look and character once the
// objects are linked, before the actors are placed.
TEST_F(EntitySavingTest, ALoadedShopObjectShowsItsItem)
{
    Define<GameObjectDefinition>("pedestal").SpecialType = SmartObjectType::Shop;
    auto pistol = std::make_shared<WeaponDefinition>();
    pistol->Name = Intern("shop_pistol");
    pistol->Character = Intern("Sprites/shop_pistol.irc");
    pistol->ShopScale = 30.0f;
    auto entry = std::make_shared<LootTableEntry>();
    // The entry gets plain pointers into pistol, so the shared_ptr has to live until the load is
    // done.
    entry->Item = pistol.get();
    entry->Weapon = pistol.get();
    ItemRegistry::Add(entry);
    auto encounter = std::make_shared<EncounterDefinition>();
    encounter->SharedLocationName = Intern("outpost");
    encounter->MasterLoot = {Intern("shop_pistol")};

    GameObject pedestal(0, TableOf<GameObjectDefinition>().GetShared("pedestal"));
    pedestal.id = ID(12);
    // Index 0 leads to the first item of the encounter's MasterLoot, "shop_pistol". The registry
    // entry of that name supplies the sprite and the scale of 30 checked below.
    pedestal.properties["ShopIndex"] = Variant(0);
    Actor unit(TableOf<ActorDefinition>().GetShared("grunt"));
    unit.id = ID(13);
    {
        LoadingBattle loaded;
        // The block is loaded without world state, so the encounter and the campaign are not
        // restored from bytes. They have to be set before Load, because the shop's look is built
        // during it.
        loaded.world.encounter = encounter;
        loaded.session.persistent = NewCampaign();
        const Bytes block = Bytes()
                                .Var(0)
                                .Raw<std::uint32_t>(20)
                                .Var(2)
                                .Byte(1)
                                .Byte(0)
                                .Str("pedestal")
                                .Append(EntityBlockOf(pedestal))
                                .Byte(1)
                                .Byte(1)
                                .Str("grunt")
                                .Append(EntityBlockOf(unit));
        loaded.Load(block.data, false);
        GameObject* shop = loaded.world.registry.GetGameObject(ID(12));
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(shop->GetVisualOverride().RigidCharacter, Intern("Sprites/shop_pistol.irc"));
        EXPECT_EQ(shop->GetVisualOverride().Scale.x, 30.0f);
        const Calls& calls = loaded.members.calls;
        // A line that was not recorded gives calls.size(). The three comparisons below form a
        // rising chain that ends under that size, so together they prove that all three calls
        // happened as well as their order.
        const auto at = [&](const std::string& line) {
            return std::find(calls.begin(), calls.end(), line) - calls.begin();
        };
        EXPECT_LT(at("UpdateObjectLinks 12"), at("RemoveCharacter 12"));
        EXPECT_LT(at("RemoveCharacter 12"), at("PlaceActor"));
        EXPECT_LT(at("PlaceActor"), static_cast<std::ptrdiff_t>(calls.size()));
    }
}

// One malformed entity block with the error text it must give. The block is complete from its
// version on, and name serves to label failures.
struct BadBlockCase
{
    const char* name;
    Bytes block;
    const char* error;
    // Entities registered or queued before the failure, which the World keeps.
    std::size_t kept;
};

TEST_F(EntitySavingTest, BadEntityBlocksFailWithTheirTextAndFreeTheFailingEntity)
{
    // EntityBlockOf copies the fields out at once, so one ladder and one actor serve for several
    // samples, with an id or weapon changed in between. The actor's id goes back to 8 before the
    // unknown weapon is set, so that the weapon is the sole fault in that sample.
    Ladder ladder;
    ladder.id = ID(7);
    const Bytes ladderEntity = Bytes().Byte(3).Append(EntityBlockOf(ladder));
    ladder.id = ID(0);
    const Bytes zeroLadder = Bytes().Byte(3).Append(EntityBlockOf(ladder));
    Actor unit(TableOf<ActorDefinition>().GetShared("grunt"));
    unit.id = ID(8);
    const Bytes actorEntity = Bytes().Byte(1).Byte(1).Str("grunt").Append(EntityBlockOf(unit));
    unit.id = ID(0);
    const Bytes zeroActor = Bytes().Byte(1).Byte(1).Str("grunt").Append(EntityBlockOf(unit));
    unit.id = ID(8);
    unit.weapon = Intern("lance");
    const Bytes unknownWeapon = Bytes().Byte(1).Byte(1).Str("grunt").Append(EntityBlockOf(unit));
    GameObject crate(0, TableOf<GameObjectDefinition>().GetShared("crate"));
    const Bytes crateBlock = EntityBlockOf(crate);
    Bytes cutLadder = ladderEntity;
    // The cut ladder has the same id 7 as the whole one placed before it. The expected end of
    // stream error, not a duplicate key, shows that reading fails before registration is tried.
    cutLadder.data.pop_back();
    const auto entities = [](std::initializer_list<Bytes> list) {
        Bytes block = Bytes().Var(0).Raw<std::uint32_t>(50).Var(static_cast<std::uint32_t>(list.size()));
        for (const Bytes& entity : list)
            block.Append(entity);
        return block;
    };

    // Most blocks have a single fault, so the text points to the check that caught it. A count of
    // 100 with no bytes behind it is refused as a size, before any entity is read. Two equal
    // ladders collide in the registry, two equal actors in the pending queue. The limit cases lie
    // one above the counter: ladder 7 with counter 6, actor 8 with counter 7.
    const std::vector<BadBlockCase> cases = {
        {"version 1", Bytes().Var(1).Raw<std::uint32_t>(0).Var(0), "Invalid version", 0},
        {"count beyond the block", Bytes().Var(0).Raw<std::uint32_t>(0).Var(100), "Size invalid or out of range", 0},
        {"projectile", OneEntityBlock(Bytes().Byte(4).Var(0)), "Invalid entity type", 0},
        {"world text", OneEntityBlock(Bytes().Byte(5).Var(0)), "Invalid entity type", 0},
        {"type tag 8", OneEntityBlock(Bytes().Byte(8).Var(0)), "Invalid entity type", 0},
        {"object kind 2", OneEntityBlock(Bytes().Byte(1).Byte(2).Str("crate")), "Invalid game object type", 0},
        {"unknown game object", OneEntityBlock(Bytes().Byte(1).Byte(0).Str("gone").Append(crateBlock)),
         "Invalid game object definition", 0},
        {"unknown actor", OneEntityBlock(Bytes().Byte(1).Byte(1).Str("gone").Var(0)), "Invalid actor definition", 0},
        {"unknown physical object", OneEntityBlock(Bytes().Byte(2).Str("gone").Var(0)),
         "Invalid physical object definition", 0},
        {"unknown effect", OneEntityBlock(Bytes().Byte(7).Str("gone").Var(0)), "Invalid effect definition", 0},
        {"unknown weapon in hand", OneEntityBlock(unknownWeapon), "Invalid weapon definition", 0},
        {"ladder cut short after a ladder", entities({ladderEntity, cutLadder}), "Unexpected end of stream", 1},
        {"two registered entities of one id", entities({ladderEntity, ladderEntity}), "Duplicate key in map", 1},
        {"two queued actors of one id", entities({actorEntity, actorEntity}), "Duplicate key in map", 1},
        // The saved counter gave every id, and 0 is never one.
        {"a ladder of id 0", OneEntityBlock(zeroLadder), "Invalid entity id", 0},
        {"an actor of id 0", OneEntityBlock(zeroActor), "Invalid entity id", 0},
        {"a ladder above the counter", OneEntityBlock(ladderEntity, 6), "Invalid entity id", 0},
        {"an actor above the counter", OneEntityBlock(actorEntity, 7), "Invalid entity id", 0},
    };
    for (const BadBlockCase& c : cases) {
        // Taken anew for each case and compared as a difference, so chunks already in use do not
        // matter.
        const std::int32_t liveBefore = LiveEntityChunks();
        {
            // The inner scope destroys the battle, with the entities it kept, before the chunks
            // are counted again. What is still in use then can only come from the entity that
            // failed to load.
            LoadingBattle loaded;
            EXPECT_EQ(loaded.LoadError(c.block.data), c.error) << c.name;
            EXPECT_EQ(loaded.world.registry.All().size() + loaded.world.pendingAddQueue.size(), c.kept) << c.name;
        }
        EXPECT_EQ(LiveEntityChunks(), liveBefore) << c.name << ": entities left over";
    }
}

TEST_F(EntitySavingTest, CutOrFlippedEntityBlocksFailAsCorruptData)
{
    Populate();
    const std::vector<std::uint8_t> bytes = Saved(false);
    // The populated battle of the fixture is still alive, so its entities are part of this
    // starting count and of the final one.
    const std::int32_t liveBefore = LiveEntityChunks();
    // A flipped byte can still give a well-formed block, for example with another number in a
    // field, so a load that succeeds is accepted too. Each attempt gets a new battle, because a
    // failed load leaves behind the entities read before the fault.
    ExpectCutOrFlippedIsCorruptOrValid(bytes, [](InputArchive& input) {
        LoadingBattle loaded;
        loaded.simulator->GetEntitySimulator().LoadEntities(input);
    });
    EXPECT_EQ(LiveEntityChunks(), liveBefore) << "entities left over";
}

TEST_F(EntitySavingTest, TheSimulatorLendsTheWorldItsSequenceArchiveWhileItLives)
{
    EXPECT_NE(world.sequenceArchive, nullptr);
    // The world outlives its Simulator here, so the pointer has to be cleared on destruction or it
    // would be left dangling.
    simulator.reset();
    EXPECT_EQ(world.sequenceArchive, nullptr);
}

} // namespace
} // namespace qrn::test
