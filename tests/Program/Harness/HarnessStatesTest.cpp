// The harness's first state: kept over the game's logos, and the in-game state's own factory when a
// battle is named on the command line.
#include "Program/Harness/HarnessStates.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Engine/SystemHooks.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/StateSurface.h"
#include "Game/Battle/Game.h"
#include "Game/Front/GameStartup.h"
#include "Game/Front/GameStates.h"
#include "Game/Front/Logos.h"
#include "Program/Harness/PlaceholderState.h"

namespace qrn {
namespace harness_states_test {

// Checks which StateSurface is built for the Logos id once a set of hooks has registered its
// factories. Each test fills the System factory registry, asks CreateFirst for a state and
// identifies the result by dynamic_cast. The empty marker class exists for that cast: it stands in
// for the in-game state, so the battle cases can tell that the InGame factory was used without
// building a real battle.
class HarnessStatesMarkerState : public StateSurface
{};

class HarnessStatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The registry is reached through System rather than owned by the fixture, so it is
        // emptied both before and after each test to keep factories from leaking between them.
        System::ClearStateFactories();
        settings_.Declare(Game::kSetEncounterSetting, "", Variant(std::string()), SettingPersistence::Temporary,
                          SettingVisibility::Internal);
    }
    void TearDown() override { System::ClearStateFactories(); }

    // Register factories before calling this. It asks for the Logos id whichever class is
    // registered under it, and passes null components, so factories reached from here must cope
    // without them.
    static std::unique_ptr<StateSurface> CreateFirst()
    {
        return System::CreateState(StateIdOf(GameStateId::Logos), System::MakeStateSwitchCallback(), nullptr);
    }

    SettingsHandler settings_;
};

TEST_F(HarnessStatesTest, ThePlaceholderIsKeptOverTheGamesLogosAndTheOtherStatesAreTheGames)
{
    MakeHarnessHooks().registerGameTypes();
    const std::unique_ptr<StateSurface> first = CreateFirst();
    EXPECT_NE(dynamic_cast<PlaceholderState*>(first.get()), nullptr);
    EXPECT_EQ(dynamic_cast<Logos*>(first.get()), nullptr);
    // These states are only checked for a registered factory and are not built.
    for (const GameStateId id :
         {GameStateId::GamepadInfo, GameStateId::SaveInfo, GameStateId::Intro, GameStateId::Menus, GameStateId::InGame})
        EXPECT_TRUE(System::HasStateFactory(StateIdOf(id))) << StateIdOf(id);
    // The program's own hooks, on their own, start with the logos.
    System::ClearStateFactories();
    MakeGameHooks().registerGameTypes();
    EXPECT_NE(dynamic_cast<Logos*>(CreateFirst().get()), nullptr);
}

TEST_F(HarnessStatesTest, ANamedBattleStartsInTheStateOfTheInGameFactory)
{
    const struct
    {
        const char* encounter;
        bool inGameFactory;
        bool battle;
    } cases[] = {
        {"", true, false},
        {"cowbot_outpost", true, true},
        // Nothing to start the battle with: the menu rather than no state at all.
        {"cowbot_outpost", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.encounter) + (c.inGameFactory ? " with" : " without") + " the factory");
        // Without this, the third case would still find the InGame factory registered by the
        // second and get the marker instead of the placeholder.
        System::ClearStateFactories();
        RegisterHarnessStates();
        // The factory and the setting both arrive after RegisterHarnessStates, so the choice has
        // to be made when the first state is created, not at registration.
        if (c.inGameFactory)
            System::RegisterStateFactory(StateIdOf(GameStateId::InGame),
                                         [](const StateSwitchCallback&, SystemComponents*) {
                                             return std::make_unique<HarnessStatesMarkerState>();
                                         });
        settings_.SetValue(Game::kSetEncounterSetting, Variant(std::string(c.encounter)));
        const std::unique_ptr<StateSurface> first = CreateFirst();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(dynamic_cast<HarnessStatesMarkerState*>(first.get()) != nullptr, c.battle);
        EXPECT_EQ(dynamic_cast<PlaceholderState*>(first.get()) != nullptr, !c.battle);
    }
}

} // namespace harness_states_test
} // namespace qrn
