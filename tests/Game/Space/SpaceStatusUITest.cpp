// The space map's status overlay over test layouts: quest pointers that live while asked for,
// their sound, the title strip's room at the top, the briefing's accept and cancel as the map's
// two callbacks, and effects of unknown names.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/Camera2D.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/PointerDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Hud/Menus/EncounterDescriptionPanel.h"
#include "Game/Hud/Menus/MissionDescriptionScreen.h"
#include "Game/Hud/Menus/MissionHeader.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/SpaceMapState.h"
#include "Game/Physics/FrameTime.h"
#include "Game/Space/SpaceStatusUI.h"
#include "Game/Space/SpaceVisualizer.h"
#include "Game/Space/SpaceWorld.h"
#include "Game/World/Pointer.h"

#include "tests/Game/DefineSupport.h"
#include "tests/Game/Hud/Menus/BriefingLayouts.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/PromptContent.h"

namespace qrn::test {
namespace {

// Builds a real overlay over the fixture's session and a world of its own, then drives it by
// direct calls and by frames. The constructor defines the pointers, a map with one mission node
// and the visible rectangle; MakeOverlay picks the briefing's kind and hooks the two callbacks to
// counters. Tests ask for pointers, run frames and read the overlay's own containers together with
// the session's sound requests. The pointer definitions live in a shared table, which is why the
// destructor clears it.
class SpaceStatusUITest : public BriefingFixture
{
protected:
    SpaceStatusUITest()
    {
        // One pointer has a sound and the other has none, so the number of sound requests tells
        // which of them asked for it.
        PointerDefinition& quest = Define<PointerDefinition>("quest_pointer");
        quest.Sound = mapped_const_string_ref::Intern("pointer_ping");
        Define<PointerDefinition>("quiet_pointer");
        session_.spaceMap.Assign("sector", {SpaceMapNode(1, "", "mission_1", fpVector2(200.0f, 200.0f))}, {});
        // The corner is away from zero, so a pointer view that ignored the camera's offset would
        // show up in the title strip test.
        world_.camera.visibleRect = fpRect(-100.0f, -50.0f, 1920.0f, 1080.0f);
    }
    ~SpaceStatusUITest() override { TableOf<PointerDefinition>().Clear(); }

    std::shared_ptr<SpaceStatusUI> MakeOverlay(bool dynamic)
    {
        // Set before the overlay is built, because whether it has a header is already settled when
        // the constructor returns.
        menus_->SpaceMapBriefingDynamic = dynamic;
        auto overlay = std::make_shared<SpaceStatusUI>(&world_, &content_.components, nullptr);
        // The callbacks hold this fixture, so an overlay must not outlive the test that made it.
        overlay->closeRequested = [this] { ++closes_; };
        overlay->interactRequested = [this] { ++interacts_; };
        return overlay;
    }

    SpaceWorld world_{&session_};
    int32_t closes_ = 0;
    int32_t interacts_ = 0;
};

TEST_F(SpaceStatusUITest, APointerNotAskedForAgainGoesAfterOneUpdateAndComesBackWithItsSound)
{
    auto overlay = MakeOverlay(true);
    overlay->ShowPointer("quest_pointer", "quest_a", fpVector2(10.0f, 20.0f));
    overlay->ShowPointer("quiet_pointer", "quest_b", fpVector2(30.0f, 40.0f));
    // Two pointers were shown but only quest_pointer names a sound, hence one request.
    ASSERT_EQ(session_.soundRequests.size(), 1u);
    EXPECT_EQ(session_.soundRequests[0].cue.str(), "pointer_ping");
    EXPECT_TRUE(session_.soundRequests[0].nonPositional);
    EXPECT_FLOAT_EQ(session_.soundRequests[0].volume, 1.0f);

    // Asked for every frame, the same pointer stays and stays quiet.
    Frames(*overlay, kStep);
    // Same key, new position: the pointer already there moves from x 10 to 11 and asks for no
    // second sound. quest_b is not asked for again and is dropped by the update that follows.
    overlay->ShowPointer("quest_pointer", "quest_a", fpVector2(11.0f, 20.0f));
    Frames(*overlay, kStep);
    ASSERT_EQ(overlay->pointers.count("quest_a"), 1u);
    EXPECT_FLOAT_EQ(overlay->pointers["quest_a"]->position.x, 11.0f);
    EXPECT_EQ(overlay->pointers.count("quest_b"), 0u);
    EXPECT_EQ(session_.soundRequests.size(), 1u);

    // Not asked for before this update: gone after it.
    Frames(*overlay, kStep);
    EXPECT_TRUE(overlay->pointers.empty());
    // The key was dropped, so this request counts as a new pointer and the sound requests go from
    // 1 to 2.
    overlay->ShowPointer("quest_pointer", "quest_a", fpVector2(11.0f, 20.0f));
    EXPECT_EQ(overlay->pointers.size(), 1u);
    EXPECT_EQ(session_.soundRequests.size(), 2u);
}

// The strip takes 40 units off the top: y goes from -50 to -10 and the height from 1080 to 1040,
// which leaves the bottom edge at 1030 in both cases.
TEST_F(SpaceStatusUITest, PointersKeepClearOfTheTitleStripWhenThereIsOne)
{
    struct Case
    {
        bool dynamic;
        bool header;
        fpRect view;
    } const cases[] = {
        {true, false, fpRect(-100.0f, -50.0f, 1920.0f, 1080.0f)},
        {false, true, fpRect(-100.0f, -10.0f, 1920.0f, 1040.0f)},
    };
    for (const Case& c : cases) {
        auto overlay = MakeOverlay(c.dynamic);
        EXPECT_EQ(overlay->header != nullptr, c.header);
        overlay->ShowPointer("quiet_pointer", "quest", fpVector2());
        // The pointer gets its view when it is shown; no frame has run yet.
        const fpRect& view = overlay->pointers.at("quest")->view;
        EXPECT_FLOAT_EQ(view.y, c.view.y) << c.dynamic;
        EXPECT_FLOAT_EQ(view.height, c.view.height) << c.dynamic;
    }
}

TEST_F(SpaceStatusUITest, TheBriefingsAcceptAndCancelReachTheMapsCallbacks)
{
    auto overlay = MakeOverlay(true);
    ASSERT_NE(overlay->briefing->bar, nullptr);
    // Entry 1 is the accept entry. Its handler is called directly, while cancel goes the whole way
    // through HandleInput.
    overlay->briefing->bar->entries[1].onActivate();
    EXPECT_EQ(interacts_, 1);
    UserInput input;
    input.GetAction("menu_cancel").Press();
    overlay->HandleInput(input);
    EXPECT_EQ(closes_, 1);

    // Callbacks the map has not set are skipped.
    overlay->closeRequested = nullptr;
    // Calling an empty std::function throws std::bad_function_call, so the overlay has to test
    // both callbacks before use. The counters staying at 1 show that neither was reached.
    overlay->interactRequested = nullptr;
    overlay->briefing->bar->entries[1].onActivate();
    // A new input object, so the second cancel is a press of its own and does not depend on what
    // the first call left behind.
    UserInput again;
    again.GetAction("menu_cancel").Press();
    overlay->HandleInput(again);
    EXPECT_EQ(interacts_, 1);
    EXPECT_EQ(closes_, 1);
}

TEST_F(SpaceStatusUITest, AnUnknownEffectOrPointerAddsNothing)
{
    auto overlay = MakeOverlay(true);
    overlay->SpawnEffect("no_such_effect", fpVector2(5.0f, 5.0f));
    EXPECT_TRUE(overlay->screenEffects.empty());
    // A quest's misspelt pointer is asked for every frame and never shown or sounded.
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_NO_THROW(overlay->ShowPointer("no_such_pointer", "quest_a", fpVector2()));
        EXPECT_TRUE(overlay->pointers.empty());
        Frames(*overlay, kStep);
    }
    // Two requests for the same unknown name leave one entry, so the set does not grow with the
    // frames.
    EXPECT_EQ(overlay->unknownPointers.size(), 1u);
    EXPECT_TRUE(session_.soundRequests.empty());
    // The failed requests do not spoil the key: quest_a still takes a pointer that is defined.
    overlay->ShowPointer("quest_pointer", "quest_a", fpVector2());
    EXPECT_EQ(overlay->pointers.size(), 1u);
}

// The map draws its nodes in perspective, which pulls a node off its plane point towards the view's
// centre; the briefing's bubble stands beside the node where it is drawn.
TEST_F(SpaceStatusUITest, TheBriefingBubbleStandsBesideItsNodeWhereTheMapDrawsIt)
{
    // The ship stands at the origin, where the node is.
    session_.spaceMap.Assign("sector", {SpaceMapNode(1, "", "mission_1", fpVector2())}, {});
    // The camera is placed well away from the node, since a node at the view's centre would not be
    // moved by the perspective and the test would prove nothing.
    Camera2D& camera = world_.camera;
    camera.viewport = fpRect(0.0f, 0.0f, 1920.0f, 1080.0f);
    camera.position = fpVector2(860.0f, 490.0f);
    // The test maps the node through camera.view further down, so the transform is brought up to
    // date after viewport and position change.
    camera.UpdateTransform();
    SpaceVisualizer visualizer(&world_, SpaceVisualizerServices{});
    session_.mapOpened.Raise();
    visualizer.Update(FrameTime{kStep, kStep, false});
    auto overlay = MakeOverlay(true);
    // Given before the frames run, so that the bubble is placed from the drawn position and not
    // from the flat one.
    overlay->briefingMap.SetVisualizer(&visualizer);
    Frames(*overlay, 0.3f);

    const EncounterDescriptionPanel& panel = overlay->briefing->GetPanel();
    ASSERT_NE(panel.frameBorder, nullptr);
    ASSERT_FALSE(panel.container->hidden);
    // The expected offsets of +100 on both axes hold for corner 0 only; with another corner the
    // numbers below would mean nothing.
    ASSERT_EQ(panel.usedCorner, 0);
    const SpaceMapNode& node = *session_.spaceMap.FindNodeById(1);
    const fpVector2 drawn = visualizer.ProjectToView(node.position, SpaceVisualizer::kNodeDepth);
    // Guards the test itself: with the two positions this far apart, a bubble placed by the flat
    // position cannot pass the 0.01 tolerance.
    ASSERT_GT((drawn - camera.view.TransformPoint(node.position)).Length(), 16.0f)
        << "the perspective moves a node this far from the centre";
    // Right of and below the node, 100 units away.
    EXPECT_NEAR(panel.frameBorder->screenRect.x, drawn.x + 100.0f, 0.01f);
    EXPECT_NEAR(panel.frameBorder->screenRect.y, drawn.y + 100.0f, 0.01f);
}

TEST_F(SpaceStatusUITest, RefreshBriefingDescribesTheShipsNodeAnew)
{
    auto overlay = MakeOverlay(false);
    // The graph is replaced after the overlay was built, so the panels have to look the node up
    // anew.
    session_.spaceMap.Assign("sector",
                             {SpaceMapNode(1, "", "mission_1", fpVector2(200.0f, 200.0f)),
                              SpaceMapNode(2, "", "", fpVector2(400.0f, 200.0f))},
                             {});
    session_.persistent->CurrentNode = 2;
    // No frame runs after this call; the refresh alone has to bring both the bubble and the header
    // to node 2.
    overlay->RefreshBriefing();
    EXPECT_EQ(overlay->briefing->GetPanel().describedNode, 2);
    EXPECT_EQ(overlay->header->GetPanel().describedNode, 2);
    // Node 2 names no mission, so the header has no icons to show for it.
    EXPECT_TRUE(overlay->header->GetPanel().icons.empty());
}

} // namespace
} // namespace qrn::test
