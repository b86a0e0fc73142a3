/*
 * Drives the HUD's strip of button prompts one frame at a time and checks what it shows, where and
 * how brightly. A frame hands over a list of hints, then runs input, then update; the strip
 * compares the list with the one it has, builds indicators when it differs and fades between the
 * two. Leaving the list out plays a game that has stopped asking for prompts, so the hold time
 * runs down. The placement tests first bring a list to full alpha and then ask for the arrangement
 * directly. The screen views and the menu definitions are process-wide, so the fixture replaces
 * them before it builds the strip and tidies up afterwards.
 */
#include "Game/Hud/ButtonsUI.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Indicator.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/World.h"

#include "tests/Game/DefineSupport.h"
#include "tests/Support/LayoutSprites.h"
#include "tests/Support/PromptContent.h"

namespace qrn {
namespace buttons_ui_test {

// Steps of a power of two, so the fades add up exactly.
constexpr float kStep = 1.0f / 64.0f;
// The strip's root and the single view share this rectangle, so layout coordinates and screen
// coordinates are the same numbers.
const fpRect kScreen(0.0f, 0.0f, 1920.0f, 1080.0f);
// Its centre is (960, 950) and its right edge 1260, the values the stack and column placements
// come down to.
const fpRect kPanel(660.0f, 900.0f, 600.0f, 100.0f);

// "UI/ui" with the strip's root over the whole design screen and, when asked, its panel.
void WriteStripLayout(const std::string& dir, bool withPanel)
{
    test::LayoutSprites layout;
    layout.AddBox("buttons_panel", kPanel.width, kPanel.height);
    std::vector<test::LayoutChild> children;
    // The strip looks for this child by name; leaving it out gives the layout for the test without
    // a panel.
    if (withPanel)
        children.push_back({"panel_buttons", "buttons_panel", fpVector2(kPanel.x, kPanel.y)});
    layout.AddBox("ui_buttons", kScreen.width, kScreen.height, children);
    layout.WriteSet(dir, "UI/ui");
}

// Takes the actions before the text, the reverse of ButtonHint::Set, because most hints here have
// no text.
ButtonHint Hint(const char* actions, const char* text = "", fpVector2 point = fpVector2(0.0f, 0.0f), float scale = 1.0f)
{
    ButtonHint hint;
    hint.Set(text, actions, scale);
    hint.position = point;
    return hint;
}

fpVector2 Centre(const fpRect& box)
{
    return fpVector2(box.x + box.width / 2, box.y + box.height / 2);
}

// Built by the same call and depth range for expected and starting projections alike, so the
// matrices can be compared for exact equality.
Matrix4 OrthographicOf(const fpRect& area)
{
    ViewProjection projection;
    ViewProjection::SetOrthographic(area, projection, Matrix4::Identity(), -kScreenDepthUnits, kScreenDepthUnits, true);
    return projection.projection;
}

// Notes the projection each quad is queued under.
class ProjectionQuads : public QuadBatch
{
public:
    ProjectionQuads() : QuadBatch(512) {}
    void AddQuad(const QuadDescription& description) override
    {
        // Noted at the moment of the add, since the projection may be switched back before the
        // batch is flushed. The quad still goes on to the real batch.
        projections.push_back(viewProjection.projection);
        QuadBatch::AddQuad(description);
    }
    std::vector<Matrix4> projections;
};

// A strip on a 1920 x 1080 view over a World of its own; prompts on an xbox pad (glyphs "A" 40 x 30,
// "X" 90 x 30; texts have no size without a font); the prompts are not placed in the world unless
// a test says so.
class ButtonsUITest : public ::testing::Test
{
protected:
    // The flag is captured by value, because the layout is written by a callback handed to
    // content_ before the body of this constructor runs.
    explicit ButtonsUITest(bool withPanel = true)
        : content_([withPanel](const std::string& dir) { WriteStripLayout(dir, withPanel); })
    {
        MenuItem::RegisterBuiltinTypes();
        // A copy of the global list, which is then cut to one view of the design size, so
        // positions do not depend on the views another test left.
        savedViews_ = GetScreenViews();
        ScreenView view;
        view.visibleArea = kScreen;
        view.virtualWidth = kScreen.width;
        view.virtualHeight = kScreen.height;
        GetScreenViews().assign(1, view);
        TableOf<MenuDefinition>().Clear();
        // The pointer goes into the definition table and holds until the table is cleared. Tests
        // change the definition through it while the strip is already running.
        menu_ = &test::Define<MenuDefinition>("default");
        menu_->ActionIndicatorWorldSpace = false;
        content_.SetDevice(DeviceKind::GamepadXbox);
        // Built last, once the widget types, the view, the menu definition and the device are in
        // place.
        strip_ = std::make_shared<ButtonsUI>(&components_);
    }
    ~ButtonsUITest() override
    {
        // The strip goes before the definitions and views it was built over.
        strip_.reset();
        TableOf<MenuDefinition>().Clear();
        GetScreenViews() = savedViews_;
    }

    ButtonsUI& Strip() { return *strip_; }
    // One frame as the HUD runs it: the game's prompts (none when the calls have stopped), input,
    // update.
    void Frame(const std::vector<ButtonHint>* hints, int32_t mode = ButtonsUI::kStackMode)
    {
        // Null means no call at all, which is not the same as an empty list: the strip keeps its
        // prompts until the hold has run out.
        if (hints != nullptr)
            strip_->SetPrompts(*hints, mode);
        strip_->HandleInput(content_.input.GetUserInput());
        strip_->Update(FrameParams{kStep, 0.0, false});
    }
    // Frames with the list until the strip shows it fully.
    void ShowFully(const std::vector<ButtonHint>& hints, int32_t mode = ButtonsUI::kStackMode)
    {
        // One frame comes before the loop, because the strip may still be fully visible with an
        // earlier list and would otherwise pass the condition at once.
        Frame(&hints, mode);
        // A swap takes at most 7 frames to fade out and 13 to fade in, so 64 is a generous limit
        // that still ends a strip that stays dark.
        for (int i = 0; i < 64 && (strip_->alpha < 1.0f || strip_->dirty); ++i)
            Frame(&hints, mode);
        // A failed ASSERT leaves just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop as well.
        ASSERT_EQ(strip_->alpha, 1.0f);
        ASSERT_EQ(strip_->indicators.size(), hints.size());
    }

    test::PromptContent content_;
    std::vector<ScreenView> savedViews_;
    MenuDefinition* menu_ = nullptr;
    // The session, the world and the components are declared in this order because each takes the
    // address of the one before.
    GameSession session_;
    World world_{&session_};
    GameUIComponents components_{content_.assets.get(), &content_.input, nullptr, nullptr, &world_, nullptr, nullptr};
    std::shared_ptr<ButtonsUI> strip_;
};

TEST_F(ButtonsUITest, TheSameListEveryFrameIsBuiltOnceAndHeldForATenthOfASecond)
{
    ASSERT_NE(Strip().panel, nullptr);
    EXPECT_EQ(Strip().world, &world_);
    const std::vector<ButtonHint> hints = {Hint("menu_accept", "accept"), Hint("menu_more", "more")};
    Frame(&hints);
    ASSERT_EQ(Strip().indicators.size(), 2u);
    // Holding the pointers keeps the old indicators alive, so a rebuilt one cannot turn up at the
    // same address and pass for the original.
    const std::shared_ptr<Indicator> first = Strip().indicators[0];
    const std::shared_ptr<Indicator> second = Strip().indicators[1];
    EXPECT_EQ(first->GetAction(), "menu_accept");
    EXPECT_EQ(first->alignment, ButtonHint::kPromptAlignment);
    EXPECT_EQ(second->text, "more");
    // Forty frames are 0.625 s, longer than both the hold and the fade in, so the list stays up
    // because of the repeated calls and not because of what was left of the first.
    for (int frame = 1; frame <= 40; ++frame) {
        // Called apart from Frame, so the flag and the refilled hold can be read before the update
        // counts the time down.
        Strip().SetPrompts(hints, ButtonsUI::kStackMode);
        EXPECT_FALSE(Strip().dirty) << frame;
        EXPECT_EQ(Strip().holdTimer, ButtonsUI::kHoldSeconds) << frame;
        Frame(nullptr);
        ASSERT_EQ(Strip().indicators.size(), 2u);
        EXPECT_EQ(Strip().indicators[0], first) << frame;
        EXPECT_EQ(Strip().indicators[1], second) << frame;
        // Fading in at 5 a second from the rebuild in the first frame.
        EXPECT_FLOAT_EQ(Strip().alpha, std::min(1.0f, frame * kStep * ButtonsUI::kFadeRate)) << frame;
        // The strip's alpha must also reach the indicators, which are what is drawn.
        EXPECT_FLOAT_EQ(first->color.a, Strip().alpha);
    }
}

TEST_F(ButtonsUITest, AHintPointMovedWithinTheToleranceKeepsThePromptsAndBeyondItFadesToTheNewList)
{
    struct Case
    {
        // One shift below and one above the strip's tolerance for an unchanged point.
        float shift;
        bool rebuilt;
    };
    for (const Case& c : {Case{0.000005f, false}, Case{0.0001f, true}}) {
        SCOPED_TRACE(c.shift);
        // Small coordinates on purpose: near 0.5 a float can still hold a shift of 0.000005, while
        // near 900 it would be rounded away and the case would test nothing.
        const fpVector2 point(0.5f, 0.25f);
        ASSERT_NO_FATAL_FAILURE(ShowFully({Hint("menu_accept", "", point)}));
        const std::shared_ptr<Indicator> shown = Strip().indicators[0];
        const std::vector<ButtonHint> moved = {Hint("menu_accept", "", point + fpVector2(c.shift, 0.0f))};
        // The mode changes along with the point. In the tolerated case the list counts as the
        // same, so the new mode is not taken over either.
        Strip().SetPrompts(moved, ButtonsUI::kColumnMode);
        EXPECT_EQ(Strip().dirty, c.rebuilt);
        if (!c.rebuilt) {
            Frame(&moved, ButtonsUI::kColumnMode);
            EXPECT_EQ(Strip().indicators[0], shown);
            EXPECT_EQ(Strip().alpha, 1.0f);
            EXPECT_EQ(Strip().layoutMode, ButtonsUI::kStackMode);
            continue;
        }
        // The old prompt fades out at 10 a second, is swapped at 0 and the new one fades in at 5.
        int steps = 0;
        // Each frame takes off 10/64 = 0.15625: after six frames 0.0625 is left and the seventh
        // reaches 0, where the swap happens.
        while (Strip().dirty) {
            Frame(&moved, ButtonsUI::kColumnMode);
            ++steps;
            ASSERT_LE(steps, 7);
            if (Strip().dirty) {
                EXPECT_FLOAT_EQ(Strip().alpha, 1.0f - steps * kStep * ButtonsUI::kSwapFadeRate);
                EXPECT_EQ(Strip().indicators[0], shown);
                // The old prompts keep their old arrangement while they fade; the new mode arrives
                // together with the new prompts.
                EXPECT_EQ(Strip().layoutMode, ButtonsUI::kStackMode);
            }
        }
        EXPECT_EQ(steps, 7); // 0.1 s from full at 1/64 s a frame
        EXPECT_EQ(Strip().alpha, 0.0f);
        ASSERT_EQ(Strip().indicators.size(), 1u);
        EXPECT_NE(Strip().indicators[0], shown);
        EXPECT_EQ(Strip().layoutMode, ButtonsUI::kColumnMode);
        EXPECT_EQ(Strip().hints[0].position, moved[0].position);
        // Twelve frames at 5/64 give 0.9375, and the thirteenth is capped at 1.
        for (int i = 1; i <= 13; ++i) {
            Frame(&moved, ButtonsUI::kColumnMode);
            EXPECT_FLOAT_EQ(Strip().alpha, std::min(1.0f, i * kStep * ButtonsUI::kFadeRate));
        }
        EXPECT_EQ(Strip().alpha, 1.0f);
    }
}

TEST_F(ButtonsUITest, WhenTheCallsStopTheStripHoldsThenFadesOutAndTheSameListComesBackAsNew)
{
    const std::vector<ButtonHint> hints = {Hint("menu_accept"), Hint("menu_more")};
    ASSERT_NO_FATAL_FAILURE(ShowFully(hints));
    const std::shared_ptr<Indicator> shown = Strip().indicators[0];
    // Fully visible while the last call's hold of 0.1 s lasts (its own frame counted).
    int full = 1;
    // Counts the frames at full alpha. The hold of 0.1 s is 6.4 frames, so the count can be off by
    // a fraction of a frame, hence the tolerance of one step below.
    for (;;) {
        Frame(nullptr);
        if (Strip().alpha < 1.0f)
            break;
        ++full;
        ASSERT_LT(full, 20);
    }
    EXPECT_NEAR(full * kStep, ButtonsUI::kHoldSeconds, kStep);
    // Then out at 5 a second, the prompts dropped at 0 and the hints kept.
    int fading = 1;
    while (!Strip().indicators.empty()) {
        ASSERT_LT(fading, 20);
        // Checked before the next frame runs, starting with the frame that ended the loop above: 1
        // - 5/64 = 0.921875.
        EXPECT_FLOAT_EQ(Strip().alpha, std::max(0.0f, 1.0f - fading * kStep * ButtonsUI::kFadeRate));
        Frame(nullptr);
        ++fading;
    }
    EXPECT_EQ(fading, 13); // 0.2 s at 1/64 s a frame
    EXPECT_EQ(Strip().alpha, 0.0f);
    EXPECT_EQ(Strip().hints.size(), 2u);

    // The list equals the kept hints, but there are no prompts on screen any more, so it has to
    // count as new or the strip would stay empty.
    Strip().SetPrompts(hints, ButtonsUI::kStackMode);
    EXPECT_TRUE(Strip().dirty);
    Frame(&hints);
    ASSERT_EQ(Strip().indicators.size(), 2u);
    EXPECT_NE(Strip().indicators[0], shown);
    // The frame before built the prompts at alpha 0; this one adds the first 5/64 = 0.078125.
    Frame(&hints);
    EXPECT_FLOAT_EQ(Strip().alpha, kStep * ButtonsUI::kFadeRate);
}

TEST_F(ButtonsUITest, WithoutTheFadeAListShowsAtOnceAndGoesWhenItsHoldRunsOut)
{
    const std::vector<ButtonHint> hints = {Hint("menu_accept")};
    Strip().SetPrompts(hints, ButtonsUI::kStackMode);
    // Switched off before the first update, so the pending list is built and shown at full alpha
    // in a single frame.
    Strip().animated = false;
    Frame(nullptr);
    ASSERT_EQ(Strip().indicators.size(), 1u);
    EXPECT_EQ(Strip().alpha, 1.0f);
    EXPECT_EQ(Strip().indicators[0]->color.a, 1.0f);
    // A caller's longer hold keeps it up, fully visible, without further calls.
    Strip().holdTimer = 0.25f;
    // Counts along with the strip's own timer: 0.25 s is exactly 16 steps of 1/64 s, with no
    // rounding in the subtraction.
    for (float left = 0.25f; left > 0.0f; left -= kStep) {
        ASSERT_EQ(Strip().indicators.size(), 1u) << left;
        EXPECT_EQ(Strip().alpha, 1.0f);
        Frame(nullptr);
    }
    // One frame beyond the sixteen; by its end the spent hold must have taken the prompt away at
    // once, with no fade.
    Frame(nullptr);
    EXPECT_TRUE(Strip().indicators.empty());
    EXPECT_EQ(Strip().alpha, 0.0f);
}

TEST_F(ButtonsUITest, TheColumnModeSpacesItsRowsEvenlyAboutThePanelCentre)
{
    // Three prompts 30 high drawn at 4/3: rows of 40.
    const float scale = 4.0f / 3.0f;
    ASSERT_NO_FATAL_FAILURE(ShowFully(
        {Hint("menu_accept", "", {}, scale), Hint("menu_more", "", {}, scale), Hint("menu_accept", "", {}, scale)},
        ButtonsUI::kColumnMode));
    // Arranged once more by hand, so the positions read below belong to the settled list.
    Strip().ArrangeIndicators();
    const fpRect panel = Strip().panel->screenRect;
    EXPECT_EQ(panel, kPanel);
    float total = ButtonsUI::kColumnGap * 2;
    for (const auto& indicator : Strip().indicators) {
        EXPECT_NEAR(indicator->GetBoundsWithText().height, 40.0f, 1e-4f);
        total += indicator->GetBoundsWithText().height;
    }
    const float centre = panel.y + panel.height / 2;
    // These are the offsets for a total of 270: three rows of 40 and two gaps of 75. The first row
    // starts half the total above the centre, and the rows follow a third of it apart, 90, which
    // is not the 115 of a row plus a gap.
    const float expected[] = {-135.0f, -45.0f, 45.0f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(Strip().indicators[i]->position.y - centre, expected[i], 1e-3f) << i;
        EXPECT_NEAR(Strip().indicators[i]->position.y, centre - total / 2 + i * total / 3, 1e-3f) << i;
        // Without texts the glyph rows end on the panel's right edge.
        EXPECT_FLOAT_EQ(Strip().indicators[i]->position.x, panel.x + panel.width);
    }
}

TEST_F(ButtonsUITest, TheStackAndPointModesCentreEachPromptOnItsPoint)
{
    const fpVector2 panelCentre = Centre(kPanel);
    const fpVector2 anchor(300.0f, 200.0f);
    // The points matter in the mode that places prompts at their hints; the other two must ignore
    // them.
    const std::vector<ButtonHint> hints = {Hint("menu_accept", "", fpVector2(100.0f, 120.0f)),
                                           Hint("menu_more", "", fpVector2(700.0f, 40.0f))};
    struct Case
    {
        int32_t mode;
        // Where each prompt's box is centred, from the earlier prompts' heights.
        fpVector2 first;
        fpVector2 second;
    };
    // Both glyphs are 30 high: a stack puts the second one row above the first.
    const Case cases[] = {
        {ButtonsUI::kStackMode, panelCentre, panelCentre - fpVector2(0.0f, 30.0f)},
        {ButtonsUI::kAtAnchorMode, anchor, anchor - fpVector2(0.0f, 30.0f)},
        {ButtonsUI::kAtHintsMode, hints[0].position, hints[1].position},
    };
    Strip().anchor = anchor;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Needed between cases: the same hints in another mode count as an unchanged list, so the
        // strip would keep its earlier mode. With no prompts left, the list is built afresh.
        Strip().DropIndicators();
        ASSERT_NO_FATAL_FAILURE(ShowFully(hints, c.mode));
        Strip().ArrangeIndicators();
        // Compares the centre of the box rather than the indicator's position, which is a point
        // that depends on the alignment. For the stack the two centres are (960, 950) and (960,
        // 920).
        const fpVector2 first = Centre(Strip().indicators[0]->GetBoundsWithText());
        const fpVector2 second = Centre(Strip().indicators[1]->GetBoundsWithText());
        EXPECT_NEAR(first.x, c.first.x, 1e-3f);
        EXPECT_NEAR(first.y, c.first.y, 1e-3f);
        EXPECT_NEAR(second.x, c.second.x, 1e-3f);
        EXPECT_NEAR(second.y, c.second.y, 1e-3f);
    }
    // The point modes leave the prompts where they are while a new list is pending.
    for (const int32_t mode : {ButtonsUI::kAtAnchorMode, ButtonsUI::kAtHintsMode}) {
        Strip().DropIndicators();
        ASSERT_NO_FATAL_FAILURE(ShowFully(hints, mode));
        const fpVector2 before = Strip().indicators[0]->position;
        Strip().anchor = anchor + fpVector2(50.0f, 50.0f);
        // The new list waits for the fade out, so the old prompt is still showing; neither the
        // moved anchor nor the new point may pull it away.
        Strip().SetPrompts({Hint("menu_accept", "", fpVector2(900.0f, 900.0f)), hints[1]}, mode);
        ASSERT_TRUE(Strip().dirty);
        Strip().ArrangeIndicators();
        EXPECT_EQ(Strip().indicators[0]->position, before) << mode;
        // Put back, so the next mode starts from the same anchor.
        Strip().anchor = anchor;
    }
}

TEST_F(ButtonsUITest, WorldSpacePromptsStackAtThePromptAnchorAndDrawThroughTheWorldCameraExceptTheColumn)
{
    // Set after the strip was built, so it must be read while the strip runs.
    menu_->ActionIndicatorWorldSpace = true;
    // Differs from the screen in origin and size, so the two projections cannot be mistaken for
    // each other.
    const fpRect worldView(-400.0f, -300.0f, 1600.0f, 900.0f);
    session_.anchorPoint = fpVector2(250.0f, 125.0f);
    session_.anchorRectangle[0] = worldView.x;
    session_.anchorRectangle[1] = worldView.y;
    session_.anchorRectangle[2] = worldView.width;
    session_.anchorRectangle[3] = worldView.height;
    // Keys without a picture on the mouse set: key frames, which queue quads.
    content_.SetDevice(DeviceKind::MouseAndKeyboard);
    const std::vector<ButtonHint> hints = {Hint("menu_back", "", fpVector2(80.0f, 60.0f)), Hint("menu_back")};
    struct Case
    {
        int32_t mode;
        bool throughWorld;
    };
    for (const Case& c : {Case{ButtonsUI::kStackMode, true}, Case{ButtonsUI::kColumnMode, false},
                          Case{ButtonsUI::kAtHintsMode, true}, Case{ButtonsUI::kAtAnchorMode, true}}) {
        SCOPED_TRACE(c.mode);
        Strip().DropIndicators();
        ASSERT_NO_FATAL_FAILURE(ShowFully(hints, c.mode));
        ProjectionQuads quads;
        // Starts the batch on the screen's projection, which the strip has to replace for the
        // world modes and restore when it is done.
        quads.viewProjection.projection = OrthographicOf(kScreen);
        RenderContext context;
        context.quadBatch = &quads;
        quads.Begin(Matrix4::Identity(), 1);
        Strip().Draw(context);
        // Guards the loop below, which would pass without checking anything if nothing had been
        // drawn.
        ASSERT_FALSE(quads.projections.empty());
        const Matrix4 wanted = OrthographicOf(c.throughWorld ? worldView : kScreen);
        for (const Matrix4& used : quads.projections)
            EXPECT_EQ(used, wanted);
        // The screen's projection is back for whatever draws next.
        EXPECT_EQ(quads.viewProjection.projection, OrthographicOf(kScreen));
        // In world space the stack stands on the session's anchor point, (250, 125), instead of
        // the panel's centre.
        if (c.mode == ButtonsUI::kStackMode) {
            const fpVector2 first = Centre(Strip().indicators[0]->GetBoundsWithText());
            EXPECT_NEAR(first.x, session_.anchorPoint.x, 1e-3f);
            EXPECT_NEAR(first.y, session_.anchorPoint.y, 1e-3f);
        }
        quads.Flush();
    }
}

// The same fixture over a layout whose root has no panel child.
class ButtonsUIWithoutPanelTest : public ButtonsUITest
{
protected:
    ButtonsUIWithoutPanelTest() : ButtonsUITest(false) {}
};

TEST_F(ButtonsUIWithoutPanelTest, EveryPromptIsIgnored)
{
    EXPECT_EQ(Strip().panel, nullptr);
    const std::vector<ButtonHint> hints = {Hint("menu_accept", "accept")};
    // Ten frames are 0.156 s, longer than a hold, so even a prompt that appeared late would be
    // noticed.
    for (int i = 0; i < 10; ++i)
        Frame(&hints);
    // The list is turned away when it is handed over: it is not stored, marks nothing as pending
    // and starts no hold.
    EXPECT_TRUE(Strip().hints.empty());
    EXPECT_TRUE(Strip().indicators.empty());
    EXPECT_FALSE(Strip().dirty);
    EXPECT_LE(Strip().holdTimer, 0.0f);
    EXPECT_EQ(Strip().alpha, 0.0f);
}

} // namespace buttons_ui_test
} // namespace qrn
