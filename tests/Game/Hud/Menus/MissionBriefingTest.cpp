// The mission briefing over test layouts shaped like the game's: what it says of a mission, a
// shop and an empty node, its mark row, its accept prompt, the bubble's hover, shrinking and
// corners, and its silence during a conversation.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Definitions/Mission/SpaceLocationDefinition.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Hud/Menus/BriefingMap.h"
#include "Game/Hud/Menus/EncounterDescriptionPanel.h"
#include "Game/Hud/Menus/MissionDescriptionScreen.h"
#include "Game/Hud/Menus/MissionHeader.h"
#include "Game/Hud/Menus/MissionInfoIcon.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/SpaceMapState.h"
#include "Game/Rules/LocalizedText.h"

#include "tests/Game/DefineSupport.h"
#include "tests/Game/Hud/Menus/BriefingLayouts.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/PromptContent.h"

namespace qrn::test {
namespace {

// A map whose camera shows map units as screen units, shifted sideways by `cameraLag` (a camera
// still easing after the ship); nodes are picked within the distance.
class FakeMap final : public BriefingMap
{
public:
    bool TourRunning() const override { return tour; }
    bool CameraDetached() const override { return detached; }
    int32_t CameraMotion() const override { return 0; }
    bool HoldInteraction() const override { return false; }
    bool IsBusy() const override { return false; }
    bool ShipMoving() const override { return moving; }
    fpVector2 ShipPosition() const override { return ship; }
    const fpMatrix4& CameraView() const override { return view; }
    const fpMatrix4& CameraInverseView() const override { return inverseView; }
    // Goes through the view matrix, so a node appears shifted left by the lag: with a lag of 350,
    // the node at x 600 is seen at x 250.
    fpVector2 NodeOnScreen(const SpaceMapNode& node) const override { return view.TransformPoint(node.position); }
    // Takes a point in map units, not screen units, so a caller has to bring a pointer through the
    // inverse view first. Squared distances are compared, which spares the root, and a node
    // exactly at maxDistance still counts. Where several nodes are in reach the first in the list
    // wins, not the nearest; -1 means none.
    int32_t FindNodeAt(const fpVector2& point, float maxDistance) const override
    {
        for (const SpaceMapNode& node : nodes->GetNodes()) {
            const float dx = node.position.x - point.x;
            const float dy = node.position.y - point.y;
            if (dx * dx + dy * dy <= maxDistance * maxDistance)
                return node.id;
        }
        return -1;
    }

    // Must be set before the first pick, since FindNodeAt follows it unchecked. The fixture points
    // it at the session's map.
    const SpaceMapState* nodes = nullptr;
    fpVector2 ship;
    fpMatrix4 view;
    fpMatrix4 inverseView;
    bool tour = false;
    bool detached = false;
    bool moving = false;

    // Writes the sideways shift into both matrices with opposite signs. They have to change
    // together to stay inverses of one another, or drawing and picking would disagree about where
    // a node is.
    void SetCameraLag(float lag)
    {
        view.m[12] = -lag;
        inverseView.m[12] = lag;
    }
};

class MissionBriefingTest : public BriefingFixture
{
protected:
    MissionBriefingTest()
    {
        // The bar is given a character limit although its briefing must show no marks, so the
        // empty row in the bar test comes from the mission type and not from a missing crew size.
        EncounterDefinition& bar = Define<EncounterDefinition>("bar_1");
        bar.MissionType = MissionType::Bar;
        bar.LocalizedNameId = mapped_const_string_ref::Intern("bar_1_name");
        bar.LocalizedDescId = mapped_const_string_ref::Intern("bar_1_desc");
        bar.CharacterLimit = 2;
        SpaceLocationDefinition& post = Define<SpaceLocationDefinition>("post");
        post.LocalizedNameId = mapped_const_string_ref::Intern("post_name");
        post.LocalizedDescId = mapped_const_string_ref::Intern("post_desc");

        // Two points of reputation to earn become the two star marks at the head of the row.
        session_.persistent->Encounters["mission_1"].ReputationAvailable = 2;
        // One node for each kind of briefing: 1 has a mission, 2 a bar, 3 neither encounter nor
        // location, 4 a location alone. They lie at least 400 apart, so a pointer near one is
        // clearly away from the others.
        session_.spaceMap.Assign("sector",
                                 {SpaceMapNode(1, "", "mission_1", fpVector2(200.0f, 200.0f)),
                                  SpaceMapNode(2, "", "bar_1", fpVector2(600.0f, 200.0f)),
                                  SpaceMapNode(3, "", "", fpVector2(1000.0f, 200.0f)),
                                  SpaceMapNode(4, "post", "", fpVector2(1800.0f, 1000.0f))},
                                 {});
        // The session belongs to the base fixture, so it outlives map_ and this pointer stays good
        // for the map's whole life.
        map_.nodes = &session_.spaceMap;
        map_.ship = fpVector2(200.0f, 200.0f);
    }
    // The location table is filled by this fixture, so it is emptied here; otherwise "post" would
    // still be defined for the next test.
    ~MissionBriefingTest() override { TableOf<SpaceLocationDefinition>().Clear(); }

    void SetDynamic(bool on) { menus_->SpaceMapBriefingDynamic = on; }

    std::shared_ptr<MissionDescriptionScreen> MapBriefing()
    {
        // The screen gets plain pointers to the session, the components and the map, and its
        // callbacks capture the fixture. The tests keep it in a local, so it is gone before any of
        // them.
        auto screen = std::make_shared<MissionDescriptionScreen>(&session_, &content_.components,
                                                                 MissionDescriptionScreen::kMapMode, &map_);
        screen->cancelCallback = [this] { ++cancels_; };
        screen->acceptCallback = [this] { ++accepts_; };
        return screen;
    }

    static void PointAt(MissionDescriptionScreen& screen, float x, float y)
    {
        // Sends one input with nothing pressed, just a mouse position. To imitate a moving pointer
        // a test calls this twice with different places, the first one away from the nodes.
        UserInput input;
        input.deviceKind = DeviceKind::MouseAndKeyboard;
        input.pointerX = x;
        input.pointerY = y;
        screen.HandleInput(input);
    }

    static std::vector<std::string> MarkNames(const EncounterDescriptionPanel& panel)
    {
        std::vector<std::string> names;
        for (const EncounterDescriptionPanel::Icon& entry : panel.icons)
            names.emplace_back(entry.icon->GetSprite() != nullptr ? entry.icon->GetSprite()->GetName() : "<none>");
        return names;
    }

    // A missing label gives a text that matches no expectation, so the check fails with a readable
    // message instead of following a null pointer.
    static std::string TextOf(const Label* label) { return label != nullptr ? label->BuildText() : "<no label>"; }

    FakeMap map_;
    int32_t cancels_ = 0;
    int32_t accepts_ = 0;
};

TEST_F(MissionBriefingTest, MissionNodeShowsTitleTextMarksAndStartPrompt)
{
    SetDynamic(false);
    auto header = std::make_shared<MissionHeader>(&session_, nullptr, &content_.components);
    auto screen = MapBriefing();
    EXPECT_EQ(TextOf(header->headerLabel), "First Boarding");
    EXPECT_FLOAT_EQ(header->headerHeight, 40.0f);
    EXPECT_EQ(TextOf(screen->GetPanel().descriptionLabel), "Take the freighter.");
    // Two stars (none earned), one crew mark per place, one chest (not found).
    EXPECT_EQ(MarkNames(header->GetPanel()), (std::vector<std::string>{"mission_stars", "mission_stars", "summary_crew",
                                                                       "summary_crew", "summary_chest"}));
    // No star has been earned and no chest found in this record, and the crew marks are not lit
    // either, so the whole row stays frozen.
    for (const EncounterDescriptionPanel::Icon& entry : header->GetPanel().icons)
        EXPECT_EQ(entry.icon->GetLabel(), MissionInfoIcon::kFrozen);
    // These two asserts guard the entries[1] lookups below, which would otherwise read past the
    // end if the prompt were missing.
    ASSERT_NE(screen->bar, nullptr);
    ASSERT_EQ(screen->bar->entries.size(), 2u);
    EXPECT_EQ(screen->bar->entries[1].actionName, "menu_accept");
    EXPECT_EQ(Localize(screen->bar->entries[1].textKey), "Start mission");
    EXPECT_FALSE(screen->bar->entries[1].hidden);
    // Calls the entry's own handler without any input, which shows that it is wired to
    // acceptCallback.
    screen->bar->entries[1].onActivate();
    EXPECT_EQ(accepts_, 1);
}

TEST_F(MissionBriefingTest, EarnedStarsAreLitAndTheRowIsSpacedByTheScale)
{
    SetDynamic(false);
    session_.persistent->Encounters["mission_1"].ReputationEarned = 1;
    // Set before the header is made: no frame runs between the header's construction and the
    // checks, so the row's offsets are already fixed by then.
    menus_->MissionIconSpacingScale = 1.0f;
    auto header = std::make_shared<MissionHeader>(&session_, nullptr, &content_.components);
    const std::vector<EncounterDescriptionPanel::Icon>& icons = header->GetPanel().icons;
    ASSERT_EQ(icons.size(), 5u);
    // Stars count down: the last one made is star 0, the one earned.
    EXPECT_EQ(icons[0].icon->GetLabel(), MissionInfoIcon::kFrozen);
    EXPECT_EQ(icons[1].icon->GetLabel(), MissionInfoIcon::kIdle);
    // The gaps are 54 from star to star, 73 from star to crew, 45 from crew to crew and 83 from
    // crew to chest, so the row is wider where the kind of mark changes.
    const std::vector<float> offsets = {0.0f, 54.0f, 127.0f, 172.0f, 255.0f};
    for (size_t i = 0; i < offsets.size(); ++i)
        EXPECT_FLOAT_EQ(icons[i].x, offsets[i]) << i;
}

// A chest is lit once its master-loot index is among the record's collected ones; an index past
// the encounter's list counts for nothing.
TEST_F(MissionBriefingTest, AFoundChestIsLit)
{
    SetDynamic(false);
    EncounterProgress& record = session_.persistent->Encounters["mission_1"];
    // Index 7 lies past the mission's master loot, so on its own it must leave the chest frozen.
    record.ShopIndicesBought = {7};
    auto unlit = std::make_shared<MissionHeader>(&session_, nullptr, &content_.components);
    ASSERT_EQ(MarkNames(unlit->GetPanel()).back(), "summary_chest");
    EXPECT_EQ(unlit->GetPanel().icons.back().icon->GetLabel(), MissionInfoIcon::kFrozen);
    // Index 0 is in the list and lights the chest; the stray 7 beside it must not get in the way.
    // A new header is made because the first one was built from the old record.
    record.ShopIndicesBought = {0, 7};
    auto lit = std::make_shared<MissionHeader>(&session_, nullptr, &content_.components);
    ASSERT_EQ(MarkNames(lit->GetPanel()).back(), "summary_chest");
    EXPECT_EQ(lit->GetPanel().icons.back().icon->GetLabel(), MissionInfoIcon::kIdle);
    // Runs over all marks but the last, the chest. Writing i + 1 < size instead of subtracting
    // from the unsigned size keeps the loop from running wild on an empty row.
    for (size_t i = 0; i + 1 < lit->GetPanel().icons.size(); ++i)
        EXPECT_EQ(lit->GetPanel().icons[i].icon->GetLabel(), MissionInfoIcon::kFrozen) << i;
}

TEST_F(MissionBriefingTest, ABarHasNoMarksOffersTheShopAndItsBubbleShrinks)
{
    SetDynamic(true);
    auto screen = MapBriefing();
    EncounterDescriptionPanel& panel = screen->GetPanel();
    ASSERT_NE(panel.frameBorder, nullptr);
    ASSERT_NE(panel.iconPanel, nullptr);
    // Taken while the mark row is showing; these are the full sizes that the shrunken and the
    // restored bubble are measured against.
    const float missionHeight = panel.frameBorder->layoutRect.height;
    const float missionDivider = panel.lowerDivider->layoutRect.y;
    EXPECT_EQ(panel.icons.size(), 5u);
    EXPECT_FALSE(panel.iconPanel->hidden);

    session_.persistent->CurrentNode = 2;
    // Changing CurrentNode alone does not redraw the panel here, so the test asks for the rebuild
    // itself.
    panel.Rebuild(nullptr);
    EXPECT_TRUE(panel.icons.empty());
    EXPECT_TRUE(panel.iconPanel->hidden);
    EXPECT_EQ(TextOf(panel.headerLabel), "The Bar");
    EXPECT_EQ(Localize(screen->bar->entries[1].textKey), "Open shop");
    // The hidden mark panel's height comes off the frame; the divider stays where it was.
    EXPECT_FLOAT_EQ(panel.frameBorder->layoutRect.height, missionHeight - panel.iconPanel->layoutRect.height);
    EXPECT_FLOAT_EQ(panel.lowerDivider->layoutRect.y, missionDivider);

    // Back on the mission the bubble regains its size.
    session_.persistent->CurrentNode = 1;
    // Had the height been taken off the current frame without being given back, the bubble would
    // stay short after a visit to the bar; the same height as at first rules that out.
    panel.Rebuild(nullptr);
    EXPECT_FALSE(panel.iconPanel->hidden);
    EXPECT_FLOAT_EQ(panel.frameBorder->layoutRect.height, missionHeight);
    EXPECT_FLOAT_EQ(panel.lowerDivider->layoutRect.y, missionDivider);
}

TEST_F(MissionBriefingTest, ANodeWithoutEncounterOrLocationSaysItIsEmptyAndOffersNothing)
{
    SetDynamic(true);
    auto screen = MapBriefing();
    EncounterDescriptionPanel& panel = screen->GetPanel();
    session_.persistent->CurrentNode = 3;
    panel.Rebuild(nullptr);
    EXPECT_EQ(TextOf(panel.descriptionLabel), "Open space.");
    // The title of the node before stays.
    EXPECT_EQ(TextOf(panel.headerLabel), "First Boarding");
    // The entry is hidden, not removed, so index 1 remains valid and the prompt can return at a
    // node that has something to offer.
    EXPECT_TRUE(screen->bar->entries[1].hidden);

    // A location without an encounter gives its own name and text.
    session_.persistent->CurrentNode = 4;
    panel.Rebuild(nullptr);
    EXPECT_EQ(TextOf(panel.headerLabel), "Old Post");
    EXPECT_EQ(TextOf(panel.descriptionLabel), "A quiet post.");
}

TEST_F(MissionBriefingTest, AHoverOfHalfASecondSwitchesTheBubbleToThatNode)
{
    SetDynamic(true);
    auto screen = MapBriefing();
    EncounterDescriptionPanel& panel = screen->GetPanel();
    // Gives the pointer a starting place about 255 units from the nearest node, so the next call
    // counts as a move onto the bar's node, some 11 units from its centre.
    PointAt(*screen, 20.0f, 20.0f);
    PointAt(*screen, 605.0f, 190.0f);
    // The hovered node is set by the input itself, before any frame has run. describedNode follows
    // later, as the frames count the delay.
    EXPECT_EQ(panel.hoveredNode, 2);
    // Just short of the half second, so the ship's node must still be the one described.
    Frames(*screen, 0.45f);
    EXPECT_EQ(panel.describedNode, 1);
    EXPECT_EQ(TextOf(panel.headerLabel), "First Boarding");
    // Past the delay the ship's bubble fades out, then shows the hovered node.
    Frames(*screen, 0.5f);
    EXPECT_EQ(panel.describedNode, 2);
    EXPECT_EQ(TextOf(panel.headerLabel), "The Bar");
    // The prompt belongs to the ship's node: a hovered node offers nothing new.
    EXPECT_EQ(Localize(screen->bar->entries[1].textKey), "Start mission");

    // Off the node, the bubble returns to the ship's node once the timer is below -1 s.
    PointAt(*screen, 1400.0f, 700.0f);
    EXPECT_EQ(panel.hoveredNode, -1);
    // The pointer has been off the node for 0.9 s, less than the wait of 1 s, so the bubble still
    // shows the bar. The next 0.5 s bring it to 1.4 s, which covers the wait and the change back.
    Frames(*screen, 0.9f);
    EXPECT_EQ(panel.describedNode, 2);
    Frames(*screen, 0.5f);
    EXPECT_EQ(panel.describedNode, 1);
}

// The ship has come to its node, but the camera still eases after it. A pointer moved during the
// travel and resting since is not picked against the moving map: it would name the node sliding
// by and keep it. Once the map stands still, the node under the pointer is hovered: here the
// ship's own, so its briefing stays.
TEST_F(MissionBriefingTest, ARestingPointerIsPickedOnlyOnceTheMapStandsStill)
{
    SetDynamic(true);
    auto screen = MapBriefing();
    EncounterDescriptionPanel& panel = screen->GetPanel();
    const fpVector2 resting(250.0f, 200.0f);
    PointAt(*screen, 20.0f, 20.0f);
    map_.moving = true;
    // The pointer at x 250 now stands for map x 250 + 350 = 600, exactly on the bar's node. A pick
    // made while the ship moves would therefore hit it, so -1 shows that none was made.
    map_.SetCameraLag(350.0f);
    PointAt(*screen, resting.x, resting.y);
    EXPECT_EQ(panel.hoveredNode, -1);
    map_.moving = false;
    // The lag shrinks by a tenth a frame; under the pointer the map passes over the bar's node.
    bool barHovered = false;
    // On the first pass the pointer stands for map x 565, just 35 from the bar's node. That is
    // nearer than the 50 at which the ship's node is picked at the end, so a pick made here would
    // find the bar.
    for (float lag = 315.0f; lag > 0.5f; lag *= 0.9f) {
        map_.SetCameraLag(lag);
        PointAt(*screen, resting.x, resting.y);
        // Gathers the result over all passes, because a hover lasting a single frame would no
        // longer be visible once the loop ends.
        barHovered = barHovered || panel.hoveredNode == 2;
        Frames(*screen, kStep);
    }
    EXPECT_FALSE(barHovered);
    map_.SetCameraLag(0.0f);
    PointAt(*screen, resting.x, resting.y);
    // Same pointer and same camera as in the call before, so nothing has moved between the two
    // inputs. The node must now be picked although the pointer itself is still resting.
    PointAt(*screen, resting.x, resting.y);
    EXPECT_EQ(panel.hoveredNode, 1);
    // Long enough for a switch of the bubble, as the hover test shows; since the hovered node is
    // the ship's own, the briefing has to stay and remain visible.
    Frames(*screen, 1.5f);
    EXPECT_EQ(panel.describedNode, 1);
    EXPECT_EQ(TextOf(panel.headerLabel), "First Boarding");
    EXPECT_FALSE(panel.container->hidden);
}

TEST_F(MissionBriefingTest, TheBubbleFlipsToTheSideWhereItFits)
{
    SetDynamic(true);
    map_.detached = true;
    struct Case
    {
        fpVector2 node;
        // In this table 1 stands for left of the node and 2 for above it, so 3 is both and 0 is
        // right and below.
        uint8_t corner;
        // The places fit a frame of 400 x 200 set 100 off the node on both axes. Beside a node at
        // x 1700 it would reach from 1800 to 2200, so it goes to 1700 - 100 - 400 = 1200. Above a
        // node at y 800 it starts at 800 - 100 - 200 = 500.
        fpVector2 frameAt;
    } const cases[] = {
        {fpVector2(200.0f, 200.0f), 0, fpVector2(300.0f, 300.0f)},
        // Past the right edge: to the left of the node.
        {fpVector2(1700.0f, 200.0f), 1, fpVector2(1200.0f, 300.0f)},
        // Past the bottom less the bar: above.
        {fpVector2(200.0f, 800.0f), 2, fpVector2(300.0f, 500.0f)},
        {fpVector2(1700.0f, 800.0f), 3, fpVector2(1200.0f, 500.0f)},
    };
    for (const Case& c : cases) {
        // Node and ship move together, so the ship is still at its node and the bubble describes
        // node 1 in each case. A new screen per case keeps the corner of the case before from
        // carrying over.
        session_.spaceMap.FindNodeById(1)->position = c.node;
        map_.ship = c.node;
        auto screen = MapBriefing();
        EncounterDescriptionPanel& panel = screen->GetPanel();
        Frames(*screen, 0.3f);
        EXPECT_EQ(panel.usedCorner, c.corner) << c.node.x << "," << c.node.y;
        EXPECT_FALSE(panel.container->hidden);
        EXPECT_NEAR(panel.frameBorder->screenRect.x, c.frameAt.x, 0.01f) << c.node.x << "," << c.node.y;
        EXPECT_NEAR(panel.frameBorder->screenRect.y, c.frameAt.y, 0.01f) << c.node.x << "," << c.node.y;
    }
}

TEST_F(MissionBriefingTest, ALockedPositionKeepsTheCorner)
{
    SetDynamic(true);
    map_.detached = true;
    menus_->SpaceMapBriefingLockedPosition = true;
    // The same place that makes the bubble flip to corner 1 in the test above, so the lock is what
    // keeps corner 0 here.
    session_.spaceMap.FindNodeById(1)->position = fpVector2(1700.0f, 200.0f);
    map_.ship = fpVector2(1700.0f, 200.0f);
    auto screen = MapBriefing();
    Frames(*screen, 0.3f);
    EXPECT_EQ(screen->GetPanel().usedCorner, 0);
}

TEST_F(MissionBriefingTest, NoInputReachesTheBriefingDuringAConversation)
{
    SetDynamic(true);
    auto screen = MapBriefing();
    session_.conversationActive = true;
    // The prompt bar follows the conversation flag during the frames, not at the moment the flag
    // is set, so some must run before the check.
    Frames(*screen, 0.1f);
    EXPECT_TRUE(screen->bar->hidden);
    UserInput input;
    input.GetAction("menu_cancel").Press();
    // False means the press was not consumed, so it remains free for others to handle, and the
    // cancel callback must not have run.
    EXPECT_FALSE(screen->HandleInput(input));
    EXPECT_EQ(cancels_, 0);
    // A hover is not tracked either.
    PointAt(*screen, 20.0f, 20.0f);
    // These are the two moves that hover the bar's node in the hover test; the conversation alone
    // makes the difference.
    PointAt(*screen, 605.0f, 190.0f);
    EXPECT_EQ(screen->GetPanel().hoveredNode, -1);

    session_.conversationActive = false;
    Frames(*screen, 0.1f);
    EXPECT_FALSE(screen->bar->hidden);
    UserInput again;
    again.GetAction("menu_cancel").Press();
    screen->HandleInput(again);
    EXPECT_EQ(cancels_, 1);
}

TEST_F(MissionBriefingTest, TheObjectivesModeOffersDifficultyAndLoadout)
{
    // This mode is given no map, so nothing it does here may need one.
    auto screen = std::make_shared<MissionDescriptionScreen>(&session_, &content_.components,
                                                             MissionDescriptionScreen::kObjectivesMode, nullptr);
    int32_t infos = 0;
    screen->infoCallback = [&infos] { ++infos; };
    screen->acceptCallback = [this] { ++accepts_; };
    ASSERT_EQ(screen->bar->entries.size(), 3u);
    EXPECT_EQ(screen->bar->entries[1].actionName, "menu_info");
    // Compares the raw keys, where the map mode's tests compare localized text.
    EXPECT_STREQ(screen->bar->entries[1].textKey, "menu_mission_difficulty_set");
    EXPECT_STREQ(screen->bar->entries[2].textKey, "loadout_title");
    EXPECT_TRUE(screen->bar->entries[2].toggled);
    screen->bar->entries[1].onActivate();
    // The last entry carries the loadout title but runs acceptCallback, while the middle one runs
    // infoCallback; the two counters show they are not swapped.
    screen->bar->entries[2].onActivate();
    EXPECT_EQ(infos, 1);
    EXPECT_EQ(accepts_, 1);
    EXPECT_EQ(TextOf(screen->GetPanel().descriptionLabel), "Take the freighter.");
    EXPECT_TRUE(screen->GetPanel().icons.empty());
}

// Show acts on a frozen mark alone, Hide on a frozen or an idle one. Intro and outro ignore both
// calls, so a running animation is not cut short.
TEST(MissionInfoIconTest, LabelsChangeOnlyFromTheStatesThatAllowIt)
{
    struct Case
    {
        const char* from;
        bool show;
        bool animated;
        const char* to;
    } const cases[] = {
        {MissionInfoIcon::kFrozen, true, true, MissionInfoIcon::kIntro},
        {MissionInfoIcon::kFrozen, true, false, MissionInfoIcon::kIdle},
        {MissionInfoIcon::kIntro, true, true, MissionInfoIcon::kIntro},
        {MissionInfoIcon::kIdle, true, true, MissionInfoIcon::kIdle},
        {MissionInfoIcon::kIdle, false, true, MissionInfoIcon::kOutro},
        {MissionInfoIcon::kIdle, false, false, MissionInfoIcon::kFrozen},
        {MissionInfoIcon::kFrozen, false, true, MissionInfoIcon::kOutro},
        {MissionInfoIcon::kIntro, false, true, MissionInfoIcon::kIntro},
        {MissionInfoIcon::kOutro, false, false, MissionInfoIcon::kOutro},
        {MissionInfoIcon::kOutro, true, true, MissionInfoIcon::kOutro},
    };
    for (const Case& c : cases) {
        // The mark has no sprite and is never updated, so a label changes here through Show and
        // Hide only and an intro cannot run out between two calls.
        MissionInfoIcon mark{SpritePtr()};
        // The starting label through the allowed moves.
        const std::string from = c.from;
        // A new mark is frozen already, so that start needs no call. Comparing through a
        // std::string looks at the characters of the labels and not at their addresses.
        if (from == MissionInfoIcon::kIntro)
            mark.Show(true);
        else if (from == MissionInfoIcon::kIdle)
            mark.Show(false);
        else if (from == MissionInfoIcon::kOutro)
            mark.Hide(true);
        // Makes sure the setup reached the intended start; otherwise the case would test another
        // transition than the one it names.
        ASSERT_EQ(mark.GetLabel(), from);
        if (c.show)
            mark.Show(c.animated);
        else
            mark.Hide(c.animated);
        EXPECT_EQ(mark.GetLabel(), c.to) << c.from << (c.show ? " show" : " hide") << c.animated;
    }
}

TEST_F(MissionBriefingTest, AnIntroPlaysOnceThenTheMarkIdles)
{
    SetDynamic(false);
    auto header = std::make_shared<MissionHeader>(&session_, nullptr, &content_.components);
    MissionInfoIcon& mark = *header->GetPanel().icons.front().icon;
    ASSERT_NE(mark.GetSprite(), nullptr);
    mark.Show(true);
    EXPECT_EQ(mark.GetLabel(), MissionInfoIcon::kIntro);
    // The limit of 40 steps makes an intro that never ends fail the check below instead of hanging
    // the test.
    for (int i = 0; i < 40 && mark.GetLabel() == MissionInfoIcon::kIntro; ++i)
        mark.Update(kStep);
    EXPECT_EQ(mark.GetLabel(), MissionInfoIcon::kIdle);
}

} // namespace
} // namespace qrn::test
