// What the HUD root tells the tactics panel's minimap each frame it is drawn: fade out while the
// battle stages something or a covering menu is up, and stay collapsed while a scene must keep
// the view; and what it answers about the map to the roaming action.
#include "Game/Hud/UserInterface.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include "Game/Battle/Sequence.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/MiniMapMenu.h"
#include "Game/Hud/TacticsUI.h"
#include "Game/Hud/TalkUI.h"
#include "Game/World/Actor.h"

#include "tests/Game/Hud/UserInterfaceFixture.h"

namespace qrn {
namespace user_interface_minimap_test {

using Harness = test::UserInterfaceHarness;
using Kind = BattleMenuKind;

// A unit whose dynamic body is awake until the test puts it to sleep; Box2D keeps a fresh dynamic
// body awake until it has rested for a while.
class MovingUnit
{
public:
    explicit MovingUnit(World& world) : world_(world)
    {
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        unit_.body = physics_.CreateBody(&definition);
        unit_.id = Entity::ID(4242);
        world_.registry.Register(unit_);
    }
    ~MovingUnit()
    {
        world_.registry.Unregister(unit_);
        unit_.body = nullptr;
    }
    MovingUnit(const MovingUnit&) = delete;
    MovingUnit& operator=(const MovingUnit&) = delete;

    void Settle() { unit_.body->SetAwake(false); }

private:
    World& world_;
    b2World physics_{b2Vec2(0.0f, 10.0f)};
    Actor unit_{std::make_shared<ActorDefinition>()};
};

class UserInterfaceMinimapTest : public ::testing::Test, public Harness
{
public:
    MiniMapMenu& Map()
    {
        MiniMapMenu* map = Ui().GetMiniMap();
        EXPECT_NE(map, nullptr);
        return *map;
    }
    // A step of the key that has not finished.
    void Stage(const std::string& key)
    {
        auto step = std::make_shared<Sequence>();
        step->key = key;
        world_.sequenceQueue.push_back(step);
    }
    void Open(Kind kind)
    {
        Ui().slots[static_cast<size_t>(kind)] = std::make_shared<BattleMenuStub>(Ui().components.get(), kind);
    }
    void DrawMainView()
    {
        RenderContext view0;
        Ui().Draw(view0);
    }
    // The map in its expanded form: with the minimap setting off it starts hidden and the toggle
    // expands it.
    void Expand()
    {
        Map().ToggleExpanded();
        ASSERT_FALSE(Map().hidden);
        ASSERT_TRUE(Map().expanded);
    }
};

TEST_F(UserInterfaceMinimapTest, TheMinimapFadesAndLocksByWhatTheBattleStagesAndWhatIsOpen)
{
    struct Case
    {
        const char* name;
        std::function<void(UserInterfaceMinimapTest&)> arrange;
        bool fade;
        bool locked;
    };
    const std::vector<Case> cases{
        {"nothing", [](auto&) {}, false, false},
        {"dialogue", [](auto& t) { t.Ui().talkUI->fade = 0.5f; }, true, true},
        {"freeze", [](auto& t) { t.world_.inputFreeze = 1; }, true, true},
        {"evac step", [](auto& t) { t.Stage("evac"); }, true, false},
        {"finished evac step",
         [](auto& t) {
             t.Stage("evac");
             t.world_.sequenceQueue.back()->done = true;
         },
         false, false},
        {"map mode", [](auto& t) { t.session_.mapOpen = true; }, true, true},
        {"loot menu", [](auto& t) { t.Open(Kind::Loot); }, true, false},
        {"experience menu", [](auto& t) { t.Open(Kind::Experience); }, true, false},
        {"summary menu", [](auto& t) { t.Open(Kind::MissionSummary); }, true, false},
        {"inventory alone", [](auto& t) { t.Open(Kind::Inventory); }, false, false},
        {"inventory on the second screen during evac",
         [](auto& t) {
             t.Map().onSecondaryScreen = true;
             t.Stage("evac");
             t.Open(Kind::Inventory);
         },
         true, false},
        {"evac on the second screen",
         [](auto& t) {
             t.Map().onSecondaryScreen = true;
             t.Stage("evac");
         },
         false, false},
        {"dialogue on the second screen",
         [](auto& t) {
             t.Map().onSecondaryScreen = true;
             t.Ui().talkUI->fade = 0.5f;
         },
         false, true},
        {"map mode on the second screen",
         [](auto& t) {
             t.Map().onSecondaryScreen = true;
             t.session_.mapOpen = true;
         },
         true, true},
        {"buy menu", [](auto& t) { t.Open(Kind::Buy); }, false, true},
        {"conversation step", [](auto& t) { t.Stage("conversation"); }, false, true},
        {"enemy intro step", [](auto& t) { t.Stage("enemyIntro"); }, false, true},
        {"spawn step", [](auto& t) { t.Stage("spawn"); }, false, true},
        {"other step", [](auto& t) { t.Stage("wait"); }, false, false},
        {"pause menu", [](auto& t) { t.Open(Kind::Pause); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to a quiet battle, so no input, latch or lock carries over.
        Ui().talkUI->fade = 0.0f;
        world_.inputFreeze = 0;
        world_.sequenceQueue.clear();
        session_.mapOpen = false;
        for (auto& slot : Ui().slots)
            slot.reset();
        Map().onSecondaryScreen = false;
        Map().expansionLocked = false;
        Map().fadeRequested = false;
        Ui().minimapFadeLatch = false;
        c.arrange(*this);
        DrawMainView();
        EXPECT_EQ(Map().fadeRequested, c.fade);
        EXPECT_EQ(Map().expansionLocked, c.locked);
    }
}

// Something moving fades the map; once it rests the map stays faded while the scene it belongs
// to plays on, then comes back.
TEST_F(UserInterfaceMinimapTest, MovingEntitiesFadeTheMapUntilTheirSceneIsOver)
{
    {
        MovingUnit unit(world_);
        DrawMainView();
        EXPECT_TRUE(Ui().minimapFadeLatch);
        EXPECT_TRUE(Map().fadeRequested);
        // The entity test alone locks nothing.
        EXPECT_FALSE(Map().expansionLocked);

        Stage("wait");
        unit.Settle();
        for (int i = 0; i < 3; ++i) {
            DrawMainView();
            EXPECT_TRUE(Ui().minimapFadeLatch) << i;
            EXPECT_TRUE(Map().fadeRequested) << i;
        }
        world_.sequenceQueue.back()->done = true;
        DrawMainView();
        EXPECT_FALSE(Ui().minimapFadeLatch);
        EXPECT_FALSE(Map().fadeRequested);

        // Without a latch set, a running step alone does not fade the map.
        Stage("wait");
        DrawMainView();
        EXPECT_FALSE(Map().fadeRequested);
    }
    world_.sequenceQueue.clear();

    // The dialogue box and a freeze hold the latch as a step does.
    for (const bool dialogue : {true, false}) {
        SCOPED_TRACE(dialogue ? "dialogue" : "freeze");
        MovingUnit unit(world_);
        DrawMainView();
        ASSERT_TRUE(Ui().minimapFadeLatch);
        unit.Settle();
        if (dialogue)
            Ui().talkUI->fade = 1.0f;
        else
            world_.inputFreeze = 1;
        DrawMainView();
        EXPECT_TRUE(Ui().minimapFadeLatch);
        Ui().talkUI->fade = 0.0f;
        world_.inputFreeze = 0;
        DrawMainView();
        EXPECT_FALSE(Ui().minimapFadeLatch);
        EXPECT_FALSE(Map().fadeRequested);
    }

    // Settled without anything running: the latch drops at once.
    MovingUnit unit(world_);
    DrawMainView();
    ASSERT_TRUE(Ui().minimapFadeLatch);
    unit.Settle();
    DrawMainView();
    EXPECT_FALSE(Ui().minimapFadeLatch);
    EXPECT_FALSE(Map().fadeRequested);
}

// The lock collapses an expanded map when it comes on, not while it stays on.
TEST_F(UserInterfaceMinimapTest, TheLockCollapsesAnExpandedMapWhenItTurnsOn)
{
    Expand();
    Stage("spawn");
    DrawMainView();
    EXPECT_TRUE(Map().expansionLocked);
    EXPECT_FALSE(Map().expanded);
    // With the minimap setting off, collapsing hides the map.
    EXPECT_TRUE(Map().hidden);

    // Expanded again behind the lock's back: the lock was already on, the map stays.
    Map().expansionLocked = false;
    Expand();
    Map().expansionLocked = true;
    DrawMainView();
    EXPECT_TRUE(Map().expanded);
    EXPECT_FALSE(Map().hidden);

    // The lock goes and comes back: collapsed again.
    world_.sequenceQueue.clear();
    DrawMainView();
    EXPECT_FALSE(Map().expansionLocked);
    EXPECT_TRUE(Map().expanded);
    Stage("conversation");
    DrawMainView();
    EXPECT_FALSE(Map().expanded);
}

// Whether the map shows on the main screen, and whether it is the compact one, over its forms.
TEST(UserInterfaceSmallMapTest, TheSmallMapQueriesFollowTheMapsForm)
{
    struct Case
    {
        const char* name;
        std::function<void(MiniMapMenu&)> arrange;
        bool shown;
        bool interactive;
    };
    const std::vector<Case> cases{
        {"hidden", [](MiniMapMenu&) {}, false, false},
        {"compact", [](MiniMapMenu& map) { map.OnMinimapSettingChanged(true); }, true, true},
        {"expanded", [](MiniMapMenu& map) { map.ToggleExpanded(); }, true, false},
        {"on the second screen",
         [](MiniMapMenu& map) {
             map.OnMinimapSettingChanged(true);
             map.onSecondaryScreen = true;
         },
         false, false},
        {"compact without its small area",
         [](MiniMapMenu& map) {
             map.OnMinimapSettingChanged(true);
             map.smallArea = nullptr;
         },
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One interface at a time, each case on its own.
        Harness fresh;
        MiniMapMenu* map = fresh.Ui().GetMiniMap();
        ASSERT_NE(map, nullptr);
        ASSERT_TRUE(map->hidden);
        c.arrange(*map);
        EXPECT_EQ(fresh.Ui().IsSmallMapShown(), c.shown);
        EXPECT_EQ(fresh.Ui().IsSmallMapInteractive(), c.interactive);
        // The battle asks through its view of the interface.
        const IUserInterface& battleView = fresh.Ui();
        EXPECT_EQ(battleView.IsSmallMapShown(), c.shown);
        EXPECT_EQ(battleView.IsSmallMapInteractive(), c.interactive);
    }
}

TEST(UserInterfaceNoMinimapTest, WithoutAMinimapTheQueriesSayNoAndTheRulesTouchNothing)
{
    Harness harness([](MenuDefinition& menu) {
        menu.MiniMapDisplayOption = false;
        menu.MiniMapToggleInput = false;
    });
    ASSERT_EQ(harness.Ui().GetMiniMap(), nullptr);
    EXPECT_FALSE(harness.Ui().IsSmallMapShown());
    EXPECT_FALSE(harness.Ui().IsSmallMapInteractive());
    MovingUnit unit(harness.world_);
    RenderContext view0;
    harness.Ui().Draw(view0);
    EXPECT_FALSE(harness.Ui().minimapFadeLatch);
}

} // namespace user_interface_minimap_test
} // namespace qrn
