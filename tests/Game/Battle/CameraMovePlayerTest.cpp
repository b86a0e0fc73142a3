/*
 * Plays camera moves from a sequence queue frame by frame through PlayCameraMove, with a fake
 * world holding the queue and a fake controller holding the view. A test queues a step, sets
 * target, speed and duration on its CameraMove, and then checks both the move's own progress
 * (from, elapsed, linger) and the view the controller was given. The controller keeps what SetView
 * writes, so a later frame or move starts from the view left before it.
 */
#include <gtest/gtest.h>

#include "Game/Battle/CameraMovePlayer.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "tests/Game/Battle/BattleTestSupport.h"

namespace qrn {
namespace camera_move_player_test {

// The getters return what SetView stored last, as a real camera would. The views counter tells a
// call that set the same view from no call at all.
class FakeController : public CameraControllerPort
{
public:
    fpVector2 GetPosition() const override { return position; }
    float GetZoom() const override { return zoom; }
    float GetStandingZoom() const override { return standingZoom; }
    void SetView(const fpVector2& p, float z) override
    {
        position = p;
        zoom = z;
        ++views;
    }

    fpVector2 position{100.0f, 50.0f};
    float zoom = 0.8f;
    float standingZoom = 1.25f;
    int views = 0;
};

class CameraMovePlayerTest : public ::testing::Test
{
protected:
    // The returned reference points into the queued step, so it is good only while that step stays
    // in the queue; clearing the queue ends it.
    CameraMove& Queue(const std::string& key, const fpVector2& to, float speed, float duration)
    {
        world.queue.push_back(test::MakeStep(key));
        CameraMove* move = world.queue.back()->GetCameraMove();
        EXPECT_NE(move, nullptr);
        move->to = to;
        move->speed = speed;
        move->duration = duration;
        return *move;
    }

    test::FakeWorld world;
    FakeController controller;
};

TEST_F(CameraMovePlayerTest, ASpeedGivesTheDurationAndTheMoveEasesThere)
{
    // The way is (300, 400), 500 units long. Because a speed is given, the 9 s passed here are
    // replaced by the computed time.
    CameraMove& move = Queue("camera", {400.0f, 450.0f}, 250.0f, 9.0f);
    ASSERT_EQ(PlayCameraMove(world, controller, 0.5f), &move);
    EXPECT_TRUE(move.started);
    EXPECT_EQ(move.from, fpVector2(100.0f, 50.0f));
    EXPECT_EQ(move.fromZoom, 0.8f);
    // toZoom 1.0 stands for the standing zoom.
    EXPECT_EQ(move.toZoom, 1.25f);
    // 500 units at 250 a second.
    EXPECT_FLOAT_EQ(move.duration, 2.0f);
    EXPECT_FLOAT_EQ(move.elapsed, 0.5f);
    // Linear: a quarter of the way.
    EXPECT_FLOAT_EQ(controller.position.x, 175.0f);
    EXPECT_FLOAT_EQ(controller.position.y, 150.0f);
    EXPECT_FLOAT_EQ(controller.zoom, 0.8f + 0.45f * 0.25f);
}

TEST_F(CameraMovePlayerTest, TheEasingShapesTheWay)
{
    CameraMove& move = Queue("camera", {200.0f, 50.0f}, 0.0f, 1.0f);
    move.easing = EasingType::SmoothStep;
    PlayCameraMove(world, controller, 0.25f);
    EXPECT_FLOAT_EQ(controller.position.x, 100.0f + 100.0f * EvaluateEasing(EasingType::SmoothStep, 0.25f));
    // Makes sure the check above means something: if the curve met the straight line at 0.25, a
    // move without easing would pass too.
    EXPECT_NE(EvaluateEasing(EasingType::SmoothStep, 0.25f), 0.25f);
}

TEST_F(CameraMovePlayerTest, DurationZeroKeepsTheCameraWhereItIs)
{
    CameraMove& move = Queue("objective", {900.0f, 900.0f}, 0.0f, 0.0f);
    move.toZoom = 3.0f;
    PlayCameraMove(world, controller, 0.1f);
    // With neither speed nor duration the move's target and zoom are overwritten with the current
    // view, so the 900 and the 3.0 set above are dropped.
    EXPECT_EQ(move.to, fpVector2(100.0f, 50.0f));
    EXPECT_EQ(move.toZoom, 0.8f);
    EXPECT_EQ(controller.position, fpVector2(100.0f, 50.0f));
    EXPECT_EQ(controller.zoom, 0.8f);
    // Arrived at once: the frame time goes to the linger.
    EXPECT_FLOAT_EQ(move.linger, 0.1f);
}

TEST_F(CameraMovePlayerTest, TheLingerGrowsOnlyAfterArrival)
{
    CameraMove& move = Queue("camera", {300.0f, 50.0f}, 0.0f, 1.0f);
    struct Frame
    {
        float elapsed;
        float linger;
        float x;
    };
    // Frames of 0.6 s against a move of 1 s. The second frame stops at 1.0 and its spare 0.2 s is
    // not passed on to the linger, which grows by whole frames from the third on.
    const Frame frames[] = {{0.6f, 0.0f, 220.0f}, {1.0f, 0.0f, 300.0f}, {1.0f, 0.6f, 300.0f}, {1.0f, 1.2f, 300.0f}};
    for (const Frame& f : frames) {
        PlayCameraMove(world, controller, 0.6f);
        EXPECT_FLOAT_EQ(move.elapsed, f.elapsed);
        EXPECT_FLOAT_EQ(move.linger, f.linger);
        EXPECT_FLOAT_EQ(controller.position.x, f.x);
    }
}

TEST_F(CameraMovePlayerTest, ALoadedStartedMoveIsNotRestarted)
{
    CameraMove& move = Queue("camera", {300.0f, 50.0f}, 0.0f, 1.0f);
    move.started = true;
    move.from = {0.0f, 0.0f};
    move.elapsed = 0.5f;
    PlayCameraMove(world, controller, 0.25f);
    EXPECT_EQ(move.from, fpVector2(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(move.elapsed, 0.75f);
}

TEST_F(CameraMovePlayerTest, OnlyTheFirstUnfinishedStepsMovePlays)
{
    world.queue.push_back(test::MakeStep("camera", true));
    // The finished camera step is passed over, but this unfinished one has no camera move and
    // blocks the one behind it.
    world.queue.push_back(test::MakeStep("turn"));
    Queue("camera", {300.0f, 50.0f}, 0.0f, 1.0f);
    EXPECT_EQ(PlayCameraMove(world, controller, 0.1f), nullptr);
    EXPECT_EQ(controller.views, 0);
    world.queue.clear();
    EXPECT_EQ(PlayCameraMove(world, controller, 0.1f), nullptr);
}

TEST_F(CameraMovePlayerTest, AnEnemyIntroWithNothingToShowIsDoneAtStart)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint32_t> units;
        bool done;
    };
    // 1 hidden, 2 free, 3 gone.
    const Case cases[] = {
        {"every unit gone", {3}, true},
        {"gone and free", {2, 3}, true},
        {"one unit still hidden", {1, 2, 3}, false},
        {"no units", {}, true},
    };
    for (const Case& c : cases) {
        world.queue.clear();
        // The fixture is shared by the cases, so queue, entities and camera position are put back
        // each time. Entity 3 is not added, which is what makes it gone.
        world.entities.clear();
        world.entities[1].tileFree = false;
        world.entities[2].tileFree = true;
        controller.position = {100.0f, 50.0f};
        // 600 units at 300 a second give the 2 s expected when a unit is still hidden. Otherwise
        // speed and duration are set to 0 and the camera stays put.
        CameraMove& move = Queue("enemyIntro", {700.0f, 50.0f}, 300.0f, 0.0f);
        auto& intro = dynamic_cast<SequenceEnemyIntro&>(*world.queue.back());
        for (std::uint32_t id : c.units)
            intro.units.push_back(Entity::ID(id));
        PlayCameraMove(world, controller, 0.5f);
        EXPECT_EQ(intro.done, c.done) << c.name;
        if (c.done) {
            EXPECT_EQ(move.speed, 0.0f) << c.name;
            EXPECT_EQ(move.duration, 0.0f) << c.name;
            EXPECT_EQ(controller.position, fpVector2(100.0f, 50.0f)) << c.name;
        } else {
            EXPECT_FLOAT_EQ(move.duration, 2.0f) << c.name;
        }
    }
}

} // namespace camera_move_player_test
} // namespace qrn
