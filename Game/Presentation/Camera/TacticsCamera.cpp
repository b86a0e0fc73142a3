#include "Game/Presentation/Camera/TacticsCamera.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

TacticsCamera::TacticsCamera(World& owner) : world(&owner), world_(&owner)
{
    // The battle opens at the menus' default zoom.
    const MenuDefinition* menu = TableOf<MenuDefinition>().Find("default");
    SetZoom(menu != nullptr ? menu->DefaultZoom : 1.0f);
    world_->camera.UpdateTransform();
}

void TacticsCamera::ReleaseActorFocus(const Actor& unit)
{
    log.Record("release focus", unit.id);
}

void TacticsCamera::Update(float dt)
{
    if (world_->gameSession != nullptr)
        world_->gameSession->timeScale = 1.0f;
    Sequence* front = FindFirstUnfinishedStep(world_->sequenceQueue);
    // Without the camera's flights a move arrives as it starts; from then on only its linger runs,
    // and input waits. A move keeps its time until its runner starts it over (a new target).
    CameraMove* move = front != nullptr ? front->GetCameraMove() : nullptr;
    const std::int32_t freeze = move != nullptr ? kFullInputFreeze : 0;
    if (move == nullptr && !world_->cameraPanned)
        Follow();
    if (move != nullptr) {
        if (!move->started) {
            move->started = true;
            move->elapsed = move->duration;
            move->linger = 0.0f;
        }
        move->linger += dt;
    }
    if (world_->cameraInputFreeze != freeze) {
        world_->cameraInputFreeze = freeze;
        world_->inputFreezeCountdown = kInputFreezeSettleSteps;
    }
    const bool timed = front != nullptr && (front->key == "actorEffect" || front->key == "teleport");
    if (!timed) {
        timedStep_ = nullptr;
        stepTimer_ = 0.0f;
        return;
    }
    if (front != timedStep_) {
        timedStep_ = front;
        stepTimer_ = 0.0f;
        return;
    }
    stepTimer_ += dt;
}

void TacticsCamera::Follow()
{
    CameraState& camera = world_->camera;
    const bool bar = world_->encounter != nullptr && world_->encounter->MissionType == MissionType::Bar;
    if (world_->encounterPhase == EncounterState::Docking && !bar) {
        const Entity* player = world_->registry.Find(world_->playerShipId);
        if (player == nullptr || player->type != EntityType::TileMap)
            return;
        const iVector2 anchor = static_cast<const TileMap*>(player)->GetOriginTile();
        const fpVector2 centre(anchor.x * 120.0f + 60.0f, anchor.y * 60.0f + 30.0f);
        // The docking ship's way in, seen from the player's ship.
        for (const auto& [id, entity] : world_->registry.View(EntityType::TileMap)) {
            if (entity == player)
                continue;
            const TileMap& map = *static_cast<const TileMap*>(entity);
            const fpVector2 point = centre + (map.GetPosition() - map.ReferencePosition) - fpVector2(200.0f, 100.0f);
            camera.position = point;
            camera.targetPosition = point;
        }
        return;
    }
    if (const Actor* unit = world_->GetActiveActor()) {
        camera.position = GetActorFocusPoint(*unit);
        camera.targetPosition = camera.position;
    }
}

bool TacticsCamera::HandleInput(UserInput& input)
{
    const float before = world_->camera.zoom;
    HandleZoom(input);
    mouseDragging = mouseControl && input.dragging;
    if (mouseDragging && (input.pointerDeltaX != 0.0f || input.pointerDeltaY != 0.0f)) {
        CameraState& camera = world_->camera;
        const float scale = camera.scale > 0.0f ? camera.scale : 1.0f;
        // The world follows the pointer: the view moves against the drag.
        const fpVector2 offset(-input.pointerDeltaX / scale, -input.pointerDeltaY / scale);
        camera.position = camera.position + offset;
        camera.targetPosition = camera.targetPosition + offset;
        world_->cameraPanned = true;
        world_->cursorCameraHold = true;
    }
    return world_->camera.zoom != before;
}

void TacticsCamera::SetZoom(float zoom)
{
    // The view shows the zoom at once; the full camera eases its scale.
    world_->camera.zoom = zoom;
    world_->camera.scale = zoom;
}

void TacticsCamera::HandleZoom(UserInput& input)
{
    const MenuDefinition* menu = TableOf<MenuDefinition>().Find("default");
    const float defaultZoom = menu != nullptr ? menu->DefaultZoom : 1.0f;
    const GameSession* session = world_->gameSession;
    // The map, a full freeze or a running step owns the view: a zoom of the user's goes back.
    if ((session != nullptr && session->mapOpen) || world_->inputFreeze >= kFullInputFreeze ||
        FindFirstUnfinishedStep(world_->sequenceQueue) != nullptr) {
        if (manualZoom) {
            manualZoom = false;
            SetZoom(defaultZoom);
        }
        return;
    }
    if (menu == nullptr || !menu->EnableZoom)
        return;
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    const fpVector2 limits =
        (settings != nullptr ? settings->GetVector2("Camera.MinMaxManualZoom") : fpVector2(0.0f, 0.0f)) * defaultZoom;
    // Without usable limits the zoom would reach 0 and the view would collapse.
    if (!(limits.x > 0.0f && limits.y >= limits.x))
        return;
    CameraState& camera = world_->camera;
    bool& userControl = world_->cameraPanned;
    float delta = 0.0f;
    if (input.wheel != 0.0f) {
        delta = std::pow(camera.zoom, 1.5f) * input.wheel * kWheelZoomFactor;
    } else if (input.ConsumeDown("camera_zoom_in")) {
        delta = kKeyZoomStep;
    } else if (input.ConsumeDown("camera_zoom_out")) {
        delta = -kKeyZoomStep;
    } else if (input.ConsumePressed("camera_zoom_reset")) {
        manualZoom = true;
        userControl = true;
        SetZoom(camera.zoom <= limits.x ? defaultZoom : limits.x);
    }
    if (delta != 0.0f) {
        manualZoom = true;
        userControl = true;
        SetZoom(std::clamp(camera.zoom + delta, limits.x, limits.y));
    }
    // Once the automatic camera takes over, or the user is back at the default, the zoom rests.
    if (manualZoom && (!userControl || camera.zoom == defaultZoom)) {
        manualZoom = false;
        SetZoom(defaultZoom);
    }
}

void TacticsCamera::UpdateCursor(const UserInput& input)
{
    const bool held = world_->cursorCameraHold;
    if (!input.pointerDown)
        world_->cursorCameraHold = false;
    if (!held || world_->cursorCameraHold)
        return;
    world_->ReleaseCameraHold();
}

} // namespace qrn

namespace qrn {

void TacticsCamera::StartTimeSlow(std::int32_t mode, float extraSeconds)
{
    (void)mode;
    (void)extraSeconds;
}

void TacticsCamera::SnapToActor(const Actor& unit)
{
    (void)unit;
}

fpVector2 TacticsCamera::GetSettingVector2(const char* name)
{
    (void)name;
    return {};
}

} // namespace qrn
