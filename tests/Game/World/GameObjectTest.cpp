/*
 * Checks GameObject with its subclasses Door and Loot: the values taken from a definition, the
 * animation machine, attachments, hostility and the saved block. The fixture fills shared
 * animation tables before each test, because an object looks up its machine while it is
 * constructed. Saving is covered from two sides. Round trips compare the writer with the reader,
 * and the Block struct lays out the same bytes by hand so that single fields can be spoiled. One
 * test ties that layout to the writer, and the error tests rest on it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/World/Door.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn {
namespace game_object_test {

using Definition = std::shared_ptr<GameObjectDefinition>;

// The edit runs after the hit points are set, so it can replace the 5. That 5 also matters to the
// saved form, as Block writes the same number by hand. An empty function counts as false and is
// skipped.
Definition MakeDefinition(const std::function<void(GameObjectDefinition&)>& edit = {})
{
    auto definition = std::make_shared<GameObjectDefinition>();
    definition->HitPoints = 5;
    if (edit)
        edit(*definition);
    return definition;
}

mapped_const_string_ref Name(const char* text)
{
    return mapped_const_string_ref::Intern(text);
}

// A door machine: closed -(open)-> open -(close)-> closed.
class GameObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tables are shared between tests, so leftovers go first. The order after that is
        // fixed: the machines are built from the loaded definitions, and an object can find "door"
        // once they are built.
        ResetAnimationMachines();
        test::ClearTable<AnimationDefinition>();
        test::LoadElements<AnimationDefinition>(test::Element<AnimationDefinition>(
            "door", "<InitialState>closed</InitialState>"
                    "<State Name=\"closed\"><Transition Input=\"open\" Destination=\"open\"/></State>"
                    "<State Name=\"open\"><Transition Input=\"close\" Destination=\"closed\"/></State>"));
        BuildAnimationMachines();
        animated = MakeDefinition([](GameObjectDefinition& d) { d.Visuals.Animation = Name("door"); });
    }
    void TearDown() override
    {
        ResetAnimationMachines();
        test::ClearTable<AnimationDefinition>();
    }

    // Shared by the objects of a test. Each object has its own machine state, which is how a
    // reader can start in "closed" while the written object is in "open".
    Definition animated;
};

TEST_F(GameObjectTest, ConstructionTakesItsValuesFromTheDefinition)
{
    struct Case
    {
        const char* name;
        std::function<void(GameObjectDefinition&)> edit;
        std::function<void(const GameObject&)> check;
    };
    const Case cases[] = {
        {"hit points 0 make an invulnerable object", [](GameObjectDefinition& d) { d.HitPoints = 0; },
         [](const GameObject& o) {
             EXPECT_EQ(o.hitPoints, 0);
             EXPECT_TRUE(o.invulnerable);
         }},
        {"hit points 1 make a normal object", [](GameObjectDefinition& d) { d.HitPoints = 1; },
         [](const GameObject& o) {
             EXPECT_EQ(o.hitPoints, 1);
             EXPECT_FALSE(o.invulnerable);
         }},
        {"a fade time starts the timer with its delay",
         [](GameObjectDefinition& d) {
             d.FadeTime = 1.0f;
             d.FadeDelay = 0.5f;
         },
         [](const GameObject& o) {
             EXPECT_TRUE(o.fade.running);
             // The delay is added to the time left but not to the duration: 0.5 + 1.0 = 1.5.
             EXPECT_FLOAT_EQ(o.fade.timeLeft, 1.5f);
             EXPECT_FLOAT_EQ(o.fade.duration, 1.0f);
         }},
        {"no fade time keeps the timer stopped",
         [](GameObjectDefinition& d) {
             d.FadeTime = 0.0f;
             d.FadeDelay = 0.5f;
         },
         [](const GameObject& o) {
             EXPECT_FALSE(o.fade.running);
             // With a fade time of 0 the delay of 0.5 is ignored too, and the timer keeps its
             // initial 0.8. Block writes the same 0.8 twice for an untouched object.
             EXPECT_FLOAT_EQ(o.fade.timeLeft, 0.8f);
             EXPECT_FLOAT_EQ(o.fade.duration, 0.8f);
         }},
        {"pivot, collision, faction, armour, turns and activity",
         [](GameObjectDefinition& d) {
             d.TileAnchor = {0.25f, 0.75f};
             d.CollisionType = CollisionType::Door;
             d.Faction = Name("pirates");
             d.ArmorType = Name("heavy");
             d.TurnsAlive = 4;
             d.Active = true;
         },
         [](const GameObject& o) {
             EXPECT_EQ(o.pivot, fpVector2(0.25f, 0.75f));
             EXPECT_EQ(o.collisionType, CollisionType::Door);
             EXPECT_EQ(o.faction, "pirates");
             EXPECT_EQ(o.armorType, "heavy");
             EXPECT_EQ(o.turnsAlive, 4);
             EXPECT_TRUE(o.interaction.Active);
             EXPECT_TRUE(o.interaction.Enabled);
             EXPECT_EQ(o.direction, fpVector2(1.0f, 0.0f));
             EXPECT_EQ(o.animationMachine, nullptr);
             // The result has three values: 1 for the current state, 0 for another one and 2 if
             // the object has no machine. Used as a plain truth value, 2 would pass for a yes.
             EXPECT_EQ(o.IsInAnimationState("closed"), 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject object(0, MakeDefinition(c.edit));
        EXPECT_EQ(object.type, EntityType::GameObject);
        EXPECT_FALSE(object.IsActor());
        c.check(object);
    }
}

TEST_F(GameObjectTest, TrapRoundIsDrawnAfterTheSeed)
{
    // The global generator is pointed at a local one below, which ends with each pass of the loop.
    // The saved pointer has to be put back, or later tests would draw from a dead object.
    Random* const saved = GetGlobalRandom();
    struct Case
    {
        iVector2 range;
        std::set<std::int32_t> allowed;
    };
    const Case cases[] = {{{3, 3}, {3}}, {{2, 5}, {2, 3, 4, 5}}};
    for (const Case& c : cases) {
        std::set<std::int32_t> seen;
        const Definition definition =
            MakeDefinition([&](GameObjectDefinition& d) { d.TrapUpdateRoundStart = c.range; });
        for (std::uint32_t seed = 1; seed <= 64; ++seed) {
            Random random(seed, seed * 7919u);
            SetGlobalRandom(&random);
            // Copied before the object is constructed, so that it can repeat the draws: the seed
            // first and the trap round second. Changing that order would change both values for a
            // given generator state.
            Random expected = random;
            GameObject object(0, definition);
            EXPECT_EQ(object.seed, expected.NextUInt());
            const std::uint64_t r = expected.NextUInt();
            // Multiplying by the span and dropping the low 32 bits maps a 32-bit number to 0 up to
            // span - 1. For 2..5 the span is 4, so r = 0x80000000 gives 2 and the round is 2 + 2 =
            // 4. The product needs 64 bits. A range of one value still uses up a draw, as the next
            // comparison shows.
            const std::uint64_t span = static_cast<std::uint64_t>(c.range.y - c.range.x + 1);
            EXPECT_EQ(object.trapRound, c.range.x + static_cast<std::int32_t>((span * r) >> 32));
            EXPECT_EQ(random, expected);
            seen.insert(object.trapRound);
        }
        // Equality of the sets means that no round fell outside the range and that both ends came
        // up within the 64 seeds.
        EXPECT_EQ(seen, c.allowed) << c.range.x << ".." << c.range.y;
    }
    SetGlobalRandom(saved);
}

TEST_F(GameObjectTest, AnAnimationMissingFromTheMachineTableThrows)
{
    // The fixture loads "door" alone, so this name has no machine. The object is not built without
    // one; the failed lookup leaves the constructor as an exception.
    const Definition definition = MakeDefinition([](GameObjectDefinition& d) { d.Visuals.Animation = Name("hatch"); });
    try {
        GameObject object(0, definition);
        FAIL() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "qrn::unordered_map::at");
    }
}

TEST_F(GameObjectTest, AnimationStatesAndRequests)
{
    GameObject object(0, animated);
    ASSERT_NE(object.animationMachine, nullptr);
    EXPECT_EQ(object.IsInAnimationState("closed"), 1);
    EXPECT_EQ(object.IsInAnimationState("open"), 0);
    // This is a request. The state changes in the Update below, whose true result reports that the
    // transition from "closed" took place.
    object.PlayAnimation("open");
    EXPECT_TRUE(object.animationStarted);
    EXPECT_TRUE(object.animationMachine->Update());
    EXPECT_EQ(object.IsInAnimationState("open"), 1);

    // An actor-kind object passes the request on but keeps its flag.
    GameObject actorKind(1, animated);
    EXPECT_TRUE(actorKind.IsActor());
    actorKind.PlayAnimation("open");
    EXPECT_FALSE(actorKind.animationStarted);
    EXPECT_TRUE(actorKind.animationMachine->Update());
    EXPECT_EQ(actorKind.IsInAnimationState("open"), 1);
}

TEST_F(GameObjectTest, VisualOverrideAndAttachments)
{
    const Definition definition = MakeDefinition([](GameObjectDefinition& d) { d.Visuals.Depth = 3.0f; });
    GameObject object(0, definition);
    // The first call copies the visuals of the definition into the object, and later calls return
    // that same copy. Writing through the reference therefore changes this object and not the
    // others that use the definition.
    VisualInfo& visual = object.GetVisualOverride();
    EXPECT_EQ(visual.Depth, 3.0f);
    visual.Depth = 9.0f;
    EXPECT_EQ(object.GetVisualOverride().Depth, 9.0f);
    EXPECT_EQ(definition->Visuals.Depth, 3.0f);

    // The same name may be attached twice, and removal by name takes both guns away. The flag is
    // raised even if nothing matched, as "boots" shows below.
    for (const char* name : {"gun", "hat", "gun"})
        object.AddAttachment({Name(name), Name("hand"), AttachmentKind::Weapon, {}, {}});
    EXPECT_TRUE(object.attachmentsChanged);
    object.attachmentsChanged = false;
    object.RemoveAttachments(Name("gun"));
    EXPECT_TRUE(object.attachmentsChanged);
    ASSERT_EQ(object.attachments.size(), 1u);
    EXPECT_EQ(object.attachments[0].name, "hat");
    object.attachmentsChanged = false;
    object.RemoveAttachments(Name("boots"));
    EXPECT_TRUE(object.attachmentsChanged);
    EXPECT_EQ(object.attachments.size(), 1u);
}

TEST_F(GameObjectTest, HostileTargets)
{
    struct Case
    {
        const char* name;
        const char* faction;
        const char* otherFaction;
        std::int32_t hitPoints;
        std::int32_t destroyState;
        bool hostile;
    };
    // The rule is not symmetric. An object without a faction is never hostile, but one with a
    // faction is hostile to another that has none. Hit points and destroy state are those of the
    // object that is asked, not of the one passed in.
    const Case cases[] = {
        {"different factions", "red", "blue", 3, 0, true}, {"same faction", "red", "red", 3, 0, false},
        {"own faction empty", "", "blue", 3, 0, false},    {"other faction empty", "red", "", 3, 0, true},
        {"no hit points", "red", "blue", 0, 0, false},     {"being destroyed", "red", "blue", 3, 1, false},
    };
    for (const Case& c : cases) {
        GameObject object(0, MakeDefinition());
        GameObject other(0, MakeDefinition());
        object.faction = Name(c.faction);
        other.faction = Name(c.otherFaction);
        object.hitPoints = c.hitPoints;
        object.destroyState = c.destroyState;
        EXPECT_EQ(object.IsHostileTarget(other), c.hostile) << c.name;
    }
}

// ---- The saved blocks ----

// Something in every saved field of the game-object part.
void Fill(GameObject& object)
{
    object.id = Entity::ID(12);
    object.direction = {-1.0f, 0.0f};
    object.hitPoints = 7;
    object.suppressDestructionSpawn = true;
    object.objectState = 2;
    object.faction = Name("pirates");
    object.armorType = Name("heavy");
    object.editorName = Name("door_3");
    object.properties["ShopIndex"] = Variant(3);
    object.savedValue = 1.5f;
    object.spawnValue = -4;
    object.turnsAlive = 9;
    object.fade = {true, 0.25f, 2.0f, 3};
    object.fadingOut = true;
    object.fadeOutLevel = 0.5f;
    object.trapRound = 6;
    object.hitpointTriggersFired = 2;
    object.interaction = {true, false, true, 5, Name("crew"), Name("captain")};
    // Asking for the override creates it, so an object that went through here saves one, unlike a
    // new object.
    VisualInfo& visual = object.GetVisualOverride();
    visual.RigidCharacter = Name("crate");
    visual.Animation = Name("door");
    visual.PlayOnce = true;
    // The second inner list is empty, so that the saved form of an empty list is covered as well.
    visual.TextureDecks = {{{{Name("lid"), Name("lid_rusty")}}, {}}};
    object.PlayAnimation("open");
    // Without this step the machine would still be in "closed", the state in which a reader
    // starts, and a lost state name would go unnoticed. It also means that the object passed in
    // must have a machine.
    object.animationMachine->Update();
}

std::vector<std::uint8_t> EntityPart(const GameObject& object)
{
    OutputArchive archive(64);
    // The qualified name calls the base version directly, without virtual dispatch, so the bytes
    // stop where the game-object part begins.
    object.Entity::Write(archive);
    return test::BytesOf(archive);
}

// The game-object part by hand, with the fields a fixture varies.
struct Block
{
    // The defaults describe an untouched object in the current version. A test changes the one
    // field it is about and leaves the rest valid, so the error it gets can be traced to that
    // field.
    std::uint32_t version = 1;
    std::uint8_t invulnerable = 0;
    std::uint8_t objectState = 0;
    std::vector<std::string> properties;
    std::vector<std::uint8_t> rawFade; // the 16 bytes of version 0
    std::string state;

    // fadeAt, when given, receives the offset of the fade.
    test::Bytes Bytes(const GameObject& object, std::size_t* fadeAt = nullptr) const
    {
        test::Bytes b;
        b.data = EntityPart(object);
        // The values up to the end have to equal those of an object from MakeDefinition, such as
        // the 5 hit points here. A new saved field has to be added at the same place in this
        // chain.
        b.Var(version).Raw(fpVector2(1.0f, 0.0f)).Raw(std::int32_t(5));
        b.Byte(invulnerable).Byte(0).Byte(0).Byte(objectState);
        b.Str("").Str("").Str("");
        b.Var(0).Var(static_cast<std::uint32_t>(properties.size()));
        for (const std::string& name : properties)
            b.Str(name).Var(0).Byte(1).Str("1");
        b.Raw(0.0f).Raw(std::int32_t(-1));
        if (fadeAt != nullptr)
            *fadeAt = b.data.size();
        // Version 0 holds the fade as 16 raw bytes. Version 1 holds it field by field, with a
        // version of its own, the running flag, the time left, the duration and the kind.
        // Everything after the fade is the same in both.
        if (version == 0)
            b.data.insert(b.data.end(), rawFade.begin(), rawFade.end());
        else
            b.Var(0).Byte(0).Raw(0.8f).Raw(0.8f).Byte(0);
        // The trap round is copied from the object, because construction draws it and it need not
        // be a fixed number.
        b.Byte(0).Raw(0.0f).Raw(object.trapRound).Raw(std::int32_t(0)).Raw(std::int32_t(0));
        b.Var(0).Byte(0).Byte(1).Str("").Str("").Raw(std::int32_t(0)).Byte(0);
        b.Byte(0).Str(state);
        return b;
    }
};

// If this fails after a change to the saved form, bring Block in line first. The fixtures below
// would otherwise report errors at the wrong field.
TEST_F(GameObjectTest, TheHandFixtureMatchesTheWriter)
{
    GameObject object(0, MakeDefinition());
    EXPECT_EQ(test::WriteBytes(object), Block().Bytes(object).data);
}

TEST_F(GameObjectTest, WriteReadWriteGivesTheSameBytes)
{
    GameObject object(0, animated);
    Fill(object);
    // The reader needs the same kind of definition: a stored state name can be applied only to an
    // object that has a machine.
    GameObject read(0, animated);
    test::ExpectSameBytesAfterRoundTrip(object, read);
    EXPECT_EQ(read.IsInAnimationState("open"), 1);
    EXPECT_EQ(read.properties.at("ShopIndex").ToString(), "3");
    EXPECT_EQ(read.GetVisualOverride().TextureDecks[0][0][0].Texture, "lid_rusty");
    EXPECT_EQ(read.interaction.requiredCharacter, "captain");
    EXPECT_EQ(read.fade.kind, 3);

    Door door(animated);
    // Fill takes a GameObject, so it sets the shared part and leaves the fields of Door and Loot
    // to the lines after it.
    Fill(door);
    door.dockingDoor = true;
    door.cells = {{1, 2}, {-3, 4}};
    Door readDoor(animated);
    test::ExpectSameBytesAfterRoundTrip(door, readDoor);
    EXPECT_EQ(readDoor.cells, door.cells);
    EXPECT_TRUE(readDoor.dockingDoor);
    // Left unset while the other door flag is set, so a reader that exchanges the two fails here.
    EXPECT_FALSE(readDoor.openOnAlarm);

    Loot loot(animated);
    Fill(loot);
    loot.lootName = "captains_chest";
    Loot readLoot(animated);
    test::ExpectSameBytesAfterRoundTrip(loot, readLoot);
    EXPECT_EQ(readLoot.lootName, "captains_chest");

    // A stored absent override clears one the reader had.
    GameObject plain(0, animated);
    GameObject withOverride(0, animated);
    withOverride.GetVisualOverride().Depth = 4.0f;
    InputArchive input(test::WriteBytes(plain));
    // Loading replaces what the reader had instead of merging with it. If the old override
    // survived, the two blocks compared below would differ.
    withOverride.Read(input);
    EXPECT_EQ(test::WriteBytes(withOverride), test::WriteBytes(plain));
}

TEST_F(GameObjectTest, AVersionZeroBlockDecodesItsRawFade)
{
    GameObject object(0, MakeDefinition());
    struct Case
    {
        std::uint8_t running;
        bool expected;
    };
    // In the raw form any value but 0 counts as running, so 7 is accepted. The flag bytes of the
    // current form are stricter and refuse a 2.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{7, true}}) {
        Block block;
        block.version = 0;
        block.rawFade.assign(16, 0xCD); // padding bytes carry no meaning
        // The flag is byte 0, the time left bytes 4 to 7, the duration bytes 8 to 11 and the kind
        // byte 12. Whatever lies between and after them must be ignored, which the 0xCD filling
        // checks.
        block.rawFade[0] = c.running;
        const float timeLeft = 0.3f;
        const float duration = 1.25f;
        std::memcpy(&block.rawFade[4], &timeLeft, 4);
        std::memcpy(&block.rawFade[8], &duration, 4);
        block.rawFade[12] = 2;
        GameObject read(0, MakeDefinition());
        InputArchive input(block.Bytes(object).data);
        read.Read(input);
        // Nothing may be left over: a fade read with the wrong length would shift all the fields
        // behind it.
        EXPECT_EQ(input.GetRemaining(), 0u);
        EXPECT_EQ(read.fade.running, c.expected) << int(c.running);
        EXPECT_EQ(read.fade.timeLeft, timeLeft);
        EXPECT_EQ(read.fade.duration, duration);
        EXPECT_EQ(read.fade.kind, 2);
        // Saved again in the current form, which reads back the same.
        GameObject again(0, MakeDefinition());
        test::ExpectSameBytesAfterRoundTrip(read, again);
    }

    // A block that ends inside the 16 bytes is cut, not read on.
    Block shortBlock;
    shortBlock.version = 0;
    shortBlock.rawFade.assign(16, 0);
    std::size_t fadeAt = 0;
    const test::Bytes full = shortBlock.Bytes(object, &fadeAt);
    // Ten bytes of the fade remain, so the cut falls inside the duration, after a complete flag
    // and time left.
    const std::vector<std::uint8_t> cut(full.data.begin(),
                                        full.data.begin() + static_cast<std::ptrdiff_t>(fadeAt + 10));
    GameObject read(0, MakeDefinition());
    EXPECT_EQ(test::CorruptText([&] {
                  InputArchive input(cut);
                  read.Read(input);
              }),
              "Unexpected end of stream");
}

TEST_F(GameObjectTest, EachErrorFromAFixture)
{
    GameObject object(0, MakeDefinition());
    struct Case
    {
        const char* name;
        Block block;
        bool animatedReader;
        const char* error;
    };
    Block newer;
    newer.version = 2;
    Block badBool;
    badBool.invulnerable = 2;
    Block state4;
    state4.objectState = 4;
    Block duplicate;
    duplicate.properties = {"EvacPrio", "EvacPrio"};
    Block idle;
    // The machine of the fixture knows "closed" and "open" but not "Idle". The name is refused if
    // the reader has no machine, yet a reader with one accepts the block although it lacks that
    // state.
    idle.state = "Idle";
    Block twoProperties;
    twoProperties.properties = {"EvacPrio", "SpawnPrio"};
    const Case cases[] = {
        {"version 2", newer, false, "Invalid version"},
        {"a flag byte of 2", badBool, false, "Invalid bool value"},
        {"object state 4", state4, false, "Invalid enum value"},
        {"a property twice", duplicate, false, "Duplicate key in map"},
        {"a state without machine", idle, false, "Missing animation machine"},
        {"a state with a machine", idle, true, ""},
        {"two properties", twoProperties, false, ""},
        {"an unset state name", Block(), false, ""},
    };
    for (const Case& c : cases) {
        // A new reader for each case, with a machine where the case asks for it. An empty state
        // name needs none, which is how the plain blocks can be read.
        GameObject read(0, c.animatedReader ? animated : MakeDefinition());
        EXPECT_EQ(test::CorruptText([&] {
                      InputArchive input(c.block.Bytes(object).data);
                      read.Read(input);
                  }),
                  c.error)
            << c.name;
    }

    // Object state 4 is refused only after the rest was read: the state name is applied.
    GameObject animatedRead(0, animated);
    Block late;
    late.objectState = 4;
    late.state = "open";
    EXPECT_EQ(test::CorruptText([&] {
                  InputArchive input(late.Bytes(object).data);
                  animatedRead.Read(input);
              }),
              "Invalid enum value");
    // A failed read can therefore leave a partly changed object behind, so the caller should
    // discard it and not go on using it.
    EXPECT_EQ(animatedRead.IsInAnimationState("open"), 1);

    // The door and loot parts, after a plain game object's block.
    const std::vector<std::uint8_t> gameObjectPart = test::WriteBytes(object);
    test::Bytes lootBytes;
    lootBytes.data = gameObjectPart;
    // The loot part is a version and the name. The length of 3 puts the null inside the string,
    // where the reader looks for it.
    lootBytes.Var(0).Str(std::string("a\0b", 3));
    test::Bytes doorBytes;
    doorBytes.data = gameObjectPart;
    // After the version and the two flags comes a count of 2, but the 8 bytes that follow hold one
    // cell where two need 16. The count is checked against the bytes that are left, so the error
    // is about the size and not about the end of the stream.
    doorBytes.Var(0).Byte(0).Byte(0).Var(2).Raw(std::int32_t(1)).Raw(std::int32_t(2)); // one of two cells
    test::Bytes doorNewer;
    doorNewer.data = gameObjectPart;
    doorNewer.Var(1);
    EXPECT_EQ(test::CorruptText([&] {
                  InputArchive input(lootBytes.data);
                  Loot(MakeDefinition()).Read(input);
              }),
              "String containing null");
    EXPECT_EQ(test::CorruptText([&] {
                  InputArchive input(doorBytes.data);
                  Door(MakeDefinition()).Read(input);
              }),
              "Size invalid or out of range");
    EXPECT_EQ(test::CorruptText([&] {
                  InputArchive input(doorNewer.data);
                  Door(MakeDefinition()).Read(input);
              }),
              "Invalid version");
}

TEST_F(GameObjectTest, ACutOrFlippedBlockIsCorruptOrValid)
{
    Door door(animated);
    // A filled door has properties, texture decks, an override and a state name, so the damage
    // reaches the counts and strings of those parts as well as plain numbers.
    Fill(door);
    door.cells = {{1, 2}};
    test::ExpectCutOrFlippedIsCorruptOrValid(test::WriteBytes(door), [&](InputArchive& input) {
        Door read(animated);
        read.Read(input);
    });
    // This object has no machine, so a changed byte that yields a state name can also meet the
    // missing-machine error, which the door above cannot.
    Loot loot(MakeDefinition());
    loot.lootName = "chest";
    test::ExpectCutOrFlippedIsCorruptOrValid(test::WriteBytes(loot), [&](InputArchive& input) {
        Loot read(MakeDefinition());
        read.Read(input);
    });
}

} // namespace game_object_test
} // namespace qrn
