// The minimap's view of the battle: pressing and dragging the expanded map steers the battle
// camera, holding the pointer past the inner edge pans it, letting go clamps the view and, once the
// camera is free, glides it back; jumps from a plain click; nothing while the space map is open.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/MiniMapRenderer.h"
#include "Game/Hud/MiniMapView.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Physics/FrameTime.h"
#include "Game/Presentation/Camera/TacticsCamera.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn::test {
namespace {

constexpr float kMiniMapStep = 1.0f / 50.0f;
constexpr float kMiniMapPanSpeed = 600.0f;
// The map on screen, its scale, and the battle camera's viewport (pixels, scale 1).
const fpRect kMiniMapRect{100.0f, 50.0f, 600.0f, 300.0f};
constexpr float kMiniMapScale = 1.0f;
const fpRect kMiniMapViewport{0.0f, 0.0f, 1000.0f, 500.0f};
// A ship of 40 x 30 cells whose content starts at its origin.
const fpRect kMiniMapShip{0.0f, 0.0f, 4800.0f, 1800.0f};

fpVector2 MiniMapTestCentre(const fpRect& r)
{
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

UserInput MiniMapPointer(const fpVector2& at, bool down, bool pressed, bool released)
{
    UserInput input;
    input.pointerX = at.x;
    input.pointerY = at.y;
    input.pointerDown = down;
    input.pointerPressed = pressed;
    input.pointerReleased = released;
    input.pointerActive = true;
    return input;
}

class MiniMapViewTest : public ::testing::Test
{
protected:
    MiniMapViewTest()
    {
        settings.Declare(MiniMapView::kPanSpeedSetting, "", Variant(kMiniMapPanSpeed), SettingPersistence::Temporary,
                         SettingVisibility::Internal);
        world.camera.viewport = kMiniMapViewport;
        ship = maps.emplace_back(MakeMap(4, 3, [](int, int) { return 1u; })).get();
        ship->id = world.TakeEntityId();
        ship->ContentRect = kMiniMapShip;
        world.registry.Register(*ship);
        LookAt({2000.0f, 900.0f});
        NewView();
        view->SetInteractive(Ctx(), true);
        view->Update(world, kMiniMapStep);
    }

    // The camera moves its view to the look point, as the battle camera does every step.
    void ApplyCamera()
    {
        world.camera.position = world.cameraState.lookPoint;
        world.camera.UpdateTransform();
    }
    void LookAt(const fpVector2& point)
    {
        world.cameraState.lookPoint = point;
        world.cameraState.lookTarget = point;
        ApplyCamera();
    }
    MiniMapViewContext Ctx() { return {world, kMiniMapRect, kMapPixelsPerUnit * kMiniMapScale}; }
    // A view as the renderer makes it: its last camera rectangle is the camera's.
    void NewView()
    {
        view = std::make_unique<MiniMapView>();
        view->lastCameraRect = world.camera.visibleRect;
    }
    fpVector2 CameraCentre() const { return MiniMapTestCentre(world.camera.visibleRect); }

    // One frame: the input, then the view's update, then the camera's.
    bool Frame(const fpVector2& pointer, bool down, bool pressed = false, bool released = false)
    {
        UserInput input = MiniMapPointer(pointer, down, pressed, released);
        const bool taken = view->HandleInput(Ctx(), input);
        pressLeft = input.pointerPressed;
        view->Update(world, kMiniMapStep);
        ApplyCamera();
        return taken;
    }
    bool Press(const fpVector2& pointer) { return Frame(pointer, true, true); }
    bool Release(const fpVector2& pointer) { return Frame(pointer, false, false, true); }

    // Where the detached view shows a world point on screen.
    fpVector2 OnMap(const fpVector2& worldPoint) const
    {
        const float s = kMapPixelsPerUnit * kMiniMapScale;
        const fpVector2 shown = view->detached ? view->viewCentre : CameraCentre();
        return MiniMapTestCentre(kMiniMapRect) + (worldPoint - shown) * s;
    }
    fpVector2 WorldUnder(const fpVector2& pointer) const
    {
        const float s = kMapPixelsPerUnit * kMiniMapScale;
        return view->viewCentre + (pointer - MiniMapTestCentre(kMiniMapRect)) * (1.0f / s);
    }

    SettingsHandler settings;
    GameSession session;
    // Outlive the World that registers them.
    std::vector<std::unique_ptr<TileMap>> maps;
    World world{&session};
    TileMap* ship = nullptr;
    std::unique_ptr<MiniMapView> view;
    bool pressLeft = false;
};

TEST_F(MiniMapViewTest, APressDetachesAtTheCameraAndTheCameraFollowsThePointerWhileTheMapStaysStill)
{
    const fpVector2 before = CameraCentre();
    const fpVector2 pointer{460.0f, 230.0f};
    const fpVector2 expected = before + (pointer - MiniMapTestCentre(kMiniMapRect)) * (1.0f / kMapPixelsPerUnit);

    EXPECT_TRUE(Press(pointer));
    EXPECT_FALSE(pressLeft) << "the press is consumed";
    EXPECT_TRUE(view->detached);
    EXPECT_TRUE(view->IsSteering());
    EXPECT_EQ(view->viewCentre.x, before.x);
    EXPECT_EQ(view->viewCentre.y, before.y);
    EXPECT_TRUE(world.cameraState.userControl);
    EXPECT_NEAR(CameraCentre().x, expected.x, 1.0f);
    EXPECT_NEAR(CameraCentre().y, expected.y, 1.0f);

    // Dragging inside the inner rectangle: the camera stays under the pointer, the map keeps still.
    for (const fpVector2 p : {fpVector2(300.0f, 150.0f), fpVector2(520.0f, 260.0f), fpVector2(400.0f, 100.0f)}) {
        EXPECT_TRUE(Frame(p, true));
        EXPECT_NEAR(CameraCentre().x, WorldUnder(p).x, 1.0f);
        EXPECT_NEAR(CameraCentre().y, WorldUnder(p).y, 1.0f);
        EXPECT_EQ(view->viewCentre.x, before.x);
        EXPECT_EQ(view->viewCentre.y, before.y);
        const fpVector2 shown = OnMap(CameraCentre());
        EXPECT_NEAR(shown.x, p.x, 0.2f);
        EXPECT_NEAR(shown.y, p.y, 0.2f);
    }
}

TEST_F(MiniMapViewTest, APressOutsideTheMapOrOnACompactMapIsNotTaken)
{
    const fpVector2 before = CameraCentre();
    // The right and bottom edges belong to what lies beyond.
    for (const fpVector2 p : {fpVector2(99.0f, 200.0f), fpVector2(700.0f, 200.0f), fpVector2(400.0f, 350.0f)}) {
        EXPECT_FALSE(Press(p));
        EXPECT_TRUE(pressLeft);
        EXPECT_FALSE(view->detached);
    }
    view->SetInteractive(Ctx(), false);
    EXPECT_FALSE(Press({400.0f, 200.0f}));
    EXPECT_TRUE(pressLeft);
    EXPECT_FALSE(view->dragging);
    EXPECT_EQ(CameraCentre().x, before.x);
    EXPECT_EQ(CameraCentre().y, before.y);
}

TEST_F(MiniMapViewTest, HoldingThePointerPastTheInnerEdgePansAtThePanSpeedUntilTheRangeEnds)
{
    // Inner rectangle: the map shrunk by half the viewport in map pixels (75 x 37.5).
    const float growX = kMiniMapViewport.width / MiniMapView::kRangeViewportDivisor;
    const float growY = kMiniMapViewport.height / MiniMapView::kRangeViewportDivisor;
    struct Case
    {
        const char* name;
        fpVector2 pointer;
        fpVector2 direction;
        fpVector2 rangeEnd; // the component that ends the pan
    };
    const Case cases[] = {
        {"right", {690.0f, 200.0f}, {1.0f, 0.0f}, {kMiniMapShip.Right() + growX, 0.0f}},
        {"left", {110.0f, 200.0f}, {-1.0f, 0.0f}, {kMiniMapShip.x - growX, 0.0f}},
        {"down", {400.0f, 340.0f}, {0.0f, 1.0f}, {0.0f, kMiniMapShip.Bottom() + growY}},
        {"up", {400.0f, 60.0f}, {0.0f, -1.0f}, {0.0f, kMiniMapShip.y - growY}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LookAt({2000.0f, 900.0f});
        NewView();
        view->SetInteractive(Ctx(), true);
        view->Update(world, kMiniMapStep);
        ASSERT_TRUE(Press({400.0f, 200.0f}));
        ASSERT_TRUE(Frame(c.pointer, true));
        EXPECT_EQ(view->edgePan.x, c.direction.x);
        EXPECT_EQ(view->edgePan.y, c.direction.y);

        // Each held frame moves the camera by the pan speed times the step.
        const fpVector2 start = CameraCentre();
        Frame(c.pointer, true);
        const fpVector2 moved = CameraCentre() - start;
        EXPECT_NEAR(moved.x, c.direction.x * kMiniMapPanSpeed * kMiniMapStep, 0.01f);
        EXPECT_NEAR(moved.y, c.direction.y * kMiniMapPanSpeed * kMiniMapStep, 0.01f);

        for (int i = 0; i < 1000; ++i)
            Frame(c.pointer, true);
        const fpVector2 end = CameraCentre();
        if (c.direction.x != 0.0f)
            EXPECT_NEAR(end.x, c.rangeEnd.x, 0.01f);
        else
            EXPECT_NEAR(end.y, c.rangeEnd.y, 0.01f);
        // The map itself does not scroll during the pan.
        EXPECT_NEAR(view->viewCentre.x, 2000.0f, 0.01f);
        EXPECT_NEAR(view->viewCentre.y, 900.0f, 0.01f);
    }
}

TEST_F(MiniMapViewTest, APanGoesOnFromTheCameraWhileThePointerSlidesAlongTheEdge)
{
    ASSERT_TRUE(Press({400.0f, 200.0f}));
    Frame({690.0f, 200.0f}, true);
    for (int i = 0; i < 10; ++i)
        Frame({690.0f, 200.0f}, true);
    const fpVector2 panned = CameraCentre();
    // Sliding down along the right edge: x keeps the panned camera, y follows the pointer.
    Frame({690.0f, 230.0f}, true);
    EXPECT_NEAR(CameraCentre().x, panned.x + kMiniMapPanSpeed * kMiniMapStep, 0.01f);
    EXPECT_NEAR(CameraCentre().y, WorldUnder({690.0f, 230.0f}).y, 0.01f);
    // Back inside: the camera is under the pointer again and the pan stops.
    Frame({500.0f, 200.0f}, true);
    EXPECT_TRUE(view->edgePan.IsZero());
    EXPECT_NEAR(CameraCentre().x, WorldUnder({500.0f, 200.0f}).x, 0.01f);
}

TEST_F(MiniMapViewTest, ReleaseClampsTheViewAndOnceTheCameraIsFreeTheViewGlidesBackIn025Seconds)
{
    ASSERT_TRUE(Press({400.0f, 200.0f}));
    for (int i = 0; i < 400; ++i)
        Frame({690.0f, 200.0f}, true);
    // The camera's rectangle now sticks out of the map on the right.
    const float s = kMapPixelsPerUnit * kMiniMapScale;
    const float widthOnMap = world.camera.visibleRect.width * s;
    ASSERT_GT(OnMap(CameraCentre()).x + widthOnMap * 0.5f, kMiniMapRect.Right());

    EXPECT_TRUE(Release({690.0f, 200.0f}));
    EXPECT_FALSE(view->dragging);
    EXPECT_TRUE(view->edgePan.IsZero());
    EXPECT_NEAR(OnMap(CameraCentre()).x + widthOnMap * 0.5f, kMiniMapRect.Right(), 0.01f);
    // The camera still holds: the view stays where it is.
    const fpVector2 held = view->viewCentre;
    for (int i = 0; i < 20; ++i)
        Frame({800.0f, 400.0f}, false);
    EXPECT_TRUE(view->detached);
    EXPECT_EQ(view->viewCentre.x, held.x);

    // The camera lets go: a linear glide of 0.25 s to the camera's centre, then attached.
    world.cameraState.userControl = false;
    world.cameraState.followFactor = 1.0f;
    const fpVector2 target = CameraCentre();
    const float glideStep = MiniMapView::kGlideSeconds / 4.0f;
    for (int i = 1; i <= 4; ++i) {
        view->Update(world, glideStep);
        const float t = static_cast<float>(i) * glideStep / MiniMapView::kGlideSeconds;
        EXPECT_NEAR(view->viewCentre.x, held.x + (target.x - held.x) * t, 0.05f) << i;
        EXPECT_NEAR(view->viewCentre.y, held.y + (target.y - held.y) * t, 0.05f) << i;
        EXPECT_TRUE(view->detached);
        EXPECT_EQ(world.cameraState.followFactor, 0.0f);
    }
    view->Update(world, glideStep);
    EXPECT_FALSE(view->detached);
    EXPECT_FALSE(view->animatingToFocus);
}

TEST_F(MiniMapViewTest, ADetachedViewTravelsWithACameraPannedByKeysOrBeyondTheShipsButNotWithItsOwnSteering)
{
    ASSERT_TRUE(Press({400.0f, 200.0f}));
    Release({400.0f, 200.0f});
    const fpVector2 held = view->viewCentre;
    // The minimap's hold keeps the camera; it moves inside the play area: the map stays.
    LookAt(CameraCentre() + fpVector2(300.0f, 0.0f));
    view->Update(world, kMiniMapStep);
    EXPECT_EQ(view->viewCentre.x, held.x);
    // The player pans with the keys: the map moves with the camera.
    world.cameraState.userPanning = true;
    LookAt(CameraCentre() + fpVector2(200.0f, 50.0f));
    view->Update(world, kMiniMapStep);
    EXPECT_NEAR(view->viewCentre.x, held.x + 200.0f, 0.01f);
    EXPECT_NEAR(view->viewCentre.y, held.y + 50.0f, 0.01f);
    // Without the keys, a camera carried beyond the ships' range drags the map along too.
    world.cameraState.userPanning = false;
    const fpVector2 before = view->viewCentre;
    const float beyond = kMiniMapShip.Right() + kMiniMapViewport.width / MiniMapView::kRangeViewportDivisor + 100.0f;
    const fpVector2 from = CameraCentre();
    LookAt({beyond, from.y});
    view->Update(world, kMiniMapStep);
    EXPECT_NEAR(view->viewCentre.x, before.x + (beyond - from.x), 0.01f);
    EXPECT_NEAR(view->viewCentre.y, before.y, 0.01f);
}

TEST_F(MiniMapViewTest, APlayAreaThatDoesNotHoldTheOldOneBlocksTheDragUntilTheNextPress)
{
    struct Case
    {
        const char* name;
        fpRect content;
        bool blocks;
    };
    const Case cases[] = {
        {"grows on every side", {-600.0f, -300.0f, 6000.0f, 2400.0f}, false},
        {"shrinks", {0.0f, 0.0f, 2400.0f, 1800.0f}, true},
        {"moves", {600.0f, 0.0f, 4800.0f, 1800.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ship->ContentRect = kMiniMapShip;
        LookAt({2000.0f, 900.0f});
        NewView();
        view->SetInteractive(Ctx(), true);
        view->Update(world, kMiniMapStep);
        ASSERT_TRUE(Press({400.0f, 200.0f}));
        ship->ContentRect = c.content;
        view->Update(world, kMiniMapStep);
        EXPECT_EQ(view->dragBlocked, c.blocks);
        EXPECT_EQ(view->IsSteering(), !c.blocks);
        const fpVector2 before = CameraCentre();
        Frame({300.0f, 120.0f}, true);
        EXPECT_EQ(CameraCentre().x != before.x, !c.blocks);
        if (!c.blocks)
            continue;
        EXPECT_TRUE(view->edgePan.IsZero());
        Release({300.0f, 120.0f});
        // A point that lies inside the new range on the next press.
        ASSERT_TRUE(Press({420.0f, 210.0f}));
        EXPECT_FALSE(view->dragBlocked);
        EXPECT_NEAR(CameraCentre().x, WorldUnder({420.0f, 210.0f}).x, 1.0f);
        EXPECT_NEAR(CameraCentre().y, WorldUnder({420.0f, 210.0f}).y, 1.0f);
    }
}

TEST_F(MiniMapViewTest, WithoutShipsAPressDoesNotThrowTheCameraTowardsTheOrigin)
{
    ship->ContentRect = {};
    view->Update(world, kMiniMapStep);
    const fpVector2 start = CameraCentre();
    ASSERT_TRUE(Press({150.0f, 70.0f}));
    EXPECT_EQ(CameraCentre().x, start.x);
    EXPECT_EQ(CameraCentre().y, start.y);
    EXPECT_TRUE(view->dragBlocked);
    EXPECT_FALSE(view->detached);
    const fpVector2 before = CameraCentre();
    Frame({300.0f, 120.0f}, true);
    EXPECT_EQ(CameraCentre().x, before.x);
}

TEST_F(MiniMapViewTest, AJumpLandsInTheNextUpdateAndASecondOneOrAPointOffTheMapIsIgnored)
{
    view->SetInteractive(Ctx(), false);
    const fpVector2 from = CameraCentre();
    const fpVector2 click{220.0f, 110.0f};
    const fpVector2 expected = from + (click - MiniMapTestCentre(kMiniMapRect)) * (1.0f / kMapPixelsPerUnit);

    view->JumpCameraTo(Ctx(), click);
    view->JumpCameraTo(Ctx(), {600.0f, 300.0f});
    EXPECT_EQ(world.cameraState.lookPoint.x, from.x) << "nothing moves before the update";
    EXPECT_TRUE(world.cameraState.userControl);
    view->Update(world, kMiniMapStep);
    EXPECT_NEAR(world.cameraState.lookPoint.x, expected.x, 0.01f);
    EXPECT_NEAR(world.cameraState.lookPoint.y, expected.y, 0.01f);
    EXPECT_EQ(world.cameraState.lookTarget.x, world.cameraState.lookPoint.x);
    EXPECT_EQ(world.cameraState.followFactor, 0.0f);
    ApplyCamera();

    // Off the map (the right and bottom edges included): nothing.
    const fpVector2 landed = world.cameraState.lookPoint;
    for (const fpVector2 p : {fpVector2(50.0f, 100.0f), fpVector2(700.0f, 100.0f), fpVector2(300.0f, 350.0f)}) {
        view->JumpCameraTo(Ctx(), p);
        view->Update(world, kMiniMapStep);
        EXPECT_EQ(world.cameraState.lookPoint.x, landed.x);
        EXPECT_EQ(world.cameraState.lookPoint.y, landed.y);
    }
}

TEST_F(MiniMapViewTest, WhileTheSpaceMapIsOpenTheUpdateDoesNothing)
{
    view->SetInteractive(Ctx(), false);
    const fpVector2 from = CameraCentre();
    view->JumpCameraTo(Ctx(), {220.0f, 110.0f});
    session.mapOpen = true;
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(view->Update(world, kMiniMapStep));
    EXPECT_EQ(world.cameraState.lookPoint.x, from.x);
    EXPECT_GT(view->animTime, 0.0f);
    session.mapOpen = false;
    EXPECT_TRUE(view->Update(world, kMiniMapStep));
    EXPECT_NE(world.cameraState.lookPoint.x, from.x);
}

TEST_F(MiniMapViewTest, TurningInteractiveClampsADetachedViewWithAMarginOnEverySide)
{
    ASSERT_TRUE(Press({400.0f, 200.0f}));
    Release({400.0f, 200.0f});
    const float margin = MiniMapView::kInteractiveMargin;
    enum class Side
    {
        Left,
        Right,
        Top,
        Bottom
    };
    struct Case
    {
        const char* name;
        fpVector2 viewCentre; // far enough that the camera's rectangle sticks out of the map
        Side side;
        float edge;
    };
    const Case cases[] = {
        {"right", {0.0f, 900.0f}, Side::Right, kMiniMapRect.Right() + margin},
        {"left", {4000.0f, 900.0f}, Side::Left, kMiniMapRect.x - margin},
        {"bottom", {2000.0f, -500.0f}, Side::Bottom, kMiniMapRect.Bottom() + margin},
        {"top", {2000.0f, 2500.0f}, Side::Top, kMiniMapRect.y - margin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The camera keeps its hold, so the view stays detached through the compact form.
        view->SetInteractive(Ctx(), false);
        view->viewCentre = c.viewCentre;
        view->SetInteractive(Ctx(), true);
        const fpRect& v = world.camera.visibleRect;
        const fpVector2 first = OnMap({v.x, v.y});
        const fpVector2 last = OnMap({v.Right(), v.Bottom()});
        const float edges[] = {first.x, last.x, first.y, last.y};
        EXPECT_NEAR(edges[static_cast<int>(c.side)], c.edge, 0.01f);
    }
}

// The real battle camera between the map's input and update, as a battle runs them.
class MiniMapViewBattleCameraTest : public MiniMapViewTest
{
protected:
    MiniMapViewBattleCameraTest()
    {
        settings.Declare("Camera.MinMaxManualZoom", "", Variant(fpVector2(0.5f, 2.0f)), SettingPersistence::Temporary,
                         SettingVisibility::Internal);
        settings.Declare("TacticsCamera.PanSpeed", "", Variant(1000.0f), SettingPersistence::Temporary,
                         SettingVisibility::Internal);
        ClearTable<MenuDefinition>();
        ClearTable<Constants>();
        Define<MenuDefinition>("default").DefaultZoom = 1.0f;
        Define<Constants>("default");
        camera = std::make_unique<TacticsCamera>(world);
    }
    ~MiniMapViewBattleCameraTest() override
    {
        camera.reset();
        ClearTable<MenuDefinition>();
        ClearTable<Constants>();
    }

    void BattleFrame(const fpVector2& pointer, bool pressed)
    {
        UserInput input = MiniMapPointer(pointer, true, pressed, false);
        view->HandleInput(Ctx(), input);
        time += kMiniMapStep;
        camera->Update(FrameTime{kMiniMapStep, time, false});
        view->Update(world, kMiniMapStep);
    }

    std::unique_ptr<TacticsCamera> camera;
    double time = 5.0;
};

TEST_F(MiniMapViewBattleCameraTest, TheBattleCameraShowsThePointUnderThePointerAndPansFromTheEdge)
{
    time += kMiniMapStep;
    camera->Update(FrameTime{kMiniMapStep, time, false});
    const fpVector2 pointer{460.0f, 230.0f};
    const fpVector2 expected =
        CameraCentre() + (pointer - MiniMapTestCentre(kMiniMapRect)) * (1.0f / kMapPixelsPerUnit);
    BattleFrame(pointer, true);
    for (int i = 0; i < 30; ++i)
        BattleFrame(pointer, false);
    EXPECT_NEAR(CameraCentre().x, expected.x, 1.0f);
    EXPECT_NEAR(CameraCentre().y, expected.y, 1.0f);

    // Held past the right edge of the inner rectangle: the shown centre moves right at the pan speed.
    BattleFrame({690.0f, 230.0f}, false);
    const float start = CameraCentre().x;
    for (int i = 0; i < 10; ++i)
        BattleFrame({690.0f, 230.0f}, false);
    EXPECT_NEAR(CameraCentre().x - start, 10.0f * kMiniMapPanSpeed * kMiniMapStep, 1.0f);
}

} // namespace
} // namespace qrn::test
