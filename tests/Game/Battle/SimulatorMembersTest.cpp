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

// The camera's move arrives as it starts and then lingers; from frame to frame it keeps its time
// (also a half-played one from a save) until its runner aims it somewhere else.
TEST_F(SimulatorMembersTest, TheTacticsCameraKeepsAMovesTimeUntilItIsAimedAgain)
{
    World other(&session);
    Simulator running(other);
    running.Init();
    TacticsCamera& camera = running.GetTacticsCamera();
    CameraMove& move =
        *running.GetSequenceSimulator().PostCamera({100.0f, 50.0f}, 0.5f, EasingType::Linear, "look")->GetCameraMove();
    camera.Update(0.1f);
    EXPECT_TRUE(move.started);
    EXPECT_FLOAT_EQ(move.elapsed, 0.5f);
    EXPECT_FLOAT_EQ(move.linger, 0.1f);

    move.elapsed = 0.25f;
    camera.Update(0.1f);
    camera.Update(0.1f);
    EXPECT_FLOAT_EQ(move.elapsed, 0.25f);
    EXPECT_NEAR(move.linger, 0.3f, 1e-6f);

    move.to = {300.0f, 50.0f};
    move.started = false;
    camera.Update(0.1f);
    EXPECT_FLOAT_EQ(move.elapsed, 0.5f);
    EXPECT_FLOAT_EQ(move.linger, 0.1f);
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

    CameraState& camera = other.camera;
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

struct CameraInputCase
{
    const char* name;
    bool mouseControl;
    bool held; // the cursor held the camera before the step
    bool pointerDown;
    fpVector2 drag; // pointer delta of a drag; zero for none
    bool overrideLocked;
    float overrideTimer;
    bool pans;
    bool zoomRests;
    bool overrideEnds;
};

// A drag pans the view against the pointer and holds the camera; letting go rests the zoom and
// ends a run-out, unlocked override. The cursor lands on the world point under the pointer.
TEST_F(SimulatorMembersTest, BattleInputPansTheCameraAndPlacesTheCursor)
{
    const CameraInputCase cases[] = {
        {"drag", true, false, true, {10.0f, -20.0f}, false, 0.0f, true, false, false},
        {"drag without mouse control", false, false, true, {10.0f, -20.0f}, false, 0.0f, false, false, false},
        {"still press", true, false, true, {}, false, 0.0f, false, false, false},
        {"hold kept while down", true, true, true, {}, false, 0.0f, false, false, false},
        {"release", true, true, false, {}, false, 0.0f, false, true, true},
        {"release, override locked", true, true, false, {}, true, 0.0f, false, true, false},
        {"release, override timer running", true, true, false, {}, false, 0.5f, false, true, false},
    };
    for (const CameraInputCase& c : cases) {
        SCOPED_TRACE(c.name);
        World other(&session);
        Simulator running(other);
        running.Init();
        running.GetTacticsCamera().mouseControl = c.mouseControl;
        CameraState& camera = other.camera;
        camera.viewport = fpRect(0.0f, 0.0f, 800.0f, 600.0f);
        camera.scale = 2.0f;
        camera.position = fpVector2(1000.0f, 500.0f);
        camera.targetPosition = camera.position;
        camera.zoom = 1.5f;
        camera.UpdateTransform();
        other.cameraRestingZoom = 1.0f;
        other.cursorCameraHold = c.held;
        other.cameraPanned = c.held;
        other.cameraOverride = true;
        other.cameraOverrideLocked = c.overrideLocked;
        other.cameraOverrideTimer = c.overrideTimer;

        UserInput input;
        input.pointerX = 0.0f;
        input.pointerY = 0.0f;
        input.pointerDown = c.pointerDown;
        input.pointerPressed = c.pointerDown;
        input.dragging = c.drag.x != 0.0f || c.drag.y != 0.0f;
        input.pointerDeltaX = c.drag.x;
        input.pointerDeltaY = c.drag.y;
        EXPECT_FALSE(running.HandleInput(input));

        const fpVector2 panned = c.pans ? fpVector2(-c.drag.x / 2.0f, -c.drag.y / 2.0f) : fpVector2();
        EXPECT_EQ(camera.position, fpVector2(1000.0f, 500.0f) + panned);
        EXPECT_EQ(camera.targetPosition, camera.position);
        EXPECT_EQ(other.cursorCameraHold, c.pans || (c.held && c.pointerDown));
        EXPECT_EQ(camera.zoom, c.zoomRests ? 1.0f : 1.5f);
        EXPECT_EQ(other.cameraOverride, !c.overrideEnds);
        EXPECT_EQ(other.cameraPanned, (c.pans || c.held) && !c.overrideEnds);
    }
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
        {"the automatic camera takes over", 1.5f, true, [](World& w, UserInput&) { w.cameraPanned = false; }, 2.0f,
         false},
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
        other.cameraPanned = c.manual;
        UserInput input;
        c.arrange(other, input);
        running.HandleInput(input);
        EXPECT_FLOAT_EQ(other.camera.zoom, c.zoom);
        EXPECT_FLOAT_EQ(other.camera.scale, c.zoom == c.startZoom ? menu.DefaultZoom : c.zoom);
        EXPECT_EQ(camera.manualZoom, c.stillManual);
        if (c.stillManual)
            EXPECT_TRUE(other.cameraPanned);
    }
    session.mapOpen = false;
    ClearTable<MenuDefinition>();
}

} // namespace
} // namespace qrn::test
