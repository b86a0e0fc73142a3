// A ship whose patch carries a level script, built by the level population of a running battle over
// the built Bundle/: its graph is built and bound, its nodes reach their own placement's entities, and
// its Always -> Delay -> SettingSet chain fires after one second of battle steps, also across a save.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Engine/Script/EngineScriptNodes.h"
#include "Framework/Code/Common/Engine/Script/ScriptSystem.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/SequenceTypes.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Definitions/Mission/LevelGenerationSettings.h"
#include "Game/Generation/PopulationContext.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/Script/GameActionNodes.h"
#include "Game/Script/GameConditionNodes.h"
#include "Game/Script/GameScriptNodes.h"
#include "Game/Script/ScriptNodeWithCallback.h"
#include "Game/Script/ScriptSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/Graph.h"
#include "Game/World/ShapeObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "tests/Content/BundleContent.h"
#include "tests/Game/Battle/ShowingUserInterface.h"
#include "tests/Game/Persistence/Fixture.h"

namespace qrn::test {
namespace {

constexpr const char* kSetting = "Test.ScriptDone";
// A binary fraction, so that four steps make exactly one second.
constexpr float kStep = 0.25f;
constexpr std::int32_t kPlacedShapeId = 40;

struct Battle
{
    Battle()
    {
        for (const auto& [path, tileset] : *BundleContent::tilesets_)
            world.tilesets[path] = tileset;
        world.camera.visibleRect = {-960.0f, -540.0f, 1920.0f, 1080.0f};
        simulator.Init();
        world.rigidCharacters = std::make_shared<RigidCharacterSimulator>(nullptr, world);
    }

    void Step()
    {
        clock += kStep;
        simulator.Update({kStep, clock, false});
    }

    // The scripted ship, built as an encounter's ship is.
    TileMap& BuildScriptedShip() { return BuildShip("script_test", "scripted"); }
    TileMap& BuildShip(const char* patchset, const char* patch)
    {
        LevelGenerationSettings settings;
        settings.Name = patch;
        settings.SpecificPatchset = mapped_const_string_ref::Intern(patchset);
        settings.SpecificPatch = mapped_const_string_ref::Intern(patch);
        settings.HullType = mapped_const_string_ref::Intern("hull_default");
        PopulationContext context(&world.objectives, nullptr);
        TileMap* map = simulator.GetEntitySimulator().PopulateLevel(context, settings, 0.0f, false);
        EXPECT_NE(map, nullptr);
        return *map;
    }

    std::size_t CountUnits(const std::string& definition) const
    {
        std::size_t count = 0;
        for (const auto& [id, unit] : world.registry.Actors())
            count += unit->GetActorDefinition().Name == definition.c_str() ? 1 : 0;
        return count;
    }

    GameSession session{std::make_shared<Persistent>()};
    World world{&session};
    ShowingUserInterface screen;
    Simulator simulator{world, &screen};
    double clock = 0.0;
};

ScriptNode* FindNode(const ScriptSystem& graph, const std::string& name)
{
    for (const auto& node : graph.GetNodes()) {
        if (node->GetName() == name)
            return node.get();
    }
    return nullptr;
}

class ScriptedLevelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        BundleContent::SetUpTestSuite();
        BuildAnimationMachines();
        RegisterSequenceTypes();
        RegisterEngineScriptNodes();
        RegisterGameScriptNodes();
    }
    static void TearDownTestSuite()
    {
        ResetAnimationMachines();
        BundleContent::TearDownTestSuite();
    }

    ScriptedLevelTest()
    {
        SetGlobalRandom(&random);
        settings.Declare(kSetting, "", Variant(std::string("no")), SettingPersistence::Temporary,
                         SettingVisibility::Internal);
    }
    ~ScriptedLevelTest() override
    {
        battle.reset();
        SetGlobalRandom(nullptr);
    }

    bool Done() const { return settings.GetString(kSetting) == "yes"; }

    Random random{7, 11};
    SettingsHandler settings;
    std::unique_ptr<Battle> battle = std::make_unique<Battle>();
};

TEST_F(ScriptedLevelTest, ThePatchesGraphIsBuiltBoundAndReachesItsPlacement)
{
    Battle& b = *battle;
    b.simulator.BeginLevel();
    TileMap& map = b.BuildScriptedShip();
    ASSERT_NE(map.Scripts, nullptr);
    EXPECT_FALSE(map.ScriptsPending);
    const ScriptSystem& graph = *map.Scripts;
    EXPECT_EQ(graph.GetNodes().size(), 6u);

    // Game nodes have their callbacks; engine nodes none.
    for (const auto& node : graph.GetNodes()) {
        SCOPED_TRACE(node->GetName());
        const auto* game = dynamic_cast<const ScriptNode_WithCallback*>(node.get());
        const bool engine =
            node->GetTypeName() == "Always" || node->GetTypeName() == "Delay" || node->GetTypeName() == "SettingSet";
        EXPECT_EQ(game == nullptr, engine);
        if (game != nullptr) {
            EXPECT_TRUE(static_cast<bool>(game->action));
        }
    }

    // The spawn node holds the shape of its own placement; the player proxy is the captain; 0 is bound
    // to nothing.
    const auto* spawn = dynamic_cast<const ScriptNodeSpawn*>(FindNode(graph, "reinforce"));
    ASSERT_NE(spawn, nullptr);
    const Entity* shape = b.world.registry.Find(spawn->target);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->type, EntityType::ShapeObject);
    EXPECT_EQ(shape->sourceKey[1], kPlacedShapeId);
    EXPECT_EQ(shape->originMapId, map.id);
    const auto* captain = dynamic_cast<const ScriptNodeActivate*>(FindNode(graph, "use_captain"));
    ASSERT_NE(captain, nullptr);
    EXPECT_EQ(captain->target, b.world.playerActorId);
    const auto* unbound = dynamic_cast<const ScriptNodeEnable*>(FindNode(graph, "unbound"));
    ASSERT_NE(unbound, nullptr);
    EXPECT_FALSE(unbound->target.IsValid());

    // The first step fires the once-only Always: one grunt comes at the shape, put on its floor node
    // by the locomotion member, not alerted (the node's "Alert" is false).
    std::set<std::uint32_t> before;
    for (const auto& [id, unit] : b.world.registry.Actors())
        before.insert(id.value);
    const std::size_t grunts = b.CountUnits("cowbot_grunt");
    b.Step();
    EXPECT_EQ(b.CountUnits("cowbot_grunt"), grunts + 1);
    const Actor* spawned = nullptr;
    for (const auto& [id, unit] : b.world.registry.Actors())
        spawned = before.count(id.value) == 0 ? unit : spawned;
    ASSERT_NE(spawned, nullptr);
    EXPECT_FALSE(spawned->alerted);
    ASSERT_NE(spawned->locomotion.node, nullptr);
    EXPECT_EQ(spawned->locomotion.node->graph, &map.SearchGraph);
    EXPECT_TRUE(spawned->locomotion.node->IsStandable());
    // Placed by the corner of the shape's floor tile, so beside or on the shape's column.
    const auto shapeColumn = static_cast<std::int32_t>(std::floor(shape->GetPosition().x / kTileWidthUnits));
    EXPECT_LE(std::abs(spawned->locomotion.node->tileX - shapeColumn), 1);
    b.Step();
    EXPECT_EQ(b.CountUnits("cowbot_grunt"), grunts + 1);
}

// The step at which the setting changes, counted from the first step; nullopt when it never does
// within the steps given.
std::optional<int> StepOfChange(Battle& b, const std::function<bool()>& done, int steps)
{
    for (int step = 1; step <= steps; ++step) {
        b.Step();
        if (done())
            return step;
    }
    return std::nullopt;
}

TEST_F(ScriptedLevelTest, TheDelayedSettingChangesAfterOneSecondAlsoAcrossASave)
{
    const auto done = [this] { return Done(); };
    battle->simulator.BeginLevel();
    battle->BuildScriptedShip();
    const std::optional<int> straight = StepOfChange(*battle, done, 12);
    ASSERT_TRUE(straight.has_value());
    // At one second of battle steps: the Always fired in the first step and the delay counts it.
    EXPECT_EQ(static_cast<float>(*straight) * kStep, 1.0f);

    // Again, saved half-way and loaded into a new battle.
    settings.SetValue(kSetting, Variant(std::string("no")));
    battle = std::make_unique<Battle>();
    battle->simulator.BeginLevel();
    battle->BuildScriptedShip();
    const int beforeSave = 2;
    ASSERT_EQ(StepOfChange(*battle, done, beforeSave), std::nullopt);
    OutputArchive output(1024);
    battle->world.Save(output);
    battle->simulator.GetEntitySimulator().SaveEntities(output);
    const std::vector<std::uint8_t> bytes = BytesOf(output);
    battle = std::make_unique<Battle>();
    InputArchive input(bytes);
    battle->simulator.OnWorldLoaded(input);
    EXPECT_FALSE(Done());
    EXPECT_EQ(StepOfChange(*battle, done, 12), *straight - beforeSave);
}

// "OnScreen" without "IgnoreFog" asks the map under the shape whether its cell is revealed.
TEST_F(ScriptedLevelTest, OnScreenReadsTheRevealedBitOfTheShapesCell)
{
    Battle& b = *battle;
    b.simulator.BeginLevel();
    TileMap& map = b.BuildScriptedShip();
    const auto* spawn = dynamic_cast<const ScriptNodeSpawn*>(FindNode(*map.Scripts, "reinforce"));
    ASSERT_NE(spawn, nullptr);
    const Entity* shape = b.world.registry.Find(spawn->target);
    ASSERT_NE(shape, nullptr);
    const fpVector2 p = shape->GetPosition();
    b.world.camera.visibleRect = {p.x - 100.0f, p.y - 100.0f, 200.0f, 200.0f};
    const GraphNode* node = map.GetNodeAtPosition(p);
    ASSERT_NE(node, nullptr);
    std::uint32_t& cell = map.GetActiveLayer().CellAt(node->localX, node->localY);

    ScriptNodeOnScreen onScreen;
    onScreen.target = shape->id;
    onScreen.ignoreFog = false;
    for (const bool revealed : {false, true}) {
        SCOPED_TRACE(revealed);
        cell = revealed ? (cell | cell::kRevealed) : (cell & ~cell::kRevealed);
        EXPECT_EQ(b.simulator.GetScriptSimulator().NodeOnScreen(onScreen), revealed);
    }
    onScreen.ignoreFog = true;
    cell &= ~cell::kRevealed;
    EXPECT_TRUE(b.simulator.GetScriptSimulator().NodeOnScreen(onScreen));
}

// The tutorial drill's deck shows the drill's card once as the battle begins; without a user
// interface to hold it open, the node goes on.
TEST_F(ScriptedLevelTest, TheTutorialDrillsDeckShowsItsCardOnce)
{
    Battle& b = *battle;
    b.simulator.BeginLevel();
    TileMap& map = b.BuildShip("evac_drill", "tutorial_drill_deck");
    ASSERT_NE(map.Scripts, nullptr);
    for (int i = 0; i < 8; ++i)
        b.Step();
    EXPECT_EQ(b.screen.cardsOpened, std::vector<std::string>{"card_tutorial"});
}

} // namespace
} // namespace qrn::test
