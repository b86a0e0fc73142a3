// What the action bar takes from the bundle: the icon layout with every child the icon uses, and the
// crew's actions with pictures and activate verbs that resolve.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Audio/SoundBank.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Engine/EngineAssetTypes.h"
#include "Framework/Code/Common/Graphics/ButtonStateNames.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/Frame.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Actions/ActionRegistry.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Hud/ActionIcon.h"
#include "Game/Hud/ActionsUI.h"
#include "Game/Hud/BracketIndicator.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"
#include "tests/Content/HudContentFixture.h"

namespace qrn {
namespace {

class ActionBarContent : public test::HudContentFixture
{};

TEST_F(ActionBarContent, TheIconLayoutHasEveryChildAndTheButtonsStates)
{
    const auto sprites = assets_.Get<SpriteManager>(mapped_const_string_ref::Intern("UI/ui"));
    ASSERT_NE(sprites, nullptr);
    MenuItemDescription description;
    description.Parse("action_wrapper");
    auto icon =
        std::make_shared<ActionIcon>(nullptr, description, SpriteRef(sprites->CreateSprite("action_wrapper")), nullptr);
    ASSERT_NE(icon->actionItem, nullptr);
    ASSERT_NE(icon->button, nullptr);
    EXPECT_NE(icon->iconPanel, nullptr);
    EXPECT_NE(icon->cooldownLabel, nullptr);
    EXPECT_NE(icon->consumablePanel, nullptr);
    EXPECT_NE(icon->consumableLabel, nullptr);
    EXPECT_GT(icon->layoutRect.width, 0.0f);
    for (const char* state : kButtonStateNames)
        EXPECT_TRUE(icon->button->HasAnimation(state)) << state;
    // The picture slot lies inside the button, so the icon is drawn over it.
    const fpRect& slot = icon->iconPanel->screenRect;
    const fpRect& button = icon->button->screenRect;
    EXPECT_GE(slot.x, button.x);
    EXPECT_LE(slot.x + slot.width, button.x + button.width);
}

TEST_F(ActionBarContent, TheCrewsActionsHavePicturesAndVerbs)
{
    std::vector<std::string> lines;
    ASSERT_GT(FileHandler::ReadLines("Language/en.csv", lines, FileHandler::ContentRoot, true), 0u);
    const auto hasKey = [&lines](const std::string& key) {
        return std::any_of(lines.begin(), lines.end(),
                           [&key](const std::string& line) { return line.rfind(key + "\t", 0) == 0; });
    };
    TextureHandler& textures = GetTextureHandler(assets_);
    for (const char* name : {"attack", "guard", "grenade", "melee", "activate"}) {
        SCOPED_TRACE(name);
        const ActionDefinition& action = ActionDefinition::Get(name);
        const Texture icon = textures.GetTexture(action.Icon.c_str());
        ASSERT_TRUE(icon.physical);
        EXPECT_GT(icon.rect.width, 16.0f);
        EXPECT_TRUE(hasKey(action.LocalizedVerbId.str())) << action.LocalizedVerbId.c_str();
    }
}

// The crew's bar lists attack, guard and grenade first, in that order, each picked with a sound of
// the banks, a binding of the shipped controls and a name; the grenade is limited by a cooldown and uses.
TEST_F(ActionBarContent, TheCrewCarriesAttackGuardAndGrenadeFirstWithSoundsAndKeys)
{
    SoundBanks banks;
    ASSERT_TRUE(LoadSoundBank("Audio/sounds.xml", banks));
    ASSERT_TRUE(LoadSoundBank("Audio/sounds_ui.xml", banks));
    const CueTable cues = BuildCueTable(banks);
    std::vector<std::string> controls;
    ASSERT_GT(FileHandler::ReadLines("Config/default_controls.cfg", controls, FileHandler::ContentRoot, true), 0u);
    const auto bound = [&controls](const std::string& name) {
        return std::any_of(controls.begin(), controls.end(),
                           [&name](const std::string& line) { return line.rfind(name + " =", 0) == 0; });
    };

    std::vector<std::string> strings;
    ASSERT_GT(FileHandler::ReadLines("Language/en.csv", strings, FileHandler::ContentRoot, true), 0u);

    const std::vector<std::string> lead{"attack", "guard", "grenade"};
    for (const char* crew : {"piper", "crew_gunner"}) {
        SCOPED_TRACE(crew);
        // What the bar lists: the unit's non-base actions by definition read order.
        std::vector<const ActionDefinition*> listed;
        for (const mapped_const_string_ref& name : ActorDefinition::Get(crew).Actions) {
            const ActionDefinition& action = ActionDefinition::Get(name.c_str());
            if (!action.IsBaseAction && name.str() != "melee")
                listed.push_back(&action);
        }
        std::stable_sort(listed.begin(), listed.end(),
                         [](const ActionDefinition* a, const ActionDefinition* b) { return a->Index < b->Index; });
        ASSERT_GE(listed.size(), lead.size());
        for (size_t i = 0; i < lead.size(); ++i)
            EXPECT_EQ(listed[i]->Name.str(), lead[i]) << i;
    }
    for (const std::string& name : lead) {
        SCOPED_TRACE(name);
        const ActionDefinition& action = ActionDefinition::Get(name.c_str());
        EXPECT_TRUE(cues.contains(action.SelectSound.str())) << action.SelectSound.c_str();
        EXPECT_TRUE(bound(action.InputAction.str())) << action.InputAction.c_str();
        EXPECT_TRUE(std::any_of(strings.begin(), strings.end(), [&action](const std::string& line) {
            return line.rfind(action.LocalizedNameId.str() + "\t", 0) == 0;
        })) << action.LocalizedNameId.c_str();
    }
    const ActionDefinition& grenade = ActionDefinition::Get("grenade");
    EXPECT_EQ(grenade.Cooldown, 3);
    EXPECT_EQ(grenade.UsesPerMission, 2);
    // Every pick sound is a cue of its own.
    EXPECT_NE(ActionDefinition::Get("attack").SelectSound, ActionDefinition::Get("guard").SelectSound);
    EXPECT_NE(ActionDefinition::Get("guard").SelectSound, grenade.SelectSound);
}

// No action's shortcut is the pointer's main button: the bar picks an action again whenever its
// shortcut is let go and takes the input, so a click on the battle (the shot's aim, then its marker)
// would reach neither the aim nor the marker; the attack stays on the trigger of a pad.
TEST_F(ActionBarContent, NoActionsShortcutIsTheMainMouseButton)
{
    std::vector<std::string> controls;
    ASSERT_GT(FileHandler::ReadLines("Config/default_controls.cfg", controls, FileHandler::ContentRoot, true), 0u);
    const auto binding = [&controls](const std::string& name) {
        const auto line = std::find_if(controls.begin(), controls.end(),
                                       [&name](const std::string& text) { return text.rfind(name + " =", 0) == 0; });
        return line != controls.end() ? *line : std::string();
    };
    size_t shortcuts = 0;
    const DefinitionTable<ActionDefinition>& actions = TableOf<ActionDefinition>();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const ActionDefinition& action = actions.At(i);
        if (action.InputAction.empty())
            continue;
        SCOPED_TRACE(action.Name.str());
        // An input the controls leave unbound (the walk's "move") is no one's button.
        const std::string line = binding(action.InputAction.str());
        if (line.empty())
            continue;
        ++shortcuts;
        EXPECT_EQ(line.find("Mouse.Left"), std::string::npos) << line;
    }
    EXPECT_GT(shortcuts, 0u);
    EXPECT_NE(binding("fire").find("Gamepad.RightTrigger"), std::string::npos);
}

// The guard's short wait, in which the bar's cancel can still take it back, is a declared option
// that starts on; undeclared it would read as off.
TEST_F(ActionBarContent, TheGuardConfirmationIsADeclaredOptionThatStartsOn)
{
    SettingsHandler settings;
    EXPECT_FALSE(settings.GetBool("Game.ConfirmGuard"));
    settings.LoadDeclarations("Definitions/settings_game.xml");
    ASSERT_TRUE(settings.HasSetting("Game.ConfirmGuard"));
    EXPECT_TRUE(settings.GetBool("Game.ConfirmGuard"));
}

TEST_F(ActionBarContent, TheTacticsLayoutMakesTheBarWithItsBracketPromptsAndEffects)
{
    RegisterHudWidgetTypes();
    ActionRegistry::RegisterAll();
    GameSession session;
    session.SetGameState(GameState::Tactics);
    World world(&session);
    world.factionOrder = {world.playerFactionName};
    Actor unit(std::make_shared<ActorDefinition>());
    unit.id = world.TakeEntityId();
    unit.faction = mapped_const_string_ref::InternString(world.playerFactionName);
    ActionPtr guard = Action::Create(mapped_const_string_ref::Intern("guard"));
    ASSERT_NE(guard, nullptr);
    guard->id = 1;
    guard->available = true;
    unit.actions.push_back(guard);
    world.registry.Register(unit);
    world.turnOrder = {static_cast<std::int32_t>(unit.id.value)};

    GameUIComponents components(&assets_, nullptr, nullptr, nullptr, &world, nullptr, nullptr);
    const auto sprites = assets_.Get<SpriteManager>(mapped_const_string_ref::Intern("UI/ui"));
    ASSERT_NE(sprites, nullptr);
    MenuItemDescription description;
    description.Parse("ui_tactics_status");
    auto root = std::make_shared<MenuItem>(&components, nullptr, description,
                                           SpriteRef(sprites->CreateSprite("ui_tactics_status")));
    auto* bar = dynamic_cast<ActionsUI*>(root->FindChild("actionsui_actionsarea"));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->bracket, nullptr);
    auto* strip = dynamic_cast<IndicatorBar*>(root->FindChild("indicatorbar_actions"));
    ASSERT_NE(strip, nullptr);
    bar->AttachPanels(strip, root->FindChild("panel_action_desc"));
    EXPECT_NE(bar->descHeader, nullptr);
    EXPECT_NE(bar->descText, nullptr);
    // The description panel has every child it fills, and its frame every piece.
    for (const MenuItem* item : {bar->damagePanel, static_cast<MenuItem*>(bar->damageNames),
                                 static_cast<MenuItem*>(bar->damageValues), bar->damageDivider, bar->totalPanel,
                                 static_cast<MenuItem*>(bar->totalName), static_cast<MenuItem*>(bar->totalValue)})
        EXPECT_NE(item, nullptr);
    ASSERT_NE(bar->descFrame, nullptr);
    for (const Texture& piece : bar->descFrame->pieces)
        EXPECT_TRUE(IsDrawablePiece(piece));
    bar->keepClearRect = fpRect{-10000.0f, 0.0f, 0.0f, 0.0f};
    bar->Update(FrameParams{1.0f / 60.0f, 1.0, false});

    ASSERT_EQ(bar->entries.size(), 1u);
    const fpRect& icon = bar->entries[0].icon->screenRect;
    const fpRect& area = bar->screenRect;
    EXPECT_FLOAT_EQ(icon.x + icon.width, area.x + area.width);
    EXPECT_FLOAT_EQ(icon.y + icon.height, area.y + area.height);
    EXPECT_FALSE(bar->bracket->hidden);
    // The guard prompt waits in the strip; the tutorial's highlight plays once at a time.
    EXPECT_EQ(strip->entries.at(static_cast<size_t>(bar->activatePrompt)).actionName, "end_turn");
    EXPECT_TRUE(bar->HighlightAction("guard", "button_tutorial_highlight"));
    EXPECT_FALSE(bar->HighlightAction("guard", "button_tutorial_highlight"));
    EXPECT_FALSE(bar->HighlightAction("attack", "button_tutorial_highlight"));
    root.reset();
    world.registry.Unregister(unit);
}

} // namespace
} // namespace qrn
