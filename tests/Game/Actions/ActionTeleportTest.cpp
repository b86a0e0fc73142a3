// The teleport over a scripted battle: which tiles each mode scores and draws from, the request of
// each search, the step it posts, and how the action waits for its own step.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Actions/ActionTeleport.h"
#include "Game/Actions/TeleportActionPort.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace teleport_action_test {

using test::ClearTable;
using test::Define;

using TileKey = std::pair<int, int>;

TileKey Key(const iVector2& tile)
{
    return {tile.x, tile.y};
}

// What the scripted battle says about one tile.
struct TileFacts
{
    std::int32_t cover = 0;
    bool exposed = false;
    bool crowded = false;
    float hostileDistance = 0.0f;
    bool taken = false;
};

class ScriptedTeleportPort : public TeleportActionPort
{
public:
    struct Post
    {
        std::uint32_t unit = 0;
        iVector2 tile;
        std::string vanish;
        std::string appear;
    };

    GameObject* PickRandomHostile(const ActionContext&) override { return hostile; }
    std::optional<iVector2> FindFloorNodeBelow(const iVector2& tile) const override
    {
        floorsAsked.push_back(tile);
        return floor;
    }
    std::vector<iVector2> GetReachableTiles(const PathRequest& request) override
    {
        requests.push_back(request);
        std::vector<iVector2> tiles;
        for (const auto& [key, facts] : tileFacts)
            tiles.push_back({key.first, key.second});
        return tiles;
    }
    bool IsTileTaken(const iVector2& tile) override { return tileFacts.at(Key(tile)).taken; }
    std::int32_t EvaluateCover(const ActionContext& context) override { return At(context).cover; }
    bool IsInClearLineOfFire(const ActionContext& context, float range) override
    {
        rangesAsked.push_back(range);
        return At(context).exposed;
    }
    bool AnyHostileInRect(const fpVector2& halfSize, const ActionContext& context) override
    {
        halfSizesAsked.push_back(halfSize);
        return At(context).crowded;
    }
    float GetNearestHostileDistance(const ActionContext& context, float) override
    {
        return At(context).hostileDistance;
    }
    void PostTeleport(const Actor& unit, const iVector2& tile, const std::string& vanish,
                      const std::string& appear) override
    {
        posts.push_back({unit.id.value, tile, vanish, appear});
    }
    TeleportQueueFront GetQueueFront() const override { return front; }

    const TileFacts& At(const ActionContext& context) const { return tileFacts.at(Key(context.tile)); }

    // Answers.
    GameObject* hostile = nullptr;
    std::optional<iVector2> floor;
    std::map<TileKey, TileFacts> tileFacts;
    TeleportQueueFront front;

    // Records.
    mutable std::vector<iVector2> floorsAsked;
    std::vector<PathRequest> requests;
    std::vector<float> rangesAsked;
    std::vector<fpVector2> halfSizesAsked;
    std::vector<Post> posts;
};

class TeleportActionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGlobalRandom(&random);
        session.gameState = GameState::Tactics;
        world.playerFactionName = "crew";
        unit = MakeUnit("pirates", {2, 3});
        enemy = MakeUnit("crew", {9, 1});
        port.hostile = enemy.get();
        port.floor = iVector2{9, 3};
    }
    void TearDown() override
    {
        SetGlobalRandom(nullptr);
        ClearTable<ActionDefinition>();
    }

    // A registered unit of the faction standing on the tile.
    std::unique_ptr<Actor> MakeUnit(const char* faction, const iVector2& tile)
    {
        auto definition = std::make_shared<ActorDefinition>();
        definition->Name = mapped_const_string_ref::Intern("blinker");
        auto made = std::make_unique<Actor>(definition);
        made->id = world.TakeEntityId();
        made->faction = mapped_const_string_ref::Intern(faction);
        made->pivot = {0.5f, 1.0f};
        made->SetPosition(
            {(static_cast<float>(tile.x) + 0.5f) * kTileWidthUnits, static_cast<float>(tile.y + 1) * kTileHeightUnits});
        world.registry.Register(*made);
        return made;
    }
    // The definition "blink" of class "Teleport" with the properties.
    const ActionDefinition& Blink(const std::vector<std::pair<const char*, const char*>>& properties)
    {
        ClearTable<ActionDefinition>();
        ActionDefinition& definition = Define<ActionDefinition>("blink");
        definition.Class = mapped_const_string_ref::Intern("Teleport");
        for (const auto& [name, value] : properties)
            definition.Properties[name] = Variant(std::string(value));
        return definition;
    }
    ActionStep MakeStep()
    {
        ActionStep step;
        step.world = &world;
        step.unit = unit.get();
        step.teleport = &port;
        return step;
    }
    // Every tile the mode's pick lands on over many draws.
    template <class Pick>
    std::set<TileKey> PicksOverDraws(Pick pick)
    {
        std::set<TileKey> picked;
        for (std::uint32_t seed = 1; seed <= 200; ++seed) {
            random = Random(seed * 7919u, seed * 104729u);
            ActionStep step = MakeStep();
            iVector2 tile;
            EXPECT_TRUE(pick(step, tile));
            picked.insert(Key(tile));
        }
        return picked;
    }

    Random random{1u, 2u};
    GameSession session;
    World world{&session};
    std::unique_ptr<Actor> unit;
    std::unique_ptr<Actor> enemy;
    ScriptedTeleportPort port;
};

// Near an enemy: cover, less 1 when an enemy has a clear shot, less 2 with a hostile close by; the
// best scores share the draw and taken tiles never count.
TEST_F(TeleportActionTest, NearAnEnemyTheBestScoringFreeTilesShareTheDraw)
{
    port.tileFacts = {
        {{8, 3}, {2, false, false}},              // 2
        {{10, 3}, {2, false, false}},             // 2
        {{11, 3}, {2, true, false}},              // 1
        {{7, 3}, {3, false, true}},               // 1
        {{12, 3}, {2, false, false, 0.0f, true}}, // would tie, but something stands there
        {{9, 3}, {0, true, true}},                // -3
    };
    EXPECT_EQ(PicksOverDraws(&Teleport::PickTileNearEnemy), (std::set<TileKey>{{8, 3}, {10, 3}}));

    // The search starts at the floor under the hostile and stays short, with falls closed.
    EXPECT_EQ(port.floorsAsked.back(), iVector2(9, 1));
    const PathRequest& request = port.requests.back();
    EXPECT_EQ(request.start, iVector2(9, 3));
    EXPECT_EQ(request.costBudget, 8.0f);
    EXPECT_EQ(request.blockedKinds, 207u);
    EXPECT_EQ(request.jumpHeight, 0);
    EXPECT_EQ(port.halfSizesAsked.back().x, 240.0f);
    EXPECT_EQ(port.halfSizesAsked.back().y, 120.0f);
}

TEST_F(TeleportActionTest, NearAnEnemyNothingIsPickedWithoutAHostileAFloorOrAFreeTile)
{
    port.tileFacts = {{{8, 3}, {2, false, false, 0.0f, true}}};
    struct Case
    {
        const char* name;
        bool hostile;
        bool floor;
        bool freeTile;
    };
    const Case cases[] = {
        {"no hostile", false, true, true},
        {"no floor under the hostile", true, false, true},
        {"every reached tile taken", true, true, false},
    };
    for (const Case& c : cases) {
        port.hostile = c.hostile ? enemy.get() : nullptr;
        port.floor = c.floor ? std::optional<iVector2>(iVector2{9, 3}) : std::nullopt;
        port.tileFacts[{8, 3}].taken = !c.freeTile;
        ActionStep step = MakeStep();
        iVector2 tile{-1, -1};
        EXPECT_FALSE(Teleport::PickTileNearEnemy(step, tile)) << c.name;
        EXPECT_EQ(tile, iVector2(-1, -1)) << c.name;
    }
    // The same with everything there picks the tile.
    port.hostile = enemy.get();
    port.floor = iVector2{9, 3};
    port.tileFacts[{8, 3}].taken = false;
    ActionStep step = MakeStep();
    iVector2 tile;
    EXPECT_TRUE(Teleport::PickTileNearEnemy(step, tile));
    EXPECT_EQ(tile, iVector2(8, 3));
}

// Away: 3 x cover - 2 when exposed - 2 when within 600 units of the start + whole 600s to the
// nearest hostile; every tile within 1 of the best is eligible.
TEST_F(TeleportActionTest, AwayEveryTileWithinOneOfTheBestIsEligible)
{
    port.floor = iVector2{2, 3};
    port.tileFacts = {
        // 5 tiles (600 units) away or more is not near.
        {{7, 3}, {1, false, false, 700.0f}},  // 3 + 1 = 4
        {{8, 3}, {1, true, false, 1300.0f}},  // 3 - 2 + 2 = 3
        {{12, 3}, {1, false, false, 599.0f}}, // 3 + 0 = 3
        {{3, 3}, {2, false, false, 0.0f}},    // 6 - 2 (near) = 4
        {{4, 3}, {1, false, false, 1200.0f}}, // 3 - 2 + 2 = 3
        {{9, 3}, {0, false, false, 1250.0f}}, // 0 + 2 = 2: too far below the best
        {{10, 3}, {3, false, false, 0.0f, true}},
    };
    EXPECT_EQ(PicksOverDraws(&Teleport::PickTileAway), (std::set<TileKey>{{7, 3}, {8, 3}, {12, 3}, {3, 3}, {4, 3}}));

    // The search starts at the floor under the unit itself and reaches far.
    EXPECT_EQ(port.floorsAsked.back(), iVector2(2, 3));
    const PathRequest& request = port.requests.back();
    EXPECT_EQ(request.start, iVector2(2, 3));
    EXPECT_EQ(request.costBudget, 40.0f);
    EXPECT_EQ(request.blockedKinds, 143u);
    EXPECT_EQ(request.jumpHeight, 20);

    port.floor.reset();
    ActionStep step = MakeStep();
    iVector2 tile;
    EXPECT_FALSE(Teleport::PickTileAway(step, tile));
}

// Only the exact "max_distance" selects the far mode; the step carries the picked tile and both
// effects, and the unit is teleporting until the step moves it.
TEST_F(TeleportActionTest, TeleportNowPostsTheStepOfTheModesTile)
{
    port.floor = iVector2{9, 3};
    port.tileFacts = {{{8, 3}, {2, false, false}}};
    struct Case
    {
        const char* mode;
        float budget;
    };
    const Case cases[] = {{"max_distance", 40.0f}, {"max_distance ", 8.0f}, {"Max_distance", 8.0f}, {"", 8.0f}};
    for (const Case& c : cases) {
        const ActionDefinition& definition =
            Blink({{"TeleportMode", c.mode}, {"VanishEffect", "fx_out"}, {"AppearEffect", "fx_in"}});
        unit->teleporting = false;
        port.posts.clear();
        ActionStep step = MakeStep();
        ASSERT_TRUE(TeleportNow(definition, step)) << c.mode;
        EXPECT_EQ(port.requests.back().costBudget, c.budget) << c.mode;
        ASSERT_EQ(port.posts.size(), 1u) << c.mode;
        EXPECT_EQ(port.posts[0].unit, unit->id.value);
        EXPECT_EQ(port.posts[0].tile, iVector2(8, 3));
        EXPECT_EQ(port.posts[0].vanish, "fx_out");
        EXPECT_EQ(port.posts[0].appear, "fx_in");
        EXPECT_TRUE(unit->teleporting);
    }

    // No tile: nothing is posted and the unit stays put.
    port.tileFacts[{8, 3}].taken = true;
    unit->teleporting = false;
    port.posts.clear();
    ActionStep step = MakeStep();
    EXPECT_FALSE(TeleportNow(Blink({}), step));
    EXPECT_TRUE(port.posts.empty());
    EXPECT_FALSE(unit->teleporting);
}

TEST_F(TeleportActionTest, AvailableWithoutActionPointsButNotOnCooldownOrSuppressed)
{
    Blink({});
    ActionTeleport action(ActionDefinition::GetShared("blink"));
    action.id = 3;
    unit->actionPoints = 0;
    ActionContext context(nullptr, &world, unit.get());
    EXPECT_TRUE(action.CanPerform(context));
    unit->cooldowns[3] = 1;
    EXPECT_FALSE(action.CanPerform(context));
    unit->cooldowns[3] = 0;
    action.suppressed = true;
    EXPECT_FALSE(action.CanPerform(context));
    action.suppressed = false;
    context.canAct = false;
    EXPECT_FALSE(action.CanPerform(context));
    context.canAct = true;
    session.gameState = GameState::Roaming;
    EXPECT_FALSE(action.CanPerform(context));
}

// The action performs until its own step has started and the queue's front is no teleport; a
// confirmation that found no tile ends at once.
TEST_F(TeleportActionTest, PerformingWaitsForItsOwnStep)
{
    port.tileFacts = {{{8, 3}, {2, false, false}}};
    Blink({});
    ActionTeleport action(ActionDefinition::GetShared("blink"));
    ActionStep step = MakeStep();
    action.OnSelected(step);
    action.Confirm(step);
    EXPECT_TRUE(action.ready);
    EXPECT_FALSE(action.failed);
    ASSERT_EQ(port.posts.size(), 1u);

    const auto perform = [&](TeleportQueueFront front) {
        port.front = front;
        ActionStep frame = MakeStep();
        action.UpdatePerform(0.1f, frame);
        return frame.done;
    };
    const TeleportQueueFront other{true, false, Entity::ID()};
    // Another step before its own: wait.
    EXPECT_FALSE(perform(other));
    EXPECT_FALSE(action.started);
    // Another unit's teleport: wait, not started.
    EXPECT_FALSE(perform({true, true, enemy->id}));
    EXPECT_FALSE(action.started);
    // Its own: started, still waiting.
    EXPECT_FALSE(perform({true, true, unit->id}));
    EXPECT_TRUE(action.started);
    // Once its step is over, whatever comes next.
    EXPECT_TRUE(perform(other));
    EXPECT_TRUE(perform({}));

    // Selecting again clears both marks; no tile fails the confirmation and ends the perform.
    action.OnSelected(step);
    EXPECT_FALSE(action.started);
    port.tileFacts[{8, 3}].taken = true;
    action.Confirm(step);
    EXPECT_TRUE(action.failed);
    EXPECT_TRUE(perform(other));
}

// A player's confirmation is the HUD's trigger: it picks the tile and posts the step as Confirm
// does, and a trigger that finds no tile fails the same way.
TEST_F(TeleportActionTest, TriggerPicksTheTileAsConfirmDoes)
{
    port.tileFacts = {{{8, 3}, {2, false, false}}};
    Blink({});
    ActionTeleport action(ActionDefinition::GetShared("blink"));
    ActionStep step = MakeStep();
    action.OnSelected(step);
    action.Trigger(step);
    EXPECT_TRUE(action.ready);
    EXPECT_FALSE(action.failed);
    ASSERT_EQ(port.posts.size(), 1u);
    EXPECT_EQ(port.posts[0].tile, iVector2(8, 3));
    EXPECT_TRUE(unit->teleporting);

    action.OnSelected(step);
    port.tileFacts[{8, 3}].taken = true;
    action.Trigger(step);
    EXPECT_TRUE(action.failed);
    EXPECT_EQ(port.posts.size(), 1u);
}

} // namespace teleport_action_test
} // namespace qrn
