/*
 * Steers the battle camera from the minimap and keeps the world point, viewCentre, that the map is
 * centred on while it is detached from the camera. A press inside the map detaches it, so the
 * pointer can move the camera across a map that holds still. In interactive use each update
 * rebuilds the play area, then settles the view against the camera, then advances the running
 * animation or the edge pan; input handling leaves behind the drag and pan state these steps read.
 * When userControl drops, a detached view glides back to the camera and attaches again. One timer,
 * animTime, serves both that glide and the camera jump, and detached tells them apart.
 */
#include "Game/Hud/MiniMapView.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Hud/MiniMapRenderer.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Rectangles closer than this on every component count as the same.
constexpr float kRectTolerance = 1e-5f;

fpVector2 MiniMapCentre(const fpRect& r)
{
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

bool MiniMapRectChanged(const fpRect& a, const fpRect& b)
{
    // A difference in one component is enough, so a rectangle that keeps its place but changes
    // size counts as changed too.
    return std::fabs(a.x - b.x) >= kRectTolerance || std::fabs(a.y - b.y) >= kRectTolerance ||
           std::fabs(a.width - b.width) >= kRectTolerance || std::fabs(a.height - b.height) >= kRectTolerance;
}

// The map takes the pointer from its left and top edges up to, not including, the right and bottom.
bool MiniMapHolds(const fpRect& r, const fpVector2& p)
{
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

// Shrunk by the margins on each side; a side that would turn inside out collapses onto the centre.
fpRect MiniMapShrink(const fpRect& r, float marginX, float marginY)
{
    const fpVector2 c = MiniMapCentre(r);
    // A width of 200 with a margin of 60 leaves 80; a margin of 120 would give -40 and becomes 0.
    // The size never being negative is what lets Steer pass the edges to std::clamp, which needs
    // low <= high.
    const float w = std::max(r.width - 2.0f * marginX, 0.0f);
    const float h = std::max(r.height - 2.0f * marginY, 0.0f);
    return {c.x - w * 0.5f, c.y - h * 0.5f, w, h};
}

// Both the look point and its target, with the easing stopped.
void MiniMapMoveCamera(World& world, const fpVector2& point)
{
    BattleCameraState& camera = world.cameraState;
    camera.lookPoint = point;
    camera.lookTarget = point;
    camera.followFactor = 0.0f;
}

} // namespace

// The overloads taking the renderer build the context from its rectangle and scale at the moment
// of the call, and do nothing while it has no world.
void MiniMapView::SetInteractive(MiniMapRenderer& map, bool on)
{
    if (map.world != nullptr)
        SetInteractive({*map.world, map.MapRect(), map.PixelsPerUnit()}, on);
}

void MiniMapView::ClampView(MiniMapRenderer& map, float margin)
{
    if (map.world != nullptr)
        ClampView({*map.world, map.MapRect(), map.PixelsPerUnit()}, margin);
}

void MiniMapView::JumpCameraTo(MiniMapRenderer& map, const fpVector2& point)
{
    if (map.world != nullptr)
        JumpCameraTo({*map.world, map.MapRect(), map.PixelsPerUnit()}, point);
}

void MiniMapView::Update(MiniMapRenderer& map, float dt)
{
    if (map.world != nullptr)
        Update(*map.world, dt);
}

bool MiniMapView::HandleInput(MiniMapRenderer& map, UserInput& input)
{
    if (map.hidden || !interactive || map.world == nullptr)
        return false;
    // The item's own forwarding goes first: input taken there neither starts nor continues a drag.
    if (map.ForwardInput(input))
        return true;
    return HandleInput({*map.world, map.MapRect(), map.PixelsPerUnit()}, input);
}

void MiniMapView::SetInteractive(const MiniMapViewContext& c, bool on)
{
    // Switching either way ends a drag and its edge pan, but a detached view stays detached. On
    // entry it is pulled back until the camera's rectangle lies within the map plus
    // kInteractiveMargin.
    interactive = on;
    dragging = false;
    edgePan = {};
    if (on && detached)
        ClampView(c, kInteractiveMargin);
}

void MiniMapView::ClampView(const MiniMapViewContext& c, float margin)
{
    // A scale of zero would divide by zero below.
    const float s = c.pixelsPerUnit;
    if (s <= 0.0f)
        return;
    const fpRect& mapRect = c.mapRect;
    const fpRect& v = c.world.camera.visibleRect;
    const auto clampAxis = [&](float& centre, float mapStart, float mapSize, float viewStart, float viewSize) {
        // The camera rectangle's near edge in map pixels. With a map from 0 to 200, s = 0.5,
        // centre 300 and a view starting at 0, first is 100 - 150 = -50; at margin 0 the centre
        // drops by 50 / 0.5 = 100 to 200, which puts the edge at 0.
        const float first = (mapStart + mapSize * 0.5f) - (centre - viewStart) * s;
        const float last = first + viewSize * s;
        if (first < mapStart - margin)
            centre -= (mapStart - margin - first) / s;
        if (last > mapStart + mapSize + margin)
            centre += (last - (mapStart + mapSize + margin)) / s;
    };
    clampAxis(viewCentre.x, mapRect.x, mapRect.width, v.x, v.width);
    clampAxis(viewCentre.y, mapRect.y, mapRect.height, v.y, v.height);
}

void MiniMapView::JumpCameraTo(const MiniMapViewContext& c, const fpVector2& point)
{
    const float s = c.pixelsPerUnit;
    // A point off the map is ignored, and so is a jump asked for while an animation still runs:
    // the timer is shared, and restarting it would cut that movement short.
    if (!MiniMapHolds(c.mapRect, point) || animTime > 0.0f || s <= 0.0f)
        return;
    c.world.cameraState.userControl = true;
    animFrom = MiniMapCentre(c.world.camera.visibleRect);
    const fpVector2 mapCentre = MiniMapCentre(c.mapRect);
    // The offset from the map's centre is turned into world units: at s = 0.5, a point 50 pixels
    // to the right moves the camera 100 units. MoveView carries out the move over the next
    // updates.
    animTo = animFrom + (point - mapCentre) * (1.0f / s);
    animTime = kJumpSeconds;
}

bool MiniMapView::Update(World& world, float dt)
{
    if (world.gameSession != nullptr && world.gameSession->mapOpen)
        return false;
    if (interactive) {
        // The order matters: FollowCamera tests the camera against the range built from playArea,
        // and MoveView runs on the timer FollowCamera may have just started.
        UpdatePlayArea(world);
        FollowCamera(world);
    } else if (detached && !world.cameraState.userControl) {
        // Outside interactive use there is no glide back; the view attaches at once when
        // userControl ends.
        detached = false;
    }
    MoveView(world, dt);
    return true;
}

void MiniMapView::UpdatePlayArea(const World& world)
{
    bool any = false;
    fpRect area;
    for (const auto& [id, entity] : world.registry.View(EntityType::TileMap)) {
        const auto& map = *static_cast<const TileMap*>(entity);
        const fpRect& content = map.ContentRect;
        // An empty content rectangle would otherwise stretch the area to that map's position.
        if (content.IsZero())
            continue;
        const fpVector2 at = map.GetPosition();
        const fpRect placed{content.x + at.x, content.y + at.y, content.width, content.height};
        if (!any) {
            area = placed;
            any = true;
            continue;
        }
        // Right and bottom are taken before x and y change, since they depend on them. Joining
        // 0..100 with -50..50 gives right = 100, x = -50 and width 150.
        const float right = std::max(area.Right(), placed.Right());
        const float bottom = std::max(area.Bottom(), placed.Bottom());
        area.x = std::min(area.x, placed.x);
        area.y = std::min(area.y, placed.y);
        area.width = right - area.x;
        area.height = bottom - area.y;
    }
    if (!any) {
        // Nothing to steer across.
        detached = false;
        // The block outlasts the return of an area: it is lifted by the next press, which tests
        // playArea again.
        dragBlocked = true;
        playArea = {};
        return;
    }
    // The comparison is with the last stored area, not the last measured one, so a slow drift adds
    // up until it counts as a change.
    if (!MiniMapRectChanged(area, playArea))
        return;
    // An area that only grew keeps every point the drag could reach, so the drag may go on.
    const bool holdsOld = area.x <= playArea.x && area.y <= playArea.y && area.Right() >= playArea.Right() &&
                          area.Bottom() >= playArea.Bottom();
    if (!holdsOld) {
        // The camera's range shrank or moved under the pointer: the drag would jump.
        dragBlocked = true;
        detached = false;
    }
    playArea = area;
}

void MiniMapView::FollowCamera(World& world)
{
    BattleCameraState& camera = world.cameraState;
    const fpRect view = world.camera.visibleRect;
    if (!detached || camera.userControl) {
        if (MiniMapRectChanged(view, lastCameraRect) && detached && !dragging) {
            // A detached view travels with a camera that someone else pans or that leaves the ships.
            const bool staysPut = !camera.userPanning && AllowedCameraRange(world).Contains(MiniMapCentre(view));
            // Shifting by the camera's own movement keeps its frame at the same spot on the map.
            if (!staysPut)
                viewCentre = viewCentre + (MiniMapCentre(view) - MiniMapCentre(lastCameraRect));
        }
    } else {
        // The glide starts once, from where the view stands; the flag keeps later updates from
        // restarting the timer.
        if (!animatingToFocus) {
            animTime = kGlideSeconds;
            animFrom = viewCentre;
            animatingToFocus = true;
        }
        if (animTime > 0.0f) {
            // The goal is refreshed on each update because the camera may still move, while the
            // zero followFactor stops its easing during the glide.
            animTo = MiniMapCentre(view);
            camera.followFactor = 0.0f;
        } else {
            // Reached on the update after the timer ran out. MoveView has by then placed
            // viewCentre on the goal, so attaching causes no visible leap.
            detached = false;
            animTime = 0.0f;
            animatingToFocus = false;
        }
    }
    // Control taken in mid-glide stops the view where it is. Otherwise MoveView would keep pulling
    // it towards the old goal.
    if (detached && camera.userControl) {
        animatingToFocus = false;
        animTime = 0.0f;
    }
    // Kept for the next update, which needs it to measure how far the camera travelled.
    lastCameraRect = view;
}

void MiniMapView::MoveView(World& world, float dt)
{
    if (animTime > 0.0f) {
        animTime = std::max(animTime - dt, 0.0f);
        if (detached) {
            // The share of the time already spent: with a quarter of kGlideSeconds left, t is
            // 0.75. At zero left it is exactly 1, so the movement ends on animTo.
            const float t = (kGlideSeconds - animTime) / kGlideSeconds;
            viewCentre = animFrom + (animTo - animFrom) * t;
        } else {
            const float t = (kJumpSeconds - animTime) / kJumpSeconds;
            MiniMapMoveCamera(world, animFrom + (animTo - animFrom) * t);
        }
        // An edge pan waits until the animation is over, so the two don't move the camera in the
        // same update.
        return;
    }
    if (!detached || edgePan.IsZero())
        return;
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    // Without a settings handler the speed is 0 and the edge pan stands still.
    const float speed = settings != nullptr ? settings->GetFloat(kPanSpeedSetting) : 0.0f;
    fpVector2& look = world.cameraState.lookPoint;
    look = ClampToRange(world, look + edgePan * (speed * dt));
}

bool MiniMapView::HandleInput(const MiniMapViewContext& c, UserInput& input)
{
    if (!interactive)
        return false;
    const fpVector2 pointer{input.pointerX, input.pointerY};
    bool taken = false;
    if (!dragging) {
        if (input.pointerActive && MiniMapHolds(c.mapRect, pointer)) {
            if (input.pointerPressed) {
                if (!detached) {
                    // Starting from the camera's centre means the map does not shift when it
                    // detaches.
                    viewCentre = MiniMapCentre(c.world.camera.visibleRect);
                    detached = true;
                }
                dragging = true;
                // The press is used up here, so whoever reads this input later does not act on it
                // as well.
                input.pointerPressed = false;
                // Without ships there is no range to steer in: the camera would be pulled to the origin.
                dragBlocked = playArea.IsZero();
                taken = true;
            }
        } else if (!c.world.cameraState.userControl) {
            ResetDrag();
        }
    }
    if (dragging) {
        // A button that is no longer down ends the drag even if no release was reported. The clamp
        // with no margin then brings the camera's rectangle back inside the map.
        if (input.pointerReleased || !input.pointerDown) {
            ResetDrag();
            ClampView(c, 0.0f);
        } else if (dragBlocked) {
            edgePan = {};
        } else {
            Steer(c, input);
        }
        // A drag keeps hold of the input even when the pointer has left the map.
        taken = true;
    }
    // Stored after Steer, which compares the pointer with its previous position.
    lastPointer = pointer;
    return taken;
}

void MiniMapView::Steer(const MiniMapViewContext& c, const UserInput& input)
{
    const float s = c.pixelsPerUnit;
    if (s <= 0.0f)
        return;
    World& world = c.world;
    world.cameraState.userControl = true;
    const fpVector2 pointer{input.pointerX, input.pointerY};
    const fpRect& viewport = world.camera.viewport;
    // Half a viewport, in map pixels, is taken off each side: while the pointer is within this
    // rectangle, a camera centred on it stays wholly on the map.
    const fpRect inner = MiniMapShrink(c.mapRect, viewport.width * 0.5f * s, viewport.height * 0.5f * s);
    const fpVector2 mapCentre = MiniMapCentre(c.mapRect);
    const auto worldAt = [&](const fpVector2& p) {
        // The inverse of how the map places world points: at s = 0.5, a pointer 30 pixels right of
        // the centre means viewCentre.x + 60, then limited to the allowed range.
        return ClampToRange(world, viewCentre + (p - mapCentre) * (1.0f / s));
    };
    if (inner.Contains(pointer)) {
        MiniMapMoveCamera(world, worldAt(pointer));
        edgePan = {};
        return;
    }
    const fpVector2 held{std::clamp(pointer.x, inner.x, inner.Right()), std::clamp(pointer.y, inner.y, inner.Bottom())};
    const fpVector2 target = worldAt(held);
    const fpVector2 panBefore = edgePan;
    const bool wasStill = panBefore.IsZero();
    edgePan = {};
    // A pan already running goes on from where the camera is.
    fpVector2 point = wasStill ? target : world.cameraState.lookPoint;
    // Each axis decides for itself. With an inner span of 40 to 160, x = 170 pans right, while a y
    // inside its span follows the pointer. An axis that was panning and has just come back inside
    // keeps the camera's coordinate for this call and follows the pointer from the next.
    const auto axis = [](float p, float first, float last, float before, float fromPointer, float& pan, float& out) {
        if (p > last)
            pan = 1.0f;
        else if (p < first)
            pan = -1.0f;
        else if (before == 0.0f)
            out = fromPointer;
    };
    axis(pointer.x, inner.x, inner.Right(), panBefore.x, target.x, edgePan.x, point.x);
    axis(pointer.y, inner.y, inner.Bottom(), panBefore.y, target.y, edgePan.y, point.y);
    // While the pointer rests during a pan, the camera is left to MoveView, which advances it by
    // time.
    if (wasStill || pointer.x != lastPointer.x || pointer.y != lastPointer.y)
        MiniMapMoveCamera(world, point);
}

fpRect MiniMapView::AllowedCameraRange(const World& world) const
{
    const float growX = world.camera.viewport.width / kRangeViewportDivisor;
    const float growY = world.camera.viewport.height / kRangeViewportDivisor;
    // The origin moves back by one growth and the size gains two, so the range widens equally on
    // both sides. The camera's centre may therefore go a little beyond the ships.
    return {playArea.x - growX, playArea.y - growY, playArea.width + 2.0f * growX, playArea.height + 2.0f * growY};
}

fpVector2 MiniMapView::ClampToRange(const World& world, const fpVector2& point) const
{
    const fpRect range = AllowedCameraRange(world);
    return {std::clamp(point.x, range.x, range.Right()), std::clamp(point.y, range.y, range.Bottom())};
}

void MiniMapView::ResetDrag()
{
    dragging = false;
    edgePan = {};
}

} // namespace qrn
