/*
 * Checks how sequence steps are made from text keys, how a queue of them is saved and loaded, and
 * what is decided from a queue's contents. The table of kinds pairs each key with its class and
 * drives both the factory tests and the test of damaged bytes. Save tests write a queue with
 * QueueBytes, or spell out its bytes by hand, and read it with ReadSequenceQueue, where bad input
 * must fail with a given text. Finder and rule tests build short queues with MakeStep, whose
 * second argument marks a step as done; done steps are passed over, so the front is the first
 * unfinished step.
 */
#include <gtest/gtest.h>

#include <typeindex>
#include <typeinfo>

#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSceneSteps.h"
#include "Game/Battle/SequenceSteps.h"
#include "tests/Game/Battle/BattleTestSupport.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn {
namespace sequence_queue_test {

using test::MakeStep;
using test::QueueBytes;

struct Kind
{
    const char* key;
    // A type_index can be stored and compared by value, which a type_info cannot, as it is not
    // copyable.
    std::type_index type;
};

// The order matters: it must equal the order of SequenceFactory::Keys(). A new kind needs a row
// here and one in the cinematic level table, whose size is compared with this one.
const Kind kKinds[] = {
    {"wait", typeid(SequenceWait)},
    {"actorEffect", typeid(SequenceActorEffect)},
    {"turn", typeid(SequenceTurn)},
    {"camera", typeid(SequenceCamera)},
    {"enemyIntro", typeid(SequenceEnemyIntro)},
    {"evacIntro", typeid(SequenceEvacIntro)},
    {"spawn", typeid(SequenceSpawn)},
    {"evac", typeid(SequenceEvac)},
    {"projectile", typeid(SequenceProjectile)},
    {"board", typeid(SequenceBoard)},
    {"conversation", typeid(SequenceConversation)},
    {"objective", typeid(SequenceObjective)},
    {"alarm", typeid(SequenceAlarm)},
    {"gameObjectEffect", typeid(SequenceGameObjectEffect)},
    {"teleport", typeid(SequenceTeleport)},
    {"triggerTrap", typeid(SequenceTriggerTrap)},
    {"endGame", typeid(SequenceEndGame)},
    {"newGamePlus", typeid(SequenceNewGamePlus)},
    {"event", typeid(SequenceEvent)},
    {"hurt", typeid(SequenceHurt)},
    {"victory", typeid(SequenceVictory)},
    {"selfDestruct", typeid(SequenceSelfDestruct)},
};

// Reduces a queue to its keys in order, so that a whole queue can be compared in one expectation.
// It reads through each pointer, so no step may be null.
std::vector<std::string> KeysOf(const SequenceQueue& queue)
{
    std::vector<std::string> keys;
    for (const std::shared_ptr<Sequence>& step : queue)
        keys.push_back(step->key);
    return keys;
}

TEST(SequenceFactoryTest, RegistersTheKindsInTableOrderEachMakingItsClass)
{
    std::vector<std::string> expected;
    for (const Kind& kind : kKinds) {
        expected.push_back(kind.key);
        std::unique_ptr<Sequence> step = Sequence::Create(kind.key);
        // Stops the test here, since the lines below read through the pointer.
        ASSERT_NE(step, nullptr) << kind.key;
        EXPECT_EQ(step->key, kind.key);
        // typeid of the dereferenced pointer gives the class of the object made, not the Sequence
        // base, so a key wired to the wrong class is noticed.
        EXPECT_EQ(std::type_index(typeid(*step)), kind.type) << kind.key;
        EXPECT_FALSE(step->done);
        EXPECT_FALSE(step->skip);
        EXPECT_EQ(step->label, "");
    }
    // Comparing whole vectors checks the order and also that the factory knows no key beyond the
    // table.
    EXPECT_EQ(SequenceFactory::Keys(), expected);
    // The factory itself leaves the key to Sequence::Create.
    EXPECT_EQ(SequenceFactory::Create("turn")->key, "");
}

TEST(SequenceFactoryTest, ASecondRegistrationIsRefusedAndKeepsTheFirstCreator)
{
    // The refused creator makes a SequenceBoard, so if it had replaced the first one, the cast to
    // SequenceWait below would give null. The key count must not grow either.
    EXPECT_FALSE(SequenceFactory::Register("wait", [] { return std::unique_ptr<Sequence>(new SequenceBoard); }));
    std::unique_ptr<Sequence> step = Sequence::Create("wait");
    EXPECT_NE(dynamic_cast<SequenceWait*>(step.get()), nullptr);
    EXPECT_EQ(SequenceFactory::Keys().size(), std::size(kKinds));
}

TEST(SequenceFactoryTest, KeysCompareExactly)
{
    // Each key misses a registered one only by case, a trailing space or being empty. Create
    // answers null for it, while reading a saved step with it is an error.
    for (const char* key : {"Wait", "wait ", "", "WAIT", "selfdestruct"}) {
        EXPECT_EQ(Sequence::Create(key), nullptr) << key;
        const std::vector<std::uint8_t> bytes =
            test::Bytes().Var(0).Var(1).Str(key).Var(0).Byte(0).Byte(0).Str("").data;
        SequenceQueue queue;
        EXPECT_EQ(test::CorruptText([&] {
                      InputArchive input(bytes);
                      ReadSequenceQueue(input, queue);
                  }),
                  "Invalid Sequence type.")
            << key;
        // The step with the unknown key must not be left in the queue, not even as a null entry.
        EXPECT_TRUE(queue.empty());
    }
}

TEST(SequenceQueueSaveTest, AnEmptyQueueIsTwoZeroBytesAndLoadingReplacesTheQueue)
{
    // The two bytes are the queue's version and its step count, both 0.
    EXPECT_EQ(QueueBytes({}), (std::vector<std::uint8_t>{0, 0}));

    // Starts with two steps so that loading the empty queue has something to remove.
    SequenceQueue queue{MakeStep("turn"), MakeStep("alarm")};
    InputArchive empty(std::vector<std::uint8_t>{0, 0});
    ReadSequenceQueue(empty, queue);
    EXPECT_TRUE(queue.empty());

    // The done flag is set on one step and the skip flag and label on the other, so values read
    // into the wrong field or step would show.
    SequenceQueue saved{MakeStep("board", true), MakeStep("hurt")};
    saved[1]->label = "enemy";
    saved[1]->skip = true;
    queue = {MakeStep("turn")};
    InputArchive input(QueueBytes(saved));
    ReadSequenceQueue(input, queue);
    EXPECT_EQ(KeysOf(queue), (std::vector<std::string>{"board", "hurt"}));
    EXPECT_TRUE(queue[0]->done);
    EXPECT_TRUE(queue[1]->skip);
    EXPECT_EQ(queue[1]->label, "enemy");
}

TEST(SequenceQueueSaveTest, TheQueueAndBaseBlocksHaveTheirLayout)
{
    SequenceQueue queue{MakeStep("board", true)};
    queue[0]->label = "ab";
    // In order: queue version 0, one step, its key, base version 0, done 1, skip 0 and the label
    // "ab". The last 0 is what the "board" step writes after the base block.
    const std::vector<std::uint8_t> expected =
        test::Bytes().Var(0).Var(1).Str("board").Var(0).Byte(1).Byte(0).Str("ab").Var(0).data;
    EXPECT_EQ(QueueBytes(queue), expected);
}

TEST(SequenceQueueSaveTest, BadHeadersFailWithTheirTexts)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* text;
    };
    // Each row spoils one place in a queue. The label with a zero byte is built with an explicit
    // length of 3, because a plain literal would end at the zero and give just "a".
    const Case cases[] = {
        {"queue version 1", test::Bytes().Var(1).Var(0).data, "Invalid version"},
        {"a count far beyond the bytes", test::Bytes().Var(0).Var(0x7fffffff).data, "Size invalid or out of range"},
        {"base version 1", test::Bytes().Var(0).Var(1).Str("board").Var(1).Byte(0).Byte(0).Str("").Var(0).data,
         "Invalid version"},
        {"done byte 2", test::Bytes().Var(0).Var(1).Str("board").Var(0).Byte(2).Byte(0).Str("").Var(0).data,
         "Invalid bool value"},
        {"a label holding a zero byte",
         test::Bytes().Var(0).Var(1).Str("board").Var(0).Byte(0).Byte(0).Str(std::string("a\0b", 3)).Var(0).data,
         "String containing null"},
        {"a step cut after its key", test::Bytes().Var(0).Var(1).Str("board").data, "Unexpected end of stream"},
    };
    for (const Case& c : cases) {
        SequenceQueue queue;
        EXPECT_EQ(test::CorruptText([&] {
                      InputArchive input(c.bytes);
                      ReadSequenceQueue(input, queue);
                  }),
                  c.text)
            << c.name;
    }
}

TEST(SequenceQueueSaveTest, AnIdListCountIsCheckedAgainstTheBytesLeft)
{
    auto intro = std::make_shared<SequenceEnemyIntro>();
    intro->key = "enemyIntro";
    intro->units = {Entity::ID(7), Entity::ID(9)};
    std::vector<std::uint8_t> bytes = QueueBytes({intro});
    // The list count is the byte after the 44-byte camera block: make it claim far more ids.
    const std::size_t countAt = bytes.size() - 1 - 2 * 4;
    ASSERT_EQ(bytes[countAt], 2);
    bytes[countAt] = 0x7f;
    SequenceQueue queue;
    EXPECT_EQ(test::CorruptText([&] {
                  InputArchive input(bytes);
                  ReadSequenceQueue(input, queue);
              }),
              "Size invalid or out of range");
}

TEST(SequenceQueueSaveTest, ACutQueueFailsKeepingTheStepsReadSoFar)
{
    SequenceQueue saved{MakeStep("turn"), MakeStep("alarm"), MakeStep("hurt")};
    std::vector<std::size_t> ends;
    // Records where each step ends in the full bytes, by saving the first one, two and three
    // steps. A shorter queue has the same length as that part of the full one, since only the
    // count differs and it takes the same room for 1 to 3.
    for (std::size_t n = 1; n <= saved.size(); ++n)
        ends.push_back(QueueBytes(SequenceQueue(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(n))).size());
    const std::vector<std::uint8_t> bytes = QueueBytes(saved);
    ASSERT_EQ(ends.back(), bytes.size());

    struct Case
    {
        std::size_t length;
        std::vector<std::string> kept;
    };
    // One byte past the second step, or one byte short of the third, keeps two steps; one byte
    // short of the second keeps one. A step that is cut is dropped whole.
    const Case cases[] = {
        {ends[1] + 1, {"turn", "alarm"}},
        {ends[2] - 1, {"turn", "alarm"}},
        {ends[1] - 1, {"turn"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.length));
        // The "board" step appears in no expected list, so the old contents must be gone even when
        // reading fails.
        SequenceQueue queue{MakeStep("board")};
        EXPECT_NE(test::CorruptText([&] {
                      InputArchive input(cut);
                      ReadSequenceQueue(input, queue);
                  }),
                  "")
            << c.length;
        EXPECT_EQ(KeysOf(queue), c.kept) << c.length;
    }
}

TEST(SequenceQueueSaveTest, EveryCutOrFlippedByteOfAQueueOfAllKindsIsCorruptOrValid)
{
    SequenceQueue queue;
    for (const Kind& kind : kKinds)
        queue.push_back(MakeStep(kind.key));
    // The reader gets a new queue on each call, so nothing read from one damaged copy can affect
    // the next.
    test::ExpectCutOrFlippedIsCorruptOrValid(QueueBytes(queue), [](InputArchive& input) {
        SequenceQueue read;
        ReadSequenceQueue(input, read);
    });
}

// A: done, B: "camera", C: "projectile".
TEST(SequenceFinderTest, FindersLookAtTheFirstUnfinishedStepOrAnywhere)
{
    const SequenceQueue queue{MakeStep("turn", true), MakeStep("camera"), MakeStep("projectile")};
    // The front is "camera", as "turn" is done. "projectile" is therefore not found at the front,
    // though FindUnfinishedStep finds it further back.
    EXPECT_EQ(FindFrontStep(queue, "projectile"), nullptr);
    EXPECT_EQ(FindFrontStep(queue, "turn"), nullptr);
    EXPECT_EQ(FindFrontStep(queue, "camera"), queue[1].get());
    EXPECT_EQ(FindUnfinishedStep(queue, "projectile"), queue[2].get());
    EXPECT_EQ(FindUnfinishedStep(queue, "turn"), nullptr);
    EXPECT_EQ(FindFirstUnfinishedStep(queue), queue[1].get());
    EXPECT_TRUE(HasUnfinishedStep(queue));
    EXPECT_EQ(FindActiveProjectileStep(queue), nullptr);

    const SequenceQueue finished{MakeStep("turn", true), MakeStep("camera", true)};
    EXPECT_EQ(FindFirstUnfinishedStep(finished), nullptr);
    EXPECT_FALSE(HasUnfinishedStep(finished));
    EXPECT_FALSE(HasUnfinishedStep({}));
}

TEST(SequenceFinderTest, NamedFindersReturnTheirKind)
{
    struct Case
    {
        SequenceQueue queue;
        bool conversation, projectile, hurt, enemyIntro;
    };
    // In the second row the done "wait" is passed over, which makes "projectile" the front step.
    // In the third, "conversation" is not active because "enemyIntro" is still ahead of it.
    const Case cases[] = {
        {{MakeStep("conversation")}, true, false, false, false},
        {{MakeStep("wait", true), MakeStep("projectile")}, false, true, false, false},
        {{MakeStep("enemyIntro"), MakeStep("conversation")}, false, false, false, true},
        // "hurt" is found anywhere, the others only first.
        {{MakeStep("camera"), MakeStep("hurt"), MakeStep("enemyIntro")}, false, false, true, false},
        {{MakeStep("hurt", true), MakeStep("projectile", true)}, false, false, false, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(FindActiveConversation(c.queue) != nullptr, c.conversation) << i;
        EXPECT_EQ(FindActiveProjectileStep(c.queue) != nullptr, c.projectile) << i;
        EXPECT_EQ(FindActiveHurtStep(c.queue) != nullptr, c.hurt) << i;
        EXPECT_EQ(FindActiveEnemyIntro(c.queue) != nullptr, c.enemyIntro) << i;
    }
}

TEST(SequenceRuleTest, TheGateOnUnitActions)
{
    struct Case
    {
        const char* name;
        SequenceQueue queue;
        bool driveAction;
        bool checkTurnEnd;
    };
    // The front step decides driveAction. checkTurnEnd also looks behind it: a "projectile" alone
    // allows the check, but an unfinished "turn" waiting after it does not, while a "turn" already
    // done has no effect.
    const Case cases[] = {
        {"empty", {}, true, true},
        {"only done steps", {MakeStep("camera", true), MakeStep("turn", true)}, true, true},
        {"projectile first, turn behind", {MakeStep("projectile"), MakeStep("turn")}, true, false},
        {"projectile first", {MakeStep("projectile")}, true, true},
        {"conversation first", {MakeStep("conversation"), MakeStep("camera")}, true, true},
        {"actorEffect first", {MakeStep("actorEffect")}, true, true},
        {"teleport first", {MakeStep("teleport")}, true, true},
        {"camera first", {MakeStep("camera"), MakeStep("projectile")}, false, false},
        {"turn first", {MakeStep("turn")}, false, false},
        {"wait first behind a done projectile", {MakeStep("projectile", true), MakeStep("wait")}, false, false},
    };
    for (const Case& c : cases) {
        const UnitActionGate gate = GetUnitActionGate(c.queue);
        EXPECT_EQ(gate.driveAction, c.driveAction) << c.name;
        EXPECT_EQ(gate.checkTurnEnd, c.checkTurnEnd) << c.name;
    }
}

TEST(SequenceRuleTest, TheCinematicLevelFollowsTheFrontStep)
{
    struct Case
    {
        const char* key;
        int level;
    };
    // New steps: a camera move is cinematic until its poster says otherwise.
    const Case cases[] = {
        {"wait", 0},         {"actorEffect", 2},
        {"turn", 0},         {"camera", 2},
        {"enemyIntro", 2},   {"evacIntro", 2},
        {"spawn", 2},        {"evac", 2},
        {"projectile", 0},   {"board", 0},
        {"conversation", 0}, {"objective", 2},
        {"alarm", 2},        {"gameObjectEffect", 2},
        {"teleport", 2},     {"triggerTrap", 2},
        {"endGame", 2},      {"newGamePlus", 2},
        {"event", 0},        {"hurt", 0},
        {"victory", 2},      {"selfDestruct", 2},
    };
    // Fails when a kind is added to the shared table without giving its level here.
    ASSERT_EQ(std::size(cases), std::size(kKinds));
    for (const Case& c : cases) {
        // The steps around the tested one, a done "alarm" and a waiting "evac", both have level 2.
        // A 0, as for "wait", can thus come only from the front step.
        const SequenceQueue queue{MakeStep("alarm", true), MakeStep(c.key), MakeStep("evac")};
        EXPECT_EQ(GetCinematicLevel(queue), c.level) << c.key;
    }
    EXPECT_EQ(GetCinematicLevel({}), 0);
}

TEST(SequenceRuleTest, TheCinematicLevelReadsTheMoveThatTheStepGives)
{
    auto conversation = std::make_shared<SequenceConversation>();
    // A conversation without lines has level 0, as the table above shows. A single line raises it
    // to 2, even a null one, so its content plays no part.
    conversation->lines.push_back(nullptr);
    EXPECT_EQ(GetCinematicLevel({conversation}), 2);
    conversation->camera.cinematic = false;
    EXPECT_EQ(GetCinematicLevel({conversation}), 0);

    auto objective = std::make_shared<SequenceObjective>();
    // Objectives and object effects have level 2 by default; without a camera move they drop to 0.
    objective->noCamera = true;
    EXPECT_EQ(GetCinematicLevel({objective}), 0);
    auto effect = std::make_shared<SequenceGameObjectEffect>();
    effect->noCamera = true;
    EXPECT_EQ(GetCinematicLevel({effect}), 0);
}

TEST(SequenceRuleTest, AnUnfinishedSpawnOrTrapAnywhereKeepsTheBattleBusy)
{
    struct Case
    {
        const char* name;
        SequenceQueue queue;
        bool idle;
    };
    // Idle does not mean empty: unfinished "enemyIntro" and "turn" steps still count as idle, and
    // a "spawn" or "triggerTrap" blocks only until it is done, wherever it stands.
    const Case cases[] = {
        {"empty", {}, true},
        {"spawn behind a camera step", {MakeStep("camera"), MakeStep("spawn")}, false},
        {"trigger trap behind a wait", {MakeStep("wait"), MakeStep("triggerTrap")}, false},
        {"done spawn and trap", {MakeStep("camera"), MakeStep("spawn", true), MakeStep("triggerTrap", true)}, true},
        {"other kinds", {MakeStep("enemyIntro"), MakeStep("turn")}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSequenceQueueIdle(c.queue), c.idle) << c.name;
}

} // namespace sequence_queue_test
} // namespace qrn
