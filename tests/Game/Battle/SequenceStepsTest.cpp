/*
 * Pins down the saved format of the sequence step kinds byte by byte. A table holds one row per
 * kind with a function that fills the step and the block expected from it, written out by hand;
 * the tests save, read and save again, and compare. Further tests patch or build bytes directly to
 * try older and newer versions, fields that are not saved, and enum values just outside their
 * range. Existing saves depend on these layouts, so a changed field order or width needs a new
 * kind version and matching rows here.
 */
#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSceneSteps.h"
#include "Game/Battle/SequenceSteps.h"
#include "tests/Game/Battle/BattleTestSupport.h"

namespace qrn {
namespace sequence_steps_test {

using test::Bytes;

// Sizes of the saved items.
constexpr std::size_t kBaseBlock = 4; // version, done, skip, empty label

// The ten floats are all different and the two flags are opposite, so two fields swapped in Write
// or Read change the bytes. The floats are exact in binary and can be compared for equality.
CameraMove OddCamera()
{
    CameraMove move;
    move.started = true;
    move.cinematic = false;
    move.from = {1.5f, -2.0f};
    move.to = {300.0f, 40.25f};
    move.fromZoom = 0.5f;
    move.toZoom = 2.0f;
    move.elapsed = 0.75f;
    move.duration = 1.25f;
    move.speed = 900.0f;
    move.linger = 0.125f;
    move.easing = EasingType::InvCubic;
    return move;
}

std::vector<std::uint8_t> BodyBytes(const Sequence& step)
{
    // The key is not part of these bytes. It is written by the queue in front of each step.
    OutputArchive archive(64);
    step.Save(archive);
    return test::BytesOf(archive);
}

// One row describes a kind: how to make and fill it, what it must save, and what to look at after
// reading.
struct KindRow
{
    const char* key;
    // Runs after the label and the skip flag have been set, and may change the base fields too, as
    // the end of the game does with done.
    std::function<void(Sequence&)> fill;
    // The kind block after the base block, item by item in the saved order.
    Bytes kindBlock;
    // Looks at one or two fields of the step that was read. Saving it again and comparing the
    // bytes covers the rest.
    std::function<void(Sequence&)> check;
};

// OddCamera's block: version, flags, points, the six floats, the easing byte.
Bytes CameraBytes()
{
    // Written as literals and not taken from OddCamera, so a mistake in Write cannot hide. A value
    // changed there has to be changed here as well.
    return Bytes()
        .Var(0)
        .Byte(1)
        .Byte(0)
        .Raw(1.5f)
        .Raw(-2.0f)
        .Raw(300.0f)
        .Raw(40.25f)
        .Raw(0.5f)
        .Raw(2.0f)
        .Raw(0.75f)
        .Raw(1.25f)
        .Raw(900.0f)
        .Raw(0.125f)
        .Byte(8);
}

Bytes ProjectileBytes()
{
    Bytes b;
    // Version 1, then the ids of shooter, projectile and target.
    b.Var(1).Raw(1u).Raw(2u).Raw(3u);
    // The loop variable is a float, so the whole numbers are written as four-byte floats. They
    // fill focusBox, pathBox and viewBox in that order.
    for (float v : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
        b.Raw(v);
    // Priority and linger time take four bytes each, while timeSlow takes a single byte in this
    // version. The flags are impact, focusSet and locked.
    return b.Raw(13).Raw(1.5f).Byte(2).Byte(1).Byte(1).Byte(1);
}

// f on the step as its kind; a step of another kind fails the test.
template <class Step, class... Args>
std::function<void(Sequence&, Args...)> As(std::type_identity_t<std::function<void(Step&, Args...)>> f)
{
    // The wrapped function is copied into the result, so a row may pass a temporary lambda. Its
    // parameter type is not deduced, which is why each row names the step type, and the extra
    // argument types if there are any.
    return [f](Sequence& step, Args... args) {
        auto* typed = dynamic_cast<Step*>(&step);
        // On failure this leaves only the lambda. The test is marked as failed but runs on, and f
        // is not called with a null step.
        ASSERT_NE(typed, nullptr);
        f(*typed, args...);
    };
}

const std::vector<KindRow>& Rows()
{
    // Built at the first call and then shared by the tests, so a test must not change a row.
    static const std::vector<KindRow> rows = {
        {"wait", As<SequenceWait>([](SequenceWait& s) {
             // The unit follows the time only since version 1. Version 0 blocks, which end after
             // the time, are tested further down.
             s.timeLeft = 0.5f;
             s.unit = Entity::ID(12);
         }),
         Bytes().Var(1).Raw(0.5f).Raw(12u),
         As<SequenceWait>([](SequenceWait& s) { EXPECT_EQ(s.unit, Entity::ID(12)); })},
        {"actorEffect", As<SequenceActorEffect>([](SequenceActorEffect& s) {
             s.unit = Entity::ID(3);
             s.camera = OddCamera();
             // Saved as one byte, while the value of -7 takes four, sign included.
             s.state = ActorEffectState::Applied;
             s.value = -7;
             s.name = "n";
             s.worldText = "wt";
             s.worldTextArg = "arg";
             s.sound = "snd";
             s.spawnChildren = true;
             s.popup = "pp";
         }),
         Bytes()
             .Var(0)
             .Raw(3u)
             .Append(CameraBytes())
             .Byte(1)
             .Raw(-7)
             .Str("n")
             .Str("wt")
             .Str("arg")
             .Str("snd")
             .Byte(1)
             .Str("pp"),
         As<SequenceActorEffect>([](SequenceActorEffect& s) {
             EXPECT_EQ(s.popup, "pp");
             EXPECT_EQ(s.value, -7);
         })},
        {"turn", As<SequenceTurn>([](SequenceTurn& s) {
             // NextActor is saved as 3, the highest event that the reader accepts.
             s.event = TurnEvent::NextActor;
             s.actorId = Entity::ID(44);
             s.delta = -2;
         }),
         Bytes().Var(0).Byte(3).Raw(44u).Raw(-2),
         As<SequenceTurn>([](SequenceTurn& s) { EXPECT_EQ(s.event, TurnEvent::NextActor); })},
        {"camera", As<SequenceCamera>([](SequenceCamera& s) { s.camera = OddCamera(); }),
         Bytes().Var(0).Append(CameraBytes()),
         As<SequenceCamera>([](SequenceCamera& s) { EXPECT_EQ(s.camera.easing, EasingType::InvCubic); })},
        {"enemyIntro", As<SequenceEnemyIntro>([](SequenceEnemyIntro& s) {
             s.camera = OddCamera();
             // The count comes before the ids. 70000 does not fit in 16 bits, so an id cut to two
             // bytes would be noticed.
             s.units = {Entity::ID(5), Entity::ID(6), Entity::ID(70000)};
         }),
         Bytes().Var(0).Append(CameraBytes()).Var(3).Raw(5u).Raw(6u).Raw(70000u),
         As<SequenceEnemyIntro>([](SequenceEnemyIntro& s) { EXPECT_EQ(s.units.size(), 3u); })},
        {"evacIntro", As<SequenceEvacIntro>([](SequenceEvacIntro& s) {
             // The activated flag and the unit are saved before the camera, unlike in enemyIntro,
             // where the camera comes first.
             s.activated = true;
             s.unit = Entity::ID(9);
             s.camera = OddCamera();
         }),
         Bytes().Var(0).Byte(1).Raw(9u).Append(CameraBytes()),
         As<SequenceEvacIntro>([](SequenceEvacIntro& s) { EXPECT_TRUE(s.activated); })},
        {"spawn", As<SequenceSpawn>([](SequenceSpawn& s) {
             s.spawner = Entity::ID(2);
             s.units = {Entity::ID(8)};
             // Spawned is 2 in the file, and its byte stands after the unit list.
             s.state = SpawnState::Spawned;
             s.camera = OddCamera();
         }),
         Bytes().Var(0).Raw(2u).Var(1).Raw(8u).Byte(2).Append(CameraBytes()),
         As<SequenceSpawn>([](SequenceSpawn& s) { EXPECT_EQ(s.state, SpawnState::Spawned); })},
        {"evac", As<SequenceEvac>([](SequenceEvac& s) {
             // The state byte is 8, the last one accepted. Points are saved as x and then y, and
             // the nine floats count up from 1 so that a wrong order is visible.
             s.state = EvacState::State8;
             s.focus = {1.0f, 2.0f};
             s.timer = 3.0f;
             s.elapsed = 4.0f;
             s.moveTime = 5.0f;
             s.moveFrom = {6.0f, 7.0f};
             s.moveTo = {8.0f, 9.0f};
             s.name = "ship";
             s.unit = Entity::ID(10);
             s.automatic = true;
         }),
         Bytes()
             .Var(0)
             .Byte(8)
             .Raw(1.0f)
             .Raw(2.0f)
             .Raw(3.0f)
             .Raw(4.0f)
             .Raw(5.0f)
             .Raw(6.0f)
             .Raw(7.0f)
             .Raw(8.0f)
             .Raw(9.0f)
             .Str("ship")
             .Raw(10u)
             .Byte(1),
         As<SequenceEvac>([](SequenceEvac& s) { EXPECT_EQ(s.moveTo, fpVector2(8.0f, 9.0f)); })},
        {"projectile", As<SequenceProjectile>([](SequenceProjectile& s) {
             s.shooter = Entity::ID(1);
             s.projectile = Entity::ID(2);
             s.target = Entity::ID(3);
             s.focusBox = {1, 2, 3, 4};
             s.pathBox = {5, 6, 7, 8};
             s.viewBox = {9, 10, 11, 12};
             // Continues the count of the box values, so it would stand out if it were saved in
             // place of one of them.
             s.priority = 13;
             s.lingerTime = 1.5f;
             s.timeSlow = 2;
             s.impact = true;
             s.focusSet = true;
             s.locked = true;
         }),
         ProjectileBytes(), As<SequenceProjectile>([](SequenceProjectile& s) { EXPECT_EQ(s.timeSlow, 2); })},
        {"board", [](Sequence&) {}, Bytes().Var(0), [](Sequence&) {}},
        {"conversation", As<SequenceConversation>([](SequenceConversation& s) {
             s.camera = OddCamera();
             s.name = mapped_const_string_ref::Intern("intro_talk");
             // Recruit is 2 and takes four bytes here, where most enums of the steps take one.
             s.postTrigger = ConversationPostTrigger::Recruit;
             s.actionHold = true;
         }),
         Bytes().Var(0).Append(CameraBytes()).Str("intro_talk").Raw(2).Byte(1),
         As<SequenceConversation>([](SequenceConversation& s) { EXPECT_EQ(s.name, "intro_talk"); })},
        {"objective", As<SequenceObjective>([](SequenceObjective& s) {
             s.camera = OddCamera();
             // The mode is a single byte after the camera, followed by the timer and the two
             // flags.
             s.mode = ObjectiveMode::Completion;
             s.timer = 1.75f;
             s.noCamera = true;
             s.announce = true;
         }),
         Bytes().Var(0).Append(CameraBytes()).Byte(1).Raw(1.75f).Byte(1).Byte(1),
         As<SequenceObjective>([](SequenceObjective& s) { EXPECT_TRUE(s.announce); })},
        {"alarm", As<SequenceAlarm>([](SequenceAlarm& s) {
             s.started = true;
             s.timeLeft = 2.5f;
         }),
         Bytes().Var(0).Byte(1).Raw(2.5f), As<SequenceAlarm>([](SequenceAlarm& s) { EXPECT_EQ(s.timeLeft, 2.5f); })},
        {"gameObjectEffect", As<SequenceGameObjectEffect>([](SequenceGameObjectEffect& s) {
             // The type is saved as a four-byte 7, but the state further on as one byte. The two
             // must not be given the same width.
             s.type = GameObjectEffectType::DisableObject;
             s.effectName = mapped_const_string_ref::Intern("sparks");
             s.camera = OddCamera();
             s.state = GameObjectEffectState::Acted;
             s.target = Entity::ID(31);
             s.objectName = "crate";
             s.lingerTime = 0.25f;
             s.noCamera = true;
         }),
         Bytes().Var(0).Raw(7).Str("sparks").Append(CameraBytes()).Byte(1).Raw(31u).Str("crate").Raw(0.25f).Byte(1),
         As<SequenceGameObjectEffect>([](SequenceGameObjectEffect& s) { EXPECT_EQ(s.effectName, "sparks"); })},
        {"teleport", As<SequenceTeleport>([](SequenceTeleport& s) {
             s.unit = Entity::ID(4);
             // A negative coordinate makes sure that the sign survives.
             s.tile = {-3, 2};
             s.vanishEffect = "vanish_fx";
             s.appearEffect = "appear_fx";
             s.camera = OddCamera();
             s.state = TeleportState::Arrived;
         }),
         // The absolute tile, then the vanish effect before the appear effect.
         Bytes().Var(0).Raw(4u).Raw(-3).Raw(2).Str("vanish_fx").Str("appear_fx").Append(CameraBytes()).Byte(3),
         As<SequenceTeleport>([](SequenceTeleport& s) {
             EXPECT_EQ(s.tile, iVector2(-3, 2));
             EXPECT_EQ(s.vanishEffect, "vanish_fx");
             EXPECT_EQ(s.appearEffect, "appear_fx");
         })},
        {"triggerTrap", As<SequenceTriggerTrap>([](SequenceTriggerTrap& s) {
             s.camera = OddCamera();
             // Here the id comes after the camera, while teleport and spawn save an id first.
             s.trap = Entity::ID(77);
             s.triggered = true;
         }),
         Bytes().Var(0).Append(CameraBytes()).Raw(77u).Byte(1),
         As<SequenceTriggerTrap>([](SequenceTriggerTrap& s) { EXPECT_TRUE(s.triggered); })},
        // Only the base block; the loaded end of the game is done (checked below).
        {"endGame", As<SequenceEndGame>([](SequenceEndGame& s) { s.done = true; }), Bytes(), [](Sequence&) {}},
        {"newGamePlus", As<SequenceNewGamePlus>([](SequenceNewGamePlus&) {}), Bytes(), [](Sequence&) {}},
        {"event", As<SequenceEvent>([](SequenceEvent& s) {
             // The block has two versions: the first belongs to the step and the second to the
             // event entry inside it.
             s.entry.type = EventType::ShowBanner;
             s.entry.number = 2.5f;
             s.entry.integer = -4;
             s.entry.text1 = mapped_const_string_ref::Intern("b");
             s.entry.text2 = mapped_const_string_ref::Intern("hh");
             s.entry.text3 = mapped_const_string_ref::Intern("ttt");
             // The last byte of the entry, expected as 0.
             s.entry.instant = false;
         }),
         Bytes().Var(0).Var(0).Byte(7).Raw(2.5f).Raw(-4).Str("b").Str("hh").Str("ttt").Byte(0),
         As<SequenceEvent>([](SequenceEvent& s) { EXPECT_EQ(s.entry.type, EventType::ShowBanner); })},
        {"hurt", As<SequenceHurt>([](SequenceHurt& s) {
             // Each box is saved as its four floats, in the order of the initialiser.
             s.focusBox = {1, 2, 3, 4};
             s.viewBox = {-1, -2, 30, 40};
             s.priority = 11;
             s.timeLeft = 0.8f;
         }),
         Bytes().Var(0).Raw(1.0f).Raw(2.0f).Raw(3.0f).Raw(4.0f).Raw(-1.0f).Raw(-2.0f).Raw(30.0f).Raw(40.0f).Raw(11).Raw(
             0.8f),
         As<SequenceHurt>([](SequenceHurt& s) { EXPECT_EQ(s.priority, 11); })},
        {"victory", As<SequenceVictory>([](SequenceVictory& s) {
             // The camera is followed by four texts, the four times and the music level. The flag
             // for the slow motion is the final byte.
             s.camera = OddCamera();
             s.musicName = "m";
             s.bannerName = "bn";
             s.bannerHeader = "bh";
             s.bannerText = "bt";
             s.completeTime = 1.0f;
             s.fanfareTime = 2.0f;
             s.bannerTime = 3.0f;
             s.musicTime = 4.0f;
             s.musicLevel = 0.5f;
             s.slowMotionPending = true;
         }),
         Bytes()
             .Var(0)
             .Append(CameraBytes())
             .Str("m")
             .Str("bn")
             .Str("bh")
             .Str("bt")
             .Raw(1.0f)
             .Raw(2.0f)
             .Raw(3.0f)
             .Raw(4.0f)
             .Raw(0.5f)
             .Byte(1),
         As<SequenceVictory>([](SequenceVictory& s) { EXPECT_EQ(s.musicLevel, 0.5f); })},
        {"selfDestruct", As<SequenceSelfDestruct>([](SequenceSelfDestruct& s) {
             s.camera = OddCamera();
             s.elapsed = 1.0f;
             s.duration = 2.0f;
             // An int that takes four bytes, unlike the enum states of other kinds.
             s.phase = 3;
         }),
         Bytes().Var(0).Append(CameraBytes()).Raw(1.0f).Raw(2.0f).Raw(3),
         As<SequenceSelfDestruct>([](SequenceSelfDestruct& s) { EXPECT_EQ(s.phase, 3); })},
    };
    return rows;
}

std::shared_ptr<Sequence> MakeFilled(const KindRow& row)
{
    std::shared_ptr<Sequence> step = test::MakeStep(row.key);
    // A label and a set skip flag give the base block values that a new step would not have, so
    // losing them shows.
    step->label = "x";
    step->skip = true;
    row.fill(*step);
    return step;
}

TEST(SequenceStepSaveTest, EveryKindRoundTripsByteForByteWithItsBlockLayout)
{
    // A guard against a row being dropped unnoticed, since the loop would simply test fewer kinds.
    ASSERT_EQ(Rows().size(), 22u);
    for (const KindRow& row : Rows()) {
        // Adds the key to each failure message within the loop, as the checks themselves do not
        // name the kind.
        SCOPED_TRACE(row.key);
        const std::shared_ptr<Sequence> step = MakeFilled(row);
        const std::vector<std::uint8_t> body = BodyBytes(*step);
        // The base block comes first: version, done, skip and label. The kind block follows
        // directly, with no length in between.
        EXPECT_EQ(body, Bytes().Var(0).Byte(step->done).Byte(1).Str("x").Append(row.kindBlock).data);

        const std::vector<std::uint8_t> bytes = test::QueueBytes({step});
        SequenceQueue queue;
        InputArchive input(bytes);
        ReadSequenceQueue(input, queue);
        // Bytes left over would be read as the start of the next step in a longer queue, so each
        // kind has to use up exactly what it saved.
        EXPECT_EQ(input.GetRemaining(), 0u);
        ASSERT_EQ(queue.size(), 1u);
        EXPECT_EQ(queue[0]->key, row.key);
        EXPECT_EQ(queue[0]->label, "x");
        EXPECT_TRUE(queue[0]->skip);
        row.check(*queue[0]);
        // The end of the game is filled as done for this check. Reading sets done, so a step saved
        // with 0 there would come back with 1.
        EXPECT_EQ(test::QueueBytes(queue), bytes);
        // The filled values reach the bytes: a new step of the kind saves differently.
        if (!row.kindBlock.data.empty()) {
            EXPECT_NE(BodyBytes(*test::MakeStep(row.key)), body);
        }
    }
}

TEST(SequenceStepSaveTest, ACameraMoveIsFortyThreeBytesAfterItsVersion)
{
    OutputArchive archive(64);
    OddCamera().Write(archive);
    const CameraMove odd = OddCamera();
    // The order is spelled out again, partly from the move itself, so this test stands without the
    // step rows.
    const std::vector<std::uint8_t> expected = Bytes()
                                                   .Var(0)
                                                   .Byte(1)
                                                   .Byte(0)
                                                   .Raw(odd.from.x)
                                                   .Raw(odd.from.y)
                                                   .Raw(odd.to.x)
                                                   .Raw(odd.to.y)
                                                   .Raw(0.5f)
                                                   .Raw(2.0f)
                                                   .Raw(0.75f)
                                                   .Raw(1.25f)
                                                   .Raw(900.0f)
                                                   .Raw(0.125f)
                                                   .Byte(8)
                                                   .data;
    // One version byte, two flags, ten floats of four bytes and the easing byte: 1 + 2 + 40 + 1 =
    // 44.
    EXPECT_EQ(expected.size(), 44u);
    EXPECT_EQ(test::BytesOf(archive), expected);

    CameraMove read;
    InputArchive input(expected);
    read.Read(input);
    // Writes the move that was read and compares it with the first archive, which covers all its
    // fields without naming them.
    EXPECT_EQ(test::BytesOf(archive), [&] {
        OutputArchive again(64);
        read.Write(again);
        return test::BytesOf(again);
    }());
    // The input holds nothing but the version. The refusal therefore has to come before any field
    // is read.
    EXPECT_EQ(test::CorruptText([] {
                  InputArchive input(Bytes().Var(1).data);
                  CameraMove move;
                  move.Read(input);
              }),
              "Invalid version");
}

// A body of the key: a base block (not done), then the given kind block.
std::vector<std::uint8_t> StepBytes(const std::string& key, const Bytes& kindBlock)
{
    // The queue starts with its own version and the number of steps, here 1. Then come the key,
    // the four items of the base block with an empty label, and the kind block.
    return Bytes().Var(0).Var(1).Str(key).Var(0).Byte(0).Byte(0).Str("").Append(kindBlock).data;
}

// The failure text, "" for none; a read without failure must use every byte.
std::string ReadText(const std::vector<std::uint8_t>& bytes, SequenceQueue& queue, std::uint32_t* remaining = nullptr)
{
    // The text of a failure is turned into the return value, so a caller can compare both outcomes
    // in one line. When remaining is given it receives the unread count, and the caller does the
    // check.
    InputArchive input(bytes);
    const std::string text = test::CorruptText([&] { ReadSequenceQueue(input, queue); });
    if (remaining != nullptr) {
        *remaining = input.GetRemaining();
    } else if (text.empty()) {
        EXPECT_EQ(input.GetRemaining(), 0u);
    }
    return text;
}

TEST(SequenceStepSaveTest, OlderAndNewerVersionsOfTheVersionedKinds)
{
    SequenceQueue queue;
    // Version 0 had no unit. Such a block still has to load, with the unit left at its default.
    EXPECT_EQ(ReadText(StepBytes("wait", Bytes().Var(0).Raw(0.5f)), queue), "");
    auto* wait = dynamic_cast<SequenceWait*>(queue.at(0).get());
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->timeLeft, 0.5f);
    EXPECT_EQ(wait->unit, Entity::ID());

    // The same queue is used again, and entry 0 is now the new step, so reading replaces the old
    // contents. The pointer to the first wait is not used after this.
    EXPECT_EQ(ReadText(StepBytes("wait", Bytes().Var(1).Raw(0.5f).Raw(std::uint32_t(9))), queue), "");
    EXPECT_EQ(dynamic_cast<SequenceWait&>(*queue.at(0)).unit, Entity::ID(9));
    // The fields are those of a valid version 1 block, so nothing but the number 2 can be the
    // cause of the refusal.
    EXPECT_EQ(ReadText(StepBytes("wait", Bytes().Var(2).Raw(0.5f).Raw(std::uint32_t(9))), queue), "Invalid version");

    // The part that both versions share: three ids, twelve floats for the boxes, the priority and
    // the linger time. What differs is the width of the field after it.
    const Bytes projectileHead = [] {
        Bytes b;
        b.Raw(std::uint32_t(1)).Raw(std::uint32_t(2)).Raw(std::uint32_t(3));
        for (int i = 0; i < 12; ++i)
            b.Raw(float(i));
        return b.Raw(std::int32_t(5)).Raw(1.5f);
    }();
    // Version 0 stores timeSlow in four bytes, where version 1 uses one. Reading the wrong width
    // would shift the three flags behind it.
    EXPECT_EQ(ReadText(StepBytes("projectile",
                                 Bytes().Var(0).Append(projectileHead).Raw(std::int32_t(3)).Byte(1).Byte(1).Byte(0)),
                       queue),
              "");
    auto* projectile = dynamic_cast<SequenceProjectile*>(queue.at(0).get());
    ASSERT_NE(projectile, nullptr);
    EXPECT_EQ(projectile->timeSlow, 3);
    EXPECT_TRUE(projectile->impact);
    EXPECT_TRUE(projectile->focusSet);
    EXPECT_FALSE(projectile->locked);
    // The floats count from 0, so the third box gets numbers 8 to 11.
    EXPECT_EQ(projectile->viewBox, fpRect(8, 9, 10, 11));
    // Saved again it is version 1, the kind in one byte.
    EXPECT_EQ(test::QueueBytes(queue),
              StepBytes("projectile", Bytes().Var(1).Append(projectileHead).Byte(3).Byte(1).Byte(1).Byte(0)));
    EXPECT_EQ(
        ReadText(StepBytes("projectile", Bytes().Var(2).Append(projectileHead).Byte(3).Byte(1).Byte(1).Byte(0)), queue),
        "Invalid version");

    for (const KindRow& row : Rows()) {
        // Left out are the two kinds without a block of their own, which have no kind version to
        // change, and the two for which version 1 is valid.
        if (row.kindBlock.data.empty() || std::string(row.key) == "wait" || std::string(row.key) == "projectile")
            continue;
        std::vector<std::uint8_t> bytes = test::QueueBytes({test::MakeStep(row.key)});
        // The kind version follows the key and the four-byte base block.
        const std::size_t versionAt = 2 + 1 + std::string(row.key).size() + kBaseBlock;
        // Makes sure that the computed position really holds the version. For "turn" it is 2 bytes
        // of queue header, 1 for the key length, 4 for the key and 4 for the base block, so index
        // 11.
        ASSERT_EQ(bytes.at(versionAt), 0) << row.key;
        bytes[versionAt] = 1;
        // The blocks are otherwise untouched, so every one of these kinds must refuse version 1 as
        // long as 0 is its newest.
        EXPECT_EQ(ReadText(bytes, queue), "Invalid version") << row.key;
    }
}

TEST(SequenceStepSaveTest, ABoardBlockIsTheVersionAlone)
{
    // A board step has no fields, but it still writes a version, unlike the two kinds in the next
    // test.
    EXPECT_EQ(test::QueueBytes({test::MakeStep("board")}), StepBytes("board", Bytes().Var(0)));
}

TEST(SequenceStepSaveTest, EndOfGameAndNewGamePlusKeepOnlyTheBaseBlock)
{
    // Made without MakeStep, so the key has to be set by hand. The queue writes it, and the reader
    // needs it to pick the class.
    auto end = std::make_shared<SequenceEndGame>();
    end->key = "endGame";
    // These values and the phase below must not reach the file, so the expected bytes hold two
    // base blocks and nothing more.
    end->elapsed = 3.0f;
    end->fired = true;
    auto plus = std::make_shared<SequenceNewGamePlus>();
    plus->key = "newGamePlus";
    plus->phase = 3;
    const std::vector<std::uint8_t> expected = Bytes()
                                                   .Var(0)
                                                   .Var(2)
                                                   .Str("endGame")
                                                   .Var(0)
                                                   .Byte(0)
                                                   .Byte(0)
                                                   .Str("")
                                                   .Str("newGamePlus")
                                                   .Var(0)
                                                   .Byte(0)
                                                   .Byte(0)
                                                   .Str("")
                                                   .data;
    EXPECT_EQ(test::QueueBytes({end, plus}), expected);

    SequenceQueue queue;
    EXPECT_EQ(ReadText(expected, queue), "");
    ASSERT_EQ(queue.size(), 2u);
    // The saved done byte is 0, so it is the reading of this kind that sets the flag. This keeps a
    // loaded game from ending a second time.
    EXPECT_TRUE(queue[0]->done);
    EXPECT_FALSE(dynamic_cast<SequenceEndGame&>(*queue[0]).fired);
    EXPECT_FALSE(queue[1]->done);
    // The phase falls back to 0 and done stays false, so a loaded new game plus starts over,
    // unlike the end of the game.
    EXPECT_EQ(dynamic_cast<SequenceNewGamePlus&>(*queue[1]).phase, 0);
}

TEST(SequenceStepSaveTest, RangeChecksRunAfterTheWholeBlock)
{
    struct Case
    {
        const char* key;
        // Sets a value the reader accepts (good) or the first it refuses.
        std::function<void(Sequence&, bool good)> set;
        // The expected failure text for the refused value. A good value must give an empty text.
        const char* text;
    };
    // Each row uses the last value accepted and the first one refused, such as 3 and 4 for the
    // turn event. Adding an enumerator means moving both numbers.
    const Case cases[] = {
        {"turn",
         As<SequenceTurn, bool>([](SequenceTurn& s, bool good) { s.event = static_cast<TurnEvent>(good ? 3 : 4); }),
         "Invalid SequenceTurn event"},
        {"evac",
         As<SequenceEvac, bool>([](SequenceEvac& s, bool good) { s.state = static_cast<EvacState>(good ? 8 : 9); }),
         "Invalid EvacState"},
        {"event", As<SequenceEvent, bool>([](SequenceEvent& s, bool good) {
             s.entry.type = static_cast<EventType>(good ? 33 : 34);
         }),
         "Invalid EventType"},
        {"actorEffect", As<SequenceActorEffect, bool>([](SequenceActorEffect& s, bool good) {
             s.state = static_cast<ActorEffectState>(good ? 1 : 2);
         }),
         "Invalid ActorEffectState"},
        {"spawn",
         As<SequenceSpawn, bool>([](SequenceSpawn& s, bool good) { s.state = static_cast<SpawnState>(good ? 2 : 3); }),
         "Invalid SequenceSpawn state"},
        {"conversation", As<SequenceConversation, bool>([](SequenceConversation& s, bool good) {
             s.postTrigger = static_cast<ConversationPostTrigger>(good ? 2 : 3);
         }),
         "Invalid ConversationPostTrigger"},
        {"objective", As<SequenceObjective, bool>([](SequenceObjective& s, bool good) {
             s.mode = static_cast<ObjectiveMode>(good ? 1 : 2);
         }),
         "Invalid SequenceObjective mode"},
        {"gameObjectEffect", As<SequenceGameObjectEffect, bool>([](SequenceGameObjectEffect& s, bool good) {
             s.type = static_cast<GameObjectEffectType>(good ? 7 : 8);
         }),
         "Invalid SequenceGameObjectEffect type"},
        {"gameObjectEffect", As<SequenceGameObjectEffect, bool>([](SequenceGameObjectEffect& s, bool good) {
             // The type stays at its default here, so only the state can be the cause of the
             // failure.
             s.state = static_cast<GameObjectEffectState>(good ? 1 : 2);
         }),
         "Invalid SequenceGameObjectEffect state"},
        {"gameObjectEffect", As<SequenceGameObjectEffect, bool>([](SequenceGameObjectEffect& s, bool good) {
             // Four bytes: a type whose low byte is in range is still refused.
             s.type = static_cast<GameObjectEffectType>(good ? 0 : 0x100);
         }),
         "Invalid SequenceGameObjectEffect type"},
        {"teleport", As<SequenceTeleport, bool>([](SequenceTeleport& s, bool good) {
             s.state = static_cast<TeleportState>(good ? 3 : 4);
         }),
         "Invalid SequenceTeleport state"},
    };
    for (const Case& c : cases) {
        for (bool good : {true, false}) {
            std::shared_ptr<Sequence> step = test::MakeStep(c.key);
            // The cast puts a number without an enumerator into the field. Save writes it
            // unchecked, which is how the bad bytes get made; the check sits in the reader.
            c.set(*step, good);
            SequenceQueue queue;
            // Starts at 1, so the 0 expected below can only come from the read itself.
            std::uint32_t remaining = 1;
            EXPECT_EQ(ReadText(test::QueueBytes({step}), queue, &remaining), good ? "" : c.text)
                << c.key << " good " << good;
            // The check comes after the whole block.
            EXPECT_EQ(remaining, 0u) << c.key;
            // A step that is refused must not stay in the queue half read.
            EXPECT_EQ(queue.size(), good ? 1u : 0u) << c.key;
        }
    }
}

} // namespace sequence_steps_test
} // namespace qrn
