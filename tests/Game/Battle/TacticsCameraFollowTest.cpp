// Until the user takes the camera, the battle camera follows the docking ship on its way in, and
// otherwise the active unit.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Persistence/GameSession.h"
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
        Define<Constants>("default").CameraHeightOffset = 40.0f;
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
        unit->id = world.TakeEntityId();
        world.registry.Register(*unit);
        world.turnOrder = {static_cast<std::int32_t>(unit->id.value)};
        world.turnIndex = 0;
        world.camera.position = {-1.0f, -1.0f};
        world.camera.targetPosition = {-1.0f, -1.0f};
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
    };
    const std::vector<Case> cases = {
        {"docking", EncounterState::Docking, false, false, dockingPoint},
        {"a bar's ship docks unwatched", EncounterState::Docking, true, false, unitFocus},
        {"boarding follows the unit", EncounterState::Boarding, false, false, unitFocus},
        {"the user holds the camera", EncounterState::Docking, false, true, {-1.0f, -1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.encounterPhase = c.phase;
        world.encounter = c.barEncounter ? bar : nullptr;
        world.cameraPanned = c.userControl;
        world.camera.position = {-1.0f, -1.0f};
        world.camera.targetPosition = {-1.0f, -1.0f};
        TacticsCamera camera(world);
        camera.Update(0.1f);
        EXPECT_FLOAT_EQ(world.camera.position.x, c.expected.x);
        EXPECT_FLOAT_EQ(world.camera.position.y, c.expected.y);
        EXPECT_FLOAT_EQ(world.camera.targetPosition.x, c.expected.x);
        EXPECT_FLOAT_EQ(world.camera.targetPosition.y, c.expected.y);
    }
}

} // namespace
} // namespace qrn::test
