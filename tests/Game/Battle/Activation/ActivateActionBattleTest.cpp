// The activation in a running battle: the prompt list and where it is shown, a use through the
// interaction member, and a character met while roaming asked to join through the recruit popup.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Actions/ActionActivate.h"
#include "Game/Actions/ActionStep.h"
#include "Game/Battle/ActivateActionBattle.h"
#include "Game/Battle/NullPresentation.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "tests/Game/Battle/UnitTestSupport.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/Navigation/TileMapTestSupport.h"

namespace qrn::test {
namespace {

class ActivateActionBattleTest : public ::testing::Test
{
protected:
    ActivateActionBattleTest() : world(&session), ui(world), simulator(world, &ui)
    {
        menu = &Define<MenuDefinition>("default");
        ActionDefinition& definition = Define<ActionDefinition>("activate");
        definition.Class = mapped_const_string_ref::Intern("Activate");
        definition.GameState = GameStateMask::Any;
        battle.emplace(random, session, world, simulator);
        auto made = MakeMap(8, 2, [](int, int) { return cell::kRevealed; });
        made->Rooms.resize(1);
        made->id = world.TakeEntityId();
        TileMap& map = *made.release();
        world.registry.Register(map);
        map.UpdateNodeKinds(simulator.GetTileMapSimulator());
        simulator.GetTileMapSimulator().RebuildGraph();
        port = std::make_unique<ActivateActionBattle>(world, simulator, simulator.GetTacticsController());
        // The table owns the definition; the action only points at it.
        activation = std::make_unique<ActionActivate>(
            std::shared_ptr<const ActionDefinition>(std::shared_ptr<const ActionDefinition>(), &definition));
    }
    ~ActivateActionBattleTest() override
    {
        activation.reset();
        port.reset();
        ClearTable<MenuDefinition>();
        ClearTable<ActionDefinition>();
        ClearTable<PersonaDefinition>();
    }

    GameObject& AddObject(int x, int y, const std::function<void(GameObjectDefinition&)>& define)
    {
        auto definition = std::make_shared<GameObjectDefinition>();
        definition->Name = mapped_const_string_ref::Intern("thing");
        definition->CollisionBox = {0.0f, 0.0f, kTileWidthUnits, kTileHeightUnits};
        definition->CollisionType = CollisionType::Interactable;
        definition->InteractionType = InteractionTriggers::Use;
        definition->InteractionFunction = InteractionFunction::Button;
        define(*definition);
        auto made = std::make_unique<GameObject>(0, definition);
        made->SetPosition({static_cast<float>(x) * kTileWidthUnits, static_cast<float>(y) * kTileHeightUnits});
        made->id = world.TakeEntityId();
        GameObject& object = *made.release();
        world.registry.Register(object);
        simulator.GetPhysicsSimulator().CreateBody(object);
        return object;
    }

    Actor& AddUnit(int x, int y, const char* name)
    {
        return PlaceUnit(world, simulator, x, y, "crew", name, [](ActorDefinition& d) {
            d.CollisionBox = {-30.0f, -50.0f, 60.0f, 50.0f};
        });
    }

    ActionContext Context(Actor& unit)
    {
        ActionContext context(&simulator, &world, &unit);
        context.actionPoints = 1;
        context.activate = port.get();
        return context;
    }
    ActionStep Step(Actor& unit)
    {
        ActionStep step;
        step.simulator = &simulator;
        step.world = &world;
        step.unit = &unit;
        step.activate = port.get();
        return step;
    }

    Random random{12345u, 67890u};
    GameSession session;
    World world;
    NullUserInterface ui;
    Simulator simulator;
    // Set going once the menu and the action are defined.
    std::optional<TacticsBattleSetUp> battle;
    MenuDefinition* menu = nullptr;
    std::unique_ptr<ActivateActionBattle> port;
    std::unique_ptr<ActionActivate> activation;
};

// The prompt: the verb with the "activate" glyph, then the name without one; with
// "ActionIndicatorOnTarget" above the middle of the object's top (the map console raised by its
// offset), else in the HUD's strip. Without "ActionIndicatorShowVerb" only the name shows.
TEST_F(ActivateActionBattleTest, PromptListAndPlacement)
{
    struct Case
    {
        const char* name;
        const char* definitionName;
        bool showVerb;
        bool onTarget;
        std::vector<ButtonPrompt> prompts;
        std::optional<fpVector2> point;
    };
    menu->ActionIndicatorOnTargetConsoleOffset = 15.0f;
    menu->ActionIndicatorOnTargetShopOffset = 7.0f;
    // The object covers the tile (3, 1): x 360 to 480, top at 60.
    const Case cases[] = {
        {"in the strip", "lever", true, false, {{"interact_use", "activate", 1.0f}, {"Lever", "", 1.0f}}, {}},
        {"on the target",
         "lever",
         true,
         true,
         {{"interact_use", "activate", 1.0f}, {"Lever", "", 1.0f}},
         fpVector2{420.0f, 60.0f - ActionActivate::kPromptRiseUnits}},
        {"the map console",
         "map_console",
         true,
         true,
         {{"interact_use", "activate", 1.0f}, {"Lever", "", 1.0f}},
         fpVector2{420.0f, 60.0f + 15.0f - ActionActivate::kPromptRiseUnits}},
        {"no verb", "lever", false, false, {{"Lever", "", 1.0f}}, {}},
    };
    Actor& unit = AddUnit(3, 1, "gunner");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu->ActionIndicatorShowVerb = c.showVerb;
        menu->ActionIndicatorOnTarget = c.onTarget;
        GameObject& object = AddObject(3, 1, [&](GameObjectDefinition& d) {
            d.Name = mapped_const_string_ref::Intern(c.definitionName);
            d.DisplayName = mapped_const_string_ref::Intern("Lever");
        });
        ui.prompts.clear();
        EXPECT_TRUE(activation->CanPerform(Context(unit)));
        EXPECT_EQ(ui.prompts, c.prompts);
        ASSERT_EQ(ui.promptPoint.has_value(), c.point.has_value());
        if (c.point) {
            EXPECT_NEAR(ui.promptPoint->x, c.point->x, 0.01f);
            EXPECT_NEAR(ui.promptPoint->y, c.point->y, 0.01f);
        }
        object.interaction.Enabled = false;
    }
    // A shop sits at its own offset.
    GameObject& shop = AddObject(5, 1, [](GameObjectDefinition& d) { d.SpecialType = SmartObjectType::Shop; });
    const fpVector2 shopPoint = ActionActivate::PromptPoint(shop, *menu);
    EXPECT_NEAR(shopPoint.x, 660.0f, 0.01f);
    EXPECT_NEAR(shopPoint.y, 60.0f + 7.0f - ActionActivate::kPromptRiseUnits, 0.01f);
    // Nothing the unit may use: no prompt, not offered.
    ui.prompts.clear();
    EXPECT_FALSE(activation->CanPerform(Context(unit)));
    EXPECT_TRUE(ui.prompts.empty());
}

// While the space map is open over the ship (opened at its console), the console the unit stands
// at shows no prompt over the map; it is still usable, and its prompt is back once the map closes.
TEST_F(ActivateActionBattleTest, TheOpenMapHidesThePromptOfTheObjectTheUnitStandsAt)
{
    menu->ActionIndicatorShowVerb = true;
    menu->ActionIndicatorOnTarget = true;
    Actor& unit = AddUnit(3, 1, "gunner");
    AddObject(3, 1, [](GameObjectDefinition& d) {
        d.Name = mapped_const_string_ref::Intern("map_console");
        d.DisplayName = mapped_const_string_ref::Intern("Console");
    });
    session.mapOpen = true;
    ui.prompts.clear();
    EXPECT_TRUE(activation->CanPerform(Context(unit)));
    EXPECT_TRUE(ui.prompts.empty());
    session.mapOpen = false;
    EXPECT_TRUE(activation->CanPerform(Context(unit)));
    EXPECT_EQ(ui.prompts, (std::vector<ButtonPrompt>{{"interact_use", "activate", 1.0f}, {"Console", "", 1.0f}}));
}

// Selecting the activation on a button uses it through the interaction member at once.
TEST_F(ActivateActionBattleTest, ActivatingAnObjectPerformsTheInteraction)
{
    Actor& unit = AddUnit(3, 1, "gunner");
    GameObject& button = AddObject(3, 1, [](GameObjectDefinition&) {});
    ActionStep step = Step(unit);
    activation->OnSelected(step);
    EXPECT_EQ(button.interaction.useCount, 1);
    EXPECT_TRUE(button.interaction.Active);
    activation->UpdatePerform(0.1f, step);
    EXPECT_TRUE(step.done) << "no conversation to wait for";
}

// While roaming, a character available for recruiting shows its name and price; selecting the
// activation asks it to join, and with no conversation to start the recruit popup opens at once.
TEST_F(ActivateActionBattleTest, RecruitStartOpensTheRecruitPopup)
{
    PersonaDefinition& persona = Define<PersonaDefinition>("stowaway");
    persona.Recruitable = true;
    persona.RecruitCost = 50;
    persona.LocalizedNameId = mapped_const_string_ref::Intern("persona_stowaway");
    Define<QuestDefinition>("quest");
    session.persistent = std::make_shared<Persistent>();
    session.persistent->Stash.Money = 20;
    session.gameState = GameState::Roaming;
    Actor& unit = AddUnit(3, 1, "captain");
    Actor& stowaway = AddUnit(3, 1, "stowaway");

    EXPECT_TRUE(activation->CanPerform(Context(unit)));
    EXPECT_EQ(ui.prompts,
              (std::vector<ButtonPrompt>{{"interact_recruit: term_money {color 1,0,0,1}50", "activate", 1.0f},
                                         {"persona_stowaway", "", 1.0f}}));

    ActionStep step = Step(unit);
    activation->OnSelected(step);
    EXPECT_EQ(activation->talkTarget, stowaway.id);
    ASSERT_EQ(ui.buyRequests.size(), 1u);
    EXPECT_EQ(ui.buyRequests[0].name, "stowaway");
    EXPECT_EQ(ui.buyRequests[0].heading, "popup_confirm_recruit_title persona_stowaway");
    ClearTable<QuestDefinition>();
}

} // namespace
} // namespace qrn::test
