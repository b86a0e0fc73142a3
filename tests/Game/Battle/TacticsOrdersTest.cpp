// The controller's orders and stance over a drawn ship: cover sides and entering or leaving cover,
// walk orders, turret activation, and what the navigation member's reveal hands to the unit turn.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Game/Battle/ActorActionSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/World/ModifierInstance.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"
#include "tests/Game/Battle/TacticsTestSupport.h"

namespace qrn {
namespace tactics_orders_test {

constexpr float kUnitsPerMetre = 120.0f;

// A wall two rows high at the left end of the floor; a wall from floor to ceiling shuts off the
// right end. The floor is two rows thick: the map's lowest row counts as ground to stand on.
const std::vector<std::string> kRows = {
    "........W.", //
    "........W.", //
    "W.......W.", //
    "W.......W.", //
    "##########", //
    "##########", //
};

class TacticsOrdersTest : public test::TacticsPartsTest
{
protected:
    ~TacticsOrdersTest() override
    {
        test::ClearTable<ActionDefinition>();
        test::ClearTable<ModifierDefinition>();
    }

    // The drawn map with its solid cells standing on: they use tile 1, made a solid tile here.
    TileMap& AddFloorMap(bool revealed = true)
    {
        TileMap& map = AddMap(kRows, revealed);
        TileRecord solid;
        solid.Solid = true;
        solid.Index = 1;
        map.GetActiveLayer().TileSet->Tiles.push_back(solid);
        map.UpdateNodeKinds(simulator.GetTileMapSimulator());
        simulator.GetTileMapSimulator().RebuildGraph();
        return map;
    }

    // A unit that takes cover, with its cover box and sounds.
    Actor& AddCoverUnit(int x, int y, const char* faction = "crew")
    {
        Actor& unit = AddUnit(x, y, faction, [](ActorDefinition& definition) {
            definition.CanTakeCover = true;
            definition.InCoverCollisionBox = {-30.0f, -70.0f, 60.0f, 70.0f};
            definition.EnterCoverSound = mapped_const_string_ref::Intern("cover_in");
            definition.LeaveCoverSound = mapped_const_string_ref::Intern("cover_out");
        });
        unit.animationMachine = std::make_shared<test::RecordingMachine>();
        return unit;
    }

    // The unit leaves the World at once.
    void Remove(Actor& unit)
    {
        unit.locomotion.path = MovePath();
        unit.currentAction.reset();
        simulator.GetEntitySimulator().DestroyEntityImmediate(unit);
        simulator.GetEntitySimulator().ProcessDestroyQueue();
    }

    static std::vector<std::string>& Inputs(Actor& unit)
    {
        return static_cast<test::RecordingMachine&>(*unit.animationMachine).inputs;
    }

    std::int32_t CountSounds(const std::string& cue) const
    {
        return static_cast<std::int32_t>(
            std::count_if(session.soundRequests.begin(), session.soundRequests.end(),
                          [&](const SoundRequest& request) { return request.cue == cue.c_str(); }));
    }
};

struct CoverCase
{
    const char* name;
    int x;
    std::function<void(Actor&)> change;
    std::int32_t sides;
};

// Sides: 1 right, 2 left, 3 both. The wall covers the cell beside it on its left; whatever keeps
// the unit busy, moving, exposed or in the spotlight takes cover away; guarding covers both sides.
TEST_F(TacticsOrdersTest, CoverSidesFollowTheWallAndTheUnitsState)
{
    AddFloorMap();
    ActionDefinition& exposed = test::Define<ActionDefinition>("sprint");
    exposed.UseCover = false;
    test::Define<ActionDefinition>("crouch").UseCover = true;
    test::Define<ModifierDefinition>("blinded").DisableCover = true;
    const auto select = [](const char* name, bool available) {
        return [name, available](Actor& unit) {
            unit.currentAction = ActionPtr(new Action(TableOf<ActionDefinition>().GetShared(name)));
            unit.currentAction->available = available;
        };
    };
    const std::vector<CoverCase> cases = {
        {"beside the wall", 1, {}, 2},
        {"in the open", 5, {}, 0},
        {"guarding in the open", 5, [](Actor& unit) { unit.guarding = true; }, 3},
        {"cannot take cover", 1,
         [](Actor& unit) {
             auto definition = std::make_shared<ActorDefinition>(unit.GetActorDefinition());
             definition->CanTakeCover = false;
             unit.SetActorDefinition(definition);
         },
         0},
        {"charging", 1, [](Actor& unit) { unit.charging = true; }, 0},
        {"evacuating", 1, [](Actor& unit) { unit.evacuating = true; }, 0},
        {"an enemy beside", 1, [](Actor& unit) { unit.meleeTargets.push_back(99); }, 0},
        {"an available action without cover", 1, select("sprint", true), 0},
        {"an unavailable action without cover", 1, select("sprint", false), 2},
        {"an action that keeps cover", 1, select("crouch", true), 2},
        {"walking", 1,
         [this](Actor& unit) {
             GraphNode* from = simulator.GetTileMapSimulator().GetNode({1, 3});
             unit.locomotion.path.links.push_back(Graph::GetLinkHandle(from->links.front()));
         },
         0},
        {"off the graph", 1, [](Actor& unit) { unit.locomotion.node = nullptr; }, 0},
        {"a modifier that bars cover", 1,
         [](Actor& unit) {
             ModifierInstance instance;
             instance.definition = &TableOf<ModifierDefinition>().Get("blinded");
             unit.modifiers["blinded"].push_back(instance);
         },
         0},
        {"speaking in a conversation", 1,
         [this](Actor& unit) {
             simulator.GetSequenceSimulator().PostConversation(mapped_const_string_ref::Intern("talk"))->speaker =
                 unit.id;
         },
         0},
        {"falling", 1, [](Actor& unit) { unit.locomotion.fallHeight = 1.0f; }, 0},
    };
    for (const CoverCase& c : cases) {
        Actor& unit = AddCoverUnit(c.x, 3);
        if (c.change)
            c.change(unit);
        EXPECT_EQ(tactics->GetCoverSides(unit), c.sides) << c.name;
        world.sequenceQueue.clear();
        Remove(unit);
    }
}

// Cover is taken in battle only, with the cover box, animation and sound, and left the same way;
// nothing happens while the state stays.
TEST_F(TacticsOrdersTest, UnitsEnterAndLeaveCoverOnlyWhenItChanges)
{
    AddFloorMap();
    Actor& unit = AddCoverUnit(1, 3);
    const fpRect open = unit.GetActorDefinition().CollisionBox;
    tactics->UpdateCover(unit);
    EXPECT_TRUE(unit.inCover);
    EXPECT_EQ(Inputs(unit), std::vector<std::string>{"enterCover"});
    EXPECT_EQ(CountSounds("cover_in"), 1);
    EXPECT_FLOAT_EQ(unit.boundsOffset.y, -70.0f);
    EXPECT_FLOAT_EQ(unit.boundsSize.y, 70.0f);
    ASSERT_NE(unit.fixture, nullptr);
    // The body's box follows, in world units.
    const auto boxHeight = [&] {
        const b2AABB box = unit.fixture->GetAABB(0);
        return (box.upperBound.y - box.lowerBound.y) * kUnitsPerMetre;
    };
    EXPECT_NEAR(boxHeight(), 70.0f, 3.0f);

    tactics->UpdateCover(unit);
    EXPECT_EQ(Inputs(unit).size(), 1u);
    EXPECT_EQ(CountSounds("cover_in"), 1);

    // Roaming, nobody keeps to cover.
    session.gameState = GameState::Roaming;
    tactics->UpdateCover(unit);
    EXPECT_FALSE(unit.inCover);
    EXPECT_EQ(Inputs(unit), (std::vector<std::string>{"enterCover", "leaveCover"}));
    EXPECT_EQ(CountSounds("cover_out"), 1);
    EXPECT_FLOAT_EQ(unit.boundsOffset.y, open.y);
    EXPECT_FLOAT_EQ(unit.boundsSize.y, open.height);
    EXPECT_NEAR(boxHeight(), open.height, 3.0f);
}

struct WalkCase
{
    const char* name;
    iVector2 goal;
    bool force;
    bool blocked;  // another unit stands on the goal
    bool offGraph; // the walker has no node
    bool succeeds;
    bool walks; // a path was laid
};

// A walk order lays a path to the tile; it fails on a tile a unit holds (the walker's own too)
// unless forced, for a unit off the graph and where no path leads; a forced order to the walker's
// own tile is a success without path.
TEST_F(TacticsOrdersTest, WalkOrdersLayAPathToAFreeReachableTile)
{
    AddFloorMap();
    const WalkCase cases[] = {
        {"a free tile", {5, 3}, false, false, false, true, true},
        {"its own tile", {1, 3}, false, false, false, false, false},
        {"its own tile, forced", {1, 3}, true, false, false, true, false},
        {"a held tile", {5, 3}, false, true, false, false, false},
        {"a held tile, forced", {5, 3}, true, true, false, true, true},
        {"off the graph", {5, 3}, false, false, true, false, false},
        {"behind the wall", {9, 3}, false, false, false, false, false},
    };
    for (const WalkCase& c : cases) {
        Actor& unit = AddUnit(1, 3, "crew");
        Actor* other = c.blocked ? &AddUnit(c.goal.x, c.goal.y, "crew") : nullptr;
        if (c.offGraph)
            unit.locomotion.node = nullptr;
        unit.refresh = false;
        EXPECT_EQ(tactics->OrderWalkTo(unit, c.goal, c.force), c.succeeds) << c.name;
        EXPECT_EQ(unit.locomotion.HasPath(), c.walks) << c.name;
        EXPECT_EQ(unit.refresh, c.walks) << c.name;
        if (c.walks) {
            EXPECT_EQ(unit.GetTargetTile(), c.goal) << c.name;
        }
        Remove(unit);
        if (other != nullptr)
            Remove(*other);
    }
}

// Turrets wake: the alarm's turret state moves from 1 to 2, each turret is activated and plays
// "activate", and the enemies the player sees are alerted.
TEST_F(TacticsOrdersTest, ActivatingTurretsWakesThemAndAlertsTheSeenEnemies)
{
    AddFloorMap();
    const auto turretKind = [](ActorDefinition& definition) {
        definition.InteractionFunction = InteractionFunction::Turret;
    };
    Actor& turret = AddUnit(6, 3, "cowbots", turretKind);
    Actor& raider = AddUnit(8, 3, "cowbots");
    for (Actor* unit : {&turret, &raider})
        unit->animationMachine = std::make_shared<test::RecordingMachine>();
    Activate(AddUnit(1, 3, "crew"));
    for (const TurretState before : {TurretState::State0, TurretState::State1, TurretState::State2}) {
        world.turretState = before;
        tactics->ActivateTurrets();
        EXPECT_EQ(world.turretState, before == TurretState::State1 ? TurretState::State2 : before);
    }
    EXPECT_EQ(turret.interaction.useCount, 3);
    // Each wake plays "activate" twice: the interaction's use of the turret, then the controller's.
    EXPECT_EQ(Inputs(turret), std::vector<std::string>(6, "activate"));
    EXPECT_TRUE(std::find(Inputs(raider).begin(), Inputs(raider).end(), "activate") == Inputs(raider).end());
    EXPECT_TRUE(turret.alerted);
    EXPECT_TRUE(raider.alerted);
}

// The navigation member's reveal reaches the unit turn: enemies in newly seen cells are alerted,
// and every unit waiting to be revealed becomes a known target of the alerted enemies.
TEST_F(TacticsOrdersTest, TheRevealAlertsSeenEnemiesAndHandsOnTheWaitingUnits)
{
    TileMap& map = AddFloorMap(false);
    simulator.GetPhysicsSimulator().CreateBody(map);
    Actor& crew = AddUnit(2, 3, "crew");
    Actor& raider = AddUnit(6, 3, "cowbots");
    Activate(crew);
    ASSERT_FALSE(raider.alerted);
    world.revealedActorIds = {static_cast<std::int32_t>(crew.id.value)};
    simulator.GetTileMapSimulator().UpdateReveal();
    EXPECT_NE(map.GetActiveLayer().GetCell(6, 3) & cell::kRevealed, 0u);
    EXPECT_TRUE(raider.alerted);
    EXPECT_EQ(raider.knownTargets.count(static_cast<std::int32_t>(crew.id.value)), 1u);
    EXPECT_TRUE(world.revealedActorIds.empty());
    // An id that names no unit is dropped with the list.
    world.revealedActorIds = {9999};
    simulator.GetTileMapSimulator().UpdateReveal();
    EXPECT_EQ(raider.knownTargets.size(), 1u);
    EXPECT_TRUE(world.revealedActorIds.empty());
}

} // namespace tactics_orders_test
} // namespace qrn
