/*
 * Checks how a slider takes its track from a sprite shape, how direction actions and pointer
 * presses change its value, and where its knob ends up. The fixture describes four sprites, loads
 * them once per test, and builds sliders from them on demand. Each test then sets public fields or
 * hands the slider a prepared input, and reads back its fields, the return value and the list of
 * reported values. That list belongs to the fixture, so a loop that checks it has to empty it for
 * every case.
 */
#include "Framework/Code/Common/UI/Slider.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"

#include "tests/Support/LayoutSprites.h"

namespace qrn {
namespace slider_test {

// Sliders of 200 x 40 placed at (100, 50): "hslider" with a range from (10, 20) to (190, 20) and
// a 20 x 20 "knob", "vslider" with a vertical range, "dslider" a diagonal one, "bare" none.
class SliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sprites_.AddBox("knobbox", 20, 20);
        // The definition returned by AddBox is used up within this statement, before the next
        // AddBox adds another one.
        AddRange(sprites_.AddBox("hslider", 200, 40, {{"knob", "knobbox", {0, 10}}}), {10, 20, 190, 20});
        AddRange(sprites_.AddBox("vslider", 200, 40), {100, 0, 100, 40});
        AddRange(sprites_.AddBox("dslider", 200, 40), {0, 0, 40, 40});
        sprites_.AddBox("bare", 200, 40);
        manager_ = sprites_.Load();
    }
    // Appends a shape named "range" with a single default keyframe. The points are x, y pairs in
    // the sprite's own coordinates: {10, 20, 190, 20} on a sprite placed at (100, 50) gives a
    // track from (110, 70) to (290, 70).
    static void AddRange(SpriteDefinition& definition, std::vector<float> points)
    {
        SpriteShape& range = definition.shapes.emplace_back();
        range.name = "range";
        range.points = std::move(points);
        range.keyframes.push_back(SpriteKeyframe());
    }
    // Every call creates a new sprite and a new slider, so cases do not inherit a value or a grab
    // from each other. The callback captures the fixture, so a slider must not be used after its
    // test has ended.
    std::shared_ptr<Slider> Make(const char* symbol)
    {
        MenuItemDescription description;
        description.Parse("slider_x");
        auto slider = std::make_shared<Slider>(&components_, nullptr, description,
                                               SpriteRef(manager_->CreateSpriteAt(symbol, fpVector2(100, 50))));
        slider->onValueChanged = [this](float v) { reported.push_back(v); };
        return slider;
    }
    static UserInput Action(const char* name)
    {
        UserInput input;
        input.GetAction(name).Press();
        return input;
    }
    // Starts with dragging set, because the press test checks that the slider clears it; from
    // false that check would prove nothing.
    static UserInput Press(float x, float y)
    {
        UserInput input;
        input.pointerX = x;
        input.pointerY = y;
        input.pointerDown = true;
        input.pointerPressed = true;
        input.dragging = true;
        return input;
    }

    test::LayoutSprites sprites_;
    std::shared_ptr<SpriteManager> manager_;
    // Make passes its address to each slider, so it has to outlive the sliders held by the test
    // bodies.
    MenuComponents components_{nullptr, nullptr, nullptr, nullptr, "", ""};
    std::vector<float> reported;
};

TEST_F(SliderTest, RangeShapeGivesTrackAndOrientation)
{
    struct Case
    {
        const char* symbol;
        fpVector2 start, end;
        SliderOrientation orientation;
    };
    // The vertical points {100, 0, 100, 40} become (200, 50) to (200, 90). A diagonal range still
    // gives a track, but no orientation.
    const Case cases[] = {
        {"hslider", {110, 70}, {290, 70}, SliderOrientation::Horizontal},
        {"vslider", {200, 50}, {200, 90}, SliderOrientation::Vertical},
        {"dslider", {100, 50}, {140, 90}, SliderOrientation::None},
        {"bare", {0, 0}, {0, 0}, SliderOrientation::None},
    };
    for (const Case& c : cases) {
        const std::shared_ptr<Slider> slider = Make(c.symbol);
        EXPECT_EQ(slider->trackStart, c.start) << c.symbol;
        EXPECT_EQ(slider->trackEnd, c.end) << c.symbol;
        EXPECT_EQ(slider->orientation, c.orientation) << c.symbol;
        EXPECT_EQ(slider->value, 0.0f) << c.symbol;
    }
}

// One step is a tenth of the track, whatever its length: 0.5 goes to 0.4 or 0.6. A step past an
// end is cut off there, so 0.05 - 0.1 gives 0 and 0.95 + 0.1 gives 1.
TEST_F(SliderTest, GrabModeStepsByTheDirectionsAndClampsAtTheEnds)
{
    struct Case
    {
        const char* symbol;
        bool grabbed;
        float start;
        const char* action;
        float value;
        bool reported;
        bool used;
    };
    const Case cases[] = {
        {"hslider", true, 0.5f, "menu_left", 0.4f, true, true},
        {"hslider", true, 0.5f, "menu_right", 0.6f, true, true},
        {"hslider", true, 0.05f, "menu_left", 0.0f, true, true},
        {"hslider", true, 0.95f, "menu_right", 1.0f, true, true},
        // At the end the step is used but changes nothing.
        {"hslider", true, 1.0f, "menu_right", 1.0f, false, true},
        // The other axis does not step.
        {"hslider", true, 0.5f, "menu_down", 0.5f, false, false},
        {"vslider", true, 0.5f, "menu_down", 0.6f, true, true},
        {"vslider", true, 0.5f, "menu_up", 0.4f, true, true},
        {"dslider", true, 0.5f, "menu_left", 0.5f, false, false},
        // Outside grab mode the directions are not the slider's.
        {"hslider", false, 0.5f, "menu_left", 0.5f, false, false},
    };
    for (const Case& c : cases) {
        reported.clear();
        const std::shared_ptr<Slider> slider = Make(c.symbol);
        // Assigning the field does not call onValueChanged, so whatever lands in the list comes
        // from HandleInput.
        slider->value = c.start;
        slider->toggled = c.grabbed;
        UserInput input = Action(c.action);
        EXPECT_EQ(slider->HandleInput(input), c.used) << c.symbol << " " << c.action << " " << c.start;
        // Adding or subtracting 0.1 in floats rounds, hence a tolerance instead of equality.
        EXPECT_NEAR(slider->value, c.value, 1e-6f) << c.symbol << " " << c.action << " " << c.start;
        EXPECT_EQ(reported.size(), c.reported ? 1u : 0u) << c.symbol << " " << c.action << " " << c.start;
    }
}

TEST_F(SliderTest, ActivationTogglesGrabAndCancelOrLosingFocusLeavesIt)
{
    const std::shared_ptr<Slider> slider = Make("hslider");
    slider->OnActivate();
    EXPECT_TRUE(slider->toggled);
    UserInput cancel = Action("menu_cancel");
    EXPECT_TRUE(slider->HandleInput(cancel));
    EXPECT_FALSE(slider->toggled);
    // Cancel has ended the first grab, so a second one is needed to show that losing focus ends it
    // too.
    slider->OnActivate();
    slider->OnFocus();
    slider->OnUnfocus();
    EXPECT_FALSE(slider->toggled);
    EXPECT_FALSE(slider->focused);
}

TEST_F(SliderTest, PressJumpsToThePointersProjectionOnTheTrack)
{
    struct Case
    {
        float x;
        float value;
    };
    // The track runs from x 110 to 290; the slider from 100 to 300.
    const Case cases[] = {{105.0f, 0.0f}, {200.0f, 0.5f}, {155.0f, 0.25f}, {295.0f, 1.0f}};
    for (const Case& c : cases) {
        reported.clear();
        const std::shared_ptr<Slider> slider = Make("hslider");
        // A y of 60 is inside the item, which spans 50 to 90, but 10 above the track at 70. For x
        // 155 the value is (155 - 110) / 180 = 0.25; for 105 it would be negative and is held at
        // 0.
        UserInput input = Press(c.x, 60.0f);
        EXPECT_TRUE(slider->HandleInput(input)) << c.x;
        EXPECT_TRUE(slider->pressed) << c.x;
        EXPECT_FLOAT_EQ(slider->value, c.value) << c.x;
        // An enclosing scroll area must not take the press for a drag.
        EXPECT_FALSE(input.dragging) << c.x;
        // A new slider already stands at 0, so the press that lands on 0 changes nothing and is
        // not reported.
        EXPECT_EQ(reported, c.value == 0.0f ? std::vector<float>{} : std::vector<float>{c.value}) << c.x;
    }

    // Without a range the track is the point (0, 0): a press sets 0.
    const std::shared_ptr<Slider> bare = Make("bare");
    // Starts away from 0 so that the 0 checked below can only come from the press.
    bare->value = 0.7f;
    UserInput input = Press(200.0f, 60.0f);
    bare->HandleInput(input);
    EXPECT_EQ(bare->value, 0.0f);
}

TEST_F(SliderTest, PointerModeDropsFocusOnceThePointerLetsGo)
{
    const std::shared_ptr<Slider> slider = Make("hslider");
    slider->pointerMode = true;
    slider->OnFocus();
    slider->toggled = true;
    UserInput away;
    // Left of the slider, whose left edge is at x 100, and with no press set.
    away.pointerX = 10.0f;
    slider->HandleInput(away);
    EXPECT_FALSE(slider->focused);
    EXPECT_FALSE(slider->toggled);
}

TEST_F(SliderTest, KnobIsCentredOnTheValuesPointOfTheTrack)
{
    const std::shared_ptr<Slider> slider = Make("hslider");
    ASSERT_NE(slider->knob, nullptr);
    FrameParams params;
    params.step = 0.1f;
    struct Case
    {
        float value;
        float centreX;
    };
    // The centre moves linearly along the track: 110 + 0.5 * 180 = 200. With a knob 20 wide its
    // left edge is then at 190, so placing the corner on the point would fail.
    for (const Case& c : {Case{0.5f, 200.0f}, Case{0.0f, 110.0f}, Case{1.0f, 290.0f}}) {
        slider->value = c.value;
        slider->Update(params);
        const fpRect& knob = slider->knob->screenRect;
        EXPECT_FLOAT_EQ(knob.x + knob.width * 0.5f, c.centreX) << c.value;
        EXPECT_FLOAT_EQ(knob.y + knob.height * 0.5f, 70.0f) << c.value;
        EXPECT_EQ(knob.width, 20.0f);
    }
}

} // namespace slider_test
} // namespace qrn
