/*
 * Builds sprite layouts, a world with one unit and a live ActionsUI, so that tests derived from
 * ActionBarTest can drive the bar without a battle. SetUp defines the layout and registers the
 * unit; a test then calls Give for its actions, Build for the item tree, and Step or Press to go
 * on. Build has to come before Step, Press and Shown, because these go through bar_. The callbacks
 * write to calls_ and, for select and cancel, to the unit as well, so the bar's next update can
 * see the outcome of its own request.
 */
#pragma once
// A tactics layout with the action bar ("actionsui_actionsarea" with its bracket), the tactics
// indicator bar and the description panel, over a World whose active player unit holds actions made
// here. The battle's three callbacks are recorded and answer as the battle does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Actions/Action.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/ActionIcon.h"
#include "Game/Hud/ActionsUI.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

#include "tests/Game/DefineSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Support/LayoutSprites.h"
#include "tests/Support/RecordingSoundPlayer.h"

namespace qrn::test {

// The icon's children: the button (50 x 50 at 5, 5) holding the picture panel, the counters.
inline void AddActionLayout(LayoutSprites& sprites)
{
    // The boxes go from the inside out, each one placing boxes defined above it. The icon tests
    // compare against these sizes and offsets, so a change here changes their expected rectangles.
    sprites.AddBox("text", 20.0f, 10.0f);
    AddSpriteDefinition(sprites.Set(), "white_picture", {}, 1, "white");
    sprites.AddBox("counter_back", 20.0f, 10.0f, {{"back", "white_picture", {0.0f, 0.0f}}});
    sprites.AddBox("picture", 30.0f, 30.0f);
    sprites.AddBox("button_box", 50.0f, 50.0f, {{"panel_action_icon", "picture", {10.0f, 10.0f}}});
    // The counters sit on the body's edges: the cooldown ends at 40 + 20 = 60 on the right, the
    // uses label at 50 + 10 = 60 at the bottom.
    sprites.AddBox("action_body", 60.0f, 60.0f,
                   {{"button_action", "button_box", {5.0f, 5.0f}},
                    {"label_action_cooldown", "text", {40.0f, 0.0f}},
                    {"panel_action_consumable", "counter_back", {0.0f, 50.0f}},
                    {"label_action_consumable", "text", {0.0f, 50.0f}}});
    sprites.AddBox("action_wrapper", 60.0f, 60.0f, {{"action", "action_body", {0.0f, 0.0f}}});
}

// What the battle was asked through the bar's callbacks, in order.
struct BattleCall
{
    // Holds "select", "cancel" or "activate", the key that Calls filters by. A cancel leaves the
    // other two fields empty, and only a select fills text.
    std::string what;
    std::string action;
    std::string text;
};

class ActionBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both registrations precede Build, whose casts expect the tree to hold an ActionsUI and
        // an IndicatorBar.
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        // The table outlives a single fixture object, so it is cleared here and again in TearDown
        // to keep one test's menus from reaching the next.
        ClearTable<MenuDefinition>();
        AddActionLayout(sprites_);
        sprites_.AddBox("bracket_box", 40.0f, 60.0f, {{"panel_bracket", "text", {0.0f, 0.0f}}});
        sprites_.AddBox("bar_box", 400.0f, 100.0f, {{"bracketindicator_default", "bracket_box", {0.0f, 0.0f}}});
        sprites_.AddBox("strip", 400.0f, 40.0f);
        // Calling the virtual from SetUp, not from a constructor, lets a derived fixture's
        // override take effect.
        const std::string descInstance = AddDescriptionLayout(sprites_);
        sprites_.AddBox("tactics", 1600.0f, 900.0f,
                        {{"actionsui_actionsarea", "bar_box", {1200.0f, 800.0f}},
                         {"indicatorbar_actions", "strip", {1200.0f, 760.0f}},
                         {descInstance, "desc", {1200.0f, 600.0f}}});
        manager_ = sprites_.Load();

        session_.SetGameState(GameState::Tactics);
        world_.playerFactionName = "crew";
        world_.factionOrder = {"crew", "raiders"};
        // Index 0 picks "crew", which is also the player's faction and the unit's.
        world_.factionIndex = 0;
        auto unit = std::make_unique<Actor>(std::make_shared<ActorDefinition>());
        // The id is set before Register and is reused for turnOrder below.
        unit->id = world_.TakeEntityId();
        unit->faction = mapped_const_string_ref::Intern("crew");
        world_.registry.Register(*unit);
        world_.turnOrder = {static_cast<std::int32_t>(unit->id.value)};
        // Moving the pointer leaves the Actor at its address, so the reference given to the
        // registry stays good.
        unit_ = std::move(unit);
    }
    // The description panel's box "desc"; returns its instance name in the tactics layout.
    virtual std::string AddDescriptionLayout(LayoutSprites& sprites)
    {
        // An override still has to define a box called "desc", since SetUp places it by that name;
        // Build looks for "panel_action_desc" whatever is returned.
        sprites.AddBox("desc", 200.0f, 100.0f, {{"label_desc_header", "text", {0.0f, 0.0f}}});
        return "panel_action_desc";
    }
    void TearDown() override
    {
        // The tree goes first, while the unit and its actions still exist, and the unit leaves the
        // registry before it is destroyed.
        root_.reset();
        if (unit_)
            world_.registry.Unregister(*unit_);
        ClearTable<MenuDefinition>();
    }

    // An action of the unit; `order` is its definition's read order.
    ActionPtr Give(const char* name, int32_t order)
    {
        // Give("shoot", 2) as the first call yields the name "shoot", the ids "name_shoot" and
        // "verb_shoot", read order 2 and action id 1.
        auto definition = std::make_shared<ActionDefinition>();
        definition->Name = mapped_const_string_ref::Intern(name);
        definition->LocalizedNameId = mapped_const_string_ref::InternString(std::string("name_") + name);
        definition->LocalizedVerbId = mapped_const_string_ref::InternString(std::string("verb_") + name);
        definition->Index = order;
        // This extra share keeps the definition alive even if the unit drops the action during a
        // test.
        definitions_.push_back(definition);
        ActionPtr action(new Action(definition));
        action->id = ++nextActionId_;
        action->available = true;
        unit_->actions.push_back(action);
        return action;
    }
    ActionDefinition& DefinitionOf(const ActionPtr& action)
    {
        // Casting const away is legal because Give created the definition as a non-const object.
        // Each Give makes its own, so an edit touches one action only.
        return const_cast<ActionDefinition&>(action->GetDefinition());
    }

    // Builds the layout with the bar and hands it its panels, then one update.
    ActionsUI& Build()
    {
        MenuItemDescription description;
        description.Parse("tactics");
        root_ = std::make_shared<MenuItem>(&components_, nullptr, description,
                                           SpriteRef(manager_->CreateSprite("tactics")));
        bar_ = dynamic_cast<ActionsUI*>(root_->FindChild("actionsui_actionsarea"));
        EXPECT_NE(bar_, nullptr);
        strip_ = dynamic_cast<IndicatorBar*>(root_->FindChild("indicatorbar_actions"));
        bar_->AttachPanels(strip_, root_->FindChild("panel_action_desc"));
        bar_->selectCallback = [this](Entity::ID id, Action* action, const std::string& text) {
            calls_.push_back({"select", action->GetName().c_str(), text});
            // As the battle does: a unit that has not acted takes the action.
            Actor* unit = world_.registry.GetActor(id);
            // A unit that has already acted keeps its state, though the call is still recorded.
            // Otherwise a usable action gives phase 1 with cancel shown, an unusable one phase 0
            // without it.
            if (unit != nullptr && !unit->hasPerformedAnyAction) {
                // The raw pointer belongs to an action that the unit's list already holds, so this
                // relies on the reference count living in the Action itself.
                unit->currentAction = ActionPtr(action);
                unit->actionPhase = action->IsUsable() ? 1 : 0;
                unit->showCancel = unit->actionPhase == 1;
            }
        };
        bar_->cancelCallback = [this](Entity::ID id) {
            calls_.push_back({"cancel", "", ""});
            Actor* unit = world_.registry.GetActor(id);
            // In phase 2 the cancel is recorded but refused: action, phase and cancel flag stay as
            // they were.
            if (unit != nullptr && unit->actionPhase != 2) {
                unit->currentAction = nullptr;
                unit->actionPhase = 0;
                unit->showCancel = false;
            }
        };
        // Activation is only recorded; a test that needs a later phase has to set it on the unit.
        bar_->activateCallback = [this](Entity::ID, Action* action) {
            calls_.push_back({"activate", action->GetName().c_str(), ""});
        };
        Step();
        return *bar_;
    }
    // The time passed is the total after adding this frame, so the third step hands over 3/60 =
    // 0.05 seconds.
    void Step() { bar_->Update(FrameParams{1.0f / 60.0f, time_ += 1.0 / 60.0, false}); }

    // The names of the bar's entries, in display order.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> names;
        for (const ActionsUI::ActionEntry& entry : bar_->entries)
            names.emplace_back(entry.action->GetName().c_str());
        return names;
    }
    // Cancels carry no action name, so asking for "cancel" gives one empty string per call and the
    // size is what counts.
    std::vector<std::string> Calls(const std::string& what) const
    {
        std::vector<std::string> found;
        for (const BattleCall& call : calls_) {
            if (call.what == what)
                found.push_back(call.action);
        }
        return found;
    }
    bool Press(const char* action)
    {
        // A fresh input each time means that no earlier press carries over. No update runs here,
        // so call Step to let the bar react to changed state.
        UserInput input;
        input.GetAction(action).Press();
        return bar_->HandleInput(input);
    }

    LayoutSprites sprites_;
    std::shared_ptr<SpriteManager> manager_;
    GameSession session_;
    // Declaration order matters: the world points at the session and the components point at the
    // sound player and the world, so each is built after what it uses and destroyed before it.
    World world_{&session_};
    RecordingSoundPlayer sound_;
    GameUIComponents components_{nullptr, nullptr, &sound_, nullptr, &world_, nullptr, nullptr};
    std::unique_ptr<Actor> unit_;
    std::vector<std::shared_ptr<ActionDefinition>> definitions_;
    std::shared_ptr<MenuItem> root_;
    // Both pointers look into the tree owned by root_; they are null until Build and must not be
    // used once root_ is reset.
    ActionsUI* bar_ = nullptr;
    IndicatorBar* strip_ = nullptr;
    std::vector<BattleCall> calls_;
    int32_t nextActionId_ = 0;
    double time_ = 0.0;
};

} // namespace qrn::test
