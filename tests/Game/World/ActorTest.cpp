/*
 * Builds units from small in-memory definitions and checks what they take from them, how they look
 * up their weapon, action and target tile, and above all how they are saved and loaded. The
 * loading tests write one actor to bytes and read these into a second, fresh actor; the tests for
 * older or damaged data change the bytes in between, at offsets counted from the start of the
 * actor's own part or back from the end of the block. Reading resolves modifiers, perks and
 * actions by name through global tables, so the fixture fills those before each test and empties
 * them afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Actions/ActionRegistry.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/Definitions/Battle/PerkDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Rules/PerkFactory.h"
#include "Game/World/Actor.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn {
namespace actor_test {

mapped_const_string_ref Intern(const char* text)
{
    return mapped_const_string_ref::Intern(text);
}

std::shared_ptr<ActorDefinition> MakeUnit(const std::function<void(ActorDefinition&)>& edit = {})
{
    auto definition = std::make_shared<ActorDefinition>();
    definition->HitPoints = 4;
    // The edit runs last, so it can replace the default hit points too. It is skipped when empty,
    // because calling an empty std::function throws.
    if (edit)
        edit(*definition);
    return definition;
}

// A definition that no table holds: what a save names after the data dropped it.
template <class T>
std::shared_ptr<T> Dropped(const char* name)
{
    auto definition = std::make_shared<T>();
    definition->Name = Intern(name);
    return definition;
}

// The definitions a unit's block names: modifiers, perks, actions and weapons, and a unit machine
// that moves on "has_performed_any_action".
class ActorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tables are global, so they are emptied here as well as in TearDown: entries loaded
        // elsewhere can't mix with the ones below.
        ClearTables();
        test::LoadElements<ModifierDefinition>(test::Element<ModifierDefinition>("stunned", "") +
                                               test::Element<ModifierDefinition>("burning", ""));
        // Both perks are in the table, but only "steady_aim" can be created. "old_rule" names a
        // class that no perk kind has, which the error test uses to tell a known name from a
        // usable perk.
        test::LoadElements<PerkDefinition>(test::Element<PerkDefinition>("steady_aim", "") +
                                           test::Element<PerkDefinition>("old_rule", "<Class>gunner</Class>"));
        test::LoadElements<ActionDefinition>(test::Element<ActionDefinition>("shoot", "<Class>FreeFire</Class>") +
                                             test::Element<ActionDefinition>("reload", "<Class>Activate</Class>"));
        ActionRegistry::RegisterAll();
        PerkFactory::RegisterAll();
        test::LoadElements<WeaponDefinition>(test::Element<WeaponDefinition>("pistol", "") +
                                             test::Element<WeaponDefinition>("rifle", ""));
        test::LoadElements<AnimationDefinition>(test::Element<AnimationDefinition>(
            "unit", "<InitialState>idle</InitialState>"
                    "<State Name=\"idle\"><Transition Input=\"has_performed_any_action\" Destination=\"acted\"/>"
                    "</State><State Name=\"acted\"/>"));
        // The machines are built from the animation definitions, so this has to come after those
        // are loaded and before a test constructs a unit that uses "unit".
        BuildAnimationMachines();
        animated = MakeUnit([](ActorDefinition& d) { d.Visuals.Animation = Intern("unit"); });
    }
    void TearDown() override { ClearTables(); }

    static void ClearTables()
    {
        // The machines go before the definitions they were built from.
        ResetAnimationMachines();
        test::ClearTable<AnimationDefinition>();
        test::ClearTable<ModifierDefinition>();
        test::ClearTable<PerkDefinition>();
        test::ClearTable<ActionDefinition>();
        test::ClearTable<WeaponDefinition>();
    }

    static ModifierInstance Instance(const char* modifier, std::int32_t rounds, std::vector<std::int32_t> values)
    {
        ModifierInstance instance;
        instance.roundsLeft = rounds;
        instance.values = std::move(values);
        // The value is the negated round count, so the two fields can't be swapped unnoticed: an
        // instance with 2 rounds carries -2.
        instance.value = -rounds;
        // The instance keeps a plain pointer into the table, so the modifier has to be loaded
        // first and the table must not be cleared while the instance is in use.
        instance.definition = TableOf<ModifierDefinition>().Find(modifier);
        return instance;
    }

    static ActionPtr MakeAction(const char* name, std::int32_t key)
    {
        // Create gives null for a name the registry can't make, and the next line would then
        // dereference it. Use only names that SetUp loads.
        ActionPtr action = Action::Create(Intern(name));
        action->id = key;
        return action;
    }

    // Something in every saved field, one entry in each hash container.
    static void Fill(Actor& actor)
    {
        actor.id = Entity::ID(31);
        actor.faction = Intern("cowbots");
        actor.weaponRaised = true;
        actor.aimFlag = true;
        actor.aimAngle = 0.75f;
        actor.aimValues = {1.5f, -2.0f};
        actor.aimTarget = 44;
        actor.targetFlag = true;
        actor.shotCount = 2;
        actor.chargeEffectId = Entity::ID(900);
        actor.actionPoints = 1;
        actor.movementLeft = 3.5f;
        actor.inCover = true;
        actor.busy = true;
        actor.lateFlag = true;
        // With one entry per hash container there is just one order in which it can be written.
        // Two entries might be written in another order after loading, and the byte comparison
        // would fail although the contents are equal.
        actor.modifiers["stunned"] = {Instance("stunned", 2, {7, 8})};
        actor.hat = Intern("tricorn");
        actor.weapon = Intern("pistol");
        actor.weaponOverride = Intern("rifle");
        actor.cooldowns[5] = 2;
        actor.useCounts[6] = 1;
        actor.talkedTo = true;
        actor.isCombatant = true;
        actor.introduced = true;
        // Its counterpart killedByEvent stays false, so a reader that mixed up the two slots would
        // be caught.
        actor.removedByEvent = true;
        actor.idSet.insert(77);
        actor.values = {3, -4, 5};
        actor.pairList = {{1, 2}, {-3, 4}};
        actor.nameSet.insert(Intern("seen_door"));
        actor.perks.push_back(PerkData::Create(Intern("steady_aim")));
        actor.actions = {MakeAction("shoot", 5), MakeAction("reload", 6)};
    }

    std::shared_ptr<ActorDefinition> animated;
};

TEST_F(ActorTest, ConstructionTakesHatWeaponAndFlagsFromTheDefinition)
{
    const auto definition = MakeUnit([](ActorDefinition& d) {
        d.Hat = Intern("tricorn");
        d.Weapon = Intern("pistol");
        d.BlockAlert = true;
        d.SkipIntro = true;
        d.Faction = Intern("pirates");
    });
    Actor actor(definition);
    EXPECT_EQ(actor.type, EntityType::GameObject);
    EXPECT_EQ(actor.kind, 1);
    EXPECT_TRUE(actor.IsActor());
    EXPECT_EQ(&actor.GetActorDefinition(), definition.get());
    EXPECT_EQ(actor.hitPoints, 4);
    EXPECT_EQ(actor.faction, "pirates");
    EXPECT_EQ(actor.hat, "tricorn");
    EXPECT_EQ(actor.weapon, "pistol");
    // The definition fills only the unit's own weapon; the override starts empty.
    EXPECT_EQ(actor.weaponOverride, "");
    EXPECT_TRUE(actor.blockAlert);
    EXPECT_TRUE(actor.skipIntro);
    EXPECT_FALSE(actor.isCombatant);
    EXPECT_EQ(actor.workingFlags[0], true);
    EXPECT_EQ(actor.workingFlags[1], true);
    EXPECT_EQ(actor.workingFlags[2], false);
    EXPECT_EQ(actor.workingIndex, -1);
    EXPECT_EQ(actor.idSet.load_factor(), 0.9f);
    EXPECT_EQ(actor.GetCurrentActionName(), "");

    Actor plain(MakeUnit());
    EXPECT_EQ(plain.hat, "");
    EXPECT_FALSE(plain.blockAlert);
    EXPECT_FALSE(plain.skipIntro);
}

TEST_F(ActorTest, WeaponActionAndTargetTile)
{
    Actor actor(MakeUnit([](ActorDefinition& d) { d.Weapon = Intern("pistol"); }));
    struct Case
    {
        const char* weapon;
        const char* weaponOverride;
        const char* expected; // nullptr: no definition
    };
    // A non-empty override wins over the unit's own weapon. "cannon" is in no table, so it gives
    // null just as an empty name does.
    const Case cases[] = {
        {"pistol", "", "pistol"},
        {"pistol", "rifle", "rifle"},
        {"", "", nullptr},
        {"cannon", "", nullptr},
    };
    for (const Case& c : cases) {
        actor.weapon = Intern(c.weapon);
        actor.weaponOverride = Intern(c.weaponOverride);
        const WeaponDefinition* weapon = actor.GetWeaponDefinition();
        if (c.expected == nullptr) {
            EXPECT_EQ(weapon, nullptr) << c.weapon;
        } else {
            ASSERT_NE(weapon, nullptr) << c.weapon << "/" << c.weaponOverride;
            EXPECT_EQ(weapon->Name, c.expected);
        }
    }

    actor.currentAction = MakeAction("reload", 3);
    EXPECT_EQ(actor.GetCurrentActionName(), "reload");

    // The path's first node gives the target tile; without a path the standing tile does.
    actor.SetPosition({250.0f, 130.0f});
    EXPECT_EQ(actor.GetTargetTile(), iVector2(2, 2));
    GraphNode first;
    first.tileX = 7;
    first.tileY = -1;
    // This node keeps its default tile, so an answer taken from the other end of the path would
    // not match (7, -1).
    GraphNode second;
    actor.locomotion.path.links = {LinkHandle{&first, 0}, LinkHandle{&second, 0}};
    actor.locomotion.path.points = {{&first}, {&second}};
    // Asking through the base type checks that the call still reaches the actor's version, which
    // knows about paths.
    const GameObject& asObject = actor;
    EXPECT_EQ(asObject.GetTargetTile(), iVector2(7, -1));

    // Only a unit in combat is a hostile target.
    Actor enemy(MakeUnit([](ActorDefinition& d) { d.Faction = Intern("pirates"); }));
    // The crate belongs to another faction throughout. What changes the answer is the combat flag
    // of `enemy`, the object that is asked.
    GameObject crate(0, MakeUnit([](ActorDefinition& d) { d.Faction = Intern("cowbots"); }));
    EXPECT_FALSE(enemy.IsHostileTarget(crate));
    enemy.isCombatant = true;
    EXPECT_TRUE(enemy.IsHostileTarget(crate));
}

TEST_F(ActorTest, WriteReadWriteGivesTheSameBytes)
{
    Actor actor(animated);
    Fill(actor);
    Actor read(animated);
    // Equal bytes would not reveal a field that writing and reading both leave out, so the checks
    // below look at the loaded unit itself.
    test::ExpectSameBytesAfterRoundTrip(actor, read);
    EXPECT_EQ(read.chargeEffectId, Entity::ID(900));
    EXPECT_EQ(read.movementLeft, 3.5f);
    // A loaded enemy is not introduced by the camera a second time.
    EXPECT_TRUE(read.introduced);
    // The event-kill flags keep their own slots.
    EXPECT_FALSE(read.killedByEvent);
    EXPECT_TRUE(read.removedByEvent);
    // Nor offered its once-per-encounter conversation again.
    EXPECT_TRUE(read.talkedTo);
    ASSERT_EQ(read.modifiers.at("stunned").size(), 1u);
    const ModifierInstance& instance = read.modifiers.at("stunned")[0];
    EXPECT_EQ(instance.roundsLeft, 2);
    EXPECT_EQ(instance.values, (std::vector<std::int32_t>{7, 8}));
    EXPECT_EQ(instance.value, -2);
    // The pointers are equal, not just the names: loading finds the table's own entry again.
    EXPECT_EQ(instance.definition, TableOf<ModifierDefinition>().Find("stunned"));
    // Its arrival was shown before the save.
    EXPECT_FALSE(instance.isNew);
    // A new instance starts with the flag set, so the false above must come from reading.
    EXPECT_TRUE(ModifierInstance().isNew);
    EXPECT_EQ(read.weaponOverride, "rifle");
    EXPECT_EQ(read.GetWeaponDefinition()->Name, "rifle");
    EXPECT_EQ(read.pairList, actor.pairList);
    EXPECT_TRUE(read.nameSet.count(Intern("seen_door")));
    ASSERT_EQ(read.perks.size(), 1u);
    EXPECT_EQ(read.perks[0]->name, "steady_aim");
    ASSERT_EQ(read.actions.size(), 2u);
    EXPECT_EQ(read.actions[1]->GetDefinition().Name, "reload");
    EXPECT_EQ(read.actions[1]->id, 6);
    // The current action and the unsaved state start afresh.
    EXPECT_EQ(read.currentAction, nullptr);
    EXPECT_EQ(read.actionPhase, 0);

    // Larger containers, field by field (their order may change between writings).
    actor.modifiers["stunned"].push_back(Instance("stunned", 1, {}));
    actor.modifiers["burning"] = {Instance("burning", 3, {1})};
    // Four keys join the single one from Fill, which makes five entries per container: idSet then
    // holds 77, 1000, 1100, 1200 and 1300. Contents are compared here instead of bytes.
    for (std::int32_t key = 10; key < 14; ++key) {
        actor.cooldowns[key] = key * 2;
        actor.useCounts[key] = -key;
        actor.idSet.insert(key * 100);
    }
    actor.nameSet.insert(Intern("seen_hatch"));
    Actor larger(animated);
    InputArchive input(test::WriteBytes(actor));
    larger.Read(input);
    // Nothing may be left over: a wrong entry count or field size would put the reader out of step
    // with the writer.
    EXPECT_EQ(input.GetRemaining(), 0u);
    EXPECT_EQ(larger.modifiers.size(), 2u);
    EXPECT_EQ(larger.modifiers.at("stunned").size(), 2u);
    EXPECT_EQ(larger.modifiers.at("stunned")[1].roundsLeft, 1);
    EXPECT_EQ(larger.modifiers.at("burning")[0].values, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(larger.cooldowns, actor.cooldowns);
    EXPECT_EQ(larger.useCounts, actor.useCounts);
    EXPECT_EQ(larger.idSet.size(), 5u);
    for (std::int32_t key = 10; key < 14; ++key)
        EXPECT_EQ(larger.idSet.count(key * 100), 1u) << key;
    EXPECT_EQ(larger.nameSet, actor.nameSet);
}

TEST_F(ActorTest, AUnitThatHasActedGetsItsAnimationConditionOnLoad)
{
    for (bool acted : {false, true}) {
        Actor actor(animated);
        actor.hasPerformedAnyAction = acted;
        Actor read(animated);
        InputArchive input(test::WriteBytes(actor));
        read.Read(input);
        // Reading hands the condition to the machine, and this update lets it take the transition
        // from "idle" to "acted". With the flag false the machine stays in "idle".
        read.animationMachine->Update();
        EXPECT_EQ(read.IsInAnimationState("acted"), acted ? 1 : 0);
    }
    // Without a machine the flag alone is restored.
    Actor plain(MakeUnit());
    plain.hasPerformedAnyAction = true;
    Actor read(MakeUnit());
    InputArchive input(test::WriteBytes(plain));
    read.Read(input);
    EXPECT_TRUE(read.hasPerformedAnyAction);
}

// Where the actor's own block starts in a writing: after its game-object part.
std::size_t ActorPartOffset(const Actor& actor)
{
    OutputArchive archive(64);
    // The qualified name bypasses virtual dispatch, so only the base part is written and its
    // length is the offset wanted. It depends on the actor's contents, so pass the same actor,
    // unchanged, that produced the bytes being patched.
    actor.GameObject::Write(archive);
    return archive.GetLength();
}

TEST_F(ActorTest, OlderVersionsLackTheLateFlags)
{
    Actor actor(MakeUnit());
    Fill(actor);
    const std::vector<std::uint8_t> current = test::WriteBytes(actor);
    const std::size_t base = ActorPartOffset(actor);
    // The actor's part opens with its version byte.
    ASSERT_EQ(current[base], 3);
    // Item 6: stance, cover, turn done, then busy (version 1) and the late flag (version 2).
    const std::size_t busyAt = base + 41;
    // Fill sets both flags, so both bytes must be 1. These asserts guard the fixed offset: if
    // fields before the flags change size, 41 has to be adjusted.
    ASSERT_EQ(current[busyAt], 1);
    ASSERT_EQ(current[busyAt + 1], 1);
    struct Case
    {
        std::uint8_t version;
        std::size_t dropped; // flag bytes the version lacks
        bool busy;
        bool lateFlag;
    };
    // The reader starts with both flags clear: absent ones keep that.
    for (const Case& c : {Case{0, 2, false, false}, Case{1, 1, true, false}, Case{2, 0, true, true}}) {
        std::vector<std::uint8_t> bytes = current;
        bytes[base] = c.version;
        // The missing bytes are cut from the end of the two-flag run. Version 0 drops 2 from
        // busyAt, so both flags go; version 1 drops 1 from busyAt + 1, so busy stays; version 2
        // drops none and differs from the current bytes only in its version number.
        const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(busyAt + 2 - c.dropped);
        bytes.erase(from, from + static_cast<std::ptrdiff_t>(c.dropped));
        Actor read(MakeUnit());
        InputArchive input(bytes);
        read.Read(input);
        // With nothing left over and both actions present at the end of the block, the reader has
        // stayed in step after the shorter run of flags.
        EXPECT_EQ(input.GetRemaining(), 0u) << int(c.version);
        EXPECT_EQ(read.busy, c.busy) << int(c.version);
        EXPECT_EQ(read.lateFlag, c.lateFlag) << int(c.version);
        EXPECT_TRUE(read.turnDone == actor.turnDone && read.inCover);
        EXPECT_EQ(read.hat, "tricorn");
        EXPECT_EQ(read.actions.size(), 2u);
    }
}

TEST_F(ActorTest, EachErrorFromAFixture)
{
    // An error can be planted in two places: `edit` changes the actor before it is written,
    // `patch` changes the finished bytes. Either may be empty, and an empty error text means that
    // the read must succeed.
    struct Case
    {
        const char* name;
        std::function<void(Actor&)> edit;
        std::function<void(std::vector<std::uint8_t>&, std::size_t)> patch; // bytes, actor part offset
        const char* error;
    };
    // Held for the whole test, because the modifier instance below stores only a raw pointer to
    // it.
    const auto vanishedModifier = Dropped<ModifierDefinition>("vanished");
    // Perks made with make_shared go round PerkData::Create, so they can carry names that loading
    // must refuse. The index b.size() - 4 - 2 steps back over the 4-byte action count, 0 here, to
    // a letter near the end of the perk's name. A 0 there puts a null inside the string; an 'x'
    // turns it into a name the table lacks.
    const Case cases[] = {
        {"version 4", {}, [](std::vector<std::uint8_t>& b, std::size_t at) { b[at] = 4; }, "Invalid version"},
        {"a flag byte of 2",
         {},
         [](std::vector<std::uint8_t>& b, std::size_t at) { b[at + 1] = 2; },
         "Invalid bool value"},
        {"a modifier the table lacks",
         [&](Actor& a) {
             ModifierInstance instance;
             instance.definition = vanishedModifier.get();
             a.modifiers["vanished"] = {instance};
         },
         {},
         "Invalid modifier definition"},
        {"a perk the table lacks",
         [](Actor& a) { a.perks.push_back(std::make_shared<PerkData>(Intern("forgotten"))); },
         {},
         "Invalid Perk type."},
        {"a perk whose class no kind has",
         [](Actor& a) { a.perks.push_back(std::make_shared<PerkData>(Intern("old_rule"))); },
         {},
         "Invalid Perk type."},
        {"a perk name with a null",
         [](Actor& a) { a.perks.push_back(std::make_shared<PerkData>(Intern("steady_aim"))); },
         [](std::vector<std::uint8_t>& b, std::size_t) {
             // The perk's own name, the last string before the action count.
             b[b.size() - 4 - 2] = 0;
         },
         "String containing null"},
        {"a perk block naming a perk the table lacks",
         [](Actor& a) { a.perks.push_back(PerkData::Create(Intern("steady_aim"))); },
         [](std::vector<std::uint8_t>& b, std::size_t) { b[b.size() - 4 - 2] = 'x'; }, "Invalid Perk type."},
        {"no error", [](Actor& a) { a.perks.push_back(PerkData::Create(Intern("steady_aim"))); }, {}, ""},
    };
    for (const Case& c : cases) {
        Actor actor(MakeUnit());
        if (c.edit)
            c.edit(actor);
        std::vector<std::uint8_t> bytes = test::WriteBytes(actor);
        // The offset is computed from the edited actor, the one the bytes came from.
        if (c.patch)
            c.patch(bytes, ActorPartOffset(actor));
        Actor read(MakeUnit());
        EXPECT_EQ(test::ReadError(read, bytes), c.error) << c.name;
    }
}

TEST_F(ActorTest, AnActionTheRegistryCannotMakeIsDropped)
{
    Actor actor(MakeUnit());
    const auto retired = Dropped<ActionDefinition>("retired");
    // Constructed directly, because Action::Create returns null for this name, as the last check
    // shows. This is how a saved action comes to exist without a table entry.
    ActionPtr gone(new Action(retired));
    gone->id = 9;
    actor.actions = {MakeAction("shoot", 4), gone, MakeAction("reload", 11)};
    Actor read(MakeUnit());
    InputArchive input(test::WriteBytes(actor));
    read.Read(input);
    // The dropped action's bytes must still be consumed. Otherwise "reload", which follows it in
    // the block, would be read from the wrong place.
    EXPECT_EQ(input.GetRemaining(), 0u);
    ASSERT_EQ(read.actions.size(), 2u);
    EXPECT_EQ(read.actions[0]->GetDefinition().Name, "shoot");
    EXPECT_EQ(read.actions[0]->id, 4);
    EXPECT_EQ(read.actions[1]->GetDefinition().Name, "reload");
    EXPECT_EQ(read.actions[1]->id, 11);
    EXPECT_EQ(Action::Create(Intern("retired")), nullptr);
}

TEST_F(ActorTest, PerkAndActionCountsAreCheckedBeforeAnythingIsReserved)
{
    Actor actor(MakeUnit());
    // The unit has neither perks nor actions, so the two counts are the last 8 bytes and the perk
    // count can be raised without any entries behind it.
    const std::vector<std::uint8_t> empty = test::WriteBytes(actor);
    // The block ends with the raw perk count and the raw action count, both 0.
    const std::size_t perkCountAt = empty.size() - 8;
    struct Case
    {
        const char* name;
        std::size_t at;
        std::uint32_t count;
        const char* error;
    };
    // A count is checked against the bytes that follow it. After the perk count 4 bytes remain,
    // and a perk takes at least 2: three need 6 and are refused as a size, while two need exactly
    // 4, pass that check and fail later on the perk itself. After the action count nothing
    // remains, so a large count there can't fit either.
    const Case cases[] = {
        {"perks, all bits", perkCountAt, 0xFFFFFFFFu, "Size invalid or out of range"},
        {"perks, above the bytes left", perkCountAt, 0x40000000u, "Size invalid or out of range"},
        // The 4 bytes of the action count could hold two perks of the least size, not three.
        {"three perks, bytes for two", perkCountAt, 3u, "Size invalid or out of range"},
        {"two perks, bytes for two", perkCountAt, 2u, "Invalid Perk type."},
        {"actions, all bits", perkCountAt + 4, 0xFFFFFFFFu, "Size invalid or out of range"},
        {"actions, above the bytes left", perkCountAt + 4, 0x20000000u, "Size invalid or out of range"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = empty;
        // memcpy writes the count at whatever alignment the offset has; storing through a cast
        // pointer could be misaligned. The bytes go in with the host's byte order.
        std::memcpy(&bytes[c.at], &c.count, 4);
        Actor read(MakeUnit());
        EXPECT_EQ(test::ReadError(read, bytes), c.error) << c.name;
    }
}

TEST_F(ActorTest, ACutOrFlippedBlockIsCorruptOrValid)
{
    Actor actor(animated);
    Fill(actor);
    // Together with the animated definition this makes loading also take the step that sets the
    // machine's condition.
    actor.hasPerformedAnyAction = true;
    test::ExpectCutOrFlippedIsCorruptOrValid(test::WriteBytes(actor), [&](InputArchive& input) {
        // A new actor for each attempt, so what a failed read leaves half filled can't affect the
        // next one.
        Actor read(animated);
        read.Read(input);
    });
}

} // namespace actor_test
} // namespace qrn
