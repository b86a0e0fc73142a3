// The battle's side of its HUD: the callbacks the battle installs in the user interface (action bar,
// crew portraits) reach the units and the turn, and are taken back when the battle goes; the mission
// menus go to the user interface when it shows them; the script's prompt and card reach it; the
// roaming action's minimap questions are answered by it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Battle/BattleMenus.h"
#include "Game/Battle/LootList.h"
#include "Game/Battle/RoamActionBattle.h"
#include "Game/Battle/SequenceSteps.h"
#include "Game/Battle/WalkActionBattle.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Script/GameActionNodes.h"
#include "Game/Script/GameStagedNodes.h"
#include "Game/Script/ScriptSimulator.h"
#include "tests/Game/Battle/QuietUserInterface.h"
#include "tests/Game/Battle/TacticsTestSupport.h"

namespace qrn::test {
namespace hud_interface_test {

// Keeps what the battle installs and asks for, as the HUD root would.
class HudUi : public QuietUserInterface
{
public:
    void SetActionSelectCallback(ActionSelectCallback callback) override { select = std::move(callback); }
    void SetActionCancelCallback(ActionCancelCallback callback) override { cancel = std::move(callback); }
    void SetActionActivateCallback(ActionActivateCallback callback) override { activate = std::move(callback); }
    void SetCrewSelectCallback(CrewSelectCallback callback) override { crew = std::move(callback); }

    bool OpenLootMenu(const std::shared_ptr<LootList>&, std::function<void()> closed) override
    {
        return Show("loot", std::move(closed));
    }
    bool OpenMissionSummaryMenu(const MissionSummaryView&, std::function<void()> closed) override
    {
        return Show("summary", std::move(closed));
    }
    bool OpenExperienceMenu(const ExperienceView&, std::function<void()> closed) override
    {
        return Show("experience", std::move(closed));
    }
    bool OpenLootInventory(std::function<void()> closed) override { return Show("inventory", std::move(closed)); }

    void ShowSinglePromptAt(const std::string& action, const std::string& text, float holdSeconds,
                            const fpVector2& point, bool animated) override
    {
        prompts.push_back(action + "|" + text + " hold " + std::to_string(holdSeconds) + " at " +
                          std::to_string(point.x) + "," + std::to_string(point.y) + (animated ? " animated" : ""));
    }
    void OpenCard(const std::string& card) override { cards.push_back(card); }
    bool IsCardOpen() const override { return cardOpen; }
    bool IsSmallMapShown() const override { return smallMapShown; }
    bool IsSmallMapInteractive() const override { return smallMapInteractive; }
    bool IsMapDragging() const override { return mapDragging; }

    ActionSelectCallback select;
    ActionCancelCallback cancel;
    ActionActivateCallback activate;
    CrewSelectCallback crew;
    // The menus this interface shows itself; else the battle's stand-in shows them.
    bool showsMenus = false;
    std::vector<std::string> menus;
    std::vector<std::function<void()>> menuAnswers;
    std::vector<std::string> prompts;
    std::vector<std::string> cards;
    bool cardOpen = false;
    bool smallMapShown = false;
    bool smallMapInteractive = false;
    bool mapDragging = false;

private:
    bool Show(const std::string& kind, std::function<void()> closed)
    {
        if (!showsMenus)
            return false;
        menus.push_back(kind);
        menuAnswers.push_back(std::move(closed));
        return true;
    }
};

// Owned ahead of the battle members, which keep a pointer to it.
struct HudUiHolder
{
    HudUi ui;
};

class HudInterfaceTest : private HudUiHolder, public TacticsBattle
{
protected:
    HudInterfaceTest() : TacticsBattle(&ui) {}

    HudUi& Ui() { return ui; }
    ScriptSimulator& Scripts() { return simulator->GetScriptSimulator(); }

    // The crewman active with two action points and its bar's flags up to date.
    Actor& ReadyUnit()
    {
        Actor& unit = Spawn("crewman");
        Activate(unit);
        unit.actionPoints = 2;
        Actions().RefreshAvailability(unit);
        return unit;
    }
};

TEST_F(HudInterfaceTest, TheActionBarsCallbacksSelectCancelAndPerformForTheUnit)
{
    Actor& unit = ReadyUnit();
    ASSERT_TRUE(Ui().select && Ui().cancel && Ui().activate);
    const ActionPtr attack = unit.FindAction("attack");
    ASSERT_NE(attack, nullptr);

    Ui().select(unit.id, *attack, "the bar's text");
    EXPECT_EQ(unit.currentAction, attack);
    EXPECT_EQ(unit.actionPhase, ActorActionSimulator::kSelected);
    EXPECT_EQ(script.Count("Trigger attack"), 0);

    Ui().cancel(unit.id);
    EXPECT_EQ(unit.currentAction, nullptr);
    EXPECT_EQ(unit.actionPhase, ActorActionSimulator::kIdle);

    // Performing selects the action first when it is not the current one.
    Ui().activate(unit.id, *attack);
    EXPECT_EQ(unit.currentAction, attack);
    EXPECT_EQ(script.Count("Trigger attack"), 1);
}

// What each callback leaves alone: an acted unit is not given another action, a performing one is
// not cancelled, nothing is performed while a step is unfinished, and an unknown id reaches no unit.
TEST_F(HudInterfaceTest, TheActionBarsCallbacksRespectTheUnitsState)
{
    struct Case
    {
        const char* name;
        std::function<void(Actor&, Action&)> arrange;
        std::function<void(HudUi&, Actor&, Action&)> call;
        bool currentAfter; // the attack is the unit's current action afterwards
        std::int32_t triggers;
    };
    const Entity::ID unknown(999999);
    const std::vector<Case> cases{
        {"acted unit selects nothing", [](Actor& unit, Action&) { unit.hasPerformedAnyAction = true; },
         [](HudUi& ui, Actor& unit, Action& action) { ui.select(unit.id, action, ""); }, false, 0},
        {"unknown unit selects nothing", [](Actor&, Action&) {},
         [unknown](HudUi& ui, Actor&, Action& action) { ui.select(unknown, action, ""); }, false, 0},
        {"performing is not cancelled",
         [this](Actor& unit, Action& action) {
             Actions().SelectAction(unit, action);
             unit.actionPhase = ActorActionSimulator::kPerforming;
         },
         [](HudUi& ui, Actor& unit, Action&) { ui.cancel(unit.id); }, true, 0},
        {"selected is cancelled", [this](Actor& unit, Action& action) { Actions().SelectAction(unit, action); },
         [](HudUi& ui, Actor& unit, Action&) { ui.cancel(unit.id); }, false, 0},
        {"no perform during a step", [this](Actor&, Action&) { world.sequenceQueue.push_back(MakeStep("wait")); },
         [](HudUi& ui, Actor& unit, Action& action) { ui.activate(unit.id, action); }, false, 0},
        {"an acted unit performs only its current action",
         [](Actor& unit, Action&) { unit.hasPerformedAnyAction = true; },
         [](HudUi& ui, Actor& unit, Action& action) { ui.activate(unit.id, action); }, false, 0},
    };
    for (const Case& c : cases) {
        Actor& unit = ReadyUnit();
        const ActionPtr attack = unit.FindAction("attack");
        ASSERT_NE(attack, nullptr) << c.name;
        script.calls.clear();
        c.arrange(unit, *attack);
        c.call(Ui(), unit, *attack);
        EXPECT_EQ(unit.currentAction == attack, c.currentAfter) << c.name;
        EXPECT_EQ(script.Count("Trigger attack"), c.triggers) << c.name;

        world.sequenceQueue.clear();
        unit.currentAction.reset();
        unit.actionPhase = ActorActionSimulator::kIdle;
        simulator->GetEntitySimulator().DestroyEntityImmediate(unit);
        simulator->GetEntitySimulator().ProcessDestroyQueue();
        world.turnOrder.clear();
    }
}

TEST_F(HudInterfaceTest, APortraitsClickAsksTheTurnForItsUnit)
{
    Actor& first = ReadyUnit();
    Actor& second = Spawn("crewman", {2, 0});
    StandIns().turn->ResetUnit(second);
    ASSERT_TRUE(Ui().crew);
    world.sequenceQueue.clear();
    Ui().crew(second.id);
    ASSERT_EQ(world.sequenceQueue.size(), 1u);
    const auto& request = static_cast<const SequenceTurn&>(*world.sequenceQueue.front());
    EXPECT_EQ(request.event, TurnEvent::NextActor);
    EXPECT_EQ(request.actorId, second.id);
    ASSERT_EQ(world.GetActiveActor(), &first);
    StandIns().turn->Update(0.0f);
    EXPECT_EQ(world.GetActiveActor(), &second);
}

// The roaming action keeps the camera while the minimap shows, and leaves the pointer to the
// expanded map and to a drag on the map wherever it shows; the compact one passes clicks on to the
// battle.
TEST_F(HudInterfaceTest, TheRoamingActionAsksTheUserInterfaceAboutTheMinimap)
{
    struct Case
    {
        const char* form;
        bool shown;
        bool interactive;
        bool dragging;
        bool open;
        bool holdsPointer;
    };
    const Case cases[] = {
        {"hidden", false, false, false, false, false},
        {"compact", true, true, false, true, false},
        {"expanded", true, false, false, true, true},
        {"dragged off the main screen", false, false, true, false, true},
    };
    WalkActionBattle walk(world, *simulator, simulator->GetTacticsController());
    RoamActionBattle roam(world, *simulator, simulator->GetTacticsController(), walk);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        Ui().smallMapShown = c.shown;
        Ui().smallMapInteractive = c.interactive;
        Ui().mapDragging = c.dragging;
        EXPECT_EQ(roam.IsMinimapOpen(), c.open);
        EXPECT_EQ(roam.MinimapHoldsPointer(), c.holdsPointer);
    }
}

TEST_F(HudInterfaceTest, TheCallbacksAreTakenBackWhenTheBattleGoes)
{
    ASSERT_TRUE(Ui().select && Ui().cancel && Ui().activate && Ui().crew);
    simulator.reset();
    EXPECT_FALSE(Ui().select);
    EXPECT_FALSE(Ui().cancel);
    EXPECT_FALSE(Ui().activate);
    EXPECT_FALSE(Ui().crew);
}

TEST_F(HudInterfaceTest, TheScriptsPromptAndCardReachTheUserInterface)
{
    ScriptNodeShowIndicator indicator;
    indicator.action = "attack";
    EXPECT_TRUE(Scripts().NodeShowIndicator(indicator));
    // No time limit, at the strip's own place, with its introduction.
    EXPECT_EQ(Ui().prompts, std::vector<std::string>{"attack| hold 0.000000 at 0.000000,0.000000 animated"});

    // The card stays while the user interface has it open.
    ScriptNodeShowCard card;
    card.card = "intro_card";
    Ui().cardOpen = true;
    EXPECT_FALSE(Scripts().NodeShowCard(card));
    EXPECT_EQ(Ui().cards, std::vector<std::string>{"intro_card"});
    EXPECT_FALSE(Scripts().NodeShowCard(card));
    Ui().cardOpen = false;
    EXPECT_TRUE(Scripts().NodeShowCard(card));
    EXPECT_EQ(Ui().cards.size(), 1u);
    world.sequenceQueue.clear();
}

// The four mission menus: a user interface that shows them gets them with their answers, and the
// stand-in neither records nor answers them nor credits the loot's money; without one (or when it
// declines) the stand-in shows them and answers at once.
TEST(HudMenus, AMenuGoesToTheUserInterfaceWhenItShowsIt)
{
    struct Case
    {
        const char* name;
        bool withUi;
        bool uiShows;
    };
    const Case cases[] = {{"no user interface", false, false},
                          {"user interface without the menus", true, false},
                          {"user interface with the menus", true, true}};
    // A campaign needs a quest definition.
    if (TableOf<QuestDefinition>().size() == 0)
        Define<QuestDefinition>("quest");
    for (const Case& c : cases) {
        HudUi ui;
        ui.showsMenus = c.uiShows;
        BattleMenus menus;
        menus.userInterface = c.withUi ? &ui : nullptr;
        Persistent campaign;
        const std::int32_t moneyBefore = campaign.Stash.Money;
        auto list = std::make_shared<LootList>();
        list->entries.emplace_back().amount = 40;
        std::int32_t answered = 0;
        const auto closed = [&answered] { ++answered; };

        menus.OpenLootMenu(list, &campaign, closed);
        menus.OpenMissionSummaryMenu(MissionSummaryView(), closed);
        menus.OpenExperienceMenu(ExperienceView(), closed);
        menus.OpenLootInventory(closed);

        if (c.uiShows) {
            EXPECT_EQ(ui.menus, (std::vector<std::string>{"loot", "summary", "experience", "inventory"})) << c.name;
            EXPECT_TRUE(menus.lootMenus.empty()) << c.name;
            EXPECT_TRUE(menus.summaries.empty()) << c.name;
            EXPECT_TRUE(menus.experienceScreens.empty()) << c.name;
            EXPECT_EQ(campaign.Stash.Money, moneyBefore) << c.name;
            EXPECT_EQ(answered, 0) << c.name;
            for (const std::function<void()>& answer : ui.menuAnswers)
                answer();
            EXPECT_EQ(answered, 4) << c.name;
        } else {
            EXPECT_TRUE(ui.menus.empty()) << c.name;
            EXPECT_EQ(menus.lootMenus, std::vector<std::shared_ptr<LootList>>{list}) << c.name;
            EXPECT_EQ(menus.summaries.size(), 1u) << c.name;
            EXPECT_EQ(menus.experienceScreens.size(), 1u) << c.name;
            EXPECT_EQ(campaign.Stash.Money, moneyBefore + 40) << c.name;
            EXPECT_EQ(answered, 4) << c.name;
        }
    }
    ClearTable<QuestDefinition>();
}

} // namespace hud_interface_test
} // namespace qrn::test
