// The use key on the own ship through the whole Game, with the HUD's action bar taking the keys: the
// captain walked with the direction keys and let go inside the map console's tile, off its middle,
// opens the space map with the use key.
#include <memory>
#include <string>
#include <utility>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Actions/ActionRegistry.h"
#include "Game/Battle/NullPresentation.h"
#include "Game/Hud/ActionsUI.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/World/Actor.h"
#include "Game/World/GameObject.h"
#include "Game/World/World.h"
#include "tests/Game/Battle/Game/GameTestSupport.h"

namespace qrn::test {
namespace {

// The null interface with the HUD's action bar behind the direction keys, as the HUD orders them;
// the bar's picks go to the battle through the interface's selection callback.
class ActionBarInterface : public NullUserInterface
{
public:
    explicit ActionBarInterface(World& world)
        : NullUserInterface(world), components_(nullptr, nullptr, nullptr, nullptr, &world, nullptr, nullptr),
          bar_(&components_, nullptr, MenuItemDescription(), SpriteRef())
    {}
    void Update(const FrameTime& timing) override
    {
        NullUserInterface::Update(timing);
        bar_.Update(FrameParams{timing.dt, timing.time, false});
    }
    bool HandleInput(UserInput& input) override
    {
        NullUserInterface::HandleInput(input);
        return bar_.HandleInput(input);
    }
    void SetActionSelectCallback(ActionSelectCallback callback) override
    {
        bar_.selectCallback = [callback = std::move(callback)](Entity::ID unit, Action* action,
                                                               const std::string& text) {
            if (callback && action != nullptr)
                callback(unit, *action, text);
        };
    }

private:
    GameUIComponents components_;
    ActionsUI bar_;
};

class GameRoamUseTest : public GameFixture
{
public:
    static void SetUpTestSuite()
    {
        GameFixture::SetUpTestSuite();
        ActionRegistry::RegisterAll();
    }

protected:
    GameRoamUseTest()
    {
        context.presentation.createUserInterface = [](World& world, GameContext&) {
            return std::make_unique<ActionBarInterface>(world);
        };
    }

    template <class Condition>
    bool RunUntil(int steps, Condition condition)
    {
        for (int i = 0; i < steps && !condition(); ++i)
            Run(1);
        return condition();
    }
    // One step with the key held down, or with a fresh press of it.
    void Step(const char* key, bool press)
    {
        UserInput input;
        ActionState& state = input.GetAction(key);
        if (press)
            state.Press();
        else
            state.bits = ActionState::Down;
        game->HandleInput(input);
        Run(1);
    }
};

// Let go of the left key at a point of the console's tile, then the use key: the map opens, whether
// the captain stopped near the tile's right edge or nearer its middle.
TEST_F(GameRoamUseTest, TheUseKeyOpensTheMapWhereverTheCaptainStoppedOnTheConsolesTile)
{
    // Units right of the console's middle where the left key is let go.
    for (const float offset : {76.0f, 30.0f}) {
        SCOPED_TRACE(offset);
        Build();
        World& world = game->GetWorld();
        Actor* captain = world.registry.GetActor(world.playerActorId);
        ASSERT_NE(captain, nullptr);
        ASSERT_TRUE(RunUntil(3000, [&] {
            return captain->GetCurrentActionName() == "roam" && !captain->locomotion.HasPath() &&
                   !captain->locomotion.IsMoving();
        }));
        const GameObject* console = nullptr;
        for (const auto& [id, entity] : world.registry.View(EntityType::GameObject))
            if (static_cast<const GameObject&>(*entity).GetDefinition().Name == "map_console")
                console = static_cast<const GameObject*>(entity);
        ASSERT_NE(console, nullptr);
        const iVector2 consoleTile = console->GetTilePosition();
        const float middle = console->GetPosition().x;
        // The captain starts right of the console.
        ASSERT_GT(captain->GetPosition().x, middle + offset);
        for (int i = 0; i < 600 && captain->GetPosition().x > middle + offset; ++i)
            Step("move_left", false);
        EXPECT_TRUE(RunUntil(120, [&] { return !captain->locomotion.HasPath(); }));
        // Half a second of standing where the key let him go.
        Run(30);
        ASSERT_EQ(captain->GetTilePosition(), consoleTile);
        ASSERT_GT(captain->GetPosition().x, middle + 10.0f);
        ASSERT_FALSE(game->GetSession().mapOpen);

        Step("activate", true);
        EXPECT_TRUE(RunUntil(60, [&] { return game->GetSession().mapOpen; }));
    }
}

} // namespace
} // namespace qrn::test
