// The battle camera's own step: the user's zoom, the slow motion, the look point's easing after a
// flight and towards its target, the limits on a user-moved view, and the view's scale easing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Physics/FrameTime.h"
#include "Game/Presentation/Camera/TacticsCamera.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn::test {
namespace {

// Runs a real TacticsCamera on a real World and GameSession, with definitions and settings
// supplied by the fixture. A test puts its starting state straight into the world, sends it
// through HandleInput, StartTimeSlow or Step, then reads the result back from the world or the
// session. Step owns the clock that slow motion end times are measured against, so tests advance
// time through it and not by calling Update themselves.
constexpr float kStep = 1.0f / 60.0f;
constexpr float kPanSpeed = 1000.0f;

void Declare(SettingsHandler& settings, const char* key, const Variant& value)
{
    settings.Declare(key, "", value, SettingPersistence::Temporary, SettingVisibility::Internal);
}

class TacticsCameraTest : public ::testing::Test
{
protected:
    TacticsCameraTest()
    {
        // The zoom limits of 0.25 and 8 and the pan speed return as literal numbers or through
        // kPanSpeed in the expected values below, so changing them here changes those results.
        Declare(settings, "Camera.MinMaxManualZoom", Variant(fpVector2(0.25f, 8.0f)));
        Declare(settings, "TacticsCamera.PanSpeed", Variant(kPanSpeed));
        Declare(settings, "Camera.FocusSamples", Variant(std::int32_t(5)));
        menu = &Define<MenuDefinition>("default");
        menu->EnableZoom = true;
        menu->DefaultZoom = 1.0f;
        constants = &Define<Constants>("default");
        world.camera.viewport = fpRect(0.0f, 0.0f, 1000.0f, 500.0f);
        // Built last, once the settings, both definitions and the viewport are in place.
        camera = std::make_unique<TacticsCamera>(world);
    }
    ~TacticsCameraTest() override
    {
        // The camera goes before the tables are cleared, so it never outlives the definitions it
        // works from. The menu and constants pointers are dead after this.
        camera.reset();
        ClearTable<MenuDefinition>();
        ClearTable<Constants>();
    }

    void Step(float dt = kStep)
    {
        // The clock moves first, so the camera sees the time at the end of the step. The dt is
        // passed on as given, not multiplied by the session's time scale.
        time += dt;
        camera->Update(FrameTime{dt, time, false});
    }

    SettingsHandler settings;
    MenuDefinition* menu = nullptr;
    Constants* constants = nullptr;
    GameSession session;
    // Outlive the World that registers them.
    std::vector<std::unique_ptr<TileMap>> maps;
    World world{&session};
    std::unique_ptr<TacticsCamera> camera;
    double time = 10.0;
};

TEST_F(TacticsCameraTest, TheWheelZoomsByThePowerOfTheZoomInsideTheManualLimits)
{
    struct Case
    {
        const char* name;
        float start;
        float wheel;
        float expected;
    };
    // The expected values fit zoom + wheel * 0.1 * zoom^1.5. At zoom 4 one step is 0.1 * 8 = 0.8,
    // giving 4.8 or 3.2. At 7.5 it would reach about 9.55 and is held at 8; ten steps out from 0.3
    // would reach about 0.14 and are held at 0.25.
    const Case cases[] = {
        {"one step in at zoom 1", 1.0f, 1.0f, 1.1f},   {"one step in at zoom 4", 4.0f, 1.0f, 4.8f},
        {"one step out at zoom 4", 4.0f, -1.0f, 3.2f}, {"held at the largest", 7.5f, 1.0f, 8.0f},
        {"held at the smallest", 0.3f, -10.0f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.camera.zoom = c.start;
        // Cleared for each case, so the check below proves that this wheel input set it.
        camera->manualZoom = false;
        UserInput input;
        input.wheel = c.wheel;
        EXPECT_TRUE(camera->HandleInput(input));
        EXPECT_NEAR(world.camera.zoom, c.expected, 1e-5f);
        EXPECT_TRUE(camera->manualZoom);
        EXPECT_TRUE(world.cameraState.userControl);
    }
}

TEST_F(TacticsCameraTest, ResetZoomsOutToTheMinimumThenBackToTheDefault)
{
    world.camera.zoom = 2.0f;
    UserInput input;
    input.GetAction("camera_zoom_reset").Press();
    camera->HandleInput(input);
    EXPECT_FLOAT_EQ(world.camera.zoom, 0.25f);
    EXPECT_TRUE(camera->manualZoom);

    // The same action has two results, chosen by the current zoom: from the minimum it goes to the
    // menu's DefaultZoom of 1.
    UserInput again;
    again.GetAction("camera_zoom_reset").Press();
    camera->HandleInput(again);
    EXPECT_FLOAT_EQ(world.camera.zoom, 1.0f);
    // Back at the default the zoom is the automatic camera's again.
    EXPECT_FALSE(camera->manualZoom);
}

TEST_F(TacticsCameraTest, SkipEndsAChanceSlowMotionButNotAForcedOne)
{
    // A chance of 1 makes the Chance case certain to start, whatever is drawn.
    constants->BulletTimeKillshotChance = 1.0f;
    struct Case
    {
        const char* name;
        BulletTimeMode mode;
        float factor;
        bool skipped;
    };
    const Case cases[] = {
        {"chance", BulletTimeMode::Chance, constants->BulletTimeTimeFactor, true},
        {"force", BulletTimeMode::Force, constants->BulletTimeForcedTimeFactor, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cooldown left by the previous case would refuse a Chance start, and a leftover blend
        // would spoil the half-way figure checked below.
        world.timeSlowCooldown = 0.0f;
        world.timeSlowBlend = 0.0f;
        Step(0.1f);
        camera->StartTimeSlow(c.mode, 0.0f);
        ASSERT_EQ(world.timeSlowMode, c.mode);
        // A step of 0.1 raises the blend from 0 to 0.5. The scale follows the square of the blend,
        // hence the 0.25 below.
        Step(0.1f);
        // Half blended in: the scale is a quarter of the way to the factor.
        EXPECT_NEAR(session.timeScale, (c.factor - 1.0f) * 0.25f + 1.0f, 1e-5f);

        UserInput input;
        input.GetAction("skip").Press();
        camera->HandleInput(input);
        Step(0.1f);
        // Skipped, the blend falls by 0.7 and is gone; otherwise it rises to full.
        EXPECT_FLOAT_EQ(world.timeSlowBlend, c.skipped ? 0.0f : 1.0f);
        EXPECT_NEAR(session.timeScale, c.skipped ? 1.0f : c.factor, 1e-5f);
        // The clock started at 10, so an end time of 0 has already passed and the long step lets
        // the slow motion run out before the next case.
        world.timeSlowEndTime = 0.0;
        Step(0.5f);
    }
}

TEST_F(TacticsCameraTest, AForcedSlowMotionStartsInTheCooldownAndLastsTheExtraLonger)
{
    constants->BulletTimeKillshotChance = 1.0f;
    Random* saved = GetGlobalRandom();
    Random draws(17, 29);
    SetGlobalRandom(&draws);
    // End times count from the camera's stepTime, so one step must set it before a slow motion
    // starts.
    Step();

    // A chance slow motion draws twice (the chance, then the length); a forced one only the length.
    Random chanceDraws = draws;
    Random forceDraws = draws;
    // Throws away the draw that Chance spends on its chance. Both modes then draw the same length,
    // and their end times differ only by the forced extra duration.
    forceDraws.NextFloat();
    SetGlobalRandom(&chanceDraws);
    camera->StartTimeSlow(BulletTimeMode::Chance, 0.5f);
    const double chanceEnd = world.timeSlowEndTime;
    EXPECT_EQ(world.timeSlowCooldown, constants->BulletTimeGlobalCooldown);
    // Takes off the start time and the 0.5 passed to StartTimeSlow, leaving only the drawn length.
    const double chanceLength = chanceEnd - camera->stepTime - 0.5;
    EXPECT_GE(chanceLength, constants->BulletTimeDurationMin - 1e-5);
    EXPECT_LE(chanceLength, constants->BulletTimeDurationMax + 1e-5);
    ASSERT_EQ(session.soundRequests.size(), 1u);
    EXPECT_EQ(session.soundRequests[0].cue, mapped_const_string_ref::Intern("time_slow"));
    EXPECT_EQ(session.soundRequests[0].volume, 1.0f);
    EXPECT_TRUE(session.soundRequests[0].nonPositional);
    EXPECT_GE(session.soundRequests[0].pitch, 0.7f);
    EXPECT_LE(session.soundRequests[0].pitch, 1.3f);

    // In the cooldown only force goes on.
    for (BulletTimeMode refused : {BulletTimeMode::Chance, BulletTimeMode::Prefer, BulletTimeMode::Disable}) {
        camera->StartTimeSlow(refused, 0.5f);
        EXPECT_EQ(world.timeSlowMode, BulletTimeMode::Chance);
        EXPECT_EQ(world.timeSlowEndTime, chanceEnd);
    }
    SetGlobalRandom(&forceDraws);
    camera->StartTimeSlow(BulletTimeMode::Force, 0.5f);
    EXPECT_EQ(world.timeSlowMode, BulletTimeMode::Force);
    EXPECT_NEAR(world.timeSlowEndTime - chanceEnd, constants->BulletTimeForcedExtraDuration, 1e-4);
    // Two requests in all: the forced start added one and the three refused starts added none.
    EXPECT_EQ(session.soundRequests.size(), 2u);
    // The generators are locals of this test, so the global pointer must not keep pointing at
    // them.
    SetGlobalRandom(saved);
}

TEST_F(TacticsCameraTest, TheLookPointIsNotEasedForTwoStepsAfterAFlight)
{
    auto flight = std::make_shared<SequenceCamera>();
    flight->key = "camera";
    flight->camera.to = {100.0f, 0.0f};
    // The flight lasts exactly one step, so the first Step already brings the look point to its
    // end.
    flight->camera.duration = kStep;
    world.sequenceQueue.push_back(flight);
    Step();
    EXPECT_EQ(world.cameraState.lookPoint, fpVector2(100.0f, 0.0f));
    flight->done = true;

    // The target stays where it was (the origin), far enough to ease towards.
    Step();
    Step();
    EXPECT_EQ(world.cameraState.lookPoint, fpVector2(100.0f, 0.0f));
    // The third step after the flight is the first that eases, so the follow factor has left 0 and
    // the look point moves back towards the origin.
    Step();
    EXPECT_LT(world.cameraState.lookPoint.x, 100.0f);
    EXPECT_GT(world.cameraState.followFactor, 0.0f);
}

TEST_F(TacticsCameraTest, TheFollowFactorRisesInAThirdOfASecondAndFallsInASixth)
{
    BattleCameraState& state = world.cameraState;
    // So far away that the look point cannot come close during the test, which keeps the factor
    // rising throughout.
    state.lookTarget = {1.0e6f, 0.0f};
    // Ten steps are a sixth of a second; at 3 per second the factor reaches 0.5, and ten more
    // bring it to 1.
    for (int step = 0; step < 10; ++step)
        Step();
    EXPECT_NEAR(state.followFactor, 0.5f, 1e-4f);
    for (int step = 0; step < 10; ++step)
        Step();
    EXPECT_NEAR(state.followFactor, 1.0f, 1e-4f);
    // One step more absorbs the rounding of the sums and shows that the factor stops at exactly 1.
    Step();
    EXPECT_EQ(state.followFactor, 1.0f);

    // Close to the target (under 10 units) the factor decays twice as fast.
    state.lookTarget = state.lookPoint + fpVector2(5.0f, 0.0f);
    for (int step = 0; step < 5; ++step)
        Step();
    EXPECT_NEAR(state.followFactor, 0.5f, 1e-4f);
    // Five steps at 6 per second took off 0.5. Five more would reach 0 only up to rounding, so the
    // sixth makes sure of the exact floor.
    for (int step = 0; step < 6; ++step)
        Step();
    EXPECT_EQ(state.followFactor, 0.0f);
}

TEST_F(TacticsCameraTest, AUserMovedViewStaysNearTheShipsAndDriftsBackFromFarOut)
{
    // Content 480 x 180 at (1000, 300); the viewport is 1000 x 500.
    TileMap* map = maps.emplace_back(MakeMap(4, 3, [](int, int) { return 1u; }, {1000.0f, 300.0f})).get();
    map->id = world.TakeEntityId();
    world.registry.Register(*map);
    world.cameraState.userControl = true;
    const float left = 1000.0f;
    // About 476.2 units beyond the map's edge, the distance at which the drift back begins.
    const float driftMargin = 1000.0f / 2.1f;
    // Share of the distance beyond the margin covered in one step, about 0.0633. For 20 units that
    // is 1.27, rounded up to 2. From about 263 units on, the share would exceed a full pan step of
    // 16.67, which is the cap the far out case meets.
    const float perUnit = kStep * kPanSpeed / (500.0f / 1.9f);
    struct Case
    {
        const char* name;
        float x;
        bool mouseHeld;
        float expected;
    };
    const Case cases[] = {
        // Clamped to 1.15 widths, then one full drift step back.
        {"far out", left - 5000.0f, false, left - 1150.0f + kPanSpeed * kStep},
        // Just beyond half a view, the drift is the rounded-up share of the distance.
        {"just beyond", left - driftMargin - 20.0f, false, left - driftMargin - 20.0f + std::ceil(20.0f * perUnit)},
        {"inside half a view", left - 300.0f, false, left - 300.0f},
        // A held drag may go half a height further than the drift margin, and does not drift.
        {"held drag", left - 5000.0f, true, left - driftMargin - 250.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera->controller->mouseHeld = c.mouseHeld;
        // A height of 350 lies within the map's 300 to 480, so only x is limited and y must come
        // back unchanged.
        world.cameraState.lookPoint = {c.x, 350.0f};
        Step();
        EXPECT_NEAR(world.cameraState.lookPoint.x, c.expected, 1e-3f);
        EXPECT_EQ(world.cameraState.lookPoint.y, 350.0f);
        EXPECT_EQ(map->ContentRect, fpRect(0.0f, 0.0f, 480.0f, 180.0f));
    }
}

TEST_F(TacticsCameraTest, TheScaleEasesTowardsTheZoomAndTheViewShowsTheLookPoint)
{
    world.camera.scale = 1.0f;
    world.camera.zoom = 1.1f;
    // Under user control the look point does not ease towards its target, so the position is
    // exactly the look point plus the view offset.
    world.cameraState.userControl = true;
    world.cameraState.lookPoint = {40.0f, -20.0f};
    world.cameraState.viewOffset = {5.0f, 5.0f};
    Step();
    // One step closes about 14.23% of the gap of 0.1, which matches 1 - 0.0001^(1/60): a
    // ten-thousandth of the gap would be left after a second.
    EXPECT_NEAR(world.camera.scale, 1.014230f, 1e-5f);
    EXPECT_EQ(world.camera.position, fpVector2(45.0f, -15.0f));
    // The transform is rebuilt: the viewport's centre shows the position.
    EXPECT_NEAR(world.camera.visibleRect.x + world.camera.visibleRect.width / 2, 45.0f, 1e-3f);
}

TEST_F(TacticsCameraTest, ASlowMotionWithATimeFactorOfZeroLeavesTheCameraStepFinite)
{
    // The step is divided by the time scale, 0.1 / 0.5 = 0.2, unless the scale is 0.001 or less,
    // when it is used undivided. Just above that limit, 0.1 / 0.002 gives 50.
    const struct
    {
        float dt, scale, expected;
    } steps[] = {
        {0.1f, 0.5f, 0.2f}, {0.1f, 1.0f, 0.1f}, {0.1f, 0.0f, 0.1f}, {0.1f, 0.001f, 0.1f}, {0.1f, 0.002f, 50.0f}};
    for (const auto& s : steps)
        EXPECT_NEAR(TacticsCamera::RealTimeStep(s.dt, s.scale), s.expected, 1e-3f) << s.scale;

    constants->BulletTimeTimeFactor = 0.0f;
    constants->BulletTimeKillshotChance = 1.0f;
    Step();
    camera->StartTimeSlow(BulletTimeMode::Chance, 0.0f);
    // Twenty steps are a third of a second, enough to blend in fully, so the later steps run with
    // a time scale of exactly 0. An unguarded division there would spread infinities or NaN into
    // the position and scale.
    for (int step = 0; step < 20; ++step)
        Step();
    EXPECT_EQ(session.timeScale, 0.0f);
    EXPECT_TRUE(std::isfinite(world.camera.position.x) && std::isfinite(world.camera.position.y));
    EXPECT_TRUE(std::isfinite(world.camera.scale));
}

} // namespace
} // namespace qrn::test
