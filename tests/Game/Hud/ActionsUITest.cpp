// The action bar over a running battle's active unit: which actions it lists and in what order,
// how keys and clicks pick and perform them, the counters, the prompts and the bracket.
#include "Game/Hud/ActionsUI.h"

#include <gtest/gtest.h>

#include <boost/format.hpp>

#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Actions/ActionGuard.h"
#include "Game/Actions/ActionWalk.h"
#include "Game/Battle/Sequence.h"
#include "Game/Hud/BracketIndicator.h"

#include "tests/Game/Hud/ActionBarFixture.h"

namespace qrn::test {
namespace {

using Names = std::vector<std::string>;

// Adds nothing to ActionBarTest beyond a suite name. A test puts actions on the unit, builds the
// bar, then presses keys, clicks icons or changes the unit, world and session by hand. Such
// hand-made changes are followed by a Step before the bar is checked. What reached the battle is
// read back from calls_, or by kind through Calls.
class ActionsUITest : public ActionBarTest
{};

TEST_F(ActionsUITest, MeleeReplacesAttackWhileEngagedAndTheBarResorts)
{
    Give("melee", 1);
    Give("attack", 0);
    Give("grenade", 2);
    unit_->meleeTargets = {99};
    Build();
    // By definition order alone the attack (0) would come first. It is missing because melee takes
    // its place while an enemy is adjacent, which leaves melee (1) before grenade (2).
    EXPECT_EQ(Shown(), (Names{"melee", "grenade"}));

    // The last adjacent enemy goes: attack comes back in its place, first by definition order.
    unit_->meleeTargets.clear();
    Step();
    EXPECT_EQ(Shown(), (Names{"attack", "grenade"}));
    const ActionIcon& first = *bar_->entries[0].icon;
    const ActionIcon& second = *bar_->entries[1].icon;
    // The order of the entries must also be the order on screen, so the swap has to lay the row
    // out again.
    EXPECT_LT(first.layoutRect.x, second.layoutRect.x);
    // The row ends flush with the bar's right and bottom edges.
    EXPECT_FLOAT_EQ(second.layoutRect.x + second.layoutRect.width, bar_->layoutRect.width);
    EXPECT_FLOAT_EQ(second.layoutRect.y + second.layoutRect.height, bar_->layoutRect.height);
    // Still three children after the swap: a melee icon left behind among them would make four.
    ASSERT_EQ(bar_->children.size(), 3u); // the bracket and two icons
}

TEST_F(ActionsUITest, RelayoutScalesTheRowPutsTheBracketOnTheFirstIconAndKeepsItsPromptClear)
{
    Give("attack", 0);
    Give("guard", 1);
    Build();
    // The scale is changed after Build, so the Relayout below is what applies it to the existing
    // icons.
    bar_->iconScale = 2.0f;
    // An empty rectangle far to the left cannot meet the prompt, so the bracket starts out
    // unclipped.
    bar_->keepClearRect = fpRect{-10000.0f, 0.0f, 0.0f, 0.0f};
    bar_->Relayout();
    const fpRect& first = bar_->entries.at(0).icon->layoutRect;
    const fpRect& second = bar_->entries.at(1).icon->layoutRect;
    // The icons are 60 wide at scale 1, so scale 2 gives 120.
    EXPECT_FLOAT_EQ(first.width, 120.0f);
    EXPECT_FLOAT_EQ(second.x, bar_->layoutRect.width - 120.0f);
    // Two icons of 120 without a gap put the first one 240 left of the bar's right edge.
    EXPECT_FLOAT_EQ(first.x, bar_->layoutRect.width - 240.0f);
    // The status panel moves by what the scale took from the icons' height.
    EXPECT_FLOAT_EQ(bar_->scaleSlack, 120.0f / 2.0f - 120.0f);
    // These bounds are in screen coordinates, hence the comparison with screenRect instead of
    // layoutRect. They run from the left edge of the first icon to the right edge of the last.
    const fpRect bounds = bar_->GetIconBounds();
    const fpRect& a = bar_->entries[0].icon->screenRect;
    const fpRect& b = bar_->entries[1].icon->screenRect;
    EXPECT_FLOAT_EQ(bounds.x, a.x);
    EXPECT_FLOAT_EQ(bounds.width, b.x + b.width - a.x);
    EXPECT_FLOAT_EQ(bounds.height, a.height);

    ASSERT_NE(bar_->bracket, nullptr);
    const fpRect& bracket = bar_->bracket->layoutRect;
    // The bracket need not be as high as the icon; what must agree is their vertical middle,
    // within float rounding.
    EXPECT_NEAR(bracket.y + bracket.height * 0.5f, first.y + first.height * 0.5f, 1e-3f);
    EXPECT_FALSE(bar_->bracketClipped);
    // Relayout settles bracketClipped, and the bracket's hidden flag is checked after the
    // following Step, so a change to the clear area goes through both calls.
    Step();
    EXPECT_FALSE(bar_->bracket->hidden);

    // A prompt reaching into the area kept clear hides the bracket.
    bar_->keepClearRect = fpRect{0.0f, 0.0f, 5000.0f, 10.0f};
    bar_->Relayout();
    EXPECT_TRUE(bar_->bracketClipped);
    Step();
    EXPECT_TRUE(bar_->bracket->hidden);
}

TEST_F(ActionsUITest, TheVerticalBarStacksTheIconsAndHasNoSlack)
{
    Define<MenuDefinition>("default").ActionsUIVertical = true;
    Give("attack", 0);
    Give("guard", 1);
    Give("grenade", 2);
    Build();
    for (size_t i = 0; i < bar_->entries.size(); ++i) {
        const fpRect& r = bar_->entries[i].icon->layoutRect;
        EXPECT_FLOAT_EQ(r.x, 0.0f) << i;
        // With icons 60 high the tops are at 0, 60 and 120, counted down from the bar's own top
        // edge.
        EXPECT_FLOAT_EQ(r.y, 60.0f * static_cast<float>(i)) << i;
    }
    EXPECT_FLOAT_EQ(bar_->scaleSlack, 0.0f);
}

TEST_F(ActionsUITest, DefinitionOrderDecidesWhateverTheUnitsOrderAndNamesBreakTies)
{
    // The unit's order is deliberately mixed. Zap and beam share order 5 with zap given first, so
    // a sort that merely kept equal entries in place would leave zap ahead of beam.
    Give("zap", 5);
    Give("guard", 1);
    Give("beam", 5);
    Give("attack", 0);
    Give("hidden_base", 3);
    // A base action gets no icon. Its order of 3 would otherwise put it between guard (1) and beam
    // (5).
    DefinitionOf(unit_->actions.back()).IsBaseAction = true;
    Build();
    EXPECT_EQ(Shown(), (Names{"attack", "guard", "beam", "zap"}));
}

TEST_F(ActionsUITest, CycleWrapsBothWaysAndSelectsThroughTheBattle)
{
    Give("attack", 0);
    Give("guard", 1);
    Give("grenade", 2);
    Build();
    struct Case
    {
        const char* key;
        int32_t expected;
    };
    // From nothing chosen, back goes to the last; on from the last wraps to the first.
    const Case cases[] = {
        {"prev_action", 2}, {"next_action", 0}, {"prev_action", 2}, {"next_action", 0}, {"next_action", 1}};
    for (const Case& c : cases) {
        // The presses trace as -1 to 2, 2 to 0, 0 to 2, 2 to 0 and 0 to 1, so both wraps are
        // crossed as well as a plain step forward.
        EXPECT_TRUE(Press(c.key)) << c.key;
        Step();
        EXPECT_EQ(bar_->selectedIndex, c.expected) << c.key;
    }
    // Five presses give five select calls in the same order: cycling asks the battle each time,
    // also for an action chosen earlier.
    EXPECT_EQ(Calls("select"), (Names{"grenade", "attack", "grenade", "attack", "guard"}));
}

TEST_F(ActionsUITest, NumberKeysSelectThenPerformAndIgnoreMissingEntries)
{
    Give("attack", 0);
    Give("guard", 1);
    Give("grenade", 2);
    Build();
    // There are three entries, so the fourth key names none. It is reported as not handled, asks
    // nothing of the battle and leaves the index at -1.
    EXPECT_FALSE(Press("select_action_4"));
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(bar_->selectedIndex, -1);

    EXPECT_TRUE(Press("select_action_2"));
    Step();
    EXPECT_EQ(bar_->selectedIndex, 1);
    EXPECT_EQ(Calls("select"), (Names{"guard"}));
    // One call in total means that the first press did not also perform the action.
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].text, "name_guard"); // the name key as text: no string table is loaded
    EXPECT_TRUE(Calls("activate").empty());

    // The same key on the entry already chosen performs it: one activate is added and the select
    // count stays at 1.
    EXPECT_TRUE(Press("select_action_2"));
    EXPECT_EQ(Calls("activate"), (Names{"guard"}));
    EXPECT_EQ(Calls("select").size(), 1u);
}

TEST_F(ActionsUITest, AfterActingOnlyCancelStillReachesTheBattle)
{
    Give("attack", 0);
    Give("guard", 1);
    Build();
    ASSERT_TRUE(Press("select_action_1"));
    Step();
    // Set by hand in place of really performing the attack; the Step after it lets the bar take
    // notice.
    unit_->hasPerformedAnyAction = true;
    Step();
    // Drops the select call made above, so that the empty list below speaks for the four keys
    // alone.
    calls_.clear();
    // The key of the chosen entry is tried too, because before the unit acted it would have
    // performed the action.
    for (const char* key : {"next_action", "prev_action", "select_action_2", "select_action_1"})
        Press(key);
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(bar_->selectedIndex, 0);

    EXPECT_TRUE(Press("cancel"));
    EXPECT_EQ(Calls("cancel").size(), 1u);
    // The unit has acted, so the bar keeps showing what it did.
    EXPECT_EQ(bar_->selectedIndex, 0);
}

TEST_F(ActionsUITest, AStagedStepBlocksInputAndCancel)
{
    Give("attack", 0);
    Build();
    ASSERT_TRUE(bar_->SelectAction("attack"));
    // A new sequence that is not done stands for a step still playing.
    auto step = std::make_shared<Sequence>();
    world_.sequenceQueue.push_back(step);
    Step();
    EXPECT_TRUE(bar_->inputBlocked);
    EXPECT_FALSE(Press("cancel"));
    // Called directly as well, since blocking the key alone would leave this second way to the
    // battle open.
    bar_->Cancel();
    EXPECT_TRUE(Calls("cancel").empty());
    EXPECT_EQ(bar_->selectedIndex, 0);
    // Once the step is done, cancel reaches the battle.
    step->done = true;
    Step();
    EXPECT_TRUE(Press("cancel"));
    EXPECT_EQ(Calls("cancel").size(), 1u);
    // Here the unit has not acted, so cancelling clears the choice. After acting, the index stays
    // where it was.
    EXPECT_EQ(bar_->selectedIndex, -1);
}

TEST_F(ActionsUITest, UsedUpActionShowsNoneLeftAndIsDisabledYetClickable)
{
    const ActionPtr grenade = Give("grenade", 0);
    // Two uses allowed and two spent leave 2 - 2 = 0, shown as "x0". A cooldown of two turns is
    // running as well, to see which of the two numbers wins.
    DefinitionOf(grenade).UsesPerMission = 2;
    DefinitionOf(grenade).Cooldown = 3;
    unit_->useCounts[grenade->id] = 2;
    unit_->cooldowns[grenade->id] = 2;
    // Availability is what disables the icon and its button; the test sets it by hand to match the
    // spent uses.
    grenade->available = false;
    Build();
    ActionIcon& icon = *bar_->entries.at(0).icon;
    ASSERT_NE(icon.consumableLabel, nullptr);
    ASSERT_NE(icon.cooldownLabel, nullptr);
    EXPECT_EQ(icon.consumableLabel->literalText, std::optional<std::string>("x0"));
    EXPECT_FALSE(icon.consumableLabel->hidden);
    EXPECT_TRUE(icon.cooldownLabel->hidden);
    // With no use left the cooldown is treated as 0, although the unit still has two turns of it.
    EXPECT_EQ(icon.shownCooldown, 0);
    ASSERT_NE(icon.button, nullptr);
    EXPECT_TRUE(icon.disabled);
    EXPECT_TRUE(icon.button->disabled);
    // This flag lets a click on a disabled button through to the battle.
    EXPECT_TRUE(icon.button->activateWhenDisabled);

    // Clicked anyway: the battle is asked, so it can say why it cannot be used.
    icon.button->Activate();
    EXPECT_EQ(Calls("select"), (Names{"grenade"}));

    // One use back: the cooldown shows instead.
    unit_->useCounts[grenade->id] = 1;
    Step();
    // 2 - 1 = 1 use is left, so the count reads "x1" and the cooldown of 2 is no longer held back.
    EXPECT_EQ(icon.consumableLabel->literalText, std::optional<std::string>("x1"));
    EXPECT_EQ(icon.cooldownLabel->literalText, std::optional<std::string>("2"));
}

TEST_F(ActionsUITest, CooldownShowsItsTurnsAndTakesTheFocusAway)
{
    const ActionPtr attack = Give("attack", 0);
    const ActionPtr guard = Give("guard", 1);
    Build();
    ActionIcon& icon = *bar_->entries.at(1).icon;
    ASSERT_NE(icon.button, nullptr);
    // Focus and the armed mark are set by hand, so that the cooldown starting on the next Step has
    // something to take away.
    icon.button->focused = true;
    icon.armed = true;
    unit_->cooldowns[guard->id] = 1;
    Step();
    EXPECT_EQ(icon.cooldownLabel->literalText, std::optional<std::string>("1"));
    EXPECT_FALSE(icon.cooldownLabel->hidden);
    EXPECT_FALSE(icon.button->focused);
    EXPECT_FALSE(icon.armed);
    // The cooldown over: the number goes.
    unit_->cooldowns[guard->id] = 0;
    Step();
    EXPECT_TRUE(icon.cooldownLabel->hidden);
    // The text becomes an empty string, not an absent value, in addition to the label being
    // hidden.
    EXPECT_EQ(icon.cooldownLabel->literalText, std::optional<std::string>(""));
}

TEST_F(ActionsUITest, CooldownCompleteCuePlaysOnlyForLongCooldownsStillUsable)
{
    struct Case
    {
        int32_t cooldown;
        int32_t usesPerMission;
        int32_t used;
        bool cue;
    };
    // A cooldown of 2 or more gives the cue and one of 1 does not. A limit of 0 uses means no
    // limit, so 0 of 0 still plays. With a limit of 2, two spent uses keep it silent, while one
    // spent use leaves one and it plays.
    const Case cases[] = {{3, 0, 0, true}, {2, 0, 0, true}, {1, 0, 0, false}, {3, 2, 2, false}, {3, 2, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cooldown " << c.cooldown << " uses " << c.used << "/" << c.usesPerMission);
        // Without clearing the actions, the grenade of the previous case would still be on the
        // unit when the bar is built again.
        unit_->actions.clear();
        session_.soundRequests.clear();
        const ActionPtr grenade = Give("grenade", 0);
        DefinitionOf(grenade).Cooldown = c.cooldown;
        DefinitionOf(grenade).UsesPerMission = c.usesPerMission;
        unit_->useCounts[grenade->id] = c.used;
        // The expiry is noted before Build, so the entry is created while its action is in the
        // list.
        unit_->expiredActions = {grenade->id};
        Build();
        // The list is used up in the silent cases too.
        EXPECT_TRUE(unit_->expiredActions.empty());
        // The emptiness check must come first, because the silent cases may leave no request to
        // index.
        const bool played =
            !session_.soundRequests.empty() &&
            session_.soundRequests[0].cue == mapped_const_string_ref::Intern("ability_cooldown_complete");
        EXPECT_EQ(played, c.cue);
        if (played) {
            EXPECT_TRUE(session_.soundRequests[0].nonPositional);
            EXPECT_FLOAT_EQ(session_.soundRequests[0].volume, 1.0f);
        }
        // Only a new entry plays it.
        session_.soundRequests.clear();
        // The same expiry is noted again, but the entry now exists already, so the Step must stay
        // silent.
        unit_->expiredActions = {grenade->id};
        Step();
        EXPECT_TRUE(session_.soundRequests.empty());
    }
}

TEST_F(ActionsUITest, SelectingPlaysTheSelectSoundAndReadsTheChargeSwitches)
{
    const ActionPtr beam = Give("beam", 0);
    DefinitionOf(beam).SelectSound = mapped_const_string_ref::Intern("beam_select");
    // The property turns on the damage counter alone. Nothing is set for healing, so that switch
    // must read false.
    DefinitionOf(beam).Properties["ChargeDamageCounter"] = Variant(1);
    const ActionPtr attack = Give("attack", 1);
    DefinitionOf(attack).SelectSound = mapped_const_string_ref();
    Build();
    EXPECT_TRUE(bar_->SelectAction("beam"));
    const auto plays = sound_.Calls(RecordingSoundPlayer::Kind::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].cue, "beam_select");
    EXPECT_EQ(plays[0].loopMode, 0);
    EXPECT_TRUE(bar_->showChargeDamage);
    EXPECT_FALSE(bar_->showChargeHeal);
    // A name with no matching entry is refused with false.
    EXPECT_FALSE(bar_->SelectAction("missing"));
    // An action without a select sound plays none.
    Step();
    // The unit's choice is taken back by hand so that the attack is selected with no action under
    // way.
    unit_->currentAction = nullptr;
    unit_->actionPhase = 0;
    EXPECT_TRUE(bar_->SelectAction("attack"));
    // The one play counted is still the beam's from above.
    EXPECT_EQ(sound_.Calls(RecordingSoundPlayer::Kind::Play).size(), 1u);
    // The switches are read anew on each selection; otherwise the beam's counter would still be on
    // for the attack.
    EXPECT_FALSE(bar_->showChargeDamage);
}

TEST_F(ActionsUITest, ToggleModeSecondClickOnTheChosenIconCancels)
{
    // The switch has to be in the definition before Build, which carries it over to
    // actionToggleMode on the shared components.
    Define<MenuDefinition>("default").ToggleActionsButtons = true;
    Give("attack", 0);
    Give("guard", 1);
    Build();
    EXPECT_TRUE(components_.actionToggleMode);
    ActionIcon& icon = *bar_->entries.at(0).icon;
    icon.button->Activate();
    Step();
    // The first click, once a Step has run, leaves the icon armed. That is the state in which a
    // second click means cancel.
    EXPECT_TRUE(icon.armed);
    EXPECT_EQ(bar_->selectedIndex, 0);
    icon.button->Activate();
    // No Step lies between the second click and these checks: the cancel, the icon's mark, the
    // index and the unit's action all change within the click.
    EXPECT_EQ(Calls("cancel").size(), 1u);
    EXPECT_FALSE(icon.armed);
    EXPECT_EQ(bar_->selectedIndex, -1);
    EXPECT_EQ(unit_->currentAction, nullptr);

    // The mode stays for bars built later without the switch.
    ClearTable<MenuDefinition>();
    // The new bar finds no definition with the switch, yet the mode lives on components_, which
    // outlasts the bar, and is not reset.
    Build();
    EXPECT_TRUE(components_.actionToggleMode);
}

TEST_F(ActionsUITest, WithoutToggleModeASecondClickKeepsTheChoice)
{
    Give("attack", 0);
    Build();
    ActionIcon& icon = *bar_->entries.at(0).icon;
    icon.button->Activate();
    Step();
    icon.button->Activate();
    // Contrast with toggle mode: the same two clicks send no cancel, and the choice stands.
    EXPECT_TRUE(Calls("cancel").empty());
    EXPECT_EQ(bar_->selectedIndex, 0);
}

TEST_F(ActionsUITest, CancelPromptFollowsTheChoiceUnlessTheActionHidesIt)
{
    const ActionPtr attack = Give("attack", 0);
    const ActionPtr shove = Give("shove", 1);
    DefinitionOf(shove).HideCancelButton = true;
    Build();
    ASSERT_NE(strip_, nullptr);
    // The default order: cancel, pause, activate.
    ASSERT_EQ(bar_->cancelPrompt, 0);
    // cancelPrompt is an index into these entries, so the order and count are pinned down before
    // entries 0 and 2 are used.
    ASSERT_EQ(strip_->entries.size(), 3u);
    EXPECT_EQ(strip_->entries[0].actionName, "menu_cancel");
    // With nothing to cancel the prompt stays in the strip and is disabled, which keeps the
    // positions of the others unchanged.
    EXPECT_TRUE(strip_->entries[0].disabled);

    ASSERT_TRUE(bar_->SelectAction("attack"));
    Step();
    EXPECT_FALSE(strip_->entries[0].disabled);
    // The activate prompt now shows the action's verb.
    EXPECT_EQ(strip_->entries[2].actionName, "activate");
    EXPECT_STREQ(strip_->entries[2].textKey, "verb_attack");
    EXPECT_FALSE(strip_->entries[2].disabled);

    // The attack is cancelled first, so that the shove is chosen from a clean start and not on top
    // of another action.
    bar_->Cancel();
    Step();
    ASSERT_TRUE(bar_->SelectAction("shove"));
    Step();
    // The unit itself still allows cancelling, so the disabled prompt can be put down to
    // HideCancelButton.
    EXPECT_TRUE(unit_->showCancel);
    EXPECT_TRUE(strip_->entries[0].disabled);
}

TEST_F(ActionsUITest, GuardPromptWithoutAChoiceSelectsTheGuard)
{
    auto definition = std::make_shared<ActionDefinition>();
    definition->Name = mapped_const_string_ref::Intern("guard");
    definitions_.push_back(definition);
    // Built by hand as an ActionGuard because guardTimer is read further down through a
    // static_cast, which is valid only for that type.
    ActionPtr guard(new ActionGuard(definition));
    guard->id = 50;
    guard->available = true;
    unit_->actions.push_back(guard);
    Build();
    ASSERT_EQ(bar_->promptMode, ActionsUI::kPromptGuard);
    IndicatorBarEntry& prompt = strip_->entries.at(static_cast<size_t>(bar_->activatePrompt));
    // With no action chosen the prompt is tied to ending the turn, not to "activate" as it is for
    // a chosen action.
    EXPECT_EQ(prompt.actionName, "end_turn");
    EXPECT_STREQ(prompt.textKey, "action_guard");
    EXPECT_FALSE(prompt.disabled);
    // The prompt both selects the guard and sets its timer to the full hold time.
    prompt.onActivate();
    EXPECT_EQ(Calls("select"), (Names{"guard"}));
    EXPECT_FLOAT_EQ(static_cast<ActionGuard&>(*guard).guardTimer, ActionGuard::kHoldSeconds);

    // Suppressed by a script: the prompt is there but disabled.
    unit_->currentAction = nullptr;
    unit_->actionPhase = 0;
    guard->suppressed = true;
    Step();
    // The entry is looked up again so that the check does not rely on the earlier reference
    // outliving the Step.
    EXPECT_TRUE(strip_->entries.at(static_cast<size_t>(bar_->activatePrompt)).disabled);
}

TEST_F(ActionsUITest, APlannedMoveTurnsThePromptIntoItsConfirmation)
{
    Give("attack", 0);
    auto definition = std::make_shared<ActionDefinition>();
    definition->Name = mapped_const_string_ref::Intern("walk");
    // As a base action the walk gets no icon; it shows up solely through the prompt.
    definition->IsBaseAction = true;
    definitions_.push_back(definition);
    // The plain pointer gives access to ActionWalk's own members. Ownership is with walking and
    // the unit, so it must not be deleted here.
    auto* walk = new ActionWalk(definition);
    const ActionPtr walking(walk);
    walk->id = 70;
    walk->interactionTarget = Entity::ID(5);
    unit_->actions.push_back(walking);
    // The walk is made current directly, without a select call, so calls_ is still empty when it
    // is checked below.
    unit_->currentAction = walking;
    unit_->actionPhase = 1;
    world_.moveReady = false;
    Build();
    // Without a destination it can walk to there is nothing to confirm yet.
    EXPECT_NE(bar_->promptMode, ActionsUI::kPromptMove);
    world_.moveReady = true;
    Step();
    ASSERT_EQ(bar_->promptMode, ActionsUI::kPromptMove);
    IndicatorBarEntry& prompt = strip_->entries.at(static_cast<size_t>(bar_->activatePrompt));
    EXPECT_EQ(prompt.actionName, "activate");
    EXPECT_STREQ(prompt.textKey, "action_verb_move");
    EXPECT_FALSE(prompt.disabled);
    // Confirming sets a request on the walk itself; no call goes to the battle.
    prompt.onActivate();
    EXPECT_TRUE(walk->confirmRequested);
    EXPECT_TRUE(calls_.empty());
    // The destination lost: the prompt stays but cannot be used.
    walk->confirmRequested = false;
    world_.moveReady = false;
    Step();
    EXPECT_TRUE(strip_->entries.at(static_cast<size_t>(bar_->activatePrompt)).disabled);
    // The callback is run directly, past the disabled flag, so it has to check for itself that the
    // move is still possible.
    strip_->entries.at(static_cast<size_t>(bar_->activatePrompt)).onActivate();
    EXPECT_FALSE(walk->confirmRequested);
}

TEST_F(ActionsUITest, TouchscreenHidesTheBracketAndAllSuppressedDimsItAndIgnoresInput)
{
    const ActionPtr attack = Give("attack", 0);
    const ActionPtr guard = Give("guard", 1);
    DeviceKind device = DeviceKind::MouseAndKeyboard;
    Build();
    // The callback refers to the local variable, so switching devices is a plain assignment. It
    // must not run after the test body returns, although bar_ belongs to the fixture.
    bar_->deviceSource = [&device] { return device; };
    // Keeps the prompt clear of the area, so that the bracket's hidden flag depends on the device
    // alone.
    bar_->keepClearRect = fpRect{-10000.0f, 0.0f, 0.0f, 0.0f};
    bar_->Relayout();
    Step();
    ASSERT_NE(bar_->bracket, nullptr);
    EXPECT_FALSE(bar_->bracket->hidden);
    EXPECT_FALSE(bar_->bracket->dimmed);

    device = DeviceKind::Touchscreen;
    Step();
    EXPECT_TRUE(bar_->bracket->hidden);

    device = DeviceKind::GamepadXbox;
    // Both actions have to be suppressed, since allSuppressed is about the whole bar and not the
    // chosen entry.
    attack->suppressed = true;
    guard->suppressed = true;
    Step();
    EXPECT_TRUE(bar_->allSuppressed);
    // Back on a gamepad the bracket returns: suppression dims it to an alpha of 0.4 but does not
    // hide it.
    EXPECT_FALSE(bar_->bracket->hidden);
    EXPECT_TRUE(bar_->bracket->dimmed);
    ASSERT_TRUE(bar_->bracket->sprite);
    EXPECT_FLOAT_EQ(bar_->bracket->sprite.sprite->color.a, 0.4f);
    Press("next_action");
    Press("select_action_1");
    // The click is tried next to the keys because it takes its own way into the bar.
    bar_->entries.at(0).icon->button->Activate();
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(bar_->selectedIndex, -1);
}

TEST_F(ActionsUITest, NothingIsShownOrTakenOutsideThePlayersTactics)
{
    Give("attack", 0);
    Build();
    ASSERT_EQ(bar_->entries.size(), 1u);
    struct Case
    {
        const char* what;
        GameState state;
        int32_t faction;
        bool modal;
    };
    // Each case breaks one condition and keeps the other two, so each condition is shown to be
    // enough by itself to make the bar inactive.
    const Case cases[] = {{"roaming", GameState::Roaming, 0, false},
                          {"enemy turn", GameState::Tactics, 1, false},
                          {"pause menu", GameState::Tactics, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session_.gameState = c.state;
        world_.factionIndex = c.faction;
        // The callback refers to the current case. It is replaced by nullptr after the loop,
        // before the next Step, and a missing callback counts as no modal being open.
        bar_->isModalOpen = [&c] { return c.modal; };
        Step();
        EXPECT_TRUE(bar_->inactive);
        if (bar_->bracket != nullptr)
            EXPECT_TRUE(bar_->bracket->hidden);
    }
    session_.gameState = GameState::Tactics;
    world_.factionIndex = 0;
    bar_->isModalOpen = nullptr;
    Step();
    EXPECT_FALSE(bar_->inactive);
    // An enemy's turn blocks input.
    world_.factionIndex = 1;
    Step();
    // The enemy's turn not only hides the bar but also blocks it, so the key is refused without a
    // call.
    EXPECT_TRUE(bar_->inputBlocked);
    EXPECT_FALSE(Press("select_action_1"));
    EXPECT_TRUE(calls_.empty());
}

TEST_F(ActionsUITest, AGameStateChangeDropsTheEntriesAndTheChoice)
{
    Give("attack", 0);
    Build();
    ASSERT_TRUE(bar_->SelectAction("attack"));
    // A weak pointer does not keep the icon alive. It can therefore show that the old entry was
    // destroyed, which the entry count of 1 before and after cannot.
    const std::weak_ptr<MenuItem> before = bar_->entries.at(0).icon->shared_from_this();
    // Clears the unit's action so that the rebuilt bar has no choice to pick up again.
    unit_->currentAction = nullptr;
    unit_->actionPhase = 0;
    // The state leaves Tactics and returns before the next Step, so comparing the state from frame
    // to frame would see no change. Both changes go through SetGameState and not, as elsewhere, by
    // assigning the field.
    session_.SetGameState(GameState::Roaming);
    session_.SetGameState(GameState::Tactics);
    Step();
    EXPECT_EQ(bar_->selectedIndex, -1);
    ASSERT_EQ(bar_->entries.size(), 1u);
    EXPECT_TRUE(before.expired());
}

TEST_F(ActionsUITest, TheDescriptionPanelShowsWhileAnActionIsChosen)
{
    Give("attack", 0);
    Build();
    ASSERT_NE(bar_->descPanel, nullptr);
    ASSERT_NE(bar_->descHeader, nullptr);
    // Nothing is chosen after Build, so the panel starts hidden.
    EXPECT_TRUE(bar_->descPanel->hidden);
    ASSERT_TRUE(bar_->SelectAction("attack"));
    Step();
    EXPECT_FALSE(bar_->descPanel->hidden);
    EXPECT_FALSE(bar_->descHeader->hidden);
    EXPECT_EQ(bar_->descHeader->textKey, "name_attack");
    bar_->Cancel();
    Step();
    EXPECT_TRUE(bar_->descPanel->hidden);
    // An inactive bar shows no description, whatever was chosen.
    ASSERT_TRUE(bar_->SelectAction("attack"));
    // The state changes before the new choice has had a Step, so the panel must not appear even
    // though an action is chosen.
    session_.gameState = GameState::Roaming;
    Step();
    EXPECT_TRUE(bar_->descPanel->hidden);
}

TEST_F(ActionsUITest, ASpriteSetWithoutTheIconLayoutIsReportedOnceAndTheBarStaysEmpty)
{
    std::vector<std::string> lines;
    // The listener writes to lines by reference. Since lines is declared first it is destroyed
    // last, so the handler cannot outlive it.
    LogHandler log;
    log.AddListener(
        boost::format("%1%"), [&lines](const std::string& line, LogHandler::LevelType) { lines.push_back(line); }, 0,
        LogHandler::LevelDebug);
    Give("attack", 0);
    // A bar made from a tree of another set, which has no icon layout.
    LayoutSprites other;
    other.AddBox("lonely_bar", 400.0f, 100.0f);
    const std::shared_ptr<SpriteManager> otherSet = other.Load();
    MenuItemDescription description;
    description.Parse("actionsui_actionsarea");
    // Made by hand because the bar's own sprite has to come from the other set.
    auto bar = std::make_shared<ActionsUI>(&components_, nullptr, description,
                                           SpriteRef(otherSet->CreateSprite("lonely_bar")));
    // Three updates, so that a report on each frame would leave three lines and not one.
    for (int step = 0; step < 3; ++step)
        bar->Update(FrameParams{1.0f / 60.0f, 1.0 + step, false});
    EXPECT_TRUE(bar->entries.empty());
    // Checked with ASSERT because lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"action_wrapper\""), std::string::npos) << lines[0];
}

TEST_F(ActionsUITest, ShortcutInputSelectsItsActionInAnyState)
{
    const ActionPtr grenade = Give("grenade", 0);
    DefinitionOf(grenade).InputAction = mapped_const_string_ref::Intern("throw_key");
    Build();
    // Outside Tactics the bar is inactive, yet the action's own input must still select it.
    session_.gameState = GameState::Roaming;
    Step();
    // The input is filled in by hand, not through Press, so that the exact state bits can be
    // chosen.
    UserInput input;
    input.GetAction("throw_key").bits = ActionState::Down;
    EXPECT_TRUE(bar_->HandleInput(input));
    EXPECT_EQ(Calls("select"), (Names{"grenade"}));
    // Only the bits of the definition's state mask count.
    calls_.clear();
    // The definition keeps its default state mask: Down passed it above, and Released does not.
    input.GetAction("throw_key").bits = ActionState::Released;
    bar_->HandleInput(input);
    EXPECT_TRUE(calls_.empty());
}

} // namespace
} // namespace qrn::test
