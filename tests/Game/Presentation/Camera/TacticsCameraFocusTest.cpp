// What the tactics camera frames on its own: the robust look-ahead filter, the hurt and kill
// requests of combat, and the focus rectangle turned into a look target and a zoom.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSceneSteps.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/SequenceSteps.h"
#include "Game/Presentation/Camera/RollingMedian.h"
#include "Game/Presentation/Camera/TacticsCamera.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"

namespace qrn::test {
namespace {

// ---- The robust mean ----

TEST(RollingMedianTest, TheRobustMeanKeepsOnlyTheSamplesNearTheMedian)
{
    struct Case
    {
        const char* name;
        std::int32_t window;
        std::vector<float> added;
        bool found;
        float mean;
    };
    // With a tolerance of 14 and a share of 0.8, the first row sits exactly on the limit: 8 is
    // kept, 50 is not, and 4 of 5 is 0.8, so the share is inclusive. The mean is 26 / 4 = 6.5,
    // taken over the kept samples only.
    const Case cases[] = {
        // Sorted 5, 6, 7, 8, 50 around the median 7: four of five kept, just enough.
        {"one outlier", 5, {5, 6, 7, 50, 8}, true, 6.5f},
        // 5, 6, 7 kept: three of five is too few.
        {"two outliers", 5, {5, 6, 7, 50, 60}, false, 0.0f},
        {"an empty window", 5, {}, false, 0.0f},
        // An even window's median lies between its middle pair (21 here), so all four are near.
        {"an even window", 4, {10, 12, 30, 31}, true, 20.75f},
        // The median 50 has no sample within 14.
        {"two far apart", 2, {0, 100}, false, 0.0f},
        // The first two samples have left the window of three.
        {"the oldest leave", 3, {100, 100, 5, 6, 7}, true, 6.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RollingMedian median(c.window);
        for (float sample : c.added)
            median.Add(sample);
        // No case has a mean of -1, so the value shows whether the call wrote its output.
        float mean = -1.0f;
        EXPECT_EQ(median.GetRobustMean(14.0f, 0.8f, mean), c.found);
        if (c.found) {
            EXPECT_FLOAT_EQ(mean, c.mean);
        } else {
            EXPECT_EQ(mean, -1.0f) << "a failed mean leaves the output alone";
        }
    }
}

TEST(RollingMedianTest, AWindowSizeOfZeroOrLessKeepsOneSample)
{
    // Zero and a negative size are both raised to one, so a fresh sample always has a place.
    for (const std::int32_t size : {0, -3}) {
        SCOPED_TRACE(size);
        RollingMedian median(size);
        median.Add(3.0f);
        median.Add(9.0f);
        // The 3 leaves as the 9 arrives. One sample is its own median, so the share kept is 1 of 1
        // and the mean is the sample itself.
        EXPECT_EQ(median.samples, std::vector<float>{9.0f});
        float mean = 0.0f;
        ASSERT_TRUE(median.GetRobustMean(14.0f, 0.8f, mean));
        EXPECT_EQ(mean, 9.0f);
        // The samples are held twice, in order of arrival and sorted. Clearing has to empty both
        // lists, or the next median would be taken over samples that have already gone.
        median.Clear();
        EXPECT_TRUE(median.samples.empty());
        EXPECT_TRUE(median.sorted.empty());
        EXPECT_FALSE(median.GetRobustMean(14.0f, 0.8f, mean));
    }
}

// ---- The camera's focus ----

class TacticsCameraFocusTest : public TacticsPartsTest
{
protected:
    // A room 16 tiles wide; units stand on row 1.
    TacticsCameraFocusTest() : constants(Define<Constants>("default"))
    {
        // The tests rely on these figures being distinct: a hurt linger of 0.7 cannot be mistaken
        // for a kill linger of 1.3, and the multiplier 0.5 halves the follow factor visibly.
        constants.CameraHeightOffset = 40.0f;
        constants.TileChangeSpeedMultiplier = 0.5f;
        constants.CameraLingerTimeHurt = 0.7f;
        constants.CameraLingerTimeKill = 1.3f;
        AddMap({"1111111111111111", "1111111111111111"});
        world.camera.viewport = {0.0f, 0.0f, 1280.0f, 720.0f};
        Camera().autoZoomLimits = {0.5f, 4.0f};
        // No margin by default, so a test can work out its zoom from the bare focus rectangle. A
        // test that wants a margin sets its own.
        Camera().focusEdgeMargin = {0.0f, 0.0f};
    }
    // This body runs before the base fixture is torn down, so the queued steps are released while
    // whatever the base owns still exists.
    ~TacticsCameraFocusTest() override { world.sequenceQueue.clear(); }

    TacticsCamera& Camera() { return *standIns->camera; }
    BattleCameraState& State() { return world.cameraState; }

    // The default priority of 0 makes a unit that hurt and kill requests ignore. Tests of those
    // requests must pass a positive one.
    Actor& Unit(int x, const char* faction, std::int32_t priority = 0)
    {
        return AddUnit(x, 1, faction, [&](ActorDefinition& d) { d.FocusCameraOnHitPriority = priority; });
    }

    // The view's centre as the look target gives it: the target is raised by the height offset.
    fpVector2 ViewCentre() const { return world.cameraState.lookTarget + fpVector2(0.0f, 40.0f); }

    // Grows the rectangle on each side, so a 60 by 100 unit grown by 50 becomes 160 by 200 around
    // the same centre.
    static fpRect Grown(const fpRect& r, float by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

    // Searches the queue afresh on each call and passes over finished steps, so the result can
    // change after a request. It is null when no hurt step is active.
    SequenceHurt* Hurt() { return FindActiveHurtStep(world.sequenceQueue); }

    // A reference, so a test that changes a value here changes the definition itself and not a
    // copy of it.
    Constants& constants;
    // Where a look target no update has written shows.
    static constexpr float kUntouched = -12345.0f;
};

TEST_F(TacticsCameraFocusTest, TheFocusPointIsTheBoundsCentreRaisedByTheModesHeightOffset)
{
    constants.CameraHeightOffsetRoaming = 7.0f;
    Actor& unit = Unit(3, "crew");
    const fpRect bounds = unit.GetBounds();
    // The two offsets differ, so reading the wrong mode's constant would move the point by 33
    // units and fail the check.
    for (const auto& [mode, offset] : {std::pair{GameState::Tactics, 40.0f}, std::pair{GameState::Roaming, 7.0f}}) {
        SCOPED_TRACE(offset);
        session.gameState = mode;
        const fpVector2 point = Camera().GetActorFocusPoint(unit);
        EXPECT_FLOAT_EQ(point.x, bounds.x + bounds.width / 2);
        EXPECT_FLOAT_EQ(point.y, bounds.y + bounds.height / 2 - offset);
    }
}

TEST_F(TacticsCameraFocusTest, TheUnitIsFramedWithTheEdgeMarginWithinTheZoomLimits)
{
    Actor& unit = Unit(3, "crew");
    Activate(unit);
    const fpRect bounds = unit.GetBounds();
    // The zooms in the table are worked out from this size. If the default unit changes, the test
    // stops here instead of failing later with puzzling zooms.
    ASSERT_EQ(bounds.width, 60.0f);
    ASSERT_EQ(bounds.height, 100.0f);
    struct Case
    {
        const char* name;
        fpVector2 limits;
        float zoom;
    };
    // Grown by (100, 50) the unit is 260 by 200: 1280 / 260 and 720 / 200 allow 3.6.
    const Case cases[] = {
        {"the fit", {0.5f, 4.0f}, 3.6f},
        {"the maximum", {0.5f, 2.0f}, 2.0f},
        {"the minimum", {4.0f, 8.0f}, 4.0f},
    };
    Camera().focusEdgeMargin = {100.0f, 50.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The smaller of the two fits, 3.6, is then clamped. Under limits of 4 to 8 it rises to 4
        // and the view shrinks to 320 by 180: the margin's 200 no longer fits in height, but the
        // unit's 100 does.
        Camera().autoZoomLimits = c.limits;
        Camera().UpdateFocus(0.1f);
        EXPECT_FLOAT_EQ(world.camera.zoom, c.zoom);
        EXPECT_TRUE(world.camera.tracking);
        // The focus is kept without its margin; the view is centred on the unit.
        EXPECT_EQ(State().focusRect, bounds);
        EXPECT_FLOAT_EQ(ViewCentre().x, bounds.x + 30.0f);
        EXPECT_FLOAT_EQ(ViewCentre().y, bounds.y + 50.0f);
    }
}

// Each check counts one update, so the order and number of the calls below are the test: an extra
// update would shift the third one.
TEST_F(TacticsCameraFocusTest, ANewEnemyUnitIsFramedFromItsThirdUpdate)
{
    Actor& enemy = Unit(3, "raiders");
    Actor& player = Unit(8, "crew");
    const auto updateAndCheck = [&](bool framed) {
        // Written again before each update, so a look target left by an earlier update cannot pass
        // for a new one.
        State().lookTarget = {kUntouched, kUntouched};
        Camera().UpdateFocus(0.1f);
        EXPECT_EQ(State().lookTarget.x != kUntouched, framed);
    };
    Activate(enemy);
    {
        SCOPED_TRACE("the enemy's first three updates");
        updateAndCheck(false);
        updateAndCheck(false);
        updateAndCheck(true);
        updateAndCheck(true);
        EXPECT_FLOAT_EQ(ViewCentre().x, enemy.GetBounds().x + 30.0f);
    }
    Activate(player);
    {
        SCOPED_TRACE("a player's unit at once");
        updateAndCheck(true);
    }
    // The wait belongs to the change of active unit, not to the unit. An enemy that has already
    // been framed starts its count over when it becomes active again.
    Activate(enemy);
    {
        SCOPED_TRACE("the same enemy after the player's unit waits again");
        updateAndCheck(false);
        updateAndCheck(false);
        updateAndCheck(true);
    }
}

// Tiles are 120 units wide, so the enemy on tile 2 has its centre at x = 300 and the target on
// tile 15 at 1860. The smallest zoom of 1 gives a view 1280 wide, too narrow for either focus.
TEST_F(TacticsCameraFocusTest, AUnitWiderThanTheLargestViewIsCentredRatherThanTheFocus)
{
    // An enemy aiming at a unit 1560 units to its right: the focus reaches that unit's centre.
    Actor& enemy = Unit(2, "raiders");
    Actor& target = Unit(15, "crew");
    Activate(enemy);
    enemy.aimFlag = true;
    enemy.aiOrder.targetId = target.id;
    Camera().autoZoomLimits = {1.0f, 2.0f};
    struct Case
    {
        const char* name;
        float width;
        // The view's centre from the left edge of the unit's bounds.
        float centre;
    };
    const Case cases[] = {
        // Focus 270..1860 needs a zoom below 1: the 1280 wide view at zoom 1 starts at the unit.
        {"a narrow unit", 60.0f, 640.0f},
        // 2000 is wider than 1280: the view is centred on the unit.
        {"a wide unit", 2000.0f, 1000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Half the width to the left keeps the enemy's centre at 300 in both cases. The wide unit
        // then runs from -700 to 1300.
        enemy.boundsOffset = {-c.width / 2, -100.0f};
        enemy.boundsSize = {c.width, 100.0f};
        // The enemy has just become active, so the first two updates frame nothing and the third
        // one writes the values checked below.
        for (int i = 0; i < 3; ++i)
            Camera().UpdateFocus(0.1f);
        // The fits are 1280 / 1590, about 0.8, and 1280 / 2560 = 0.5. Both are raised to the
        // minimum of 1, which forces the choice between showing the focus and keeping the unit in
        // view.
        EXPECT_FLOAT_EQ(world.camera.zoom, 1.0f);
        EXPECT_FLOAT_EQ(State().focusRect.Right(), target.GetCenter().x);
        EXPECT_FLOAT_EQ(ViewCentre().x, enemy.GetBounds().x + c.centre);
    }
}

TEST_F(TacticsCameraFocusTest, TheCursorTileIsFramedWithTheUnitAndSpeedsTheFollowOnATileChange)
{
    Actor& unit = Unit(2, "crew");
    Activate(unit);
    const fpRect bounds = unit.GetBounds();
    world.tacticsCursor.active = true;
    world.tacticsCursor.tile = {6, 1};
    State().followFactor = 0.8f;
    Camera().UpdateFocus(0.1f);
    // The unit's rectangle moved four tiles right; the focus reaches back to the middle of both.
    const fpRect cursorRect(bounds.x + 480.0f, bounds.y, bounds.width, bounds.height);
    // With the unit at 270..330 and the cursor's rectangle at 750..810, both together span
    // 270..810. The middle is 540, so the focus covers 540..810 and leaves out the unit's own
    // rectangle.
    const float middle = bounds.x + (480.0f + bounds.width) / 2;
    EXPECT_FLOAT_EQ(State().focusRect.x, middle);
    EXPECT_FLOAT_EQ(State().focusRect.Right(), cursorRect.Right());
    EXPECT_FLOAT_EQ(State().focusRect.y, bounds.y);
    EXPECT_FLOAT_EQ(State().focusRect.height, bounds.height);
    // The tile change multiplies the factor once: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(State().followFactor, 0.4f);
    EXPECT_EQ(Camera().lastCursorTile, iVector2(6, 1));
    // The remembered tile now equals the cursor's, so the factor is not multiplied again. Without
    // that memory it would drop to 0.2 here and go on shrinking with each update.
    Camera().UpdateFocus(0.1f);
    EXPECT_FLOAT_EQ(State().followFactor, 0.4f) << "the same tile again";

    struct Case
    {
        const char* name;
        bool cursorActive;
        bool aiming;
        bool moving;
    };
    const Case unframed[] = {
        {"the cursor is not shown", false, false, false},
        {"the unit aims", true, true, false},
        {"the unit moves", true, false, true},
    };
    // Each case writes the cursor flag, the aim flag and the moving flag, so nothing carries over
    // from the case before.
    for (const Case& c : unframed) {
        SCOPED_TRACE(c.name);
        world.tacticsCursor.active = c.cursorActive;
        unit.aimFlag = c.aiming;
        unit.locomotion.moving = c.moving;
        world.tacticsCursor.tile = {9, 1};
        Camera().UpdateFocus(0.1f);
        // Framing tile 9 would start the focus at 270 + (840 + 60) / 2 = 720. A focus that starts
        // at the unit's left edge shows that the cursor played no part.
        EXPECT_EQ(State().focusRect.x, bounds.x);
        EXPECT_LE(State().focusRect.Right(), middle) << "the cursor's tile is left out";
    }
}

// A held follow leaves the look target unwritten, which is how the test tells it from a framed
// update. The last case repeats the first with only the aim flag changed.
TEST_F(TacticsCameraFocusTest, AStagingStepOtherThanBoardingHoldsTheFollowUnlessTheUnitAims)
{
    Actor& unit = Unit(3, "crew");
    Activate(unit);
    struct Case
    {
        const char* key;
        bool aiming;
        bool framed;
    };
    const Case cases[] = {
        {"wait", false, false},
        {"board", false, true},
        {"wait", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.aiming ? " aiming" : ""));
        // Replaces the whole queue, so the step from the previous case cannot hold the camera in
        // this one.
        world.sequenceQueue = {Sequence::Wrap(Sequence::Create(c.key))};
        unit.aimFlag = c.aiming;
        State().lookTarget = {kUntouched, kUntouched};
        Camera().UpdateFocus(0.1f);
        EXPECT_EQ(State().lookTarget.x != kUntouched, c.framed);
    }
}

TEST_F(TacticsCameraFocusTest, TheRobustMeanFeedsTheAimLookAheadAndAFailedWindowHoldsIt)
{
    Actor& unit = Unit(3, "crew");
    Activate(unit);
    unit.aimFlag = true;
    unit.aimAngle = 0.0f;
    // No preview: the aim point lies 500 units ahead of the focus point, so each sample is
    // 500 plus the bias.
    struct Case
    {
        const char* name;
        float sample;
        bool held;
        float filtered;
    };
    const Case cases[] = {
        {"5, 6, 7, 50, 8", 8.0f, false, 6.5f},
        {"5, 6, 7, 50, 60", 60.0f, true, 42.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Four samples are put in beforehand, so the single sample taken by the update completes
        // the window of five and decides the case.
        Camera().focusSamples = RollingMedian(5);
        for (float sample : {5.0f, 6.0f, 7.0f, 50.0f})
            Camera().focusSamples.Add(sample);
        // Inverts the sample formula: a bias of -492 gives the sample 8, and -440 gives 60.
        Camera().focusDistanceBias = c.sample - 500.0f;
        // With timer and hold both at zero a sample is due at once, even though the update below
        // passes no time.
        State().sampleTimer = 0.0f;
        State().sampleHold = 0.0f;
        State().stableTime = 1.0f;
        // 42 is far from the mean of 6.5, so the check tells a rewritten distance from one that
        // was held.
        State().filteredDistance = 42.0f;
        State().smoothedDistance = 6.5f;
        // A step of zero keeps the timers from running down, so the hold of 0.1 and the sample
        // interval of 0.02 can be checked at their full values.
        Camera().UpdateFocus(0.0f);
        EXPECT_FLOAT_EQ(Camera().focusSamples.samples.back(), c.sample);
        EXPECT_FLOAT_EQ(State().filteredDistance, c.filtered);
        // A window without a robust mean starts a hold of 0.1 s and sets the stable time back to
        // zero. A good window leaves both as they were.
        EXPECT_FLOAT_EQ(State().sampleHold, c.held ? 0.1f : 0.0f);
        EXPECT_FLOAT_EQ(State().stableTime, c.held ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(State().sampleTimer, 0.02f);
    }

    SCOPED_TRACE("a new aim starts the filter over and looks the whole distance ahead");
    State().resetSamples = true;
    Camera().focusDistanceBias = 0.0f;
    State().sampleTimer = 0.0f;
    State().sampleHold = 0.0f;
    Camera().UpdateFocus(0.0f);
    EXPECT_FALSE(State().resetSamples);
    // The five old samples are gone and only the new one is left. It is its own median, so the
    // smoothed distance jumps straight to 500 instead of easing up from 6.5.
    EXPECT_EQ(Camera().focusSamples.samples, std::vector<float>{500.0f});
    EXPECT_FLOAT_EQ(State().smoothedDistance, 500.0f);
    // With an empty aim table the muzzle is at the unit's feet.
    EXPECT_FLOAT_EQ(State().focusRect.Right(), unit.GetPosition().x + 500.0f);
    // Samples are taken every 0.02 s.
    Camera().UpdateFocus(0.015f);
    // The 0.02 s timer has run for 0.015 s, so 0.005 s is left and no second sample is due.
    EXPECT_EQ(Camera().focusSamples.samples.size(), 1u);
    EXPECT_NEAR(State().sampleTimer, 0.005f, 1e-6f);
}

TEST_F(TacticsCameraFocusTest, AShotInFlightFramesItsTargetOrItsPath)
{
    Actor& unit = Unit(3, "crew");
    Actor& target = Unit(10, "raiders");
    Activate(unit);
    const fpRect unitBounds = unit.GetBounds();
    const fpRect origin(0.0f, 0.0f, 1000.0f, 600.0f);
    struct Case
    {
        const char* name;
        bool withTarget;
        fpRect path;
        double slowMotionEnd;
        fpRect focus;
        bool locked;
    };
    // The origin view grown by 100 reaches from -100 to 1100 in x. The short path ends at 1050 and
    // stays within it; the long one ends at 1800 and does not.
    const fpRect shortPath(300.0f, 50.0f, 750.0f, 100.0f);
    const fpRect longPath(300.0f, 50.0f, 1500.0f, 100.0f);
    const fpRect targetArea = Grown(target.GetBounds(), 200.0f);
    // The smallest rectangle that holds both. Width and height are taken from the outer edges,
    // since adding the two widths would count an overlap twice.
    const auto joined = [](const fpRect& a, const fpRect& b) {
        const float left = std::min(a.x, b.x);
        const float top = std::min(a.y, b.y);
        return fpRect(left, top, std::max(a.Right(), b.Right()) - left, std::max(a.Bottom(), b.Bottom()) - top);
    };
    const Case cases[] = {
        {"a target: the path joins the unit", true, longPath, 0.0, joined(unitBounds, longPath), false},
        {"slow motion: the target alone", true, longPath, 5.0, targetArea, true},
        // Within the origin view grown by 100 the view where the shot left is kept.
        {"no target, a short path", false, shortPath, 0.0, joined(unitBounds, origin), false},
        {"no target, a long path", false, longPath, 0.0, joined(unitBounds, longPath), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the shot of the previous case would still be in the queue beside the new
        // one.
        world.sequenceQueue.clear();
        SequenceProjectile* shot = simulator.GetSequenceSimulator().PostProjectile();
        shot->target = c.withTarget ? target.id : Entity::ID();
        shot->pathBox = c.path;
        shot->viewBox = origin;
        // A box that no case expects, so the check at the end proves that the update wrote the
        // target's area, even in the case where the path is framed instead.
        shot->focusBox = {1.0f, 2.0f, 3.0f, 4.0f};
        shot->timeSlow = 1;
        world.timeSlowEndTime = c.slowMotionEnd;
        // Slow motion counts as running while its end lies after the step time: 5.0 is still ahead
        // of 1.0, and 0.0 is already past.
        Camera().stepTime = 1.0;
        Camera().UpdateFocus(0.1f);
        EXPECT_EQ(State().focusRect, c.focus);
        EXPECT_EQ(shot->locked, c.locked);
        EXPECT_EQ(shot->timeSlow, 0) << "the request is taken";
        if (c.withTarget) {
            EXPECT_EQ(shot->focusBox, targetArea);
        }
    }
}

TEST_F(TacticsCameraFocusTest, HurtRequestsKeepTheHighestPriority)
{
    Actor& first = Unit(2, "raiders", 20);
    Actor& second = Unit(5, "raiders", 10);
    Actor& third = Unit(8, "raiders", 30);
    Actor& killed = Unit(11, "raiders", 25);
    // A failed ASSERT leaves only this lambda. It prevents a null step from being read here, but
    // the test itself goes on with the next request.
    const auto expectFraming = [&](const Actor& unit, std::int32_t priority, float linger) {
        ASSERT_NE(Hurt(), nullptr);
        EXPECT_EQ(Hurt()->focusBox, Grown(unit.GetBounds(), 50.0f));
        // No shot is in the queue, so there is no view to keep and both rectangles are the same.
        EXPECT_EQ(Hurt()->viewBox, Hurt()->focusBox);
        EXPECT_EQ(Hurt()->priority, priority);
        EXPECT_FLOAT_EQ(Hurt()->timeLeft, linger);
    };
    Camera().RequestActorFocus(first, 0);
    expectFraming(first, 20, 0.7f);
    {
        SCOPED_TRACE("a lower priority in the same step is dropped");
        Camera().RequestActorFocus(second, 0);
        expectFraming(first, 20, 0.7f);
    }
    {
        SCOPED_TRACE("a higher one takes the step over");
        Camera().RequestActorFocus(third, 0);
        expectFraming(third, 30, 0.7f);
    }
    {
        SCOPED_TRACE("a kill adds 10 and lingers longer");
        // The kill competes with 25 + 10 = 35 and so beats the 30 in place. As a plain hit, 25
        // would have been dropped.
        Camera().RequestActorFocus(killed, 1);
        expectFraming(killed, 35, 1.3f);
    }
    // The three accepted requests rewrote one and the same step; none of them queued a second.
    EXPECT_EQ(PendingKeys(), std::vector<std::string>{"hurt"});
    {
        SCOPED_TRACE("a finished step is not reused");
        Hurt()->done = true;
        // Priority 10 would lose to the 35 of the finished step. It is accepted because a finished
        // step is no longer compared with, and a new one is posted.
        Camera().RequestActorFocus(second, 0);
        expectFraming(second, 10, 0.7f);
    }
}

TEST_F(TacticsCameraFocusTest, ObjectsWithoutPriorityAndRequestsDuringAVictoryAreIgnored)
{
    Actor& plain = Unit(2, "raiders", 0);
    Actor& framed = Unit(5, "raiders", 20);
    // The kill's bonus of 10 does not turn a priority of 0 into a valid request, so both kinds
    // leave the queue empty.
    for (const std::int32_t kind : {0, 1})
        Camera().RequestActorFocus(plain, kind);
    EXPECT_TRUE(world.sequenceQueue.empty());
    simulator.GetSequenceSimulator().PostVictory({}, "", "", "", "", "");
    // This unit has a priority and would be framed at any other time, so the victory step alone
    // accounts for the refusal.
    Camera().RequestActorFocus(framed, 1);
    EXPECT_EQ(PendingKeys(), std::vector<std::string>{"victory"});
}

TEST_F(TacticsCameraFocusTest, AKillWithABannerEndsTheHitAndTheShotAndBringsTheVictory)
{
    Actor& boss = AddUnit(6, 1, "raiders", [](ActorDefinition& d) {
        d.FocusCameraOnHitPriority = 40;
        d.KillMusic = mapped_const_string_ref::Intern("boss_down");
        d.KillBanner = mapped_const_string_ref::Intern("banner_boss");
        d.KillBannerHeader = mapped_const_string_ref::Intern("header");
        d.KillBannerText = mapped_const_string_ref::Intern("text");
    });
    SequenceSimulator& steps = simulator.GetSequenceSimulator();
    // Both steps are posted first so that the kill has something to end. The hit in between reuses
    // the waiting hurt step, which is why the keys do not change.
    steps.PostProjectile();
    steps.PostHurt();
    {
        SCOPED_TRACE("a hit is framed as any other");
        Camera().RequestActorFocus(boss, 0);
        EXPECT_EQ(PendingKeys(), (std::vector<std::string>{"projectile", "hurt"}));
    }
    Camera().RequestActorFocus(boss, 1);
    EXPECT_EQ(PendingKeys(), std::vector<std::string>{"victory"});
    // The cast gives null for any other kind of step, and the assertion below catches that before
    // the fields are read.
    const auto* victory = dynamic_cast<const SequenceVictory*>(world.sequenceQueue.back().get());
    ASSERT_NE(victory, nullptr);
    // The victory aims at the plain centre, without the height offset that raises the focus point
    // of a unit.
    EXPECT_EQ(victory->camera.to, boss.GetCenter());
    EXPECT_EQ(victory->musicName, "boss_down");
    EXPECT_EQ(victory->bannerName, "banner_boss");
    EXPECT_EQ(victory->bannerHeader, "header");
    EXPECT_EQ(victory->bannerText, "text");
    EXPECT_EQ(victory->label, "");
}

TEST_F(TacticsCameraFocusTest, AHitDuringAShotMarksItsImpactAndAnUntargetedShotKeepsItsView)
{
    Actor& victim = Unit(6, "raiders", 20);
    for (const bool targeted : {true, false}) {
        SCOPED_TRACE(targeted ? "a targeted shot" : "a shot without a target");
        world.sequenceQueue.clear();
        SequenceProjectile* shot = simulator.GetSequenceSimulator().PostProjectile();
        shot->target = targeted ? victim.id : Entity::ID();
        // Differs from the victim's grown bounds in position and size, so the check on the view
        // box can tell which of the two was used.
        shot->viewBox = {-100.0f, -50.0f, 1280.0f, 720.0f};
        Camera().RequestActorFocus(victim, 0);
        EXPECT_TRUE(shot->impact);
        ASSERT_NE(Hurt(), nullptr);
        EXPECT_EQ(Hurt()->focusBox, Grown(victim.GetBounds(), 50.0f));
        EXPECT_EQ(Hurt()->viewBox, targeted ? Hurt()->focusBox : shot->viewBox);
        // The impact mark does not finish the shot: it stays in the queue beside the hurt step.
        EXPECT_FALSE(shot->done);
    }
}

TEST_F(TacticsCameraFocusTest, AnUnfinishedHurtStepIsFramedWhileAShotIsCurrent)
{
    Actor& unit = Unit(3, "crew");
    Activate(unit);
    SequenceProjectile* shot = simulator.GetSequenceSimulator().PostProjectile();
    // The shot's own target in slow motion would give the unit's bounds grown by 200. The hurt
    // step's box has a different size, so the check shows which one wins.
    shot->target = unit.id;
    SequenceHurt* hurt = simulator.GetSequenceSimulator().PostHurt();
    hurt->focusBox = {100.0f, 100.0f, 200.0f, 100.0f};
    hurt->viewBox = {0.0f, 0.0f, 600.0f, 300.0f};
    shot->pathBox = hurt->viewBox;
    world.timeSlowEndTime = 5.0;
    Camera().stepTime = 1.0;
    Camera().UpdateFocus(0.1f);
    // The slow motion narrows the view to the hurt step's primary rectangle.
    EXPECT_EQ(State().focusRect, hurt->focusBox);
    EXPECT_TRUE(shot->locked);
}

} // namespace
} // namespace qrn::test
