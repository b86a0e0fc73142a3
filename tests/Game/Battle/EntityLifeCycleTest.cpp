/*
 * Takes entities from spawning to deletion and checks the world's registry, queues and id fields
 * at each stage. Destruction has two steps: a request marks and queues the entity, and
 * ProcessDestroyQueue later deletes it, after which references to it dangle. The test world
 * records the calls made to its other parts; a test empties that record with TakeCalls, acts, then
 * compares the exact order of what was recorded. Ids are handed out in spawning order starting at
 * 1, so the literal ids in the expected lists depend on the order in which a test spawns things.
 * Further tests cover how a settled object is replaced and what spawning takes from definitions:
 * hit points, hats and equipment.
 */
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/PhysicalObjectDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Physics/EntityBodies.h"
#include "Game/World/Effect.h"
#include "Game/World/Ladder.h"
#include "Game/World/PhysicalObject.h"
#include "tests/Game/Battle/SimulatorTestSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn::test {
namespace {

using Calls = std::vector<std::string>;

struct ExpectedAttachment
{
    const char* name;
    const char* bone;
    AttachmentKind kind;
    const char* drawBehindPart;
    // Compared with the rigid character of the attachment's visual.
    const char* character;
};

void ExpectAttachment(const VisualAttachment& attachment, const ExpectedAttachment& expected)
{
    // A failure inside this helper reports the helper's own line, so the trace tells which
    // attachment was being checked.
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(attachment.name, expected.name);
    EXPECT_EQ(attachment.bone, expected.bone);
    EXPECT_EQ(attachment.kind, expected.kind);
    EXPECT_EQ(attachment.drawBehindPart, expected.drawBehindPart);
    EXPECT_EQ(attachment.visual.RigidCharacter, expected.character);
}

class EntityLifeCycleTest : public SimulatorTest
{
protected:
    void SetUp() override
    {
        Define<GameObjectDefinition>("crate");
        // The loot type matters to the settling test, which casts the object made from "chest" to
        // Loot.
        Define<GameObjectDefinition>("chest").SpecialType = SmartObjectType::Loot;
        Define<ActorDefinition>("grunt");
        Define<ProjectileDefinition>("bolt");
        Define<EffectDefinition>("spark");
        Define<PhysicalObjectDefinition>("barrel").ReplacementWhenStill = "chest";
        // No object of the name "nothing" is defined, which gives the case of a replacement that
        // cannot be made.
        Define<PhysicalObjectDefinition>("debris").ReplacementWhenStill = "nothing";
    }
    void TearDown() override
    {
        // Also clears tables that only single tests fill, such as difficulties, hats and weapons.
        // TearDown runs even after a failed ASSERT has left the test early, so clearing them here
        // leaves nothing behind for the next test.
        ClearTable<QuestDefinition>();
        ClearTable<GameObjectDefinition>();
        ClearTable<ActorDefinition>();
        ClearTable<ProjectileDefinition>();
        ClearTable<EffectDefinition>();
        ClearTable<PhysicalObjectDefinition>();
        ClearTable<DifficultyDefinition>();
        ClearTable<RareHatDefinition>();
        ClearTable<HatDefinition>();
        ClearTable<WeaponDefinition>();
    }

    // A registered 4 x 4 map at the position, inside the ship everywhere.
    TileMap& AddMap(fpVector2 origin = {})
    {
        // release() gives up ownership: once registered, the map is deleted by the destroy queue
        // like any spawned entity. The id has to be set before registering, because the registry
        // finds entities by it.
        TileMap* map = MakeMap(
                           4, 4, [](int, int) { return 1u; }, origin)
                           .release();
        map->id = world.TakeEntityId();
        Entities().RegisterEntity(*map);
        return *map;
    }
    GameObject& Crate(fpVector2 at = {}) { return *Entities().SpawnGameObject(at, "crate", false); }
    // The text form used in the recorded calls. Take it before the queue runs if it is needed
    // afterwards, since the entity is gone by then.
    static std::string Id(const Entity& entity) { return std::to_string(entity.id.value); }
};

TEST_F(EntityLifeCycleTest, ASecondDestroyRequestChangesNothing)
{
    // State 1 is a plain request and 2 an immediate one. The first request decides: immediate then
    // plain stays 2, and plain then immediate is not raised above 1.
    const struct
    {
        bool first;
        bool second;
        std::int32_t state;
    } cases[] = {{false, false, 1}, {false, true, 1}, {true, false, 2}, {true, true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        GameObject& crate = Crate();
        const std::string id = Id(crate);
        TakeCalls();
        Entities().DestroyEntity(crate, c.first);
        Entities().DestroyEntity(crate, c.second);
        EXPECT_EQ(crate.destroyState, c.state);
        // One entry after two requests: a second one would make the queue delete the same object
        // twice.
        EXPECT_EQ(world.destroyQueue, (std::vector<Entity*>{&crate}));
        // Still registered until the queue runs.
        EXPECT_EQ(world.registry.Find(crate.id), &crate);
        Entities().ProcessDestroyQueue();
        EXPECT_EQ(TakeCalls(), (Calls{"OnGameObjectDestroyed " + id + (c.first ? " immediate" : ""),
                                      "Unregistered " + id, "RemoveCharacter " + id}));
        EXPECT_TRUE(world.registry.All().empty());
        EXPECT_TRUE(world.destroyQueue.empty());
    }
}

TEST_F(EntityLifeCycleTest, OnlyAProjectileDestroyedWithoutTheFlagEndsItsFlight)
{
    for (const bool immediate : {false, true}) {
        Projectile* bolt = Entities().SpawnProjectile({}, "bolt", {1.0f, 0.0f});
        // A projectile waits in the pending queue after spawning. Registering it first keeps that
        // step out of the calls compared below.
        Entities().ProcessPendingEntities();
        TakeCalls();
        Entities().DestroyEntity(*bolt, immediate);
        // Read before the queue runs, so the flight ends at the request itself and not when the
        // projectile is deleted.
        EXPECT_EQ(TakeCalls(), immediate ? Calls{} : Calls{"EndFlight " + Id(*bolt)}) << immediate;
        Entities().ProcessDestroyQueue();
    }
    // Other kinds call neither member.
    Effect* spark = Entities().SpawnEffect({}, 0.0f, "spark", 0.0f, false);
    TakeCalls();
    Entities().DestroyEntity(*spark, false);
    EXPECT_EQ(TakeCalls(), Calls{});
}

TEST_F(EntityLifeCycleTest, AnEntityDestroyedWhilePendingLeavesTheQueueUnannounced)
{
    // The ids are 1 for kept, 2 for dropped and 3 for the crate below, which is the only one
    // registered at once.
    GameObject* kept = Entities().SpawnGameObject({}, "crate", true);
    GameObject* dropped = Entities().SpawnGameObject({}, "crate", true);
    Crate();
    TakeCalls();
    Entities().DestroyEntityImmediate(*dropped);
    Entities().ProcessDestroyQueue();
    // No event and no registry change: only the combat call and the character removal.
    EXPECT_EQ(TakeCalls(), (Calls{"OnGameObjectDestroyed 2 immediate", "RemoveCharacter 2"}));
    EXPECT_EQ(world.pendingAddQueue, (std::vector<Entity*>{kept}));
    EXPECT_EQ(world.registry.All().size(), 1u);
    // By id only registered entities are found.
    Entities().DestroyEntityById(Entity::ID(1));
    EXPECT_EQ(kept->destroyState, 0);
    // A request by id is of the immediate kind, hence state 2 below.
    Entities().DestroyEntityById(Entity::ID(3));
    EXPECT_EQ(world.registry.Find(Entity::ID(3))->destroyState, 2);
}

TEST_F(EntityLifeCycleTest, TheDestroyPassRepeatsForRequestsMadeWhileItRuns)
{
    GameObject& first = Crate();
    GameObject& second = Crate();
    GameObject& third = Crate();
    // Destroying the first requests the second, whose destruction requests the third.
    members.onDestroyed = [&](GameObject& object) {
        if (&object == &first)
            Entities().DestroyEntity(second, false);
        if (&object == &second)
            Entities().DestroyEntity(third, false);
    };
    Entities().DestroyEntity(first, false);
    TakeCalls();
    Entities().ProcessDestroyQueue();
    // A single call of ProcessDestroyQueue has to clear the whole chain. Each object is
    // unregistered and loses its character before the next one's turn, in the order 1, 2, 3.
    EXPECT_EQ(TakeCalls(), (Calls{"Unregistered 1", "RemoveCharacter 1", "Unregistered 2", "RemoveCharacter 2",
                                  "Unregistered 3", "RemoveCharacter 3"}));
    EXPECT_TRUE(world.registry.All().empty());
}

TEST_F(EntityLifeCycleTest, DestroyingAMapDeletesItsEntitiesInTheNextPass)
{
    // Ids by spawning order: this map 1, the crate on it 2, the effect 3, the crate outside 4 and
    // the other map 5.
    TileMap& map = AddMap();
    GameObject& onMap = Crate({130.0f, 70.0f});
    Effect& leaving = *Entities().SpawnEffect({130.0f, 70.0f}, 0.0f, "spark", 0.0f, false);
    GameObject& outside = Crate({-900.0f, 0.0f});
    TileMap& other = AddMap({2400.0f, 0.0f});
    // Spawning finds the owner map from the position. If (130, 70) were not on the map, the crate
    // would simply survive and the rest of the test would say nothing.
    ASSERT_EQ(onMap.ownerMapId, map.id);
    // Queued ahead of the map, so the map's removal meets an entity of its own that is already
    // marked. It must not be handled a second time.
    Entities().DestroyEntity(leaving, false);
    world.playerShipId = map.id;
    world.evacShipId = map.id;
    TakeCalls();

    Entities().DestroyEntityImmediate(map);
    Entities().ProcessDestroyQueue();
    // The effect goes first, as it was queued first. While the map is taken down, crate 2 gets its
    // combat call, but it is unregistered only after the map is completely gone. Effect 3 appears
    // once, although it stood on the map as well.
    EXPECT_EQ(TakeCalls(),
              (Calls{"Unregistered 3", "RemoveCharacter 3", "Unregistered 1", "OnGameObjectDestroyed 2 immediate",
                     "RemoveMapChains 1", "RebuildGraph", "RemoveCharacter 1", "Unregistered 2", "RemoveCharacter 2"}));
    EXPECT_TRUE(session.tileMapRemoved);
    // Only the first matching id is cleared.
    EXPECT_FALSE(world.playerShipId.IsValid());
    EXPECT_EQ(world.evacShipId, Entity::ID(1));
    // The crate outside and the other map remain; nothing that does not belong to the destroyed
    // map is touched.
    EXPECT_EQ(world.registry.All().size(), 2u);
    EXPECT_EQ(world.registry.Find(outside.id), &outside);
    EXPECT_EQ(world.registry.Find(other.id), &other);
}

TEST_F(EntityLifeCycleTest, ADeletedEntitysBodyLeavesTheBox2DWorld)
{
    GameObject& crate = Crate({120.0f, 60.0f});
    b2World& physics = *world.physics.world;
    // Counting from here makes the test independent of bodies the world may already hold.
    const int before = physics.GetBodyCount();
    CreateBodyForEntity(physics, crate.position, {}, 0.0f, 0.0f, false, false, crate);
    ASSERT_EQ(physics.GetBodyCount(), before + 1);
    // The test never destroys the body itself, so the count can only fall back if deleting the
    // crate removes it too.
    Entities().DestroyEntityImmediate(crate);
    Entities().ProcessDestroyQueue();
    EXPECT_EQ(physics.GetBodyCount(), before);
}

TEST_F(EntityLifeCycleTest, TheFirstIdFieldNamingADeletedEntityIsCleared)
{
    struct Case
    {
        const char* name;
        bool player;
        bool actor;
        bool evac;
        // The fields left set afterwards.
        bool playerAfter;
        bool actorAfter;
        bool evacAfter;
    };
    // The fields are checked in the order player ship, player actor, evac ship, and the search
    // stops at the first match. In the last case the actor field is cleared while the evac field
    // goes on naming the deleted crate.
    const Case cases[] = {
        {"player ship", true, false, false, false, false, false},
        {"player actor", false, true, false, false, false, false},
        {"evac ship", false, false, true, false, false, false},
        {"actor before evac", false, true, true, false, false, true},
    };
    for (const Case& c : cases) {
        GameObject& crate = Crate();
        // All three fields are written in every case, so an id left over from the case before
        // cannot count.
        world.playerShipId = c.player ? crate.id : Entity::ID();
        world.playerActorId = c.actor ? crate.id : Entity::ID();
        world.evacShipId = c.evac ? crate.id : Entity::ID();
        Entities().DestroyEntityImmediate(crate);
        Entities().ProcessDestroyQueue();
        // IsValid tells only that the field holds an id, not that an entity with that id still
        // exists.
        EXPECT_EQ(world.playerShipId.IsValid(), c.playerAfter) << c.name;
        EXPECT_EQ(world.playerActorId.IsValid(), c.actorAfter) << c.name;
        EXPECT_EQ(world.evacShipId.IsValid(), c.evacAfter) << c.name;
    }
}

TEST_F(EntityLifeCycleTest, ADeletedCrewActorLeavesTheCrewLists)
{
    Actor& actor = *Entities().SpawnActorAt({}, "grunt", false);
    const auto id = static_cast<std::int32_t>(actor.id.value);
    // The id is listed twice to show that only its first entry is removed: {7, id, 9, id} becomes
    // {7, 9, id}. The names are matched separately, by the actor's definition name.
    world.crewIds = {7, id, 9, id};
    world.crewNames = {"grunt", "medic"};
    Entities().DestroyEntityImmediate(actor);
    Entities().ProcessDestroyQueue();
    EXPECT_EQ(world.crewIds, (std::vector<std::int32_t>{7, 9, id}));
    EXPECT_EQ(world.crewNames, (std::set<std::string>{"medic"}));
}

TEST_F(EntityLifeCycleTest, DestroyAllEntitiesEmptiesTheWorldAndFreesWhatHandlersQueue)
{
    Crate();
    GameObject* pending = Entities().SpawnGameObject({}, "crate", true);
    Entities().SpawnEffect({}, 0.0f, "spark", 0.0f, false);
    std::vector<bool> suppressed;
    // A handler that ignores the flags queues an object for every destroyed one.
    members.onDestroyed = [&](GameObject& object) {
        // Both flags must already be set when the handler is called, because that is when a
        // handler would decide whether to spawn something.
        suppressed.push_back(object.suppressDestructionSpawn && object.suppressDestructionFocus);
        // Each destroyed object queues another one. If these were registered and destroyed in the
        // same way, emptying the world would never end.
        Entities().SpawnGameObject({}, "crate", true);
    };
    // Copied now, because DestroyAllEntities frees the object.
    const std::string pendingId = Id(*pending);
    TakeCalls();
    Entities().DestroyAllEntities();
    // The pending object was registered first, then everything went; what the handler queued
    // was deleted without ever being registered (the sanitizer sees any leak).
    const Calls calls = TakeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Registered " + pendingId), 1);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& line) { return line.starts_with("Registered"); }),
              1);
    // Two entries, for the registered crate and the pending one. The effect is no game object and
    // does not reach the handler.
    EXPECT_EQ(suppressed, (std::vector<bool>{true, true}));
    EXPECT_TRUE(world.registry.All().empty());
    EXPECT_TRUE(world.pendingAddQueue.empty());
    EXPECT_TRUE(world.destroyQueue.empty());
}

TEST_F(EntityLifeCycleTest, EveryPreviewTakesAnIdAndIsNeverQueued)
{
    AddMap();
    TakeCalls();
    // The map took id 1, so the two previews get 2 and 3. The world owns the projectile, and the
    // pointer returned is only borrowed.
    Projectile* first = Entities().PreparePreviewProjectile({130.0f, 70.0f}, "bolt", {1.0f, 0.0f});
    EXPECT_EQ(first, world.previewProjectile.get());
    EXPECT_EQ(first->id, Entity::ID(2));
    EXPECT_EQ(first->ownerMapId, Entity::ID(1));
    EXPECT_TRUE(first->HasDefinition());
    // The same object is set up again under a new id. At (-900, 0) there is no map, so the owner
    // left from the first preview has to be cleared as well.
    Projectile* second = Entities().PreparePreviewProjectile({-900.0f, 0.0f}, "bolt", {1.0f, 0.0f});
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->id, Entity::ID(3));
    EXPECT_FALSE(second->ownerMapId.IsValid());
    EXPECT_EQ(second->position, (fpVector2{-900.0f, 0.0f}));
    EXPECT_TRUE(world.pendingAddQueue.empty());
    EXPECT_EQ(world.registry.Find(second->id), nullptr);
    EXPECT_EQ(TakeCalls(), Calls{});
}

TEST_F(EntityLifeCycleTest, ASettledPhysicalObjectBecomesItsReplacementAndGoes)
{
    // The two ids lie on either side of the one the replacement will take, so the list expected
    // below shows a sorted insert; adding at the end would put the new id after 100.
    world.settledObjectIds = {1, 100};
    PhysicalObject& barrel = *Entities().SpawnPhysicalObject({0, 0}, {50.0f, 20.0f}, "barrel");
    Entities().ProcessPendingEntities();
    // These values are set on the barrel itself and not in its definition, so finding them on the
    // replacement proves that the look was carried over from the object.
    barrel.rigidCharacter = Interned("Sprites/barrel.irc");
    barrel.scale = {2.0f, 3.0f};
    barrel.angle = 0.25f;
    barrel.renderPriority = 4;
    barrel.lootName = Interned("coins");
    TakeCalls();

    GameObject* made = Entities().SettlePhysicalObject(barrel);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(TakeCalls(), (Calls{"RequestRefresh"}));
    // The replacement is only pending at this point; it is registered when the pending queue is
    // next processed.
    EXPECT_EQ(world.pendingAddQueue, (std::vector<Entity*>{made}));
    EXPECT_EQ(made->position, (fpVector2{50.0f, 20.0f}));
    const VisualInfo& look = made->GetVisualOverride();
    EXPECT_EQ(look.RigidCharacter, "Sprites/barrel.irc");
    EXPECT_EQ(look.Scale, (fpVector2{2.0f, 3.0f}));
    EXPECT_EQ(look.Rotation, 0.25f);
    EXPECT_EQ(look.RenderPriority, 4);
    // The cast holds only because "chest" is defined with the loot type, for which the factory
    // makes a Loot.
    EXPECT_EQ(static_cast<Loot&>(*made).lootName, "coins");
    EXPECT_EQ(world.settledObjectIds, (std::vector<std::int32_t>{1, static_cast<std::int32_t>(made->id.value), 100}));
    // The barrel is marked but not yet deleted, so its state can still be read here.
    EXPECT_EQ(barrel.destroyState, 2);

    // A replacement without a definition makes nothing; the object goes all the same.
    PhysicalObject& debris = *Entities().SpawnPhysicalObject({0, 0}, {}, "debris");
    Entities().ProcessPendingEntities();
    TakeCalls();
    EXPECT_EQ(Entities().SettlePhysicalObject(debris), nullptr);
    // With nothing made, no refresh is requested either.
    EXPECT_EQ(TakeCalls(), Calls{});
    EXPECT_EQ(debris.destroyState, 2);
}

TEST_F(EntityLifeCycleTest, GameObjectsTakeTheHitPointsOfTheCampaignDifficulty)
{
    // The order of definition counts: a difficulty's place in this row is the index into an
    // object's hit point list.
    for (const char* name : {"easy", "normal", "hard", "insane"})
        Define<DifficultyDefinition>(name);
    GameObjectDefinition& turret = Define<GameObjectDefinition>("turret");
    turret.HitPoints = 3;
    turret.HitPointsList = {5, 7, 9};
    GameObjectDefinition& door = Define<GameObjectDefinition>("door");
    door.SpecialType = SmartObjectType::Door;
    door.HitPointsList = {2, 4};
    session.persistent = NewCampaign();
    // For the turret's {5, 7, 9}, "easy" is index 0 and gives 5, "normal" gives 7, and "insane",
    // index 3, is past the end and takes the last value, 9. "hard" is index 2 and gives the door
    // its last value, 4. The crate has no list and keeps its own 1. Rows must stay in this order,
    // since only the first use of "missing" is logged.
    const struct
    {
        const char* difficulty;
        const char* object;
        std::int32_t hitPoints;
        bool logged;
    } cases[] = {
        {"easy", "turret", 5, false},
        {"normal", "turret", 7, false},
        {"insane", "turret", 9, false},
        {"missing", "turret", 3, true},
        {"hard", "door", 4, false},
        {"hard", "crate", 1, false},
        // An unknown difficulty is warned about once per name, whatever the object.
        {"missing", "turret", 3, false},
        {"missing", "door", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.difficulty) + " " + c.object);
        session.persistent->Summary.DifficultyName = c.difficulty;
        // A fresh capture for each case, so only lines written by this one spawn are counted.
        LogCapture log;
        GameObject* object = Entities().SpawnGameObject({}, c.object, true);
        EXPECT_EQ(object->GetDefinition().HitPoints, c.hitPoints);
        EXPECT_EQ(!log.Lines().empty(), c.logged);
        // The shared definition is never changed.
        EXPECT_EQ(TableOf<GameObjectDefinition>().Get("turret").HitPoints, 3);
    }
    // The factory keeps the class of the special type for the variant.
    session.persistent->Summary.DifficultyName = "hard";
    EXPECT_NE(dynamic_cast<Door*>(Entities().SpawnGameObject({}, "door", true)), nullptr);

    // Outside a campaign the shared hit points serve, warned about once.
    session.persistent.reset();
    for (const bool logged : {true, false}) {
        LogCapture log;
        EXPECT_EQ(Entities().SpawnGameObject({}, "turret", true)->GetDefinition().HitPoints, 3);
        EXPECT_EQ(log.Lines().size(), logged ? 1u : 0u);
    }
}

TEST_F(EntityLifeCycleTest, AnActorWearsARareHatByChanceAndShowsItsEquipment)
{
    ActorDefinition& grunt = Define<ActorDefinition>("lucky");
    grunt.RareHatGroup = Interned("rare");
    grunt.Weapon = Interned("pistol");
    grunt.WeaponDrawBehindPart = Interned("Arm");
    grunt.HatDrawBehindPart = Interned("Hair");
    Define<WeaponDefinition>("pistol").Character = Interned("Sprites/pistol.irc");
    Define<HatDefinition>("tophat").Character = Interned("Sprites/tophat.irc");
    RareHatDefinition& rare = Define<RareHatDefinition>("rare");
    // "unknown" has no hat definition, which leaves "tophat" as the single candidate whatever the
    // random draw gives.
    rare.Hats = {Interned("unknown"), Interned("tophat")};

    // Define returned the table's own entry, so changing it here affects the next spawn. The
    // probabilities 0 and 1 take chance out of the test.
    rare.Probability = 0.0f;
    Actor& plain = *Entities().SpawnActorAt({}, "lucky", true);
    EXPECT_TRUE(plain.hat.empty());
    rare.Probability = 1.0f;
    Actor& lucky = *Entities().SpawnActorAt({}, "lucky", true);
    // Only known hats are drawn from.
    EXPECT_EQ(lucky.hat, "tophat");

    // An ASSERT, because the next lines index into the list. The weapon comes before the hat.
    ASSERT_EQ(lucky.attachments.size(), 2u);
    ExpectAttachment(lucky.attachments[0], {"Weapon", "Gun", AttachmentKind::Weapon, "Arm", "Sprites/pistol.irc"});
    ExpectAttachment(lucky.attachments[1], {"Hat", "Hat", AttachmentKind::Hat, "Hair", "Sprites/tophat.irc"});

    // A refresh replaces rather than adds; an unknown hat shows nothing, the override wins.
    Define<WeaponDefinition>("rifle");
    lucky.weaponOverride = Interned("rifle");
    lucky.hat = Interned("unknown");
    lucky.UpdateEquipmentVisuals();
    // One is left: the tophat's attachment from the spawn must go, not just fail to be renewed.
    ASSERT_EQ(lucky.attachments.size(), 1u);
    EXPECT_EQ(lucky.attachments[0].name, "Weapon");
    EXPECT_TRUE(lucky.attachments[0].visual.RigidCharacter.empty());
    // The weapon in hand must exist.
    lucky.weaponOverride = Interned("nothing");
    // Stricter than for hats: an unknown hat is left out, but an unknown weapon is an error.
    EXPECT_THROW(lucky.UpdateEquipmentVisuals(), AssertReleaseError);
}

TEST_F(EntityLifeCycleTest, SetAttachmentReplacesTheOneOfTheSameName)
{
    Actor& actor = *Entities().SpawnActorAt({}, "grunt", true);
    VisualAttachment first;
    first.name = Interned("Shield");
    first.bone = Interned("Arm");
    actor.SetAttachment(first);
    // Only the bone differs, so "Back" at the end shows that the second one took the place of the
    // first.
    VisualAttachment second = first;
    second.bone = Interned("Back");
    actor.SetAttachment(second);
    // Its own attachment handed back in stays.
    actor.SetAttachment(actor.attachments[0]);
    ASSERT_EQ(actor.attachments.size(), 1u);
    EXPECT_EQ(actor.attachments[0].bone, "Back");
}

} // namespace
} // namespace qrn::test
