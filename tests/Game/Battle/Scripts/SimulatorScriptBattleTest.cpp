// The script member over a real World: graphs built from a tile map's placed script entities reach
// the World's entities by placement, and a battle step clears the shapes' occupied flags.
#include <gtest/gtest.h>

#include <memory>

#include "Framework/Code/Common/Engine/Script/EngineScriptNodes.h"
#include "Framework/Code/Common/Engine/Script/ScriptSystem.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Battle/SimulatorScriptBattle.h"
#include "Game/Script/GameConditionNodes.h"
#include "Game/Script/GameScriptNodes.h"
#include "Game/Script/GameStagedNodes.h"
#include "Game/World/ShapeObject.h"
#include "tests/Game/Battle/SimulatorTestSupport.h"

namespace qrn::test {
namespace {

// Stands both in the script entity and in the first part of the shape's source key; a connection
// finds its shape by this number together with kShapeLevelId.
constexpr std::int32_t kPlacement = 3;
constexpr std::int32_t kShapeLevelId = 60;

class SimulatorScriptBattleTest : public SimulatorTest
{
protected:
    SimulatorScriptBattleTest()
    {
        RegisterEngineScriptNodes();
        RegisterGameScriptNodes();
        // The map takes its id first because both shapes copy that id into originMapId.
        map->id = world.TakeEntityId();
        world.registry.Register(*map);
        shape->id = world.TakeEntityId();
        shape->sourceKey[0] = kPlacement;
        shape->sourceKey[1] = kShapeLevelId;
        shape->originMapId = map->id;
        world.registry.Register(*shape);
        other->id = world.TakeEntityId();
        other->sourceKey[0] = kPlacement + 1; // another placement of the same patch
        other->sourceKey[1] = kShapeLevelId;
        other->originMapId = map->id;
        world.registry.Register(*other);

        auto record = std::make_shared<Patchset::ScriptEntity>();
        record->Id = 1;
        record->Definition = mapped_const_string_ref::Intern("OnEnter");
        // The connection names only level id 60, which both shapes carry. The script entity's
        // placement, 3, has to pick the one keyed {3, 60} over the one keyed {4, 60}.
        record->Connections = {{"out", "in", kShapeLevelId}};
        map->ScriptEntities.push_back({record, {}, kPlacement, record->Id});
    }
    ~SimulatorScriptBattleTest() override
    {
        // This body runs before the unique_ptr members are destroyed, so the entities leave the
        // world's registry while they still exist.
        world.registry.Unregister(*other);
        world.registry.Unregister(*shape);
        world.registry.Unregister(*map);
    }

    std::unique_ptr<TileMap> map = std::make_unique<TileMap>();
    std::unique_ptr<ShapeObject> shape = std::make_unique<ShapeObject>(ShapeObject::kRectangle);
    std::unique_ptr<ShapeObject> other = std::make_unique<ShapeObject>(ShapeObject::kRectangle);
};

TEST_F(SimulatorScriptBattleTest, AGraphReachesItsPlacementsShapeAndAStepClearsOccupiedFlags)
{
    SimulatorScriptBattle battle(*simulator);
    battle.InitPendingScripts();
    ASSERT_NE(map->Scripts, nullptr);
    // The map holds one script entity, so its node has index 0. Casting to a reference makes a
    // wrong node type throw instead of giving a null to test.
    auto& node = dynamic_cast<ScriptNodeOnEnter&>(*map->Scripts->GetNode(0));
    EXPECT_EQ(node.target, shape->id);

    // Both shapes are marked, though the node targets only the first. That one must be seen as
    // occupied before the flags are cleared, or entered would stay false; the second shows that
    // clearing does not depend on a node pointing at the shape.
    shape->occupied = true;
    other->occupied = true;
    battle.Update(0.5f);
    EXPECT_TRUE(node.entered);
    EXPECT_FALSE(shape->occupied);
    EXPECT_FALSE(other->occupied);
}

TEST_F(SimulatorScriptBattleTest, CameraShakeDrivesTheWorldsShake)
{
    SimulatorScriptBattle battle(*simulator);
    ScriptNodeCameraShake node;
    node.strength = 7.0f;
    node.duration = 1.5f;
    // Remaining time and duration both start at the node's 1.5, so the shake begins at its full
    // length.
    EXPECT_FALSE(battle.GetScriptSimulator().NodeCameraShake(node));
    EXPECT_EQ(world.cameraState.shakeStrength, 7.0f);
    EXPECT_EQ(world.cameraState.shakeRemaining, 1.5f);
    EXPECT_EQ(world.cameraState.shakeDuration, 1.5f);
}

TEST_F(SimulatorScriptBattleTest, AScriptsKeepCameraSetsTheWorldsFlag)
{
    SimulatorScriptBattle battle(*simulator);
    EXPECT_FALSE(world.keepCamera);
    battle.SetKeepCamera();
    EXPECT_TRUE(world.keepCamera);
}

// The scripts' touch-or-mouse test answers from the device kind of the last input: the mouse
// and keyboard and the touch screen count, a gamepad does not.
TEST_F(SimulatorScriptBattleTest, TouchOrMouseFollowsTheInputDeviceInUse)
{
    SimulatorScriptBattle battle(*simulator);
    struct Case
    {
        DeviceKind kind;
        bool touchOrMouse;
    };
    const Case cases[] = {{DeviceKind::MouseAndKeyboard, true},
                          {DeviceKind::Touchscreen, true},
                          {DeviceKind::GamepadXbox, false},
                          {DeviceKind::GamepadGeneric, false},
                          {DeviceKind::None, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ToNumber(c.kind));
        // A fresh input for each case leaves the device kind as the only difference between them.
        UserInput input;
        input.deviceKind = c.kind;
        System::OnInput(input); // no state: only the device kind is taken
        EXPECT_EQ(battle.IsTouchOrMouse(), c.touchOrMouse);
    }
    // OnInput is called without an object, so the device kind is not held by this fixture. A
    // default input replaces the kind set by the last case before other tests run.
    UserInput input;
    System::OnInput(input);
}

} // namespace
} // namespace qrn::test
