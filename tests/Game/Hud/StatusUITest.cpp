// The status panel: its fade on requests and in map mode, the reputation text, the guard timer, the
// objectives list's lines (their texts, slides, removal and fade), the effects on objective lines
// and the list's offset.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/Bar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Actions/ActionGuard.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Hud/ObjectiveEntryItem.h"
#include "Game/Hud/ObjectivesList.h"
#include "Game/Hud/StatusUI.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

#include "tests/Framework/Effects/Particles/ParticleXml.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Support/LayoutSprites.h"
#include "tests/Support/PromptContent.h"

namespace qrn::test {
namespace status_ui_test {

// The single view and the "ui_status" box both use this size, so layout positions in the sprites
// equal screen positions in the expectations.
const fpRect kStatusScreen(0.0f, 0.0f, 1920.0f, 1080.0f);
const fpRect kStatusObjectives(1500.0f, 300.0f, 400.0f, 200.0f);
// An objective line's icon box, whose height is the step between lines.
constexpr float kEntryIconHeight = 30.0f;
// One frame at 60 per second, the default step of the fixture's Step.
constexpr float kStatusDt = 1.0f / 60.0f;

fpVector2 CentreOf(const fpRect& rect)
{
    return fpVector2(rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f);
}

// "ui_status" with every child, "objective_entry" (a 30-high icon box and the text), and "Effects/ui.pe" with a
// one-shot "burst" that lives 0.4 s.
void WriteStatusContent(const std::string& dir)
{
    LayoutSprites ui;
    ui.AddBox("objectives_box", kStatusObjectives.width, kStatusObjectives.height);
    ui.AddBox("plate", 160.0f, 40.0f);
    ui.AddBox("fill_picture", 200.0f, 10.0f);
    ui.AddBox("bar_fill", 200.0f, 10.0f, {{"fill", "fill_picture"}});
    ui.AddBox("cap", 6.0f, 10.0f);
    // The end cap is 6 wide and sits at 194, so its right edge meets the bar's right edge at 200.
    ui.AddBox("guard_bar", 200.0f, 10.0f, {{"bar", "bar_fill"}, {"bar_endcap", "cap", {194.0f, 0.0f}}});
    ui.AddBox("entry_icon", kEntryIconHeight, kEntryIconHeight);
    ui.AddBox("entry_text", 360.0f, 40.0f);
    // The 30-high icon is centred in the 40-high line by its offset of 5, and the text starts at
    // 40 and fills the remaining 360 of the width.
    ui.AddBox("objective_entry", 400.0f, 40.0f,
              {{"panel_icon", "entry_icon", {0.0f, 5.0f}}, {"label_description", "entry_text", {40.0f, 0.0f}}});
    // The child names here are the ones the panel looks up. Renaming one leaves the matching
    // pointer in StatusUI null, which the layout test below reports first.
    ui.AddBox("ui_status", kStatusScreen.width, kStatusScreen.height,
              {{"objectives_ui_status", "objectives_box", {kStatusObjectives.x, kStatusObjectives.y}},
               {"panel_reputation", "plate", {1700.0f, 240.0f}},
               {"label_reputation", "plate", {1700.0f, 240.0f}},
               {"label_territory", "plate", {1700.0f, 200.0f}},
               {"label_guard_timer", "plate", {800.0f, 760.0f}},
               {"bar_guard_timer", "guard_bar", {860.0f, 800.0f}}});
    ui.WriteSet(dir, "UI/ui");
    // A 4 x 4 picture at 4 bytes a pixel, 64 bytes in total, each at full value.
    const std::vector<uint8_t> pixels(4 * 4 * 4, 255);
    const std::vector<uint8_t> png = EncodePngImage(pixels.data(), 4, 4, {});
    WriteContentFile(dir, "Effects/dot.png", std::string(png.begin(), png.end()));
    // Four particles at 40 a second take 0.1 s to emit, and the last one lives another 0.3 s,
    // which gives the 0.4 s lifetime. The effect test relies on this being shorter than the second
    // it simulates.
    const std::string burst = Param("Texture", "dot") + Param("EmitterInitialSpeed", "0") + Param("EmitterCount", "4") +
                              Param("EmitterSpawnRate", "40") + Param("ParticleLife", "0.3");
    WriteContentFile(dir, "Effects/ui.pe", File(Effect("burst", burst)));
}

// Builds a StatusUI over generated content, a private world and one 1920 x 1080 view. The
// constructor replaces process-wide state (the random generator, the screen views and the menu
// definition table), and the destructor puts back the first two and empties the table, so tests do
// not affect one another.
class StatusUITest : public ::testing::Test
{
protected:
    StatusUITest()
    {
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        AssetHandler::RegisterAssetType<ParticleDefinitionTable>("ParticleSet");
        // The global pointer is remembered before it is redirected to random_. That member dies
        // with the fixture, so leaving it installed would leave a dangling pointer for the next
        // test.
        savedRandom_ = GetGlobalRandom();
        SetGlobalRandom(&random_);
        savedViews_ = GetScreenViews();
        ScreenView view;
        view.visibleArea = kStatusScreen;
        view.virtualWidth = kStatusScreen.width;
        view.virtualHeight = kStatusScreen.height;
        // Replaces whatever views exist with exactly one, so the layout is computed against a
        // known screen.
        GetScreenViews().assign(1, view);
        TableOf<MenuDefinition>().Clear();
        Define<MenuDefinition>("default");
        // Declared before the panel exists and on by default, so the guard timer tests need no
        // setup for it; one test switches it off.
        settings_.Declare("Game.ConfirmGuard", "", Variant(true), SettingPersistence::Temporary,
                          SettingVisibility::Internal);
        // Created last, once the widget types, the asset type, the view and the setting it may
        // need are in place.
        status_ = std::make_shared<StatusUI>(&components_);
    }
    ~StatusUITest() override
    {
        // The panel goes first, while the world, the unit and the replaced globals it was built
        // with are still there. The unit is then taken out of the registry before its unique_ptr
        // frees it, as the registry was given the object itself and not a copy.
        status_.reset();
        if (unit_)
            world_.registry.Unregister(*unit_);
        TableOf<MenuDefinition>().Clear();
        GetScreenViews() = savedViews_;
        SetGlobalRandom(savedRandom_);
    }

    // Advances time_ by dt and passes the new total, so the frame's time already includes its own
    // step. Braced initialisers are evaluated left to right, so the order here is well defined.
    void Step(float dt = kStatusDt) { status_->Update(FrameParams{dt, time_ += dt, false}); }

    static float AlphaOf(const MenuItem* item) { return item->sprite.sprite->color.a; }

    // The active unit of the player's faction, holding a guard action named "guard".
    ActionGuard& GivePlayerGuard()
    {
        world_.playerFactionName = "crew";
        world_.factionOrder = {"crew", "raiders"};
        world_.factionIndex = 0;
        unit_ = std::make_unique<Actor>(std::make_shared<ActorDefinition>());
        unit_->id = world_.TakeEntityId();
        unit_->faction = mapped_const_string_ref::Intern("crew");
        world_.registry.Register(*unit_);
        world_.turnOrder = {static_cast<std::int32_t>(unit_->id.value)};
        world_.turnIndex = 0;
        guardDefinition_ = std::make_shared<ActionDefinition>();
        // The name matters: once the guard is no longer the current action, the bar finds it
        // through this name.
        guardDefinition_->Name = mapped_const_string_ref::Intern("guard");
        auto* guard = new ActionGuard(guardDefinition_);
        unit_->actions.push_back(ActionPtr(guard));
        return *guard;
    }

    // Members are built in this order and destroyed in reverse. components_ reads content_.assets
    // and takes the world's address, and world_ takes the session's, so each must stay below what
    // it uses.
    PromptContent content_{WriteStatusContent};
    Random random_;
    Random* savedRandom_ = nullptr;
    SettingsHandler settings_;
    std::vector<ScreenView> savedViews_;
    GameSession session_;
    World world_{&session_};
    GameUIComponents components_{content_.assets.get(), &content_.input, nullptr, nullptr, &world_, nullptr, nullptr};
    std::unique_ptr<Actor> unit_;
    std::shared_ptr<ActionDefinition> guardDefinition_;
    std::shared_ptr<StatusUI> status_;
    double time_ = 0.0;
};

TEST_F(StatusUITest, TheLayoutGivesEveryChildAndTheGuardItemsStartInvisible)
{
    ASSERT_NE(status_->objectivesList, nullptr);
    ASSERT_NE(status_->reputationPanel, nullptr);
    ASSERT_NE(status_->reputationLabel, nullptr);
    ASSERT_NE(status_->territoryLabel, nullptr);
    ASSERT_NE(status_->guardLabel, nullptr);
    ASSERT_NE(status_->guardBar, nullptr);
    EXPECT_TRUE(status_->guardBar->endcapMode);
    EXPECT_NE(status_->guardBar->endcap, nullptr);
    // The cast gives both list elements the same pointer type, which the braced list needs. The
    // items start unhidden but with alpha 0, so it is the alpha and not the flag that keeps them
    // from being seen.
    for (const MenuItem* item : {status_->guardLabel, static_cast<MenuItem*>(status_->guardBar)}) {
        EXPECT_FALSE(item->hidden) << item->name;
        EXPECT_FLOAT_EQ(AlphaOf(item), 0.0f) << item->name;
    }
    // The offset is measured from the bottom of the screen: 300 - 1080 = -780.
    EXPECT_FLOAT_EQ(status_->objectivesBaseOffset, kStatusObjectives.y - kStatusScreen.height);
}

// The reputation and territory items follow the panel's visibility, or show fully on the space map.
TEST_F(StatusUITest, OneRequestFadesInFiveTimesTheStepThenOutAndTheMapShowsAllWhatever)
{
    struct Case
    {
        const char* what;
        bool mapMode;
        // Requests per frame, then the alpha and hidden flag expected after that frame.
        std::vector<bool> requests;
        std::vector<float> alphas;
        std::vector<bool> hidden;
    };
    // The alpha gained or lost in one frame, 5 / 60 or about 0.083. In the "held" case three
    // requested frames climb to 3a, and the first frame without a request drops back to 2a. With
    // "one request" the second frame is already at 0, and reaching 0 sets the hidden flag.
    const float a = StatusUI::kFadeRate * kStatusDt;
    const Case cases[] = {
        {"one request", false, {true, false, false}, {a, 0.0f, 0.0f}, {false, true, true}},
        {"held", false, {true, true, true, false}, {a, 2 * a, 3 * a, 2 * a}, {false, false, false, false}},
        {"nobody asks", false, {false, false}, {0.0f, 0.0f}, {true, true}},
        {"map mode", true, {false, true, false}, {1.0f, 1.0f, 1.0f}, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh panel for each case, so visibility starts at 0 and does not carry over from the
        // case before.
        status_ = std::make_shared<StatusUI>(&components_);
        session_.mapOpen = c.mapMode;
        for (size_t frame = 0; frame < c.requests.size(); ++frame) {
            SCOPED_TRACE(frame);
            if (c.requests[frame])
                status_->showRequested = true;
            Step();
            // Update consumes the request, so a caller that wants the panel to stay must ask again
            // every frame. The flag is cleared in map mode too, where it has no influence on the
            // alpha.
            EXPECT_FALSE(status_->showRequested);
            for (const MenuItem* item : {status_->reputationPanel, static_cast<MenuItem*>(status_->reputationLabel),
                                         static_cast<MenuItem*>(status_->territoryLabel)}) {
                EXPECT_NEAR(AlphaOf(item), c.alphas[frame], 1e-6f) << item->name;
                EXPECT_EQ(item->hidden, c.hidden[frame]) << item->name;
            }
        }
    }
    // A held request reaches 1 in 0.2 s and stays there.
    status_ = std::make_shared<StatusUI>(&components_);
    // The last case left the map open, which would show the items at full alpha whatever was
    // requested.
    session_.mapOpen = false;
    // Twelve frames of 1/60 s make up the 0.2 s; the thirteenth goes past it and shows that
    // visibility is held at 1.
    for (int i = 0; i < 13; ++i) {
        status_->showRequested = true;
        Step();
    }
    EXPECT_FLOAT_EQ(status_->visibility, 1.0f);
}

TEST_F(StatusUITest, TheReputationTextIsRebuiltOnlyWhenEarnedOrTotalChanges)
{
    // The panel remembers the two numbers it last wrote and compares the session's values with
    // them each update. The label's own text plays no part in that comparison, which is why a
    // marker text survives while the numbers stand still.
    Label& label = *status_->reputationLabel;
    session_.territoryReputation = 12;
    session_.territoryReputationMax = 40;
    Step();
    EXPECT_EQ(label.literalText, std::optional<std::string>("12 / 40"));
    // Written over from outside: equal values leave it alone, so nothing rebuilt it.
    label.SetText("kept");
    Step();
    EXPECT_EQ(label.literalText, std::optional<std::string>("kept"));
    // Only the total moves.
    session_.territoryReputationMax = 41;
    Step();
    EXPECT_EQ(label.literalText, std::optional<std::string>("12 / 41"));
    session_.territoryReputation = 0;
    Step();
    EXPECT_EQ(label.literalText, std::optional<std::string>("0 / 41"));
    EXPECT_EQ(status_->shownReputation, 0);
    EXPECT_EQ(status_->shownReputationTotal, 41);
}

// The setting is changed after the panel was built and still takes effect. The bar's value also
// stays at 1: had it followed the guard timer, 0.1 s of the 0.2 s hold would read 0.5.
TEST_F(StatusUITest, WithoutGuardConfirmationTheTimerKeepsItsZeroAlphaEvenWhileGuarding)
{
    settings_.SetValue("Game.ConfirmGuard", Variant(false));
    ActionGuard& guard = GivePlayerGuard();
    unit_->currentAction = ActionPtr(&guard);
    guard.guardTimer = 0.1f;
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_FLOAT_EQ(AlphaOf(status_->guardLabel), 0.0f);
    EXPECT_FLOAT_EQ(AlphaOf(status_->guardBar), 0.0f);
    EXPECT_FLOAT_EQ(status_->guardBar->GetValue(), 1.0f);
}

TEST_F(StatusUITest, TheGuardBarFillsInTheHoldTimeAndFadesOnceTheGuardIsNoLongerRunning)
{
    ActionGuard& guard = GivePlayerGuard();
    unit_->currentAction = ActionPtr(&guard);
    guard.guardTimer = 0.0f;
    // The battle adds each step to the hold time; the bar shows it against 0.2 s.
    const float dt = 0.05f;
    for (int i = 1; i <= 4; ++i) {
        // Capped because four float additions of 0.05 may land slightly above 0.2. The steps then
        // read 0.25, 0.5, 0.75 and 1.
        guard.guardTimer = std::min(guard.guardTimer + dt, ActionGuard::kHoldSeconds);
        Step(dt);
        EXPECT_NEAR(status_->guardBar->GetValue(), 0.25f * static_cast<float>(i), 1e-5f) << i;
        EXPECT_FLOAT_EQ(AlphaOf(status_->guardBar), 1.0f);
        EXPECT_FLOAT_EQ(AlphaOf(status_->guardLabel), 1.0f);
        EXPECT_FALSE(status_->guardBar->hidden);
    }
    // The guard is done: the items fade at 1.4 a second and then hide, the bar reading the unit's
    // "guard" action while they fade.
    unit_->currentAction = nullptr;
    // Half of the 0.2 s hold, so a value of 0.5 proves that the bar still reads the action during
    // the fade rather than freezing at 1.
    guard.guardTimer = 0.1f;
    // Half a second at 1.4 a second takes off 0.7 and leaves an alpha of 0.3; the second half
    // second brings it to 0, and the items hide.
    Step(0.5f);
    EXPECT_NEAR(AlphaOf(status_->guardBar), 1.0f - StatusUI::kGuardFadeRate * 0.5f, 1e-5f);
    EXPECT_NEAR(AlphaOf(status_->guardLabel), 1.0f - StatusUI::kGuardFadeRate * 0.5f, 1e-5f);
    EXPECT_NEAR(status_->guardBar->GetValue(), 0.5f, 1e-5f);
    Step(0.5f);
    EXPECT_TRUE(status_->guardBar->hidden);
    EXPECT_TRUE(status_->guardLabel->hidden);
}

TEST_F(StatusUITest, AGuardOfAnotherFactionShowsNoTimer)
{
    ActionGuard& guard = GivePlayerGuard();
    unit_->currentAction = ActionPtr(&guard);
    // Moves the turn to "raiders" while the unit, its current guard and turnOrder stay as they
    // were, so the faction is the one condition that fails.
    world_.factionIndex = 1;
    guard.guardTimer = 0.1f;
    Step();
    EXPECT_FLOAT_EQ(AlphaOf(status_->guardBar), 0.0f);
    EXPECT_TRUE(status_->guardBar->hidden);
}

// Progress equal to the count means complete, and that includes 0 of 0, so no line is made. The
// progress suffix depends on the count: a count of 1 shows the bare text, 3 gives "(1/3)", and 0
// has no total to show, so 2 of 0 reads "(2)".
TEST_F(StatusUITest, ACompleteObjectiveAddsNoLineAndALineReadsItsTextAndProgress)
{
    struct Case
    {
        const char* name;
        std::int32_t progress;
        std::int32_t count;
        const char* text; // null: no line
    };
    const Case cases[] = {{"reach", 0, 1, "reach_text"},       {"kill", 1, 3, "kill_text (1/3)"},
                          {"escape", 2, 0, "escape_text (2)"}, {"all_killed", 2, 2, nullptr},
                          {"one_done", 1, 1, nullptr},         {"nothing_left", 0, 0, nullptr}};
    ObjectivesList& list = *status_->objectivesList;
    std::int32_t key = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The key advances for refused objectives too, so the lines that do appear carry keys 1, 2
        // and 3 from the first three cases.
        list.AddOrUpdate(++key, c.name, std::string(c.name) + "_text", "", c.progress, c.count);
        const ObjectivesList::Entry* entry = list.FindEntry(c.name);
        ASSERT_EQ(entry != nullptr, c.text != nullptr);
        if (entry == nullptr)
            continue;
        ASSERT_NE(entry->item->description, nullptr);
        EXPECT_EQ(entry->item->description->literalText, std::optional<std::string>(c.text));
        EXPECT_EQ(entry->key, key);
    }
    EXPECT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.children.size(), 3u);
}

TEST_F(StatusUITest, AnObjectiveUpdateRewritesItsLineOnlyOnAChangeAndMatchesByKeyOrName)
{
    ObjectivesList& list = *status_->objectivesList;
    list.AddOrUpdate(4, "kill", "kill_text", "", 1, 3);
    // The reference stays in use through the updates below, which rewrite this same label and do
    // not replace the item.
    Label& line = *list.entries[0].item->description;
    line.SetText("kept");
    list.AddOrUpdate(4, "kill", "kill_text", "", 1, 3);
    EXPECT_EQ(line.literalText, std::optional<std::string>("kept"));
    // Reaching the goal updates the existing line: only new lines are refused when complete.
    list.AddOrUpdate(4, "kill", "kill_text", "", 3, 3);
    EXPECT_EQ(line.literalText, std::optional<std::string>("kill_text (3/3)"));
    // The same key under another name, or the same name under another key, is still that line.
    list.AddOrUpdate(4, "renamed", "other_text", "", 2, 3);
    EXPECT_EQ(line.literalText, std::optional<std::string>("kill_text (2/3)"));
    list.AddOrUpdate(9, "kill", "kill_text", "", 1, 3);
    EXPECT_EQ(line.literalText, std::optional<std::string>("kill_text (1/3)"));
    EXPECT_EQ(list.entries.size(), 1u);
}

TEST_F(StatusUITest, ARemovedLineFadesInTheLastQuarterSecondOfItsTimeAndThenLeaves)
{
    // The alpha is the remaining time divided by 0.25 and held between 0 and 1, so 0.125 s left
    // gives 0.5.
    const struct
    {
        float timer;
        float alpha;
    } fades[] = {{1.25f, 1.0f}, {0.5f, 1.0f}, {0.25f, 1.0f}, {0.125f, 0.5f}, {0.0f, 0.0f}, {-0.1f, 0.0f}};
    for (const auto& fade : fades)
        EXPECT_FLOAT_EQ(ObjectivesList::RemovalAlpha(fade.timer), fade.alpha) << fade.timer;

    ObjectivesList& list = *status_->objectivesList;
    list.AddOrUpdate(1, "reach", "reach_text", "", 0, 1);
    list.AddOrUpdate(2, "kill", "kill_text", "", 1, 3);
    list.AddOrUpdate(3, "escape", "escape_text", "", 2, 0);
    // Finishes the list's own fade-in first, so that the label alphas read later come from the
    // removal alone.
    Step(0.25f);
    ASSERT_FLOAT_EQ(list.alpha, 1.0f);

    status_->FinishObjective("kill");
    EXPECT_TRUE(list.entries[1].removing);
    EXPECT_FLOAT_EQ(list.entries[1].removalTimer, ObjectivesList::kRemovalSeconds);
    // The "kill" line has 1.25 s to go when it is finished, and 0.75 s after this step. Neither
    // the repeated request nor FinishAllObjectives may change that, as both leave a line that is
    // already being removed untouched.
    Step(0.5f);
    // Once removing, a second request does not restart it.
    status_->FinishObjective("kill");
    EXPECT_NEAR(list.FindEntry("kill")->removalTimer, ObjectivesList::kRemovalSeconds - 0.5f, 1e-5f);
    status_->FinishObjective("no_such_objective");
    status_->FinishAllObjectives();
    EXPECT_FLOAT_EQ(list.FindEntry("reach")->removalTimer, StatusUI::kFinishAllSeconds);
    EXPECT_FLOAT_EQ(list.FindEntry("escape")->removalTimer, StatusUI::kFinishAllSeconds);
    EXPECT_NEAR(list.FindEntry("kill")->removalTimer, ObjectivesList::kRemovalSeconds - 0.5f, 1e-5f);

    // Long enough for the two lines with the shorter finish-all time to leave, while "kill" has
    // 0.45 s left. Its index drops from 1 to 0, since the remaining lines are renumbered, and the
    // items of the removed lines leave the children as well.
    Step(0.3f);
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].name, "kill");
    EXPECT_EQ(list.entries[0].index, 0);
    EXPECT_EQ(list.children.size(), 1u);
    // Still above the last quarter second: fully shown; inside it, fading with what is left.
    RenderContext context;
    // The line's alpha reaches its label's sprite during Draw, so a draw has to come before each
    // reading.
    list.Draw(context);
    const MenuItem& label = *list.entries[0].item->description;
    EXPECT_FLOAT_EQ(label.sprite.sprite->color.a, 1.0f);
    // Takes the remaining 0.45 s down to 0.125 s, half of the fade, hence the alpha of 0.5. The
    // next 0.2 s runs past the end and removes the line.
    Step(0.325f);
    list.Draw(context);
    EXPECT_NEAR(label.sprite.sprite->color.a, 0.5f, 1e-4f);
    Step(0.2f);
    EXPECT_TRUE(list.entries.empty());
    EXPECT_TRUE(list.children.empty());
    fpVector2 centre;
    EXPECT_FALSE(list.GetEntryCentre("kill", centre));
}

TEST_F(StatusUITest, ANewLineSlidesUpFromBelowInThreeTenthsOfASecondAndOlderLinesMakeRoom)
{
    // The argument counts down from 1 to 0 while the share of the way covered rises from 0 to 1.
    // Below 0 the share stays at 1, so a late frame cannot push a line past its place.
    EXPECT_FLOAT_EQ(ObjectivesList::SlideShare(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(ObjectivesList::SlideShare(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(ObjectivesList::SlideShare(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(ObjectivesList::SlideShare(-1.0f), 1.0f);

    ObjectivesList& list = *status_->objectivesList;
    const float top = kStatusObjectives.y;
    const float drop = ObjectivesList::kDropOffset;
    // Looks the line up again on each call, so no entry pointer is kept across AddOrUpdate, which
    // may move the entries.
    auto lineY = [&](const char* name) { return list.FindEntry(name)->item->screenRect.y; };
    list.AddOrUpdate(1, "first", "first_text", "", 0, 2);
    EXPECT_FLOAT_EQ(lineY("first"), top + drop);
    EXPECT_FLOAT_EQ(list.FindEntry("first")->item->screenRect.x, kStatusObjectives.x);
    // Half of the 0.3 s slide covers half a line, 15 of the 30 units; the second half brings the
    // line to its resting place.
    Step(0.15f);
    EXPECT_NEAR(lineY("first"), top + drop - kEntryIconHeight * 0.5f, 1e-3f);
    Step(0.15f);
    EXPECT_NEAR(lineY("first"), top + drop - kEntryIconHeight, 1e-3f);
    EXPECT_NEAR(list.FindEntry("first")->slideTimer, 0.0f, 1e-5f);

    // The newest line sits lowest; the older one moves up by a line over the same time.
    list.AddOrUpdate(2, "second", "second_text", "", 0, 2);
    EXPECT_NEAR(lineY("first"), top + drop - kEntryIconHeight, 1e-3f);
    EXPECT_FLOAT_EQ(lineY("second"), top + drop);
    // Both lines move 30 up together, so "first" ends two steps (60) above the entry point and
    // "second" one step (30) above it.
    Step(0.3f);
    EXPECT_NEAR(lineY("first"), top + drop - 2.0f * kEntryIconHeight, 1e-3f);
    EXPECT_NEAR(lineY("second"), top + drop - kEntryIconHeight, 1e-3f);
}

TEST_F(StatusUITest, TheListFadesOutWhileAHideIsAskedEveryFrameAndBackOtherwise)
{
    ObjectivesList& list = *status_->objectivesList;
    EXPECT_FLOAT_EQ(list.alpha, 0.0f);
    // The list's alpha changes by 4 a second, so 0.125 s is worth 0.5 and the next 0.25 s would
    // overshoot to 1.5 without the cap at 1.
    Step(0.125f);
    EXPECT_FLOAT_EQ(list.alpha, 0.5f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(list.alpha, 1.0f);
    // A request lasts for one update, which clears hideRequest, so hiding has to be asked again
    // each frame.
    list.RequestHide();
    Step(0.125f);
    EXPECT_FLOAT_EQ(list.alpha, 0.5f);
    EXPECT_FALSE(list.hideRequest);
    EXPECT_FLOAT_EQ(list.sprite.sprite->color.a, 0.5f);
    list.RequestHide();
    // From 0.5 this step would reach -0.5. The alpha is held at 0, which is why the following
    // 0.125 s without a request brings it straight back to 0.5.
    Step(0.25f);
    EXPECT_FLOAT_EQ(list.alpha, 0.0f);
    Step(0.125f);
    EXPECT_FLOAT_EQ(list.alpha, 0.5f);
}

// GetEntryCentre reports the middle of the description label, not of the whole line, and returns
// false for an unknown name, in which case no effect is spawned.
TEST_F(StatusUITest, AnObjectiveEffectPlaysOnTheCentreOfItsLinesText)
{
    ObjectivesList& list = *status_->objectivesList;
    list.AddOrUpdate(1, "first", "first_text", "", 0, 2);
    list.AddOrUpdate(2, "second", "second_text", "", 0, 2);
    fpVector2 first;
    fpVector2 second;
    ASSERT_TRUE(list.GetEntryCentre("first", first));
    ASSERT_TRUE(list.GetEntryCentre("second", second));
    EXPECT_EQ(first, CentreOf(list.FindEntry("first")->item->description->screenRect));
    EXPECT_NE(first, second);

    // No line of that name: nothing spawns.
    status_->SpawnObjectiveEffect("burst", "missing");
    EXPECT_TRUE(status_->effects.IsEmpty());

    status_->SpawnObjectiveEffect("burst", "first");
    ASSERT_EQ(status_->effects.effects.size(), 1u);
    EXPECT_EQ(status_->effects.effects[0]->GetPosition(), first);
    status_->SpawnObjectiveEffect("burst", "second");
    ASSERT_EQ(status_->effects.effects.size(), 2u);
    // Spawning at the second line also moves the effect that is still playing on the first, so
    // both now report the second line's centre.
    for (const auto& effect : status_->effects.effects)
        EXPECT_EQ(effect->GetPosition(), second);
    // The effects play out with the panel's updates.
    for (int i = 0; i < 60; ++i)
        Step();
    EXPECT_TRUE(status_->effects.IsEmpty());
}

// The list moves with the extra offset only for a change of 1e-5 or more.
TEST_F(StatusUITest, TheObjectivesOffsetIgnoresChangesBelowTheRectangleTolerance)
{
    ObjectivesList& list = *status_->objectivesList;
    list.AddOrUpdate(1, "reach", "reach_text", "", 0, 1);
    status_->SetObjectivesOffset(10.0f);
    EXPECT_FLOAT_EQ(list.screenRect.y, kStatusObjectives.y + 10.0f);
    // The placed position is compared exactly below, without a float tolerance, so even the
    // smallest move would be noticed.
    const float placed = list.layoutRect.y;
    status_->SetObjectivesOffset(10.0f + 4e-6f);
    EXPECT_EQ(list.layoutRect.y, placed);
    status_->SetObjectivesOffset(10.5f);
    EXPECT_FLOAT_EQ(list.screenRect.y, kStatusObjectives.y + 10.5f);
    // Both rectangles have to move together.
    EXPECT_FLOAT_EQ(list.designRect.y, list.layoutRect.y);
    // The lines are laid out again from the moved list at the next draw.
    RenderContext context;
    // Draw comes before the step so that the line, created before the list was moved, takes up the
    // new position. After its 0.3 s slide it rests one icon height above the entry point, now
    // measured from 310.5 instead of 300, with x unchanged.
    list.Draw(context);
    Step(0.3f);
    const MenuItem& line = *list.FindEntry("reach")->item;
    EXPECT_NEAR(line.screenRect.y, kStatusObjectives.y + 10.5f + ObjectivesList::kDropOffset - kEntryIconHeight, 1e-3f);
    EXPECT_FLOAT_EQ(line.screenRect.x, kStatusObjectives.x);
}

} // namespace status_ui_test
} // namespace qrn::test
