// Until the user takes the camera, the battle camera follows the docking ship on its way in, and
// otherwise the player's active unit.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Physics/FrameTime.h"
#include "Game/Presentation/Camera/TacticsCamera.h"
#include "Game/World/Actor.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn::test {
namespace {

class TacticsCameraFollowTest : public ::testing::Test
{
protected:
    TacticsCameraFollowTest()
    {
        // The session roams (below): the roaming height offset raises a unit's focus point.
        Constants& constants = Define<Constants>("default");
        constants.CameraHeightOffset = 10.0f;
        constants.CameraHeightOffsetRoaming = 40.0f;
        player = Register(MakeMap(4, 3, [](int, int) { return 0u; }, {240.0f, 120.0f}));
        world.playerShipId = player->id;
        // The docking ship's way in: it is 300 units short of where it docks.
        enemy = Register(MakeMap(4, 3, [](int, int) { return 0u; }, {900.0f, 0.0f}));
        enemy->ReferencePosition = {600.0f, 0.0f};
        auto definition = std::make_shared<ActorDefinition>();
        definition->CollisionBox = {-30.0f, -100.0f, 60.0f, 100.0f};
        unit = std::make_unique<Actor>(definition);
        unit->SetPosition({500.0f, 300.0f});
        unit->boundsOffset = {-30.0f, -100.0f};
        unit->boundsSize = {60.0f, 100.0f};
        unit->faction = mapped_const_string_ref::Intern(world.playerFactionName.c_str());
        unit->id = world.TakeEntityId();
        world.registry.Register(*unit);
        world.turnOrder = {static_cast<std::int32_t>(unit->id.value)};
        world.turnIndex = 0;
        // Roaming, so the unit's focus point is the target without the aim framing.
        session.SetGameState(GameState::Roaming);
    }
    ~TacticsCameraFollowTest() override { ClearTable<Constants>(); }

    TileMap* Register(std::unique_ptr<TileMap> map)
    {
        map->id = world.TakeEntityId();
        world.registry.Register(*map);
        maps.push_back(std::move(map));
        return maps.back().get();
    }

    GameSession session;
    World world{&session};
    std::vector<std::unique_ptr<TileMap>> maps;
    TileMap* player = nullptr;
    TileMap* enemy = nullptr;
    std::unique_ptr<Actor> unit;
};

TEST_F(TacticsCameraFollowTest, TheViewFollowsTheDockingShipThenTheActiveUnitUntilTheUserTakesIt)
{
    const iVector2 anchor = player->GetOriginTile();
    const fpVector2 dockingPoint(anchor.x * 120.0f + 60.0f + 300.0f - 200.0f, anchor.y * 60.0f + 30.0f - 100.0f);
    // The unit's bounds centre, raised by the constants' height offset.
    const fpVector2 unitFocus(500.0f, 300.0f - 50.0f - 40.0f);
    auto bar = std::make_shared<EncounterDefinition>();
    bar->MissionType = MissionType::Bar;
    struct Case
    {
        const char* name;
        EncounterState phase;
        bool barEncounter;
        bool userControl;
        fpVector2 expected;
        // The docking view jumps; a unit's focus point is eased to.
        bool jumps;
    };
    const std::vector<Case> cases = {
        {"docking", EncounterState::Docking, false, false, dockingPoint, true},
        {"a bar's ship docks unwatched", EncounterState::Docking, true, false, unitFocus, false},
        {"boarding follows the unit", EncounterState::Boarding, false, false, unitFocus, false},
        {"the user holds the camera", EncounterState::Docking, false, true, {-1.0f, -1.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.encounterPhase = c.phase;
        world.encounter = c.barEncounter ? bar : nullptr;
        world.cameraState = BattleCameraState{};
        world.cameraState.userControl = c.userControl;
        world.cameraState.lookPoint = {-1.0f, -1.0f};
        world.cameraState.lookTarget = {-1.0f, -1.0f};
        TacticsCamera camera(world);
        camera.Update(FrameTime{0.1f, 1.0, false});
        const BattleCameraState& state = world.cameraState;
        EXPECT_FLOAT_EQ(state.lookTarget.x, c.expected.x);
        EXPECT_FLOAT_EQ(state.lookTarget.y, c.expected.y);
        if (c.jumps) {
            EXPECT_EQ(state.lookPoint, c.expected);
        } else {
            // One step of the easing: the factor rose to 0.3 and the point moved that share of
            // 1 - damping^dt towards the target.
            const float share = 0.3f * (1.0f - std::pow(Constants::GetDefault().CameraDamping, 0.1f));
            EXPECT_NEAR(state.lookPoint.x, -1.0f + (c.expected.x + 1.0f) * share, 1e-3f);
            EXPECT_NEAR(state.lookPoint.y, -1.0f + (c.expected.y + 1.0f) * share, 1e-3f);
        }
        // The view shows the look point: nothing shakes or is dragged.
        EXPECT_EQ(world.camera.position, state.lookPoint);
    }
}

} // namespace
} // namespace qrn::test
