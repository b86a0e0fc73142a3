// The camera controller against a small owner: key and stick panning with its easing and axis
// snap, dragging through a melting resistance, momentum, edge scrolling and its conditions, the
// hand-back to the automatic camera and the screen settings it follows.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Presentation/Camera/CameraController.h"
#include "Game/Presentation/Camera/CameraOwner.h"
#include "tests/Game/DefineSupport.h"

namespace qrn {
namespace camera_controller_test {

// Default time step of the tests. Loop counts depend on it: sixty steps make one second, which is
// how the easing, glide and grace times below are counted.
constexpr float kStep = 1.0f / 60.0f;
// Speed of the pan easing: the controller's acceleration 4 times 1.7, pan units per second.
constexpr float kEaseRate = 6.8f;

// What a controller moves, kept in plain fields.
class FakeOwner : public CameraOwner
{
public:
    fpVector2 GetLookPoint() const override { return look; }
    void SetLookPoint(const fpVector2& point) override { look = point; }
    bool GetUserControl() const override { return userControl; }
    void SetUserControl(bool on) override { userControl = on; }
    void SetUserPanning(bool on) override { userPanning = on; }
    float GetScale() const override { return scale; }
    fpRect GetViewport() const override { return viewport; }
    void SetViewOffset(const fpVector2& offset) override { viewOffset = offset; }

    // Away from the origin, so expected positions read as 1000 minus or plus a movement. Table
    // tests assign a new FakeOwner per case, which resets the look point, flags, scale and view
    // offset together while the controller keeps pointing at the same object.
    fpVector2 look{1000.0f, 500.0f};
    bool userControl = false;
    bool userPanning = false;
    float scale = 1.0f;
    fpRect viewport{0.0f, 0.0f, 1280.0f, 720.0f};
    // A shift of the view on top of the look point. It shows a press that is leaned on but has not
    // yet become a drag, so tests check it apart from look.
    fpVector2 viewOffset;
};

// Sets up a state in which edge scrolling is allowed: mouse and keyboard, windowed, the mouse kept
// inside and the menu's switch on. Tests change the menu, settings or input first and then call
// Make, because the controller reads menu and settings when it is built.
class CameraControllerTest : public ::testing::Test
{
protected:
    CameraControllerTest()
    {
        // The table outlives a single fixture, so it is emptied here and again in the destructor;
        // otherwise a menu left by another test could be picked up.
        TableOf<MenuDefinition>().Clear();
        menu = &test::Define<MenuDefinition>("default");
        menu->MouseEdgeScrolling = true;
        menu->CameraPanAcceleration = false;
        Declare("Screen.Fullscreen", 0);
        Declare("Screen.KeepMouseInsideWindowed", 1);
        Declare("Screen.KeepMouseInsideFullscreen", 1);
        Declare("Game.Unrelated", 0);
        input.deviceKind = DeviceKind::MouseAndKeyboard;
    }
    ~CameraControllerTest() override { TableOf<MenuDefinition>().Clear(); }

    void Declare(const std::string& name, int value)
    {
        settings.Declare(name, "", Variant(value), SettingPersistence::Temporary, SettingVisibility::Internal);
    }

    // Made after the fixture has set the menu and the settings, as the owner makes it.
    CameraController& Make()
    {
        // The new controller is built before the old one is destroyed, so a reference from an
        // earlier Make dangles after this line. Loops therefore take a fresh reference in each
        // round.
        controller = std::make_unique<CameraController>(owner);
        // At 100 units per second a full pan of 1 moves the look point 100 * dt: 10 units in a
        // step of 0.1 s, about 1.67 in a default step.
        controller->panSpeed = 100.0f;
        controller->mouseControl = true;
        return *controller;
    }

    void Key(const char* name)
    {
        ActionState& action = input.GetAction(name);
        // DigitalHeld is what marks the input as a key; the controller then pans at 0.9 per axis
        // and eases.
        action.bits |= ActionState::Down | ActionState::DigitalHeld;
        action.value = 1.0f;
    }
    void Stick(const char* name, float value)
    {
        ActionState& action = input.GetAction(name);
        // Without DigitalHeld the value counts as an analogue deflection. The name gives the
        // direction, so values are passed as positive amounts, also for left and up.
        action.bits &= ~ActionState::DigitalHeld;
        action.value = value;
    }
    // Drops the stored actions altogether, so neither a held bit nor a stick value survives into
    // the next case.
    void ReleaseKeys() { input.actions.clear(); }

    // The pointer as the input layer fills it for one step.
    void Pointer(float x, float y, bool down, bool pressed = false, bool drag = false, bool active = true)
    {
        // The fields stay as set until the next call. A press is meant for a single step, so tests
        // call this again without the pressed flag before stepping on.
        input.pointerX = x;
        input.pointerY = y;
        input.pointerDown = down;
        input.pointerPressed = pressed;
        input.dragging = drag;
        input.pointerActive = active;
    }

    // One step in the owner's order.
    void Step(float dt = kStep)
    {
        // Pan input comes first because it writes panInput anew; the mouse may then put an edge
        // scroll there if nothing else pans. Update consumes the result, so it has to run last.
        controller->HandlePanInput(input);
        if (controller->mouseControl)
            controller->HandleMouse(input);
        controller->Update(dt);
    }

    // Members are destroyed in reverse order, so the controller goes first, while the settings it
    // listens to and the owner it moves still exist.
    SettingsHandler settings;
    MenuDefinition* menu = nullptr;
    FakeOwner owner;
    UserInput input;
    std::unique_ptr<CameraController> controller;
};

// ---- Pan input ----

TEST_F(CameraControllerTest, KeysPanAtNineTenthsAndSticksAreNormalisedOnlyWhenLongerThanOne)
{
    struct Case
    {
        const char* what;
        bool keys;
        float right, left, down, up;
        fpVector2 expected;
        bool digital;
    };
    // The key pan of (0.9, 0.9) has length 1.27 and is left so, while the stick's (1, 1) of length
    // 1.41 is cut to length 1. The stick at (0.3, -0.4) has length 0.5 and stays as it is.
    const Case cases[] = {
        {"keys right and down", true, 1, 0, 1, 0, {0.9f, 0.9f}, true},
        {"keys left and up", true, 0, 1, 0, 1, {-0.9f, -0.9f}, true},
        {"opposite keys cancel", true, 1, 1, 0, 0, {0.0f, 0.0f}, true},
        {"stick (1, 1)", false, 1, 0, 1, 0, {0.70710678f, 0.70710678f}, false},
        {"stick (0.3, -0.4) is kept", false, 0.3f, 0, 0, 0.4f, {0.3f, -0.4f}, false},
        {"stick (-1, 0) is kept", false, 0, 1, 0, 0, {-1.0f, 0.0f}, false},
    };
    CameraController& c = Make();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ReleaseKeys();
        const char* names[] = {"camera_right", "camera_left", "camera_down", "camera_up"};
        const float values[] = {test.right, test.left, test.down, test.up};
        for (int i = 0; i < 4; ++i) {
            // An idle direction goes in as a stick at zero, so in the key cases the digital flag
            // can come only from the keys really pressed.
            if (values[i] == 0.0f)
                Stick(names[i], 0.0f);
            else if (test.keys)
                Key(names[i]);
            else
                Stick(names[i], values[i]);
        }
        c.HandlePanInput(input);
        EXPECT_NEAR(c.panInput.x, test.expected.x, 1e-5f);
        EXPECT_NEAR(c.panInput.y, test.expected.y, 1e-5f);
        // Opposite keys sum to zero but still count as digital input: the flag tells which kind of
        // input is held, not whether there is a pan.
        EXPECT_EQ(c.digitalPan, test.digital);
        // Keys ease in; a stick is followed at once; no input eases the pan out.
        EXPECT_EQ(c.easePan, test.digital || test.expected.IsZero());
    }
}

TEST_F(CameraControllerTest, UnknownActionsGiveNoPan)
{
    CameraController& c = Make();
    // A held key whose name is not one of the four pan directions must set neither the pan nor the
    // digital flag.
    input.GetAction("camera_zoom_in").bits |= ActionState::DigitalHeld;
    c.HandlePanInput(input);
    EXPECT_TRUE(c.panInput.IsZero());
    EXPECT_FALSE(c.digitalPan);
}

TEST_F(CameraControllerTest, KeyPanReachesItsSpeedFromRestAfterAboutAFifthOfASecond)
{
    CameraController& c = Make();
    Key("camera_right");
    Key("camera_down");
    // |(0.9, 0.9)| / 6.8 = 0.187 s: the twelfth step of 1/60 s is the first to arrive.
    for (int i = 0; i < 11; ++i)
        Step();
    // Eleven steps cover 11 * 6.8 / 60 = 1.247 of the 1.273 needed, which is about 0.88 on each
    // axis.
    EXPECT_LT(c.smoothedPan.x, 0.9f);
    EXPECT_NEAR(c.smoothedPan.x, c.smoothedPan.y, 1e-6f) << "the easing goes straight at the input";
    EXPECT_NEAR(c.smoothedPan.Length(), 11.0f * kEaseRate * kStep, 1e-4f);
    // Only 0.026 is left while a step may cover 0.113. The pan has to stop at the target instead
    // of overshooting, hence the exact values that follow.
    Step();
    EXPECT_FLOAT_EQ(c.smoothedPan.x, 0.9f);
    EXPECT_FLOAT_EQ(c.smoothedPan.y, 0.9f);
    EXPECT_TRUE(owner.userControl);
    EXPECT_TRUE(owner.userPanning);

    // At full speed each step moves the look point by the pan times the speed.
    const fpVector2 before = owner.look;
    Step();
    // 0.9 * 100 / 60 gives 1.5 units per step on each axis.
    EXPECT_NEAR(owner.look.x - before.x, 0.9f * 100.0f * kStep, 1e-3f);
    EXPECT_NEAR(owner.look.y - before.y, 0.9f * 100.0f * kStep, 1e-3f);
}

TEST_F(CameraControllerTest, TurningAgainstTheCurrentPanEasesFasterTheSharperTheTurn)
{
    struct Case
    {
        const char* what;
        fpVector2 from;
        const char* key;
        const char* secondKey;
        float speedUp;
    };
    // The rate grows by 1 - 2.5 * dot of the old pan and the change.
    const Case cases[] = {
        {"reversal", {0.9f, 0.0f}, "camera_left", nullptr, 3.5f},
        {"right angle", {0.9f, 0.0f}, "camera_down", nullptr, 1.0f + 2.5f * 0.70710678f},
        {"same direction", {0.45f, 0.0f}, "camera_right", nullptr, 1.0f},
        {"diagonal to straight", {0.9f, 0.9f}, "camera_right", nullptr, 1.0f + 2.5f * 0.70710678f},
        {"straight to diagonal", {0.9f, 0.0f}, "camera_right", "camera_down", 1.0f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        CameraController& c = Make();
        ReleaseKeys();
        // Set by hand to start from an exact pan. Each target is far enough away that the step is
        // not cut short: the reversal covers 0.397 of a distance of 1.8.
        c.smoothedPan = test.from;
        Key(test.key);
        if (test.secondKey != nullptr)
            Key(test.secondKey);
        Step();
        const fpVector2 moved = c.smoothedPan - test.from;
        // Divides the distance covered by that of a plain step, 6.8 / 60 = 0.113, which leaves
        // just the speed-up.
        EXPECT_NEAR(moved.Length() / (kEaseRate * kStep), test.speedUp, 1e-3f);
    }
}

TEST_F(CameraControllerTest, LettingGoOfTheKeysEasesOutAndDropsOnlyThePanningFlag)
{
    CameraController& c = Make();
    Key("camera_right");
    // Twenty steps are ample: 0.9 / 6.8 = 0.13 s, so the pan is at full speed after eight.
    for (int i = 0; i < 20; ++i)
        Step();
    ReleaseKeys();
    Step();
    // Even at the 3.5-fold rate of a reversal one step takes off only 0.4 of the 0.9, so some pan
    // must be left.
    EXPECT_GT(c.smoothedPan.x, 0.0f) << "the pan glides out";
    EXPECT_TRUE(owner.userPanning);
    for (int i = 0; i < 20; ++i)
        Step();
    EXPECT_TRUE(c.smoothedPan.IsZero());
    EXPECT_FALSE(owner.userPanning);
    EXPECT_TRUE(owner.userControl) << "the user keeps the camera until the automatic camera takes it";
}

TEST_F(CameraControllerTest, WithoutEasingAStickMovesTheLookPointAtOnce)
{
    CameraController& c = Make();
    Stick("camera_left", 0.5f);
    Step(0.1f);
    EXPECT_FLOAT_EQ(owner.look.x, 1000.0f - 0.5f * 100.0f * 0.1f);
    EXPECT_FLOAT_EQ(owner.look.y, 500.0f);
    // The stick's pan goes straight to the look point and leaves the eased value alone, so no
    // glide follows when the stick is released.
    EXPECT_TRUE(c.smoothedPan.IsZero());
    EXPECT_TRUE(owner.userControl);
}

// ---- Axis snap ----

TEST_F(CameraControllerTest, AxisSnapPullsAWeakAxisTowardsZeroByHowClearlyTheOtherLeans)
{
    struct Case
    {
        fpVector2 in;
        fpVector2 out;
    };
    // An axis below 0.3 is scaled by its size over 0.3: 0.15 alone becomes 0.15 * 0.5 = 0.075. The
    // other axis leaning past 0.3 pulls it down further, to 0.0625 at 0.4 and 0.0375 at 0.9. An
    // axis of 0.3 or more is kept, and signs are preserved.
    const Case cases[] = {
        {{0.15f, 0.9f}, {0.0375f, 0.9f}},
        {{0.15f, 0.4f}, {0.0625f, 0.4f}},
        {{-0.9f, -0.15f}, {-0.9f, -0.0375f}},
        // Neither leans past 0.3: both only shrink by their own weakness.
        {{0.15f, 0.25f}, {0.075f, 0.25f * 0.25f / 0.3f}},
        {{0.0f, 0.6f}, {0.0f, 0.6f}},
        {{0.5f, -0.3f}, {0.5f, -0.3f}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << test.in.x << ", " << test.in.y << ")");
        const fpVector2 out = ApplyAxisSnap(test.in);
        EXPECT_NEAR(out.x, test.out.x, 1e-6f);
        EXPECT_NEAR(out.y, test.out.y, 1e-6f);
    }
}

TEST_F(CameraControllerTest, TheAxisSnapShapesThePanOnlyWhenSwitchedOn)
{
    for (const bool snap : {false, true}) {
        SCOPED_TRACE(snap ? "snap" : "no snap");
        // Starting at the origin makes the look point equal to the movement: pan times 100 units
        // per second times 0.1 s, which is the factor 10 in the checks.
        owner.look = fpVector2(0.0f, 0.0f);
        CameraController& c = Make();
        c.axisSnap = snap;
        ReleaseKeys();
        Stick("camera_right", 0.15f);
        Stick("camera_down", 0.9f);
        Step(0.1f);
        EXPECT_NEAR(owner.look.x, (snap ? 0.0375f : 0.15f) * 10.0f, 1e-4f);
        EXPECT_NEAR(owner.look.y, 0.9f * 10.0f, 1e-4f);
    }
}

// ---- Dragging ----

TEST_F(CameraControllerTest, AHeldPressBreaksThroughWhenTheMeltingResistanceFallsBelowItsOffset)
{
    // Resistance R 100 melting at D 50 per second: R * (1 - t^2) with t rising by D / R per second,
    // gone after R / D = 2 s.
    struct Case
    {
        float offset;
        int stillSteps;
    };
    // 100 * (1 - (0.05 n)^2) falls to 60 at n = 12.65, to below 1 at n = 19.9.
    const Case cases[] = {{60.0f, 12}, {1.0f, 19}, {150.0f, 0}};
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::Message() << "offset " << test.offset);
        owner = FakeOwner();
        CameraController& c = Make();
        // With steps of 0.1 s, t grows by 0.1 * 50 / 100 = 0.05 per step. After 12 steps the
        // resistance is 64 and still holds an offset of 60; after 13 it is 57.75 and gives way. An
        // offset of 150 exceeds the full 100 and breaks through on the first step.
        c.resistance = 100.0f;
        c.resistanceDecay = 50.0f;
        c.dragMode = 1;
        Pointer(500.0f, 300.0f, true, true);
        // A step of no length registers the press without melting any resistance, so the count of
        // still steps starts with the offset in place.
        Step(0.0f);
        Pointer(500.0f + test.offset, 300.0f, true, false, true);
        for (int i = 0; i < test.stillSteps; ++i) {
            Step(0.1f);
            ASSERT_FALSE(c.dragging) << "step " << i + 1;
            EXPECT_EQ(owner.look, fpVector2(1000.0f, 500.0f));
            EXPECT_FALSE(owner.userControl);
        }
        Step(0.1f);
        EXPECT_TRUE(c.dragging);
        EXPECT_TRUE(owner.userControl);
        EXPECT_LT(owner.look.x, 1000.0f) << "the world follows the pointer to the right";
    }
}

TEST_F(CameraControllerTest, ALeanedOnPressShowsItsOffsetInTheViewAndSpringsBackWhenLetGo)
{
    CameraController& c = Make();
    // The pointer moves by (40, -30), a length of 50. That is below the resistance, so the press
    // stays a lean and neither moves the look point nor takes control.
    c.resistance = 100.0f;
    owner.scale = 2.0f;
    Pointer(500.0f, 300.0f, true, true);
    Step();
    Pointer(540.0f, 270.0f, true);
    Step();
    EXPECT_EQ(owner.viewOffset, fpVector2(-20.0f, 15.0f)) << "(press - pointer) / scale";
    EXPECT_EQ(owner.look, fpVector2(1000.0f, 500.0f));
    EXPECT_FALSE(owner.userControl);

    Pointer(540.0f, 270.0f, false);
    Step();
    // A thousandth is left after one second, so one step keeps about 0.89 of the offset.
    const float decay = std::pow(0.001f, kStep);
    EXPECT_NEAR(owner.viewOffset.x, -20.0f * decay, 1e-4f);
    EXPECT_NEAR(owner.viewOffset.y, 15.0f * decay, 1e-4f);
    // Five seconds of this decay alone would leave a factor of 1e-15 and not zero, so the offset
    // has to be set to zero once it is small.
    for (int i = 0; i < 300; ++i)
        Step();
    EXPECT_TRUE(owner.viewOffset.IsZero()) << "the offset comes to rest exactly";
    EXPECT_EQ(owner.look, fpVector2(1000.0f, 500.0f));
}

TEST_F(CameraControllerTest, WithoutResistanceAStillPressKeepsTheAutomaticCameraAndAMoveDrags)
{
    CameraController& c = Make();
    Pointer(500.0f, 300.0f, true, true);
    for (int i = 0; i < 5; ++i) {
        Step();
        Pointer(500.0f, 300.0f, true);
    }
    EXPECT_FALSE(c.dragging);
    EXPECT_FALSE(owner.userControl) << "a click is not a drag";
    // The melting time advances by decay / resistance. With a resistance of zero that must not
    // turn into infinity or NaN, even over several steps of holding still.
    EXPECT_TRUE(std::isfinite(c.resistanceTime));

    Pointer(490.0f, 300.0f, true);
    Step();
    EXPECT_TRUE(c.dragging);
    EXPECT_TRUE(owner.userControl);
    // The look point moves against the pointer: 10 to the left gives 10 to the right, so the world
    // appears to stick to the pointer.
    EXPECT_FLOAT_EQ(owner.look.x, 1010.0f);
}

TEST_F(CameraControllerTest, ADragAppliesItsOffsetInWorldUnitsScaledByTheMenuFactor)
{
    struct Case
    {
        bool acceleration;
        float scale;
        float expectedX;
    };
    // The pointer moves 60 to the right: the look point goes left by 60 * factor / scale.
    const Case cases[] = {{false, 1.0f, 940.0f}, {false, 2.0f, 970.0f}, {true, 1.0f, 928.0f}, {true, 2.0f, 964.0f}};
    // With acceleration the factor is 1.2, so 60 becomes 72 world units at scale 1 and 36 at scale
    // 2.
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::Message() << "acceleration " << test.acceleration << " scale " << test.scale);
        // Set before Make, since the drag factor is already expected right after construction.
        menu->CameraPanAcceleration = test.acceleration;
        owner = FakeOwner();
        owner.scale = test.scale;
        CameraController& c = Make();
        EXPECT_FLOAT_EQ(c.dragFactor, test.acceleration ? 1.2f : 1.0f);
        Pointer(500.0f, 300.0f, true, true);
        Step();
        Pointer(560.0f, 300.0f, true, false, true);
        Step();
        EXPECT_FLOAT_EQ(owner.look.x, test.expectedX);
        EXPECT_FLOAT_EQ(owner.look.y, 500.0f);
        // The offset of a real drag is in the look point; showing it in the view offset as well
        // would count it twice.
        EXPECT_TRUE(owner.viewOffset.IsZero());
    }
}

TEST_F(CameraControllerTest, TheAbsorbedPartOfADragEasesInAfterTheBreakthrough)
{
    CameraController& c = Make();
    c.dragMode = 1;
    // Without decay the threshold stays at 50, so the offset of 80 breaks through in its first
    // step.
    c.resistance = 50.0f;
    c.resistanceDecay = 0.0f;
    Pointer(500.0f, 300.0f, true, true);
    Step();
    Pointer(580.0f, 300.0f, true, false, true);
    Step();
    ASSERT_TRUE(c.dragging);
    // What the resistance held back is kept apart and fed in gradually, so the view does not jump
    // by 80 units at the breakthrough.
    EXPECT_EQ(c.absorbedOffset, fpVector2(-80.0f, 0.0f));
    // A hundredth of the rest remains after one second, so a step brings in about 7.4 percent: 5.9
    // of the 80 units at first, 11.4 after two steps.
    const float share = 1.0f - std::pow(0.01f, kStep);
    EXPECT_NEAR(owner.look.x, 1000.0f - 80.0f * share, 1e-3f);

    // The next step anchors the press again at the pointer; motion from there adds directly.
    Pointer(600.0f, 300.0f, true, false, true);
    Step();
    EXPECT_TRUE(c.dragOffset.IsZero());
    const float eased = 80.0f * (1.0f - (1.0f - share) * (1.0f - share));
    EXPECT_NEAR(owner.look.x, 1000.0f - eased, 1e-3f);
    Pointer(620.0f, 300.0f, true, false, true);
    // After ten seconds the absorbed 80 are as good as fully in, and the 20 moved since the new
    // anchor add to them. The 20 units between 580 and 600 went into moving the anchor and do not
    // show.
    for (int i = 0; i < 600; ++i)
        Step();
    EXPECT_NEAR(owner.look.x, 1000.0f - 80.0f - 20.0f, 1e-2f);
}

TEST_F(CameraControllerTest, AfterADragTheLookPointGlidesOnAndTheViewStaysPut)
{
    CameraController& c = Make();
    Pointer(500.0f, 300.0f, true, true);
    Step();
    for (int i = 1; i <= 5; ++i) {
        Pointer(500.0f + 10.0f * static_cast<float>(i), 300.0f, true, false, true);
        Step();
    }
    EXPECT_FLOAT_EQ(owner.look.x, 950.0f);
    // Momentum is the look point's movement in the last step, in units per step and not per
    // second.
    EXPECT_EQ(c.momentum, fpVector2(-10.0f, 0.0f));

    Pointer(550.0f, 300.0f, false);
    Step();
    EXPECT_FLOAT_EQ(owner.look.x, 940.0f) << "the last step's motion carries on";
    EXPECT_TRUE(owner.viewOffset.IsZero()) << "the drag's offset is in the look point already";
    float last = owner.look.x;
    // The release step moved the full 10, so the first step of the loop must already move less.
    float lastMove = 10.0f;
    int steps = 0;
    for (; steps < 600; ++steps) {
        Step();
        const float move = last - owner.look.x;
        EXPECT_TRUE(owner.viewOffset.IsZero());
        // The loop ends when the momentum is exactly zero, and that step must not move the look
        // point either.
        if (c.momentum.IsZero()) {
            EXPECT_EQ(move, 0.0f);
            break;
        }
        EXPECT_GT(move, 0.0f);
        EXPECT_LT(move, lastMove);
        last = owner.look.x;
        lastMove = move;
    }
    EXPECT_LT(steps, 60) << "the glide stops within a second";
    Step();
    EXPECT_EQ(owner.look.x, last);
}

TEST_F(CameraControllerTest, TheGlideEndsWhenTheAutomaticCameraTakesOver)
{
    CameraController& c = Make();
    Pointer(500.0f, 300.0f, true, true);
    Step();
    Pointer(520.0f, 300.0f, true, false, true);
    Step();
    Pointer(520.0f, 300.0f, false);
    // Stands for the automatic camera taking control in the same step as the release. The momentum
    // of the 20-unit drag must be dropped, or the two would pull at the look point together.
    owner.userControl = false;
    const fpVector2 before = owner.look;
    Step();
    EXPECT_FALSE(c.dragging);
    EXPECT_TRUE(c.momentum.IsZero());
    EXPECT_EQ(owner.look, before);
}

TEST_F(CameraControllerTest, APressCatchesAGlide)
{
    // Both drag modes are run, since a press that starts during a glide has to stop it whichever
    // way the offset is applied afterwards.
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "drag mode " << mode);
        owner = FakeOwner();
        CameraController& c = Make();
        c.dragMode = mode;
        Pointer(500.0f, 300.0f, true, true);
        Step();
        Pointer(540.0f, 300.0f, true, false, true);
        Step();
        Pointer(540.0f, 300.0f, false);
        Step();
        ASSERT_FALSE(c.momentum.IsZero());
        const fpVector2 caught = owner.look;
        Pointer(540.0f, 300.0f, true, true);
        for (int i = 0; i < 10; ++i) {
            Step();
            // Clears the pressed flag after the first step; the remaining nine steps are a still
            // hold and must not let the glide resume.
            Pointer(540.0f, 300.0f, true);
            EXPECT_EQ(owner.look, caught);
        }
        // Unlike a press from rest, this one comes while the user already has the camera, so
        // control stays with the user although nothing is dragged.
        EXPECT_TRUE(owner.userControl);
    }
}

// ---- Edge scrolling ----

struct EdgeCase
{
    const char* what;
    DeviceKind device;
    bool fullscreen;
    bool keepWindowed;
    bool keepFullscreen;
    bool edgeScrollingMenu;
    bool keyPan;
    bool held;
    bool scrolls;
};

TEST_F(CameraControllerTest, EdgeScrollingNeedsTheMouseAndKeyboardAMouseKeptInsideAndNoOtherPan)
{
    const EdgeCase cases[] = {
        {"windowed, kept inside", DeviceKind::MouseAndKeyboard, false, true, false, true, false, false, true},
        {"fullscreen, kept inside", DeviceKind::MouseAndKeyboard, true, false, true, true, false, false, true},
        {"windowed, only fullscreen keeps", DeviceKind::MouseAndKeyboard, false, false, true, true, false, false,
         false},
        {"fullscreen, only windowed keeps", DeviceKind::MouseAndKeyboard, true, true, false, true, false, false, false},
        {"menu without edge scrolling", DeviceKind::MouseAndKeyboard, false, true, true, false, false, false, false},
        {"gamepad", DeviceKind::GamepadXbox, false, true, true, true, false, false, false},
        {"touchscreen", DeviceKind::Touchscreen, false, true, true, true, false, false, false},
        {"keys pan", DeviceKind::MouseAndKeyboard, false, true, true, true, true, false, false},
        {"button held", DeviceKind::MouseAndKeyboard, false, true, true, true, false, true, false},
    };
    for (const EdgeCase& test : cases) {
        SCOPED_TRACE(test.what);
        // The menu's switch is set before the settings and before Make, because it is read
        // together with the screen settings and a change to it alone goes unnoticed.
        menu->MouseEdgeScrolling = test.edgeScrollingMenu;
        settings.SetValue("Screen.Fullscreen", Variant(test.fullscreen ? 1 : 0));
        settings.SetValue("Screen.KeepMouseInsideWindowed", Variant(test.keepWindowed ? 1 : 0));
        settings.SetValue("Screen.KeepMouseInsideFullscreen", Variant(test.keepFullscreen ? 1 : 0));
        owner = FakeOwner();
        CameraController& c = Make();
        // The held case moves the pointer by 639. The high resistance keeps that a lean, so a drag
        // cannot move the look point and blur the check.
        c.resistance = 1000.0f;
        ReleaseKeys();
        input.deviceKind = test.device;
        Pointer(640.0f, 360.0f, test.held, test.held);
        // Lets the controller see the pointer in the middle first; only then does the jump to the
        // edge count as a move.
        Step();
        if (test.keyPan)
            Key("camera_up");
        // The pointer moves onto the left edge.
        Pointer(1.0f, 360.0f, test.held);
        // The two handlers are called without Update so that the pan they produce can be checked
        // before it is consumed.
        c.HandlePanInput(input);
        c.HandleMouse(input);
        if (test.scrolls) {
            EXPECT_EQ(c.panInput, fpVector2(-1.0f, 0.0f));
            EXPECT_TRUE(c.easePan);
            EXPECT_TRUE(c.mouseMoved);
            // A pointer move renews the grace time to half a second.
            EXPECT_FLOAT_EQ(c.graceTimer, 0.5f);
        } else {
            EXPECT_FLOAT_EQ(c.panInput.x, 0.0f);
            EXPECT_FALSE(c.mouseMoved);
        }
        const fpVector2 before = owner.look;
        c.Update(kStep);
        // The key case pans upwards, so x stays put there as well; a leftward movement can come
        // only from the edge.
        EXPECT_EQ(owner.look.x < before.x, test.scrolls);
    }
}

TEST_F(CameraControllerTest, EachEdgeOfTheViewportScrollsItsWay)
{
    struct Case
    {
        fpVector2 pointer;
        fpVector2 pan;
    };
    // The viewport starts at (100, 50): the edges are 2 units deep on its own sides.
    const Case cases[] = {
        {{101.5f, 300.0f}, {-1.0f, 0.0f}}, {{1378.5f, 300.0f}, {1.0f, 0.0f}}, {{600.0f, 51.0f}, {0.0f, -1.0f}},
        {{600.0f, 768.5f}, {0.0f, 1.0f}},  {{100.0f, 50.0f}, {-1.0f, -1.0f}}, {{1380.0f, 770.0f}, {1.0f, 1.0f}},
        {{102.0f, 300.0f}, {0.0f, 0.0f}},  {{600.0f, 400.0f}, {0.0f, 0.0f}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << test.pointer.x << ", " << test.pointer.y << ")");
        owner = FakeOwner();
        owner.viewport = fpRect(100.0f, 50.0f, 1280.0f, 720.0f);
        CameraController& c = Make();
        // Starts each case in the middle of the viewport, so that moving to the tested point
        // counts as a move.
        Pointer(700.0f, 400.0f, false);
        Step();
        Pointer(test.pointer.x, test.pointer.y, false);
        c.HandlePanInput(input);
        c.HandleMouse(input);
        EXPECT_EQ(c.panInput, test.pan);
        EXPECT_EQ(c.mouseMoved, !test.pan.IsZero());
    }
}

TEST_F(CameraControllerTest, APointerRestingAtTheEdgeScrollsOnButNotAfterAKeyPanUntilItMoves)
{
    CameraController& c = Make();
    // The first pointer seen is where the pointer was: it has not moved.
    Pointer(1.0f, 360.0f, false, false, false, false);
    Step();
    EXPECT_EQ(owner.look, fpVector2(1000.0f, 500.0f));
    // A move along the edge is enough to arm the scrolling; the pointer need not arrive from
    // inside.
    Pointer(1.0f, 300.0f, false);
    Step();
    EXPECT_LT(owner.look.x, 1000.0f);
    // Armed: resting at the edge keeps scrolling, without renewing the grace time.
    Pointer(1.0f, 300.0f, false, false, false, false);
    // One second outlasts the grace time of 0.5 s, which shows that the scrolling does not depend
    // on that timer. At about 100 units per second the limit of 30 leaves plenty of room.
    for (int i = 0; i < 60; ++i)
        Step();
    EXPECT_FLOAT_EQ(c.graceTimer, 0.0f);
    const float afterRest = owner.look.x;
    EXPECT_LT(afterRest, 1000.0f - 30.0f);

    Key("camera_down");
    // A single step of key panning disarms the edge. The sixty steps after the release let the
    // remaining pan ease out before the position is compared.
    Step();
    ReleaseKeys();
    for (int i = 0; i < 60; ++i)
        Step();
    const float settled = owner.look.x;
    Step();
    EXPECT_FLOAT_EQ(owner.look.x, settled) << "the resting pointer waits for a move";
    // Moving by one unit while staying on the edge arms it again.
    Pointer(1.0f, 301.0f, false);
    Step();
    Step();
    EXPECT_LT(owner.look.x, settled);
}

// ---- Handing back ----

TEST_F(CameraControllerTest, EndingTheOverrideStopsAnEdgeScrollAndReleasesAHeldDrag)
{
    CameraController& c = Make();
    Pointer(600.0f, 300.0f, false);
    Step();
    Pointer(1.0f, 300.0f, false);
    for (int i = 0; i < 10; ++i)
        Step();
    ASSERT_TRUE(owner.userControl);
    ASSERT_FALSE(c.smoothedPan.IsZero());
    c.EndOverride();
    EXPECT_FALSE(owner.userControl);
    EXPECT_FALSE(owner.userPanning);
    EXPECT_TRUE(c.smoothedPan.IsZero());
    EXPECT_FALSE(c.mouseMoved);
    EXPECT_TRUE(c.mouseControl);
    const fpVector2 handedBack = owner.look;
    // The pointer is still on the edge, but the ended override cleared mouseMoved, so this step
    // must not take the camera back.
    Step();
    EXPECT_EQ(owner.look, handedBack) << "the pointer at the edge must move again";
    EXPECT_FALSE(owner.userControl);

    Pointer(600.0f, 300.0f, true, true);
    Step();
    Pointer(650.0f, 300.0f, true, false, true);
    Step();
    ASSERT_TRUE(c.mouseHeld);
    c.EndOverride();
    EXPECT_FALSE(c.mouseHeld);
    const fpVector2 released = owner.look;
    // The button is still down and the pointer still moves. Without a new press this must not
    // start another drag.
    Pointer(700.0f, 300.0f, true, false, true);
    Step();
    EXPECT_EQ(owner.look, released) << "the drag ended with the override";
    EXPECT_TRUE(owner.viewOffset.IsZero()) << "the ended drag's offset is in the look point already";
}

TEST_F(CameraControllerTest, EndingTheOverrideWithoutMouseControlClearsOnlyTheOwnersFlags)
{
    CameraController& c = Make();
    // With mouse control off the mouse state and the eased pan belong to nobody here, so ending
    // the override has to leave them untouched and only clear the owner's two flags.
    c.mouseControl = false;
    c.mouseMoved = true;
    c.smoothedPan = fpVector2(0.5f, 0.0f);
    owner.userControl = true;
    owner.userPanning = true;
    c.EndOverride();
    EXPECT_FALSE(owner.userControl);
    EXPECT_FALSE(owner.userPanning);
    EXPECT_TRUE(c.mouseMoved);
    EXPECT_EQ(c.smoothedPan, fpVector2(0.5f, 0.0f));
}

// ---- Screen settings ----

TEST_F(CameraControllerTest, AChangedScreenSettingIsReadAtOnceAndOthersAreNot)
{
    CameraController& c = Make();
    EXPECT_FALSE(c.fullscreen);
    EXPECT_TRUE(c.keepMouseWindowed);
    EXPECT_TRUE(c.keepMouseFullscreen);
    settings.SetValue("Screen.Fullscreen", Variant(1));
    // No step runs in between: the change reaches the controller inside SetValue.
    EXPECT_TRUE(c.fullscreen);
    settings.SetValue("Screen.KeepMouseInsideFullscreen", Variant(0));
    EXPECT_FALSE(c.keepMouseFullscreen);

    // The menu's switch is read with them: a change elsewhere does not reread.
    menu->MouseEdgeScrolling = false;
    settings.SetValue("Game.Unrelated", Variant(1));
    EXPECT_TRUE(c.keepMouseWindowed);
    // The setting is turned on, yet both flags become false: this change triggers the reading,
    // which also takes in the menu's switch, and that rules out keeping the mouse for either
    // screen mode.
    settings.SetValue("Screen.KeepMouseInsideFullscreen", Variant(1));
    EXPECT_FALSE(c.keepMouseWindowed);
    EXPECT_FALSE(c.keepMouseFullscreen);
}

TEST_F(CameraControllerTest, AGoneControllerNoLongerListensWhileAnotherStillDoes)
{
    CameraController& kept = Make();
    auto gone = std::make_unique<CameraController>(owner);
    // Destruction must remove this controller's own subscription and leave that of the other one
    // in place.
    gone.reset();
    // The gone controller's subscription would reach freed memory here.
    settings.SetValue("Screen.Fullscreen", Variant(1));
    EXPECT_TRUE(kept.fullscreen);
}

TEST_F(CameraControllerTest, WithoutAMenuDefinitionADragIsPlainAndTheEdgeDoesNotScroll)
{
    // Undoes the menu made by the fixture, so the controller is built without one and has to fall
    // back to defaults.
    TableOf<MenuDefinition>().Clear();
    CameraController& c = Make();
    EXPECT_FLOAT_EQ(c.dragFactor, 1.0f);
    // Both settings are on in the fixture, but without a menu edge scrolling counts as switched
    // off.
    EXPECT_FALSE(c.keepMouseWindowed);
    EXPECT_FALSE(c.keepMouseFullscreen);
    EXPECT_FLOAT_EQ(c.panAcceleration, 4.0f);
    // A position no real pointer has stands for none seen yet, so the first pointer is not
    // mistaken for a move.
    EXPECT_EQ(c.prevPointer, fpVector2(1e10f, 1e10f));
    Pointer(600.0f, 300.0f, false);
    Step();
    Pointer(1.0f, 300.0f, false);
    Step();
    EXPECT_EQ(owner.look, fpVector2(1000.0f, 500.0f));
}

} // namespace camera_controller_test
} // namespace qrn
