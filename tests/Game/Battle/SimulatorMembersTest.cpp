// The battle root's members: which exist in each way of building it, what the running game's
// members are wired to, whether the battle is idle, and battle input.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/EncounterSimulator.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Physics/FrameTime.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/Presentation/Camera/TacticsCamera.h"
#include "tests/Game/Battle/BattleTestSupport.h"
#include "tests/Game/Battle/SimulatorTestSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn::test {
namespace {

// One accessor of a member that only Init builds.
struct Accessor
{
    const char* name;
    std::function<void(Simulator&)> get;
};

const std::vector<Accessor> kBuiltByInit = {
    {"physics", [](Simulator& s) { s.GetPhysicsSimulator(); }},
    {"tile maps", [](Simulator& s) { s.GetTileMapSimulator(); }},
    {"tactics", [](Simulator& s) { s.GetTacticsController(); }},
    {"locomotion", [](Simulator& s) { s.GetLocomotionSimulator(); }},
    {"sequence", [](Simulator& s) { s.GetSequenceSimulator(); }},
    {"encounter", [](Simulator& s) { s.GetEncounterSimulator(); }},
};

const std::vector<Accessor> kBuiltWithPorts = {
    {"entities", [](Simulator& s) { s.GetEntitySimulator(); }},
    {"child spawns", [](Simulator& s) { s.GetChildSpawnSimulator(); }},
    {"effects", [](Simulator& s) { s.GetEffectSimulator(); }},
};

using SimulatorMembersTest = SimulatorTest;

// Over ports, the members only Init builds are missing and their accessors stop.
TEST_F(SimulatorMembersTest, OverPortsOnlyTheLifeCycleMembersExist)
{
    for (const Accessor& accessor : kBuiltByInit)
        EXPECT_THROW(accessor.get(*simulator), AssertReleaseError) << accessor.name;
    for (const Accessor& accessor : kBuiltWithPorts)
        EXPECT_NO_THROW(accessor.get(*simulator)) << accessor.name;
    EXPECT_THROW(simulator->HandleInput(*std::make_unique<UserInput>()), AssertReleaseError);
}

// Before Init nothing exists and nothing runs; after it every member does, once.
TEST_F(SimulatorMembersTest, InitBuildsEveryMemberOnce)
{
    World other(&session);
    Simulator running(other);
    for (const Accessor& accessor : kBuiltByInit)
        EXPECT_THROW(accessor.get(running), AssertReleaseError) << accessor.name;
    for (const Accessor& accessor : kBuiltWithPorts)
        EXPECT_THROW(accessor.get(running), AssertReleaseError) << accessor.name;
    EXPECT_THROW(running.Update({0.1f, 0.0, false}), AssertReleaseError);

    running.Init();
    for (const Accessor& accessor : kBuiltByInit)
        EXPECT_NO_THROW(accessor.get(running)) << accessor.name;
    for (const Accessor& accessor : kBuiltWithPorts)
        EXPECT_NO_THROW(accessor.get(running)) << accessor.name;
    EXPECT_THROW(running.Init(), AssertReleaseError);
    // The life cycle reaches the real locomotion, which also takes the tactics member's refresh.
    EXPECT_EQ(&running.GetLocomotion(), &running.GetLocomotionSimulator());
    EXPECT_FALSE(running.GetLocomotionSimulator().IsRangeDirty());
    running.GetTactics().RequestRefresh();
    EXPECT_TRUE(running.GetLocomotionSimulator().IsRangeDirty());
    // The World hands its path finder to the navigation member built after it.
    EXPECT_NE(other.pathFinder, nullptr);
    // The locomotion reaches the interaction member, so a unit uses the chest or pickup it walks
    // over.
    EXPECT_TRUE(running.GetLocomotionSimulator().GetHooks().findInteractableAt);
}

// The rigid characters are the World's, handed over after Init; until then reaching them stops.
TEST_F(SimulatorMembersTest, RigidCharactersAreTheWorlds)
{
    // The music member reads the tuning values every step.
    Define<Constants>("default");
    World other(&session);
    Simulator running(other);
    running.Init();
    EXPECT_THROW(running.GetRigidCharacters().HasCharacter(Entity::ID(1)), AssertReleaseError);
    EXPECT_THROW(running.Update({0.1f, 0.0, false}), AssertReleaseError);
    ClearTable<Constants>();
}

// The camera flies a step's move from where it looks, over the move's duration, and keeps the
// move's time from frame to frame until its runner aims it somewhere else.
TEST_F(SimulatorMembersTest, TheTacticsCameraFliesAMoveAndKeepsItsTimeUntilItIsAimedAgain)
{
    World other(&session);
    Simulator running(other);
    running.Init();
    TacticsCamera& camera = running.GetTacticsCamera();
    CameraMove& move =
        *running.GetSequenceSimulator().PostCamera({100.0f, 50.0f}, 0.5f, EasingType::Linear, "look")->GetCameraMove();
    camera.Update(FrameTime{0.1f, 1.0, false});
    EXPECT_TRUE(move.started);
    EXPECT_FLOAT_EQ(move.elapsed, 0.1f);
    EXPECT_FLOAT_EQ(move.linger, 0.0f);
    EXPECT_EQ(other.cameraState.lookPoint, fpVector2(20.0f, 10.0f));

    move.elapsed = 0.45f;
    camera.Update(FrameTime{0.1f, 1.1, false});
    camera.Update(FrameTime{0.1f, 1.2, false});
    EXPECT_FLOAT_EQ(move.elapsed, 0.5f);
    // Once arrived, the frames go on lingering.
    EXPECT_NEAR(move.linger, 0.1f, 1e-6f);
    EXPECT_EQ(other.cameraState.lookPoint, fpVector2(100.0f, 50.0f));

    move.to = {300.0f, 50.0f};
    move.started = false;
    camera.Update(FrameTime{0.25f, 1.3, false});
    EXPECT_EQ(move.from, fpVector2(100.0f, 50.0f));
    EXPECT_FLOAT_EQ(move.elapsed, 0.25f);
    EXPECT_FLOAT_EQ(move.linger, 0.0f);
    EXPECT_EQ(other.cameraState.lookPoint, fpVector2(200.0f, 50.0f));
}

// A running game's step counts the sequence member's wait down and clears it when it ends.
TEST_F(SimulatorMembersTest, AStepRunsTheSequenceMember)
{
    Define<Constants>("default");
    World other(&session);
    Simulator running(other);
    running.Init();
    other.rigidCharacters = std::make_shared<RigidCharacterSimulator>(nullptr, other);
    running.GetSequenceSimulator().PostWait(0.5f, Entity::ID(), "pause");
    running.Update({0.3f, 0.3, false});
    ASSERT_EQ(other.sequenceQueue.size(), 1u);
    EXPECT_FALSE(other.sequenceQueue.front()->done);
    running.Update({0.3f, 0.6, false});
    EXPECT_TRUE(other.sequenceQueue.empty());
    ClearTable<Constants>();
}

struct IdleCase
{
    const char* name;
    std::vector<std::pair<const char*, bool>> steps; // key, done
    GameState state;
    bool unitWalking;
    bool idle;
};

// Unfinished spawns and traps hold a save back wherever they are queued, and so does a walking unit
// in tactics.
TEST_F(SimulatorMembersTest, IdleUnlessASpawnOrTrapLeadsOrAUnitWalksInTactics)
{
    Define<ActorDefinition>("walker");
    Actor& unit = *Entities().SpawnActorAt({}, "walker", false);
    LinkHandle pathLink{nullptr, 0};
    const std::vector<IdleCase> cases = {
        {"nothing", {}, GameState::Tactics, false, true},
        {"spawn", {{"spawn", false}}, GameState::Roaming, false, false},
        {"trap", {{"triggerTrap", false}}, GameState::Tactics, false, false},
        {"finished spawn", {{"spawn", true}, {"wait", false}}, GameState::Tactics, false, true},
        {"wait before spawn", {{"wait", false}, {"spawn", false}}, GameState::Tactics, false, false},
        {"wait before trap",
         {{"wait", false}, {"camera", false}, {"triggerTrap", false}},
         GameState::Roaming,
         false,
         false},
        {"unfinished wait only", {{"wait", false}, {"camera", false}}, GameState::Tactics, false, true},
        {"walking in tactics", {}, GameState::Tactics, true, false},
        {"walking while roaming", {}, GameState::Roaming, true, true},
        {"walking before the first level", {}, GameState::None, true, true},
    };
    for (const IdleCase& c : cases) {
        world.sequenceQueue.clear();
        for (const auto& [key, done] : c.steps)
            world.sequenceQueue.push_back(MakeStep(key, done));
        session.gameState = c.state;
        unit.locomotion.path.links.clear();
        if (c.unitWalking)
            unit.locomotion.path.links.push_back(pathLink);
        EXPECT_EQ(simulator->IsIdle(), c.idle) << c.name;
    }
    unit.locomotion.path.links.clear();
    ClearTable<ActorDefinition>();
}

// A skip press marks the first pending sequence step skipped; the input is not taken.
TEST_F(SimulatorMembersTest, BattleInputSkipsThePendingStep)
{
    World other(&session);
    Simulator running(other);
    running.Init();
    other.sequenceQueue = {MakeStep("wait", true), MakeStep("wait"), MakeStep("wait")};
    UserInput input;
    EXPECT_FALSE(running.HandleInput(input));
    EXPECT_FALSE(other.sequenceQueue[1]->skip);
    input.GetAction("skip").bits |= ActionState::Pressed | ActionState::Down;
    EXPECT_FALSE(running.HandleInput(input));
    EXPECT_FALSE(other.sequenceQueue[0]->skip);
    EXPECT_TRUE(other.sequenceQueue[1]->skip);
    EXPECT_FALSE(other.sequenceQueue[2]->skip);
}

// The battle input runs the cursor after the actions: a cursor shown this step takes the move keys,
// then the pointer through the camera's view; unshown, it goes inactive.
TEST_F(SimulatorMembersTest, BattleInputStepsTheShownCursorAndPlacesItUnderThePointer)
{
    World other(&session);
    Simulator running(other);
    running.Init();
    TacticsCursorState& cursor = other.tacticsCursor;
    cursor.Show(other, TacticsCursorState::kFreeMove);
    UserInput keys;
    keys.GetAction("move_right").Press();
    EXPECT_FALSE(running.HandleInput(keys));
    EXPECT_EQ(cursor.tile, iVector2(1, 0));
    EXPECT_EQ(cursor.point, fpVector2(180.0f, 30.0f));

    Camera2D& camera = other.camera;
    camera.viewport = fpRect(0.0f, 0.0f, 800.0f, 600.0f);
    camera.scale = 2.0f;
    camera.position = fpVector2(1000.0f, 500.0f);
    camera.UpdateTransform();
    cursor.Show(other, TacticsCursorState::kFreeMove);
    UserInput pointer;
    pointer.pointerActive = true;
    pointer.pointerPressed = true;
    EXPECT_FALSE(running.HandleInput(pointer));
    // The top-left corner of the view: half the viewport in world units from the centre.
    EXPECT_EQ(cursor.point, fpVector2(800.0f, 350.0f));
    EXPECT_EQ(cursor.candidateTile, iVector2(6, 5));
    EXPECT_EQ(cursor.tile, iVector2(1, 0));
    EXPECT_TRUE(cursor.clicked);
    EXPECT_TRUE(cursor.active);

    // Not shown since: the click is gone and the cursor with it.
    UserInput quiet;
    running.HandleInput(quiet);
    EXPECT_FALSE(cursor.clicked);
    EXPECT_FALSE(cursor.active);
}

// Each input step hands the menus' resistance to the controller: the tactics or roaming value,
// its melting rate, and the temporary offset as drag mode 0. A full freeze leaves the controller
// alone.
TEST_F(SimulatorMembersTest, BattleInputHandsTheMenusResistanceToTheController)
{
    MenuDefinition& menu = Define<MenuDefinition>("default");
    menu.CameraResistanceTactics = 40.0f;
    menu.CameraResistanceRoaming = 200.0f;
    menu.CameraResistanceDecrementPerSecond = 80.0f;
    struct Case
    {
        const char* name;
        GameState state;
        bool tempOffset;
        std::int32_t freeze;
        float resistance;
        std::int32_t dragMode;
    };
    const Case cases[] = {
        {"tactics", GameState::Tactics, true, 0, 40.0f, 0},
        {"roaming", GameState::Roaming, true, 0, 200.0f, 0},
        {"no temporary offset", GameState::Tactics, false, 0, 40.0f, 1},
        {"frozen", GameState::Tactics, true, kFullInputFreeze, -1.0f, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu.CameraResistanceTempOffset = c.tempOffset;
        session.SetGameState(c.state);
        World other(&session);
        Simulator running(other);
        running.Init();
        CameraController& controller = *running.GetTacticsCamera().controller;
        controller.resistance = -1.0f;
        controller.dragMode = 7;
        other.inputFreeze = c.freeze;
        UserInput input;
        running.HandleInput(input);
        EXPECT_EQ(controller.resistance, c.resistance);
        EXPECT_EQ(controller.dragMode, c.dragMode);
        EXPECT_EQ(controller.resistanceDecay, c.freeze == 0 ? 80.0f : 0.0f);
    }
    session.SetGameState(GameState::None);
    ClearTable<MenuDefinition>();
}

// The wheel zooms by zoom^1.5 x wheel x 0.1 inside the manual limits (the setting times the menu's
// default zoom); the zoom keys step by 0.01. The map, a full freeze or a running step refuse the zoom
// and undo the user's; a zoom the user brings back to the default, or that the automatic camera
// takes over, rests at the default.
TEST_F(SimulatorMembersTest, TheWheelZoomsTheBattleCameraInsideTheManualLimits)
{
    SettingsHandler settings;
    settings.Declare("Camera.MinMaxManualZoom", "", Variant(fpVector2(0.5f, 2.0f)), SettingPersistence::Temporary,
                     SettingVisibility::Internal);
    MenuDefinition& menu = Define<MenuDefinition>("default");
    menu.EnableZoom = true;
    menu.DefaultZoom = 2.0f;
    struct ZoomCase
    {
        const char* name;
        float startZoom;
        bool manual;
        std::function<void(World&, UserInput&)> arrange;
        float zoom;
        bool stillManual;
    };
    const auto wheel = [](float value) { return [value](World&, UserInput& input) { input.wheel = value; }; };
    const std::vector<ZoomCase> cases = {
        {"wheel in at zoom 1", 1.0f, false, wheel(1.0f), 1.1f, true},
        {"wheel out at zoom 3", 3.0f, false, wheel(-1.0f), 3.0f - std::pow(3.0f, 1.5f) * 0.1f, true},
        {"wheel capped at the largest", 3.9f, false, wheel(2.0f), 4.0f, true},
        {"wheel capped at the smallest", 1.05f, false, wheel(-2.0f), 1.0f, true},
        {"held zoom key", 1.5f, false, [](World&, UserInput& input) { input.GetAction("camera_zoom_in").Press(); },
         1.51f, true},
        {"reset at the smallest goes to the default and rests", 1.0f, false,
         [](World&, UserInput& input) { input.GetAction("camera_zoom_reset").Press(); }, 2.0f, false},
        {"reset above the smallest goes to the smallest", 1.5f, false,
         [](World&, UserInput& input) { input.GetAction("camera_zoom_reset").Press(); }, 1.0f, true},
        {"the automatic camera takes over", 1.5f, true, [](World& w, UserInput&) { w.cameraState.userControl = false; },
         2.0f, false},
        {"the map is open", 1.5f, true,
         [](World& w, UserInput& input) {
             w.gameSession->mapOpen = true;
             input.wheel = 1.0f;
         },
         2.0f, false},
        {"a full freeze", 1.5f, true,
         [](World& w, UserInput& input) {
             w.inputFreeze = kFullInputFreeze;
             input.wheel = 1.0f;
         },
         2.0f, false},
        {"zoom turned off", 1.5f, false,
         [&menu](World&, UserInput& input) {
             menu.EnableZoom = false;
             input.wheel = 1.0f;
         },
         1.5f, false},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        menu.EnableZoom = true;
        session.mapOpen = false;
        World other(&session);
        Simulator running(other);
        running.Init();
        TacticsCamera& camera = running.GetTacticsCamera();
        // The battle opens at the default zoom.
        EXPECT_FLOAT_EQ(other.camera.zoom, menu.DefaultZoom);
        EXPECT_FLOAT_EQ(other.camera.scale, menu.DefaultZoom);
        other.camera.zoom = c.startZoom;
        camera.manualZoom = c.manual;
        other.cameraState.userControl = c.manual;
        UserInput input;
        c.arrange(other, input);
        running.HandleInput(input);
        EXPECT_FLOAT_EQ(other.camera.zoom, c.zoom);
        // The view eases to the zoom in the camera's update, not at the input.
        EXPECT_FLOAT_EQ(other.camera.scale, menu.DefaultZoom);
        EXPECT_EQ(camera.manualZoom, c.stillManual);
        if (c.stillManual)
            EXPECT_TRUE(other.cameraState.userControl);
    }
    session.mapOpen = false;
    ClearTable<MenuDefinition>();
}

} // namespace
} // namespace qrn::test
