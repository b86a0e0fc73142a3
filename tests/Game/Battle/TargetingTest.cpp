#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Game/Actions/ActionStep.h"
#include "Game/Battle/Targeting.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/World/GameObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/Tileset.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"

namespace qrn {
namespace targeting_test {

class TargetingTest : public test::TacticsPartsTest
{
protected:
    // A game object of the special type and collision kinds filling the cell, with a body.
    GameObject& AddObject(int x, int y, SmartObjectType type, CollisionType collision, const char* faction = "",
                          const fpRect& box = {-60.0f, -60.0f, 120.0f, 60.0f})
    {
        auto definition = std::make_shared<GameObjectDefinition>();
        definition->SpecialType = type;
        definition->CollisionType = collision;
        definition->CollisionBox = box;
        auto made = std::make_unique<GameObject>(0, definition);
        made->SetPosition(
            {(static_cast<float>(x) + 0.5f) * kTileWidthUnits, static_cast<float>(y + 1) * kTileHeightUnits});
        made->pivot = {0.5f, 1.0f};
        made->faction = mapped_const_string_ref::Intern(faction);
        made->hitPoints = 5;
        made->id = world.TakeEntityId();
        GameObject& object = *made.release();
        world.registry.Register(object);
        simulator.GetPhysicsSimulator().CreateBody(object);
        return object;
    }
    ActionContext ContextOf(Actor& unit) { return ActionContext(&simulator, &world, &unit); }

    Targeting targeting;
};

// The line of fire from tile to tile: the range is inclusive and tested first; an object that is
// not a unit is never covered.
TEST_F(TargetingTest, RangeIsInclusiveAndTestedFirst)
{
    AddMap({"..........", "..........", "##########"});
    GameObject& crate = AddObject(3, 1, SmartObjectType::Cover, CollisionType::Cover);
    Actor& left = AddUnit(1, 1, "crew");
    Actor& target = AddUnit(4, 1, "raiders");
    struct Case
    {
        const char* name;
        GameObject* aimedAt;
        float range;
        LineOfFire expected;
    };
    // Both anchors stand 60 units above the floor row's foot, so the distance is 3 tiles.
    const std::vector<Case> cases{
        {"exactly at the range", &target, 360.0f, LineOfFire::Clear},
        {"just beyond the range", &target, 359.9f, LineOfFire::OutOfRange},
        {"not a unit", &crate, 1000.0f, LineOfFire::Clear},
        {"not a unit, beyond the range", &crate, 100.0f, LineOfFire::OutOfRange},
    };
    const ActionContext context = ContextOf(left);
    for (const Case& c : cases) {
        EXPECT_EQ(targeting.EvaluateLineOfFire(left, context, c.range, left.GetTilePosition(), *c.aimedAt,
                                               c.aimedAt->GetTilePosition()),
                  c.expected)
            << c.name;
    }
}

// Wall cells that stop projectiles and doors on the segment block it; a door beyond the target
// does not.
TEST_F(TargetingTest, WallsAndDoorsBlock)
{
    AddMap({"..........", "...W......", "##########"});
    Actor& a = AddUnit(1, 1, "crew");
    Actor& b = AddUnit(5, 1, "raiders");
    Actor& c = AddUnit(7, 1, "raiders");
    AddObject(6, 1, SmartObjectType::Door, CollisionType::Door);
    Actor& d = AddUnit(8, 1, "raiders");
    struct Case
    {
        const char* name;
        Actor* shooter;
        Actor* target;
        float range;
        LineOfFire expected;
    };
    const std::vector<Case> cases{
        {"wall between", &a, &b, 1000.0f, LineOfFire::Blocked},
        {"wall between, out of range", &a, &b, 100.0f, LineOfFire::OutOfRange},
        {"door between", &b, &c, 1000.0f, LineOfFire::Blocked},
        {"door beyond the target", &d, &c, 1000.0f, LineOfFire::Clear},
        {"door behind the shooter", &c, &d, 1000.0f, LineOfFire::Clear},
    };
    for (const Case& test : cases) {
        const ActionContext context = ContextOf(*test.shooter);
        EXPECT_EQ(targeting.EvaluateLineOfFire(*test.shooter, context, test.range, test.shooter->GetTilePosition(),
                                               *test.target, test.target->GetTilePosition()),
                  test.expected)
            << test.name;
    }
}

// A cover object beside the target shields it only from a shooter on the cover's side, and
// never from one in the target's own column.
TEST_F(TargetingTest, CoverBesideTheTargetShieldsTheFacingSide)
{
    TileMap& map = AddMap({"..........", "..........", "##########"});
    // The floor's tile is solid, so that the target's cell is one to stand and take cover on.
    TileRecord solid;
    solid.Solid = true;
    solid.Index = 1;
    map.GetActiveLayer().TileSet->Tiles.push_back(solid);
    map.BuildGraph();
    map.UpdateNodeKinds(simulator.GetTileMapSimulator());
    simulator.GetTileMapSimulator().RebuildGraph();
    // Narrower than its cell, as cover objects are, so that it meets no neighbouring cell.
    AddObject(3, 1, SmartObjectType::Cover, CollisionType::CoverSoft, "", {-50.0f, -50.0f, 100.0f, 50.0f});
    Actor& target = AddUnit(4, 1, "raiders");
    Actor& fromLeft = AddUnit(1, 1, "crew");
    Actor& fromRight = AddUnit(7, 1, "crew");
    Actor& above = AddUnit(4, 0, "crew");
    struct Case
    {
        const char* name;
        Actor* shooter;
        LineOfFire expected;
    };
    const std::vector<Case> cases{
        {"the cover between them", &fromLeft, LineOfFire::Covered},
        {"the cover on the far side", &fromRight, LineOfFire::Clear},
        {"the same column", &above, LineOfFire::Clear},
    };
    for (const Case& c : cases) {
        const ActionContext context = ContextOf(*c.shooter);
        EXPECT_EQ(targeting.EvaluateLineOfFire(*c.shooter, context, 1000.0f, c.shooter->GetTilePosition(), target,
                                               target.GetTilePosition()),
                  c.expected)
            << c.name;
    }
}

// Hostility needs a live unit in the fight of another, non-empty faction; a taunted unit only
// considers its taunter while the taunter exists.
TEST_F(TargetingTest, FindersFollowHostilityAndTaunt)
{
    AddMap({"..........", "..........", "##########"});
    Actor& unit = AddUnit(1, 1, "crew");
    Actor& near = AddUnit(3, 1, "raiders");
    Actor& far = AddUnit(6, 1, "raiders");
    Actor& calm = AddUnit(2, 1, "raiders");
    calm.isCombatant = false;
    Actor& friendly = AddUnit(4, 1, "crew");
    for (Actor* other : {&near, &far, &calm, &friendly})
        unit.knownTargets.insert(static_cast<std::int32_t>(other->id.value));
    ActionContext context = ContextOf(unit);
    EXPECT_EQ(targeting.FindNearestHostile(context), &near);

    // The taunter wins over the nearer unit.
    unit.modifiers["taunt"].push_back(ModifierInstance());
    unit.modifiers["taunt"].back().value = static_cast<std::int32_t>(far.id.value);
    EXPECT_EQ(Targeting::GetTauntSource(context), &far);
    EXPECT_EQ(targeting.FindNearestHostile(context), &far);
    EXPECT_FALSE(Targeting::IsValidTarget(context, near));
    EXPECT_TRUE(Targeting::IsValidTarget(context, far));
    // A taunter that no longer exists gives the normal set back.
    unit.modifiers["taunt"].back().value = 99999;
    EXPECT_EQ(Targeting::GetTauntSource(context), nullptr);
    EXPECT_EQ(targeting.FindNearestHostile(context), &near);

    // Within: measured from the aim pivot to the bounds centre, inclusive.
    const float exact = std::sqrt([&] {
        const fpVector2 pivot = Targeting::GetAimPivotPoint(context);
        const fpVector2 centre = near.GetCenter();
        return (centre.x - pivot.x) * (centre.x - pivot.x) + (centre.y - pivot.y) * (centre.y - pivot.y);
    }());
    GameObject* found = nullptr;
    float distance = -1.0f;
    EXPECT_TRUE(targeting.FindNearestHostileWithin(context, exact, found, distance));
    EXPECT_EQ(found, &near);
    EXPECT_FLOAT_EQ(distance, exact);
    found = nullptr;
    EXPECT_FALSE(targeting.FindNearestHostileWithin(context, exact - 1.0f, found, distance));
    EXPECT_EQ(found, nullptr);

    // Only the hostile ones are drawn.
    for (int i = 0; i < 20; ++i) {
        GameObject* drawn = targeting.PickRandomHostile(context);
        EXPECT_TRUE(drawn == &near || drawn == &far);
    }
    // An explicit candidate set replaces the known targets.
    const std::unordered_set<std::int32_t> only{static_cast<std::int32_t>(far.id.value)};
    context.targets = &only;
    EXPECT_EQ(targeting.FindNearestHostile(context), &far);
    const std::unordered_set<std::int32_t> none{static_cast<std::int32_t>(friendly.id.value)};
    context.targets = &none;
    EXPECT_EQ(targeting.FindNearestHostile(context), nullptr);
    EXPECT_EQ(targeting.PickRandomHostile(context), nullptr);
}

TEST_F(TargetingTest, AnyHostileInRectSeesOnlyLiveFightingEnemiesInside)
{
    AddMap({"..........", "..........", "##########"});
    Actor& unit = AddUnit(1, 1, "crew");
    Actor& enemy = AddUnit(4, 1, "raiders");
    const ActionContext context = ContextOf(unit);
    EXPECT_FALSE(targeting.AnyHostileInRect({200.0f, 100.0f}, context));
    EXPECT_TRUE(targeting.AnyHostileInRect({400.0f, 100.0f}, context));
    enemy.hitPoints = 0;
    EXPECT_FALSE(targeting.AnyHostileInRect({400.0f, 100.0f}, context));
}

} // namespace targeting_test
} // namespace qrn
