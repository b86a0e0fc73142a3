#include "Game/Hud/UserInterface.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Game/Battle/BattleMenus.h"
#include "Game/Battle/Sequence.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Hud/ActionsUI.h"
#include "Game/Hud/CrewUI.h"
#include "Game/Hud/Menus/InfoCardMenu.h"
#include "Game/Hud/Menus/InventoryMenu.h"
#include "Game/Hud/Menus/LoadoutButton.h"
#include "Game/Hud/Menus/LoadoutMenu.h"
#include "Game/Hud/TacticsUI.h"
#include "Game/World/Actor.h"

#include "tests/Game/Hud/UserInterfaceFixture.h"

namespace qrn {
namespace user_interface_test {

using Harness = test::UserInterfaceHarness;
using Kind = BattleMenuKind;

class UserInterfaceTest : public ::testing::Test, public Harness
{};

// Input goes to the first of: popup, screen transition, info card, the menu slots in their
// order, the experience and summary menus; the pause menu alone leaves the input to the Game.
TEST(UserInterfaceRoutingTest, InputReachesOnlyTheFirstOpenLayerInTheRoutingOrder)
{
    struct Case
    {
        const char* name;
        std::function<void(Harness&)> open;
        // The menu that took "menu_cancel" (and so closed); none when a layer above the slots took it.
        std::vector<Kind> closes;
        bool consumesAll;
    };
    auto loot = [](Harness& f) { f.Ui().OpenLootMenu(nullptr, {}); };
    // The screens after a mission close on a back only once they wait at their prompt: the skip
    // takes them there in a few updates.
    auto toPrompt = [](Harness& f) {
        f.Press("skip");
        ASSERT_TRUE(f.RunToAfterMissionPrompts());
    };
    const std::vector<Case> cases = {
        {"popup over loot",
         [&](Harness& f) {
             loot(f);
             f.ShowPopup();
         },
         {},
         false},
        {"transition over loot",
         [&](Harness& f) {
             loot(f);
             f.session_.transition = true;
         },
         {},
         false},
        {"card over loot",
         [&](Harness& f) {
             loot(f);
             f.Ui().infoCardMenu->shown = true;
         },
         {},
         true},
        {"difficulty over options and loot",
         [&](Harness& f) {
             loot(f);
             f.Ui().OpenOptionsMenu();
             f.Ui().OpenDifficultyMenu([] {});
         },
         {Kind::Difficulty},
         true},
        {"options over inventory",
         [](Harness& f) {
             f.Ui().OpenInventoryTab();
             f.Ui().OpenOptionsMenu();
         },
         {Kind::Options},
         true},
        {"inventory over items",
         [](Harness& f) {
             f.Ui().OpenItemsMenu();
             f.Ui().OpenInventoryTab();
         },
         {Kind::Inventory},
         true},
        {"items over pause",
         [](Harness& f) {
             f.Ui().TogglePauseMenu();
             f.Ui().OpenItemsMenu();
         },
         {Kind::Items},
         true},
        {"pause over loot, input left to the game",
         [&](Harness& f) {
             loot(f);
             f.Ui().TogglePauseMenu();
         },
         {Kind::Pause},
         false},
        {"loot over buy",
         [&](Harness& f) {
             f.Ui().OpenBuyMenu(BuyMenuRequest{});
             loot(f);
         },
         {Kind::Loot},
         true},
        {"buy", [](Harness& f) { f.Ui().OpenBuyMenu(BuyMenuRequest{}); }, {Kind::Buy}, true},
        {"experience over summary",
         [&](Harness& f) {
             f.Ui().OpenMissionSummaryMenu(MissionSummaryView{}, {});
             f.Ui().OpenExperienceMenu(ExperienceView{}, {});
             toPrompt(f);
         },
         {Kind::Experience},
         true},
        {"summary",
         [&](Harness& f) {
             f.Ui().OpenMissionSummaryMenu(MissionSummaryView{}, {});
             toPrompt(f);
         },
         {Kind::MissionSummary},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness fixture;
        c.open(fixture);
        std::vector<BattleMenuStub*> open;
        for (int k = 0; k < UserInterface::kMenuKinds; ++k)
            if (BattleMenuStub* menu = fixture.Slot(static_cast<Kind>(k)))
                open.push_back(menu);
        ASSERT_FALSE(open.empty());
        UserInput input;
        input.GetAction("menu_more").Press();
        EXPECT_TRUE(fixture.Press(input, "menu_cancel"));
        for (BattleMenuStub* menu : open) {
            const bool expected = std::find(c.closes.begin(), c.closes.end(), menu->kind) != c.closes.end();
            EXPECT_EQ(menu->closed, expected) << BattleMenuKindName(menu->kind);
        }
        EXPECT_EQ(input.IsPressed("menu_more"), !c.consumesAll);
    }
}

TEST_F(UserInterfaceTest, MenuPauseOpensThePauseMenuOnlyWhenNothingElseTakesIt)
{
    // With the loot menu open the press only reaches the loot menu.
    Ui().OpenLootMenu(nullptr, {});
    EXPECT_TRUE(Press("menu_pause"));
    EXPECT_EQ(Slot(Kind::Pause), nullptr);
    EXPECT_FALSE(Ui().CanOpenPauseMenu());
    ASSERT_TRUE(Press("menu_cancel"));
    Frame();
    ASSERT_EQ(Slot(Kind::Loot), nullptr);

    // With no menu open it opens the pause menu, which then gets the next press itself: the press
    // closes it, and the slot is free after the next update.
    EXPECT_TRUE(Ui().CanOpenPauseMenu());
    EXPECT_TRUE(Press("menu_pause"));
    BattleMenuStub* pause = Slot(Kind::Pause);
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(Ui().IsModalOpen());
    EXPECT_FALSE(pause->closed);
    EXPECT_TRUE(Press("menu_pause"));
    EXPECT_EQ(Slot(Kind::Pause), pause);
    EXPECT_TRUE(pause->closed);
    Frame();
    EXPECT_EQ(Slot(Kind::Pause), nullptr);
}

TEST_F(UserInterfaceTest, OnTheMapMenuPauseIsNotTheHuds)
{
    session_.mapOpen = true;
    EXPECT_FALSE(Ui().CanOpenPauseMenu());
    EXPECT_TRUE(Press("menu_pause")) << "the open map takes every input that reaches it";
    EXPECT_EQ(Slot(Kind::Pause), nullptr);
}

TEST_F(UserInterfaceTest, TogglingThePauseMenuClosesItButItLeavesItsSlotOnlyInTheNextUpdate)
{
    Ui().TogglePauseMenu();
    const std::weak_ptr<MenuItem> first = Ui().slots[static_cast<size_t>(Kind::Pause)];
    ASSERT_FALSE(first.expired());
    Ui().TogglePauseMenu();
    ASSERT_NE(Slot(Kind::Pause), nullptr);
    EXPECT_TRUE(Slot(Kind::Pause)->closed);
    EXPECT_TRUE(Ui().IsModalOpen());
    Frame();
    EXPECT_EQ(Slot(Kind::Pause), nullptr);
    EXPECT_TRUE(first.expired());
    EXPECT_FALSE(Ui().IsModalOpen());
    // And the next toggle opens a new one.
    Ui().TogglePauseMenu();
    ASSERT_NE(Slot(Kind::Pause), nullptr);
    EXPECT_FALSE(Slot(Kind::Pause)->closed);
}

TEST_F(UserInterfaceTest, MoneyIsShownAtOnceFirstThenCountedInWholeUnitsOverSevenTenthsOfASecond)
{
    Frame();
    EXPECT_EQ(world_.displayedMoney, 100);
    EXPECT_EQ(world_.moneyTarget, 100);
    session_.persistent->Stash.Money = 170;
    int32_t previous = world_.displayedMoney;
    int frames = 0;
    while (world_.displayedMoney != 170 && frames < 200) {
        Frame();
        ++frames;
        EXPECT_GE(world_.displayedMoney, previous) << frames;
        EXPECT_LE(world_.displayedMoney, 170) << frames;
        // 100 units a second: one or two units per 1/64 s step.
        EXPECT_LE(world_.displayedMoney - previous, 2) << frames;
        if (frames == 1)
            EXPECT_GT(world_.displayedMoney, 100);
        previous = world_.displayedMoney;
    }
    EXPECT_FLOAT_EQ(world_.moneyCountRate, 70.0f / UserInterface::kMoneyCountSeconds);
    const float seconds = static_cast<float>(frames) * kStep;
    EXPECT_NEAR(seconds, UserInterface::kMoneyCountSeconds, 2 * kStep);
    // Spending counts down the same way.
    session_.persistent->Stash.Money = 100;
    Frame();
    EXPECT_LT(world_.displayedMoney, 170);
    EXPECT_GT(world_.displayedMoney, 100);
}

TEST_F(UserInterfaceTest, AQuarterSecondFreezeFadesTheHudOutAndHidesTheTacticsPanel)
{
    world_.hudFade = 1.0f;
    Frame();
    ASSERT_FALSE(Ui().tacticsUI->hidden);
    world_.inputFreeze = 1;
    for (int i = 1; i <= 16; ++i) {
        Frame();
        EXPECT_FLOAT_EQ(world_.hudFade, 1.0f - static_cast<float>(i) * kStep * UserInterface::kHudFadeRate) << i;
        EXPECT_EQ(Ui().tacticsUI->hidden, i == 16) << i;
        EXPECT_FLOAT_EQ(Ui().tacticsUI->colour.a, world_.hudFade) << i;
    }
    world_.inputFreeze = 0;
    Frames(8);
    EXPECT_FLOAT_EQ(world_.hudFade, 0.5f);
    EXPECT_FALSE(Ui().tacticsUI->hidden);
    Frames(16);
    EXPECT_FLOAT_EQ(world_.hudFade, 1.0f);
}

TEST(UserInterfaceFadeTest, WithoutFadingWhileFrozenTheHudStaysUpWhateverTheFreeze)
{
    Harness steady([](MenuDefinition& menu) { menu.FadeUiWhileFrozen = false; });
    EXPECT_FLOAT_EQ(steady.world_.hudFade, 1.0f);
    steady.world_.inputFreeze = 1;
    steady.Frames(32);
    EXPECT_FLOAT_EQ(steady.world_.hudFade, 1.0f);
    EXPECT_FALSE(steady.Ui().tacticsUI->hidden);
}

TEST(FloatingTextTest, ColourAndRiseFollowKindAndAge)
{
    struct Case
    {
        int32_t kind;
        float age;
        PackedColor colour;
        int32_t offset;
    };
    const std::vector<Case> cases = {
        // In place: invisible at birth, full at 35 % of its 1.5 s, gone at the end.
        {2, 0.0f, PackedColor(0, 0, 0, 0), 0},
        {2, 0.525f, PackedColor(255, 255, 255, 255), 0},
        {2, 1.5f, PackedColor(0, 0, 0, 0), 0},
        // Rising: full at birth, 15 units up after a second, alpha 1 - (1 / 1.5)^2.
        {0, 0.0f, PackedColor(0, 255, 0, 255), 0},
        {0, 1.0f, PackedColor(0, 141, 0, 141), -15},
        {1, 0.5f, PackedColor(226, 0, 0, 226), -8},
        // Any other kind is transparent.
        {7, 0.5f, PackedColor(0, 0, 0, 0), -8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " age " << c.age);
        const PackedColor colour = FloatingTextColor(c.kind, c.age);
        EXPECT_NEAR(colour.r(), c.colour.r(), 1);
        EXPECT_NEAR(colour.g(), c.colour.g(), 1);
        EXPECT_NEAR(colour.b(), c.colour.b(), 1);
        EXPECT_NEAR(colour.a(), c.colour.a(), 1);
        EXPECT_EQ(FloatingTextOffset(c.kind, c.age), c.offset);
    }
}

TEST_F(UserInterfaceTest, FloatingTextsAgeAndLeaveAfterTheirLifeKeepingTheOrder)
{
    Ui().AddFloatingText("first", 2, 0);
    Frames(32);
    Ui().AddFloatingText("second", 0, 0);
    ASSERT_EQ(Ui().floatingTexts.size(), 2u);
    EXPECT_FLOAT_EQ(Ui().floatingTexts[0].age, 0.5f);
    EXPECT_FLOAT_EQ(Ui().floatingTexts[1].age, 0.0f);
    Frames(63);
    ASSERT_EQ(Ui().floatingTexts.size(), 2u);
    Frame();
    ASSERT_EQ(Ui().floatingTexts.size(), 1u);
    EXPECT_EQ(Ui().floatingTexts[0].text, "second");
    Frames(32);
    EXPECT_TRUE(Ui().floatingTexts.empty());
}

// A popup over an open menu gets a blur of its own over that menu; once it has gone the blur
// stays over the menu for 0.2 s, then goes back under it.
TEST_F(UserInterfaceTest, APopupOverAMenuIsBlurredOverTheMenuAndTheBlurLingers)
{
    RenderContext view0;
    auto drawFrame = [&] {
        Ui().PrepareBackdrop(view0);
        Ui().Draw(view0);
    };
    drawFrame();
    EXPECT_FALSE(Ui().backdropWanted);
    EXPECT_FALSE(Ui().blurredUnder);

    Ui().OpenLootMenu(nullptr, {});
    drawFrame();
    EXPECT_TRUE(Ui().GetBackdrop());
    EXPECT_TRUE(Ui().blurredUnder);
    EXPECT_FALSE(Ui().blurredOver);

    std::shared_ptr<BasicPopup> popup = ShowPopup();
    drawFrame();
    EXPECT_FALSE(Ui().blurredUnder);
    EXPECT_TRUE(Ui().blurredOver);
    EXPECT_FLOAT_EQ(Ui().backdropLinger, UserInterface::kBackdropLingerSeconds);

    ASSERT_TRUE(Press("menu_accept"));
    EXPECT_EQ(popup->chosen, 0);
    Frame();
    ASSERT_FALSE(Ui().popupMenu->IsShowing());
    EXPECT_NE(Slot(Kind::Loot), nullptr);
    // 0.2 s of 1/64 s steps: still over the menu for 12 frames, under it from the 13th.
    for (int i = 1; i <= 13; ++i) {
        drawFrame();
        EXPECT_EQ(Ui().blurredOver, i <= 12) << i;
        EXPECT_EQ(Ui().blurredUnder, i > 12) << i;
        Frame();
    }
}

TEST_F(UserInterfaceTest, ThePopupsLingerKeepsTheBackdropPreparedInTheMainViewOnly)
{
    RenderContext view0;
    RenderContext view1;
    view1.viewIndex = 1;
    ShowPopup();
    Ui().PrepareBackdrop(view0);
    Ui().Draw(view0);
    EXPECT_TRUE(Ui().blurredOver);
    ASSERT_TRUE(Press("menu_accept"));
    Frame();
    ASSERT_FALSE(Ui().IsModalOpen());
    Ui().PrepareBackdrop(view1);
    EXPECT_FALSE(Ui().GetBackdrop());
    Ui().PrepareBackdrop(view0);
    EXPECT_TRUE(Ui().GetBackdrop());
    Frames(13);
    Ui().PrepareBackdrop(view0);
    EXPECT_FALSE(Ui().GetBackdrop());
}

ButtonHint Hint(const char* actions, const char* text, fpVector2 point = fpVector2(0.0f, 0.0f))
{
    ButtonHint hint;
    hint.Set(text, actions, 1.0f);
    hint.position = point;
    return hint;
}

TEST(UserInterfacePromptTest, EachPromptOperationReachesTheStripWithItsLayoutMode)
{
    const std::vector<ButtonHint> hints = {Hint("menu_accept", "accept"), Hint("menu_more", "more")};
    struct Case
    {
        const char* name;
        std::function<void(UserInterface&)> show;
        int32_t mode;
        bool animated;
    };
    const std::vector<Case> cases = {
        {"strip", [&](UserInterface& ui) { ui.ShowButtonPrompts(hints, false); }, ButtonsUI::kStackMode, false},
        {"column", [&](UserInterface& ui) { ui.ShowButtonPromptsColumn(hints); }, ButtonsUI::kColumnMode, true},
        {"at hints", [&](UserInterface& ui) { ui.ShowButtonPromptsAtHints(hints, false); }, ButtonsUI::kAtHintsMode,
         false},
        {"at anchor", [&](UserInterface& ui) { ui.ShowButtonPromptsAt(fpVector2(5.0f, 6.0f), hints, true); },
         ButtonsUI::kAtAnchorMode, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness fixture;
        ButtonsUI& strip = *fixture.Ui().buttonsUI;
        c.show(fixture.Ui());
        EXPECT_EQ(strip.hints, hints);
        EXPECT_EQ(strip.pendingMode, c.mode);
        EXPECT_EQ(strip.animated, c.animated);
        EXPECT_TRUE(strip.dirty);
        EXPECT_FLOAT_EQ(strip.holdTimer, ButtonsUI::kHoldSeconds);
        fixture.Frame();
        EXPECT_EQ(strip.layoutMode, c.mode);
        EXPECT_EQ(strip.indicators.size(), hints.size());
    }
}

TEST_F(UserInterfaceTest, TheAnchoredStripIsRebuiltOnlyWhenTheAnchorReallyMoves)
{
    const std::vector<ButtonHint> hints = {Hint("menu_accept", "accept")};
    ButtonsUI& strip = *Ui().buttonsUI;
    Ui().ShowButtonPromptsAt(fpVector2(100.0f, 200.0f), hints, true);
    Frame();
    ASSERT_FALSE(strip.dirty);
    struct Case
    {
        float shift;
        bool dirty;
    };
    for (const Case& c : {Case{0.000005f, false}, Case{0.0001f, true}}) {
        SCOPED_TRACE(c.shift);
        const fpVector2 anchor(strip.anchor.x + c.shift, strip.anchor.y);
        Ui().ShowButtonPromptsAt(anchor, hints, true);
        EXPECT_EQ(strip.dirty, c.dirty);
        EXPECT_EQ(strip.anchor, anchor);
        Frame();
    }
}

TEST_F(UserInterfaceTest, ASinglePromptIsOneHintAtItsPointHeldForTheAskedTime)
{
    ButtonsUI& strip = *Ui().buttonsUI;
    Ui().ShowSinglePromptAt("menu_accept", "go", 2.0f, fpVector2(30.0f, 40.0f), false);
    ASSERT_EQ(Ui().singlePrompt.size(), 1u);
    const ButtonHint& hint = Ui().singlePrompt[0];
    EXPECT_EQ(hint.text, "go");
    EXPECT_EQ(hint.actions, "menu_accept");
    EXPECT_EQ(hint.alignment, 3);
    EXPECT_EQ(hint.position, fpVector2(30.0f, 40.0f));
    EXPECT_EQ(strip.hints, Ui().singlePrompt);
    EXPECT_EQ(strip.pendingMode, ButtonsUI::kStackMode);
    EXPECT_FLOAT_EQ(strip.holdTimer, 2.0f);
    EXPECT_FALSE(strip.animated);

    // Without a hold time the strip keeps its usual one; the short form puts the prompt at 0, 0.
    Ui().ShowSinglePrompt("menu_more", "again", true, 0.0f);
    ASSERT_EQ(Ui().singlePrompt.size(), 1u);
    EXPECT_EQ(Ui().singlePrompt[0].position, fpVector2(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(strip.holdTimer, ButtonsUI::kHoldSeconds);
    EXPECT_TRUE(strip.animated);
}

TEST_F(UserInterfaceTest, EnteringOrLeavingTheMapDropsThePromptsAtOnce)
{
    Ui().ShowButtonPrompts(std::vector<ButtonHint>{Hint("menu_accept", "accept")}, true);
    Frames(8);
    ASSERT_FALSE(Ui().buttonsUI->indicators.empty());
    ASSERT_GT(Ui().buttonsUI->alpha, 0.0f);
    session_.mapOpened.Raise();
    EXPECT_TRUE(Ui().buttonsUI->indicators.empty());
    EXPECT_EQ(Ui().buttonsUI->alpha, 0.0f);
}

// The battle installs the action bar's callbacks through the interface, before or after the bar
// exists; the bar's modal and pause hooks answer with the interface's own state.
TEST_F(UserInterfaceTest, TheActionBarGetsTheBattlesCallbacksAndTheRootsHooks)
{
    ActionsUI* actions = Ui().GetActionsUI();
    ASSERT_NE(actions, nullptr);
    std::vector<std::string> calls;
    Ui().SetActionSelectCallback([&](Entity::ID id, Action&, const std::string& text) {
        calls.push_back("select " + std::to_string(id.value) + " " + text);
    });
    Ui().SetActionCancelCallback([&](Entity::ID id) { calls.push_back("cancel " + std::to_string(id.value)); });
    Ui().SetActionActivateCallback(
        [&](Entity::ID id, Action&) { calls.push_back("activate " + std::to_string(id.value)); });
    ASSERT_TRUE(actions->selectCallback && actions->cancelCallback && actions->activateCallback);
    Action* action = nullptr;
    actions->selectCallback(Entity::ID(4), action, "none");
    actions->activateCallback(Entity::ID(4), action);
    EXPECT_TRUE(calls.empty());
    actions->cancelCallback(Entity::ID(7));
    EXPECT_EQ(calls, std::vector<std::string>{"cancel 7"});

    ASSERT_TRUE(actions->isModalOpen && actions->canOpenPauseMenu && actions->openPauseMenu);
    EXPECT_FALSE(actions->isModalOpen());
    EXPECT_TRUE(actions->canOpenPauseMenu());
    actions->openPauseMenu();
    EXPECT_NE(Slot(Kind::Pause), nullptr);
    EXPECT_TRUE(actions->isModalOpen());
}

// The battle's unit change reaches the tactics panel's crew name timer.
TEST_F(UserInterfaceTest, AUnitChangeSetsTheTacticsPanelsCrewNameTimer)
{
    ASSERT_NE(Ui().tacticsUI, nullptr);
    EXPECT_EQ(Ui().tacticsUI->crewNameTimer, 0.0f);
    IUserInterface& battlesView = Ui();
    battlesView.SetUnitChangeTimer(2.0f);
    EXPECT_FLOAT_EQ(Ui().tacticsUI->crewNameTimer, 2.0f);
}

// The state dump lists the open menus in slot order, a showing popup and the strip's prompts while
// they are held, then the minimap's form; only that form when all is closed. The screens' own trees
// follow their menu lines as "ui <kind>/..." lines, and a screen after a mission adds its own lines
// (for the loot menu its items and its bar's prompts).
TEST_F(UserInterfaceTest, TheDumpTellsTheOpenMenusThePopupAndTheHeldPrompts)
{
    using Lines = std::vector<std::string>;
    // Without the menus' own trees (the popup's stay).
    const auto withoutTrees = [](const Lines& lines) {
        Lines kept;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(kept), [](const std::string& line) {
            return !line.starts_with("ui loot") && !line.starts_with("ui pause") && !line.starts_with("loot");
        });
        return kept;
    };
    EXPECT_EQ(Ui().Dump(), Lines{"minimap hidden"});

    Ui().OpenLootMenu(nullptr, {});
    Ui().TogglePauseMenu();
    Ui().ShowButtonPrompts(std::vector<ButtonHint>{Hint("menu_accept", "take"), Hint("menu_cancel", "leave")}, false);
    const Lines open = Ui().Dump();
    EXPECT_EQ(withoutTrees(open), (Lines{"menu pause", "menu loot", "prompt take menu_accept",
                                         "prompt leave menu_cancel", "minimap hidden"}));
    for (const char* tree : {"ui loot LootMenu ", "ui pause PauseMenu "})
        EXPECT_TRUE(std::any_of(open.begin(), open.end(), [tree](const std::string& line) {
            return line.starts_with(tree);
        })) << tree;
    // An empty loot list is done at once: its bar offers back and the accept entry (whose text the
    // test's empty string table leaves empty), and it has no items.
    Lines loot;
    std::copy_if(open.begin(), open.end(), std::back_inserter(loot),
                 [](const std::string& line) { return line.starts_with("loot"); });
    EXPECT_EQ(loot, (Lines{"lootprompt menu_cancel ", "lootprompt menu_accept "}));

    ShowPopup();
    Frames(10);
    // The prompts were held for a moment only; the popup is still up, its card and buttons after it.
    const Lines dump = withoutTrees(Ui().Dump());
    ASSERT_GE(dump.size(), 3u);
    EXPECT_EQ(Lines(dump.begin(), dump.begin() + 3), (Lines{"menu pause", "menu loot", "popup"}));
    const auto has = [&dump](const std::string& part) {
        return std::any_of(dump.begin() + 3, dump.end(),
                           [&part](const std::string& line) { return line.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(has("message_menu_card/label_header Label 580 310 760 30 text=\"title\""));
    EXPECT_TRUE(has("compoundbutton_ok CompoundButton 860 760 200 60 focused"));
    EXPECT_FALSE(has("compoundbutton_yes"));
    EXPECT_EQ(dump.back(), "minimap hidden");
}

// Keeps what each quad was added with instead of queueing it, so flushing never reaches GL. It
// starts shifted, as another drawer could have left it.
class RecordingBatch : public QuadBatch
{
public:
    struct Record
    {
        const PhysicalTexture* texture;
        fpVector2 at;
        fpVector2 size;
        bool identity;
    };
    RecordingBatch() : QuadBatch(64)
    {
        Matrix4 shifted = Matrix4::Identity();
        shifted.m[12] = 30.0f;
        Begin(shifted, 1);
    }
    void AddQuad(const QuadDescription& d) override
    {
        records.push_back(Record{d.texture != nullptr ? d.texture->physical.get() : nullptr,
                                 fpVector2(d.matrix.m[12], d.matrix.m[13]), fpVector2(d.source.width, d.source.height),
                                 transform.IsIdentity()});
    }
    std::vector<Record> records;
};

// The background named by the menu definition fills the middle of every view but the main one, at
// its own size, drawn with the batch's transform set back to the identity first.
TEST(UserInterfaceBackgroundTest, TheSecondaryBackgroundIsDrawnCentredInSecondaryViewsOnly)
{
    for (const bool configured : {true, false}) {
        SCOPED_TRACE(configured ? "configured" : "not configured");
        Harness harness([configured](MenuDefinition& menu) {
            if (configured)
                menu.BackgroundBottom = mapped_const_string_ref::InternString(test::kSecondaryBackground);
        });
        ScreenView second;
        second.visibleArea = fpRect(100.0f, 50.0f, 1280.0f, 720.0f);
        GetScreenViews().push_back(second);
        EXPECT_EQ(harness.Ui().secondaryBackground.physical != nullptr, configured);
        // The same picture as the handler gives anybody.
        const Texture picture = GetTextureHandler(*harness.content_.assets).GetTexture(test::kSecondaryBackground);
        ASSERT_NE(picture.physical, nullptr);

        const auto backgroundDrawn = [&](int32_t viewIndex) {
            RecordingBatch batch;
            RenderContext context;
            context.viewIndex = viewIndex;
            context.quadBatch = &batch;
            harness.Ui().Draw(context);
            EXPECT_TRUE(batch.transform.IsIdentity());
            EXPECT_TRUE(batch.transformIsIdentity);
            std::vector<RecordingBatch::Record> drawn;
            for (const RecordingBatch::Record& record : batch.records)
                if (record.texture == picture.physical.get())
                    drawn.push_back(record);
            return drawn;
        };
        EXPECT_TRUE(backgroundDrawn(0).empty());
        const std::vector<RecordingBatch::Record> drawn = backgroundDrawn(1);
        if (!configured) {
            EXPECT_TRUE(drawn.empty());
            continue;
        }
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_TRUE(drawn[0].identity);
        EXPECT_EQ(drawn[0].size, fpVector2(test::kSecondaryBackgroundWidth, test::kSecondaryBackgroundHeight));
        EXPECT_EQ(drawn[0].at, fpVector2(100.0f + (1280.0f - test::kSecondaryBackgroundWidth) * 0.5f,
                                         50.0f + (720.0f - test::kSecondaryBackgroundHeight) * 0.5f));
        // A view the program does not have draws no background.
        EXPECT_TRUE(backgroundDrawn(2).empty());
    }
}

// Crew members "vex" and "tam" in the campaign's crew order and a unit aboard for each; "ghost" in
// the order has no unit.
class UserInterfaceCrewTest : public UserInterfaceTest
{
protected:
    UserInterfaceCrewTest()
    {
        Persistent& campaign = *session_.persistent;
        for (const char* name : {"vex", "tam", "ghost"})
            campaign.Inventory.CrewOrder.push_back(campaign.Inventory.CrewTable.Add(name));
        uint32_t id = 30;
        for (const char* name : {"tam", "vex"}) {
            auto definition = std::make_shared<ActorDefinition>();
            definition->Name = mapped_const_string_ref::InternString(name);
            auto& unit = units_.emplace_back(std::make_unique<Actor>(definition));
            unit->id = Entity::ID(id++);
            world_.registry.Register(*unit);
            world_.crewIds.push_back(static_cast<int32_t>(unit->id.value));
        }
    }
    ~UserInterfaceCrewTest() override
    {
        for (const auto& unit : units_)
            world_.registry.Unregister(*unit);
    }
    Entity::ID UnitOf(const char* name) const
    {
        for (const auto& unit : units_)
            if (unit->GetActorDefinition().Name == name)
                return unit->id;
        return Entity::ID();
    }

    std::vector<std::unique_ptr<Actor>> units_;
};

// Without the crew choice's screen the crew is accepted at once: the pre-filled party goes to the
// head of the crew order (each once), then the confirm runs.
TEST_F(UserInterfaceCrewTest, WithoutTheCrewChoiceScreenThePartyIsConfirmedAtTheHeadOfTheCrewOrder)
{
    CrewInventory& crew = session_.persistent->Inventory;
    const uint32_t vex = crew.CrewTable.FindId("vex");
    const uint32_t ghost = crew.CrewTable.FindId("ghost");
    const uint32_t tam = crew.CrewTable.FindId("tam");
    const uint32_t ned = crew.CrewTable.Add("ned");
    crew.Party = {ghost, ned};
    Ui().showCrewChoice = false;
    std::vector<uint32_t> orderAtConfirm;
    bool cancelled = false;
    Ui().OpenLoadoutMenu(
        3, [&] { orderAtConfirm = crew.CrewOrder; }, [&] { cancelled = true; });
    EXPECT_EQ(orderAtConfirm, (std::vector<uint32_t>{ghost, ned, vex, tam}));
    EXPECT_EQ(crew.Party, (std::vector<uint32_t>{ghost, ned}));
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(Ui().GetMenu(BattleMenuKind::Loadout), nullptr);
}

// The loadout opens with the pre-filled party in its rows. Backing out stores that party at the head
// of the crew order (each once) and runs the cancel; confirming in its popup runs the confirm.
TEST_F(UserInterfaceCrewTest, TheLoadoutMenuStoresThePartyAtTheHeadOfTheCrewOrderOnBackAndConfirm)
{
    CrewInventory& crew = session_.persistent->Inventory;
    const uint32_t vex = crew.CrewTable.FindId("vex");
    const uint32_t ghost = crew.CrewTable.FindId("ghost");
    const uint32_t tam = crew.CrewTable.FindId("tam");
    const uint32_t ned = crew.CrewTable.Add("ned");
    session_.popups = &Ui().GetPopups();
    Ui().showCrewChoice = true;
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirm" : "back");
        crew.Party = {ghost, ned};
        crew.CrewOrder = {vex, tam, ghost};
        std::vector<uint32_t> orderAtConfirm;
        int cancelled = 0;
        Ui().OpenLoadoutMenu(
            3, [&] { orderAtConfirm = crew.CrewOrder; }, [&] { ++cancelled; });
        BattleMenuStub* host = Ui().GetMenu(BattleMenuKind::Loadout);
        ASSERT_NE(host, nullptr);
        auto* loadout = dynamic_cast<LoadoutMenu*>(host->screen.get());
        ASSERT_NE(loadout, nullptr);
        EXPECT_EQ(loadout->RowCrew(), (std::vector<uint32_t>{ghost, ned, 0}));
        const std::vector<std::string> dump = Ui().Dump();
        EXPECT_NE(std::find(dump.begin(), dump.end(), "menu loadout"), dump.end());
        if (confirm) {
            loadout->OnDone();
            ASSERT_FALSE(Ui().GetPopups().IsEmpty());
            auto popup = std::dynamic_pointer_cast<BasicPopup>(Ui().GetPopups().GetPopups().front());
            ASSERT_NE(popup, nullptr);
            popup->Choose(1);
            Ui().GetPopups().RemovePopup(popup);
        } else {
            EXPECT_TRUE(Press("menu_cancel"));
        }
        // The user interface's own update asks the battle whether the encounter is building, which
        // this fixture's battle cannot answer: the slot's menu is stepped alone.
        host->Update(FrameParams{kStep, 0.0, false});
        EXPECT_TRUE(host->closed);
        EXPECT_EQ(crew.CrewOrder, (std::vector<uint32_t>{ghost, ned, vex, tam}));
        EXPECT_EQ(crew.Party, (std::vector<uint32_t>{ghost, ned}));
        EXPECT_EQ(orderAtConfirm, confirm ? crew.CrewOrder : std::vector<uint32_t>{});
        EXPECT_EQ(cancelled, confirm ? 0 : 1);
        EXPECT_TRUE(world_.crewEquipmentChanged);
        world_.crewEquipmentChanged = false;
    }
}

// A slot's second activation opens the inventory for it; a choice there lands in the roster and
// closes the inventory, leaving the loadout open.
TEST_F(UserInterfaceCrewTest, TheLoadoutsInventoryChoosesForTheSelectedSlot)
{
    CrewInventory& crew = session_.persistent->Inventory;
    const uint32_t vex = crew.CrewTable.FindId("vex");
    crew.Rows.FindOrAdd("vex");
    test::Define<WeaponDefinition>("test_gun");
    const uint32_t item = crew.ItemTable.Add("test_gun");
    crew.Party = {vex};
    Ui().showCrewChoice = true;
    Ui().OpenLoadoutMenu(
        1, [] {}, [] {});
    BattleMenuStub* host = Ui().GetMenu(BattleMenuKind::Loadout);
    ASSERT_NE(host, nullptr);
    auto* loadout = dynamic_cast<LoadoutMenu*>(host->screen.get());
    ASSERT_NE(loadout, nullptr);
    loadout->OnSlotActivated(0, kLoadoutSlotWeapon);
    loadout->OnSlotActivated(0, kLoadoutSlotWeapon);
    auto* inventory = dynamic_cast<InventoryMenu*>(loadout->inventoryMenu.get());
    ASSERT_NE(inventory, nullptr);
    EXPECT_EQ(inventory->table, &crew.ItemTable);
    ASSERT_EQ(inventory->cells.size(), 1u);
    inventory->FocusEntry(0);
    // The dump shows the row as the roster has it, the selected slot and the open inventory's cell.
    const auto has = [](const std::vector<std::string>& dump, const std::string& line) {
        return std::find(dump.begin(), dump.end(), line) != dump.end();
    };
    std::vector<std::string> dump = Ui().Dump();
    EXPECT_TRUE(has(dump, "loadoutrow 0 vex - - - -"));
    EXPECT_TRUE(std::any_of(dump.begin(), dump.end(), [](const std::string& line) {
        return line.starts_with("loadoutslot 0 1 ") && line.ends_with(" selected");
    }));
    EXPECT_TRUE(has(dump, "inventory"));
    EXPECT_TRUE(has(dump, "inventorycell 0 test_gun focused"));
    inventory->OnEntryActivated(inventory->cells[0].get());
    EXPECT_EQ(crew.Rows.Find("vex")->Values[0], item);
    EXPECT_TRUE(inventory->closed);
    EXPECT_FALSE(loadout->closed);
    dump = Ui().Dump();
    EXPECT_TRUE(has(dump, "loadoutrow 0 vex test_gun - - -"));
    TableOf<WeaponDefinition>().Clear();
}

// The battle's callback reaches the portraits' row, and a portrait's click asks for the unit of
// that crew member, unless the battle is staging something or holds the input.
TEST_F(UserInterfaceCrewTest, APortraitsClickReachesTheBattlesCallbackWithItsMembersUnit)
{
    CrewUI* crew = Ui().tacticsUI->crewArea;
    ASSERT_NE(crew, nullptr);
    std::vector<Entity::ID> asked;
    Ui().SetCrewSelectCallback([&](Entity::ID unit) { asked.push_back(unit); });
    ASSERT_TRUE(crew->selectCallback);
    crew->OnIconClicked(1);
    crew->OnIconClicked(0);
    EXPECT_EQ(asked, (std::vector<Entity::ID>{UnitOf("tam"), UnitOf("vex")}));

    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        int32_t index;
    };
    const std::vector<Case> cases{
        {"a step runs",
         [this] {
             auto step = std::make_shared<Sequence>();
             step->key = "wait";
             world_.sequenceQueue.push_back(step);
         },
         0},
        {"input frozen", [this] { world_.inputFreeze = 1; }, 0},
        {"past the crew order", [] {}, 3},
        {"before the crew order", [] {}, -1},
        {"member without a unit", [] {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        c.arrange();
        crew->OnIconClicked(c.index);
        EXPECT_TRUE(asked.empty());
        world_.sequenceQueue.clear();
        world_.inputFreeze = 0;
    }
    // A finished step holds nothing up.
    auto step = std::make_shared<Sequence>();
    step->done = true;
    world_.sequenceQueue.push_back(step);
    crew->OnIconClicked(0);
    EXPECT_EQ(asked, std::vector<Entity::ID>{UnitOf("vex")});

    // The battle takes its callback back.
    Ui().SetCrewSelectCallback(nullptr);
    EXPECT_FALSE(crew->selectCallback);
}

// Installed before the HUD is built, the callback reaches the row once it exists.
TEST_F(UserInterfaceCrewTest, ACallbackInstalledBeforeInitReachesTheRowItBuilds)
{
    UserInterface early(world_, Ui().services);
    std::vector<Entity::ID> asked;
    early.SetCrewSelectCallback([&](Entity::ID unit) { asked.push_back(unit); });
    early.Init(spaceGame_, *simulator_);
    ASSERT_NE(early.tacticsUI->crewArea, nullptr);
    early.tacticsUI->crewArea->OnIconClicked(0);
    EXPECT_EQ(asked, std::vector<Entity::ID>{UnitOf("vex")});
}

} // namespace user_interface_test
} // namespace qrn
