// Tutorials: the new flag after a device switch, the unit turn's button hints (none on a touchscreen),
// the tutorial indicator, located and aiming prompts, popups over a unit once per campaign, and the
// end-turn indicator.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Actions/Action.h"
#include "Game/Battle/NullPresentation.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/TutorialSimulator.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Definitions/Mission/TutorialDefinition.h"
#include "Game/Persistence/Persistent.h"
#include "tests/Game/Battle/QuietUserInterface.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"

namespace qrn::test {
namespace tutorial_simulator_test {

// What the tutorial member hands the user interface, one line per call.
class RecordingUi : public QuietUserInterface
{
public:
    // Has no new flag to record, so a single label covers it; the other strip layouts add " new"
    // to theirs.
    void ShowButtonPromptsColumn(const std::vector<ButtonHint>& shown) override { Note("docked", shown); }
    void ShowButtonPrompts(const std::vector<ButtonHint>& shown, bool isNew) override
    {
        Note(isNew ? "strip new" : "strip", shown);
    }
    void ShowButtonPromptsAtHints(const std::vector<ButtonHint>& shown, bool isNew) override
    {
        Note(isNew ? "placed new" : "placed", shown);
    }
    void ShowButtonPromptsAt(const fpVector2& point, const std::vector<ButtonHint>& shown, bool isNew) override
    {
        Note(isNew ? "at new" : "at", shown);
        stripPoint = point;
    }
    void ShowSinglePromptAt(const std::string& action, const std::string& text, float life, const fpVector2& point,
                            bool isNew) override
    {
        // Builds one comparable line: action, "|", text, the optional " new", then the life cut to
        // a whole number. Action "cancel" with an empty text, new, life 4.0 becomes "indicator
        // cancel| new 4"; a life of 0.5 would read 0.
        calls.push_back("indicator " + action + "|" + text + (isNew ? " new" : "") + " " + std::to_string(int(life)));
        singlePromptPoint = point;
    }
    // Leaves a line of its own, so a test that compares the whole call list also fails on a
    // highlight it did not expect.
    bool HighlightActionButton(const std::string& action) override
    {
        calls.push_back("highlight " + action);
        return true;
    }
    // Turning the highlight off is recorded too, which lets a test tell a highlight taken back
    // from one that was never touched.
    void SetEndTurnHighlight(bool on) override { calls.push_back(on ? "end turn highlight" : "end turn clear"); }

    // Labels pile up in calls while hints is replaced, so after several prompts only the last
    // one's hints can be checked.
    void Note(const std::string& layout, const std::vector<ButtonHint>& shown)
    {
        calls.push_back(layout);
        hints = shown;
    }

    // Tests clear this between phases to look at one phase alone. Clearing it leaves hints and the
    // points as the last call set them.
    std::vector<std::string> calls;
    std::vector<ButtonHint> hints;
    std::optional<fpVector2> stripPoint;
    // Empty until the first single prompt, so a prompt placed at the zero point differs from no
    // prompt at all.
    std::optional<fpVector2> singlePromptPoint;
};

// Owned ahead of the battle members, which keep a pointer to it.
struct UiHolder
{
    RecordingUi ui;
};

// Bases are built left to right and destroyed in reverse: ui exists before TacticsPartsTest is
// given its address and outlives it. Swapping the two bases would hand over a pointer to an object
// not yet built.
class TutorialSimulatorTest : private UiHolder, public TacticsPartsTest
{
protected:
    TutorialSimulatorTest() : TacticsPartsTest(&ui)
    {
        // The destructor below does not empty the quest table, so an entry may remain from an
        // earlier test in the same process; the size check avoids defining it twice.
        if (TableOf<QuestDefinition>().size() == 0)
            Define<QuestDefinition>("quest");
        // A new record for each test, so popups already shown and the tutorials-off switch do not
        // carry over.
        session.persistent = std::make_shared<Persistent>();
        // The lambda reads the member at each call, so a test switches devices just by assigning
        // to device.
        Tutorials().SetDeviceSource([this] { return device; });
        AddMap({"1111111111", "1111111111"});
    }
    ~TutorialSimulatorTest() override
    {
        // Steps a test left queued are dropped before the tables are emptied, so none of them
        // outlives the tutorial definitions.
        world.sequenceQueue.clear();
        ClearTable<TutorialDefinition>();
        ClearTable<TutorialPopupDefinition>();
    }

    TutorialSimulator& Tutorials() { return simulator.GetTutorialSimulator(); }
    RecordingUi& Ui() { return ui; }

    Actor& PlayerUnit()
    {
        Actor& unit = AddUnit(2, 1, "crew");
        Activate(unit);
        return unit;
    }

    static void AddAction(Actor& unit, const std::string& name, bool available)
    {
        // Action definitions are not cleared by this fixture, so a name may already be defined by
        // an earlier call or test; it is then reused.
        if (TableOf<ActionDefinition>().Find(name) == nullptr)
            Define<ActionDefinition>(name);
        unit.actions.push_back(ActionPtr(new Action(TableOf<ActionDefinition>().GetShared(name))));
        unit.actions.back()->available = available;
    }

    // With the default empty filter this makes a general indicator; the tests pass "at_target" for
    // one that is not general.
    static TutorialIndicatorInfo Indicator(const std::string& action, const std::string& text,
                                           const std::string& filter = "", bool onTarget = false, fpVector2 offset = {})
    {
        TutorialIndicatorInfo info;
        info.Action = action;
        info.Text = text;
        info.Filter = filter;
        info.TextOnTarget = onTarget;
        info.Offset = offset;
        // Shows up as the closing 4 in the recorded indicator lines.
        info.Life = 4.0f;
        return info;
    }

    // Mouse and keyboard first, gamepad second, unless one group is given.
    static TutorialDefinition& Tutorial(const std::string& name, std::vector<TutorialIndicatorSet> groups)
    {
        TutorialDefinition& definition = Define<TutorialDefinition>(name);
        definition.Indicators = std::move(groups);
        return definition;
    }

    DeviceKind device = DeviceKind::MouseAndKeyboard;
};

TEST_F(TutorialSimulatorTest, TheNewFlagIsFalseOnlyForTheSameTutorialAfterADeviceSwitch)
{
    struct Case
    {
        const char* name;
        const char* first;
        DeviceKind firstDevice;
        const char* second;
        DeviceKind secondDevice;
        bool isNew;
    };
    const Case cases[] = {
        {"same tutorial, keyboard to gamepad", "move", DeviceKind::MouseAndKeyboard, "move", DeviceKind::GamepadXbox,
         false},
        {"another tutorial after the switch", "move", DeviceKind::MouseAndKeyboard, "aim", DeviceKind::GamepadXbox,
         true},
        {"same tutorial, same device", "move", DeviceKind::GamepadXbox, "move", DeviceKind::GamepadXbox, true},
    };
    // The cases share one fixture, so what was noted last carries over. The first call of each
    // case overwrites it, and its own result is ignored because it depends on the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device = c.firstDevice;
        Tutorials().NoteTutorial(c.first);
        device = c.secondDevice;
        EXPECT_EQ(Tutorials().NoteTutorial(c.second), c.isNew);
    }
}

TEST_F(TutorialSimulatorTest, TheIndicatorUsesTheDevicesGroupAndItsFirstGeneralIndicator)
{
    Tutorial("move", {{DeviceKind::MouseAndKeyboard, {Indicator("activate", "tutorial_move_mouse")}},
                      {DeviceKind::GamepadGeneric, {Indicator("activate", "tutorial_move_gamepad")}}});
    Tutorial("single", {{DeviceKind::MouseAndKeyboard, {Indicator("cancel", "")}}});
    // Its only indicator has a filter, so there is no general one to show and the call below
    // records nothing.
    Tutorial("filtered", {{DeviceKind::None, {Indicator("activate", "x", "at_target")}}});
    PlayerUnit();
    Tutorials().ShowTutorial("move");
    device = DeviceKind::GamepadGeneric;
    Tutorials().ShowTutorial("move");
    // One group serves every device; an empty text stays empty.
    device = DeviceKind::Touchscreen;
    Tutorials().ShowTutorial("single");
    Tutorials().ShowTutorial("filtered");
    Tutorials().ShowTutorial("no_such_tutorial");
    // Five calls leave three lines: the filtered and the unknown tutorial add none. The second
    // "move" lacks "new" because only the device changed since the first.
    EXPECT_EQ(Ui().calls,
              (std::vector<std::string>{"indicator activate|tutorial_move_mouse new 4",
                                        "indicator activate|tutorial_move_gamepad 4", "indicator cancel| new 4"}));
    // The indicator is the strip's single prompt at its own place.
    EXPECT_EQ(Ui().singlePromptPoint, std::optional<fpVector2>(fpVector2()));
    // Not while a step plays.
    Ui().calls.clear();
    std::unique_ptr<Sequence> step = SequenceFactory::Create("evac");
    step->key = "evac";
    // The queue holds shared pointers, so Wrap takes over the step the factory handed out; step is
    // empty afterwards.
    world.sequenceQueue.push_back(Sequence::Wrap(std::move(step)));
    Tutorials().ShowTutorial("move");
    EXPECT_TRUE(Ui().calls.empty());
}

TEST_F(TutorialSimulatorTest, ButtonHintsFollowTheUnitsSelectionAndNeverShowOnATouchscreen)
{
    Actor& unit = PlayerUnit();
    Tutorials().ShowButtonHint();
    ASSERT_EQ(Ui().calls, std::vector<std::string>{"docked"});
    // A reference to the recorder's own list, not a copy: the next ShowButtonHint replaces its
    // content, so every check on the five hints has to come before that.
    const std::vector<ButtonHint>& moving = Ui().hints;
    ASSERT_EQ(moving.size(), 5u);
    EXPECT_EQ(moving[0].text, "button_move_camera");
    // One hint can stand for several controls, joined by " / ".
    EXPECT_EQ(moving[0].actions, "camera_up / camera_left / camera_down / camera_right");
    EXPECT_EQ(moving[4].text, "action_guard");
    EXPECT_EQ(moving[4].actions, "end_turn");
    for (const ButtonHint& hint : moving) {
        EXPECT_EQ(hint.scale, TutorialSimulator::kHintScale);
        EXPECT_EQ(hint.alignment, ButtonHint::kPromptAlignment);
    }

    AddAction(unit, "shoot", true);
    // Selecting an action is what changes the set: five hints without a selection, three with
    // "shoot" selected.
    unit.currentAction = unit.actions.back();
    Tutorials().ShowButtonHint();
    ASSERT_EQ(Ui().hints.size(), 3u);
    EXPECT_EQ(Ui().hints[1].text, "button_fire");
    EXPECT_EQ(Ui().hints[1].actions, "activate");
    EXPECT_EQ(Ui().hints[2].actions, "cancel");
    unit.currentAction = nullptr;

    Ui().calls.clear();
    device = DeviceKind::Touchscreen;
    Tutorials().ShowButtonHint();
    // Leaves the touchscreen first, so that the second silence comes from the unit's faction
    // alone.
    device = DeviceKind::GamepadXbox;
    unit.faction = mapped_const_string_ref::Intern("cowbots");
    Tutorials().ShowButtonHint();
    EXPECT_TRUE(Ui().calls.empty());
}

TEST_F(TutorialSimulatorTest, TheEndTurnIndicatorShowsWhenOnlyGuardIsLeft)
{
    Actor& unit = PlayerUnit();
    AddAction(unit, "guard", true);
    AddAction(unit, "walk", false);
    // With "walk" unavailable and "run" suppressed, guard is what the unit has left.
    world.suppressedActions.insert(mapped_const_string_ref::Intern("run"));

    Tutorials().UpdateEndTurnIndicator();
    Tutorials().UpdateEndTurnIndicator();
    // The first call is not new but the second is: the flag is dropped only when the same tutorial
    // follows a device change, and between these two calls the device stayed the same. The gamepad
    // switch further down drops it again.
    EXPECT_EQ(Ui().calls,
              (std::vector<std::string>{"indicator |indicator_end_turn_press 0", "end turn highlight",
                                        "indicator |indicator_end_turn_press new 0", "end turn highlight"}));
    EXPECT_TRUE(Tutorials().IsEndTurnHighlighted());

    // A gamepad names the control; the highlight is taken back.
    Ui().calls.clear();
    device = DeviceKind::GamepadXbox;
    Tutorials().UpdateEndTurnIndicator();
    // The clear appears because the highlight was still on from the calls above.
    EXPECT_EQ(Ui().calls, (std::vector<std::string>{"indicator end_turn|indicator_end_turn 0", "end turn clear"}));
    EXPECT_FALSE(Tutorials().IsEndTurnHighlighted());

    // The unit can still walk: nothing, and no highlight to clear.
    Ui().calls.clear();
    // The gamepad phase already took the highlight back, so the list stays empty instead of
    // holding another "end turn clear".
    unit.FindAction("walk")->available = true;
    Tutorials().UpdateEndTurnIndicator();
    EXPECT_TRUE(Ui().calls.empty());
}

TEST_F(TutorialSimulatorTest, LocatedPromptsGoToThePointPlusTheOnTargetOffset)
{
    Tutorial("go_here", {{DeviceKind::None,
                          {Indicator("activate", "tutorial_go_here", "at_target", true, {0.0f, -50.0f}),
                           Indicator("cancel", "tutorial_go_back")}}});
    PlayerUnit();
    const fpVector2 point(300.0f, 200.0f);
    // Without the target flag only the general indicator: a plain strip.
    Tutorials().ShowForceMoveHint("go_here", point);
    ASSERT_EQ(Ui().calls, std::vector<std::string>{"strip new"});
    ASSERT_EQ(Ui().hints.size(), 1u);
    EXPECT_EQ(Ui().hints[0].actions, "cancel");
    // With it, the on-target indicator: every indicator was on target, so each stays at its own place.
    Ui().calls.clear();
    world.aimInputFlags[1] = true;
    Tutorials().ShowForceMoveHint("go_here", point);
    // A single request reaches the interface twice; hints holds what the second call passed, and
    // the checks below are about that one.
    EXPECT_EQ(Ui().calls, (std::vector<std::string>{"placed", "placed new"}));
    ASSERT_EQ(Ui().hints.size(), 1u);
    // The point plus the indicator's offset: 300 + 0 and 200 - 50.
    EXPECT_EQ(Ui().hints[0].position, fpVector2(300.0f, 150.0f));
    world.aimInputFlags[1] = false;
}

TEST_F(TutorialSimulatorTest, APopupShowsOncePerCampaignAndOnlyOverThePlayersUnits)
{
    Define<TutorialPopupDefinition>("popup_shield");
    Actor& unit = PlayerUnit();
    Actor& enemy = AddUnit(5, 1, "cowbots");
    // Both refusals must leave no trace. The accepted call after them uses the same popup name, so
    // the refusal over the enemy did not mark it as shown, and the queue then holds exactly one
    // step.
    EXPECT_FALSE(Tutorials().ShowTutorialPopupOnActor("popup_shield", enemy));
    EXPECT_FALSE(Tutorials().ShowTutorialPopupOnActor("no_such_popup", unit));
    EXPECT_TRUE(Tutorials().ShowTutorialPopupOnActor("popup_shield", unit));
    ASSERT_EQ(world.sequenceQueue.size(), 1u);
    // The cast is unchecked and relies on the popup being posted as an actor effect step. The
    // reference points into the queue, so it must not be used after the clear below.
    const auto& step = static_cast<const SequenceActorEffect&>(*world.sequenceQueue.front());
    EXPECT_EQ(step.unit, unit.id);
    EXPECT_EQ(step.name, "modifier_positive");
    EXPECT_EQ(step.popup, "popup_shield");
    // The popup counts as shown once its step is posted; no frame has run yet.
    EXPECT_TRUE(session.persistent->ShownTutorialPopups.contains("popup_shield"));
    // With the queue empty, the next refusal can only come from the campaign's record, not from a
    // step still waiting.
    world.sequenceQueue.clear();
    EXPECT_FALSE(Tutorials().ShowTutorialPopupOnActor("popup_shield", unit));
    // A reset forgets it.
    session.persistent->TutorialsOff = true;
    // Undoes both parts of the record: the off switch set just above and the list of popups shown,
    // which is why the same popup is accepted again.
    Tutorials().ResetTutorials();
    EXPECT_FALSE(session.persistent->TutorialsOff);
    EXPECT_TRUE(Tutorials().ShowTutorialPopupOnActor("popup_shield", unit));
}

} // namespace tutorial_simulator_test
} // namespace qrn::test
