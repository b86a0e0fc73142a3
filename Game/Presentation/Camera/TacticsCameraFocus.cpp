// What the tactics camera frames while it follows on its own: the active unit, the cursor's tile,
// a hit, a shot in flight and the unit's aim, and the hurt and kill requests that combat makes.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Framework/Code/Common/Core/Easing.h"
#include "Game/Battle/AimSimulator.h"
#include "Game/Battle/ProjectileSimulator.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/SequenceSteps.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Presentation/Camera/TacticsCamera.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {
namespace {

// A hit frames the victim with this much room on each side.
constexpr float kHurtMargin = 50.0f;
// A shot's target is framed with this much room on each side.
constexpr float kShotTargetMargin = 200.0f;
// A flight that stays this close to where the view was when the shot left keeps that view.
constexpr float kShotOriginMargin = 100.0f;
// Without a preview the aim looks this far ahead.
constexpr float kAimFallbackDistance = 500.0f;
// The look-ahead filter: a sample every 0.02 s, samples within 14 units of the median, and at
// least 80 % of the window kept; a failed window holds the smoothing for 0.1 s.
constexpr float kSampleInterval = 0.02f;
constexpr float kSampleTolerance = 14.0f;
constexpr float kSampleMinFraction = 0.8f;
constexpr float kSampleHoldSeconds = 0.1f;
// The smoothing speeds up over 2 s of steady samples and at full distance gaps of 400 units.
constexpr float kStableSecondsMax = 2.0f;
constexpr float kSmoothingRate = 5.0f;
constexpr float kSmoothingGap = 400.0f;
// Kinds of RequestActorFocus.
constexpr std::int32_t kFocusKill = 1;
// Each kill outranks a hit of the same object by this much.
constexpr std::int32_t kKillPriorityBonus = 10;
// A new enemy unit is framed from its third update, so a hand-over does not jerk the view.
constexpr std::int32_t kEnemyFocusDelaySteps = 2;

fpRect Grown(const fpRect& r, float dx, float dy)
{
    return {r.x - dx, r.y - dy, r.width + 2.0f * dx, r.height + 2.0f * dy};
}

fpRect Joined(const fpRect& a, const fpRect& b)
{
    const float left = std::min(a.x, b.x);
    const float top = std::min(a.y, b.y);
    return {left, top, std::max(a.Right(), b.Right()) - left, std::max(a.Bottom(), b.Bottom()) - top};
}

fpRect Joined(const fpRect& r, const fpVector2& p)
{
    return Joined(r, fpRect(p.x, p.y, 0.0f, 0.0f));
}

bool Inside(const fpRect& inner, const fpRect& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.Right() <= outer.Right() &&
           inner.Bottom() <= outer.Bottom();
}

fpVector2 CentreOf(const fpRect& r)
{
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

// The view's start along one axis: centred on the focus, then moved so the primary area shows;
// a primary area larger than the view is centred instead.
float PlaceView(float focusStart, float focusSize, float primaryStart, float primarySize, float viewSize)
{
    if (primarySize > viewSize)
        return primaryStart + (primarySize - viewSize) * 0.5f;
    const float start = focusStart + (focusSize - viewSize) * 0.5f;
    if (primaryStart < start)
        return primaryStart;
    if (primaryStart + primarySize > start + viewSize)
        return primaryStart + primarySize - viewSize;
    return start;
}

bool IsRoaming(const World& world)
{
    return world.gameSession != nullptr && world.gameSession->GetGameState() == GameState::Roaming;
}

// How far the camera looks above a unit's centre (y grows downwards), the roaming value in
// roaming mode.
float HeightOffset(const World& world)
{
    const Constants* constants = TableOf<Constants>().Find("default");
    if (constants == nullptr)
        return 0.0f;
    return IsRoaming(world) ? constants->CameraHeightOffsetRoaming : constants->CameraHeightOffset;
}

} // namespace

fpVector2 TacticsCamera::GetActorFocusPoint(const Actor& unit) const
{
    return CentreOf(unit.GetBounds()) - fpVector2(0.0f, HeightOffset(*world));
}

void TacticsCamera::RequestActorFocus(const GameObject& object, std::int32_t kind)
{
    const GameObjectDefinition& definition = object.GetDefinition();
    if (definition.FocusCameraOnHitPriority <= 0 || FindPendingVictoryStep(world->sequenceQueue) != nullptr)
        return;
    // The steps are posted through the battle's sequence member; without a battle nothing is framed.
    if (simulator == nullptr)
        return;
    const SequenceQueue& queue = world->sequenceQueue;
    const bool kill = kind == kFocusKill;
    const std::int32_t priority = definition.FocusCameraOnHitPriority + (kill ? kKillPriorityBonus : 0);
    const fpRect bounds = object.GetBounds();
    const auto startKillSlowMotion = [&] { StartTimeSlow(definition.DeathBulletTime, definition.BonusBulletTime); };

    if (kill && definition.KillBanner != "") {
        // The victory takes the camera: the hit and the shot being framed give way.
        if (Sequence* hurt = FindActiveHurtStep(queue))
            hurt->done = true;
        if (Sequence* shot = FindUnfinishedStep(queue, "projectile"))
            shot->done = true;
        simulator->GetSequenceSimulator().PostVictory(CentreOf(bounds), definition.KillMusic.str(),
                                                      definition.KillBanner.str(), definition.KillBannerHeader.str(),
                                                      definition.KillBannerText.str(), std::string());
        startKillSlowMotion();
        return;
    }

    SequenceHurt* hurt = FindActiveHurtStep(queue);
    if (hurt == nullptr)
        hurt = simulator->GetSequenceSimulator().PostHurt();
    else if (priority < hurt->priority)
        return;
    const Constants& constants = Constants::GetDefault();
    hurt->focusBox = Grown(bounds, kHurtMargin, kHurtMargin);
    hurt->viewBox = hurt->focusBox;
    hurt->priority = priority;
    hurt->timeLeft = kill ? constants.CameraLingerTimeKill : constants.CameraLingerTimeHurt;
    if (kill)
        startKillSlowMotion();

    if (SequenceProjectile* shot = FindActiveProjectileStep(queue)) {
        shot->impact = true;
        if (!shot->target.IsValid())
            hurt->viewBox = shot->viewBox;
    }
}

void TacticsCamera::UpdateFocus(float dt)
{
    World& w = *world;
    Actor* unit = w.GetActiveActor();
    if (unit == nullptr)
        return;
    BattleCameraState& state = w.cameraState;
    const bool player = unit->faction == w.playerFactionName.c_str();
    if (!player) {
        if (unit->id.value != lastEnemyId) {
            lastEnemyId = unit->id.value;
            enemyFocusDelay = 0;
        }
        if (enemyFocusDelay < kEnemyFocusDelaySteps) {
            ++enemyFocusDelay;
            return;
        }
    } else {
        lastEnemyId = 0;
    }

    w.camera.tracking = true;
    const fpRect unitBounds = unit->GetBounds();
    fpRect primary = unitBounds;
    fpRect focus = unitBounds;
    const bool aiming = unit->aimFlag;

    // The cursor's tile while the player picks where to go.
    const TacticsCursorState& cursor = w.tacticsCursor;
    if (player && !unit->locomotion.HasPath() && !unit->locomotion.IsMoving() && !aiming && cursor.active) {
        if (cursor.tile != lastCursorTile) {
            lastCursorTile = cursor.tile;
            state.followFactor *= Constants::GetDefault().TileChangeSpeedMultiplier;
        }
        const fpVector2 anchor(static_cast<float>(cursor.tile.x) * kTileWidthUnits + kTileWidthUnits / 2.0f,
                               static_cast<float>(cursor.tile.y) * kTileHeightUnits + kTileHeightUnits);
        const fpVector2 shift = anchor - unit->GetPosition();
        const fpRect cursorRect(unitBounds.x + shift.x, unitBounds.y + shift.y, unitBounds.width, unitBounds.height);
        primary = cursorRect;
        focus = Joined(cursorRect, CentreOf(Joined(unitBounds, cursorRect)));
    }

    const SequenceQueue& queue = w.sequenceQueue;
    const SequenceHurt* hurt = FindActiveHurtStep(queue);
    if (hurt != nullptr) {
        primary = hurt->focusBox;
        focus = hurt->viewBox;
    }

    SequenceProjectile* shot = FindActiveProjectileStep(queue);
    if (shot != nullptr) {
        StartTimeSlow(static_cast<BulletTimeMode>(shot->timeSlow), 0.0f);
        shot->timeSlow = 0;
        if (w.registry.Find(shot->projectile) != nullptr && !shot->impact && hurt == nullptr)
            primary = shot->focusBox;
        if (shot->target.IsValid()) {
            if (const Entity* target = w.registry.Find(shot->target))
                shot->focusBox = Grown(target->GetBounds(), kShotTargetMargin, kShotTargetMargin);
            if (hurt == nullptr)
                primary = shot->focusBox;
            focus = Joined(focus, shot->pathBox);
        } else if (hurt == nullptr && !shot->impact) {
            primary = shot->focusBox;
            const bool nearOrigin = Inside(shot->pathBox, Grown(shot->viewBox, kShotOriginMargin, kShotOriginMargin));
            focus = Joined(focus, nearOrigin ? shot->viewBox : shot->pathBox);
        }
        if (w.timeSlowEndTime > stepTime || shot->locked) {
            focus = primary;
            shot->locked = true;
        }
    }

    if (hurt == nullptr && shot == nullptr && aiming) {
        const float angle = unit->GetFacingAimAngle(unit->aimAngle);
        const fpVector2 direction = fpVector2::FromAngle(angle);
        if (player) {
            const fpVector2 focusPoint = GetActorFocusPoint(*unit);
            fpVector2 aimPoint;
            if (stableFocus && simulator != nullptr) {
                aimPoint = simulator->GetProjectileSimulator().PredictImpactPoint(*unit, unit->aimAngle);
            } else if (simulator == nullptr ||
                       !simulator->GetTacticsController().GetAim().GetPreviewImpactPoint(*unit, aimPoint)) {
                aimPoint = focusPoint + direction * kAimFallbackDistance;
            }
            if (state.sampleTimer <= 0.0f) {
                const float sample = (aimPoint - focusPoint).Length() + focusDistanceBias;
                if (state.resetSamples) {
                    state.resetSamples = false;
                    state.filteredDistance = sample;
                    state.smoothedDistance = sample;
                    focusSamples.Clear();
                }
                focusSamples.Add(sample);
                state.sampleTimer += kSampleInterval;
            } else {
                state.sampleTimer -= dt;
            }
            float mean = 0.0f;
            if (focusSamples.GetRobustMean(kSampleTolerance, kSampleMinFraction, mean)) {
                state.filteredDistance = mean;
            } else {
                state.stableTime = 0.0f;
                state.sampleHold = kSampleHoldSeconds;
            }
            if (state.sampleHold > 0.0f) {
                state.sampleHold -= dt;
            } else {
                state.stableTime = std::min(state.stableTime + dt, kStableSecondsMax);
                const float diff = state.filteredDistance - state.smoothedDistance;
                const float gap = std::clamp(std::fabs(diff) / kSmoothingGap, 0.0f, 1.0f);
                state.smoothedDistance +=
                    diff * (state.stableTime * kSmoothingRate * dt) * EvaluateEasing(EasingType::SmoothStep, gap);
            }
            // From the muzzle (the aim pose's offset, raised by the pivot) along the aim.
            focus = Joined(focus, unit->GetMuzzlePosition() + direction * state.smoothedDistance);
        } else {
            const WeaponDefinition* weapon = unit->GetWeaponDefinition();
            // A charging weapon shows its target only once the charge is on.
            const bool waitsForCharge = weapon != nullptr && weapon->Charge && !unit->charging;
            if (!waitsForCharge) {
                if (const Entity* target = w.registry.Find(unit->aiOrder.targetId))
                    focus = Joined(focus, target->GetCenter());
            }
        }
    }

    // Staging steps other than boarding own the view unless the unit aims or a shot flies.
    if (!aiming && shot == nullptr) {
        const Sequence* first = FindFirstUnfinishedStep(queue);
        if (first != nullptr && first->key != "board")
            return;
    }

    state.focusRect = focus;
    focus = Grown(focus, focusEdgeMargin.x, focusEdgeMargin.y);
    primary = Grown(primary, focusEdgeMargin.x, focusEdgeMargin.y);
    const fpRect& viewport = w.camera.viewport;
    if (!(viewport.width > 0.0f && viewport.height > 0.0f))
        return;
    // An empty focus allows any zoom; the limits then decide.
    const auto fit = [](float view, float size) {
        return size > 0.0f ? view / size : std::numeric_limits<float>::infinity();
    };
    float zoom = std::min(fit(viewport.width, focus.width), fit(viewport.height, focus.height));
    // Unusable limits (not read yet, or min above max) would make the view collapse or explode.
    if (autoZoomLimits.x > 0.0f && autoZoomLimits.y >= autoZoomLimits.x)
        zoom = std::clamp(zoom, autoZoomLimits.x, autoZoomLimits.y);
    if (!std::isfinite(zoom) || zoom <= 0.0f)
        return;
    const float viewWidth = viewport.width / zoom;
    const float viewHeight = viewport.height / zoom;
    const float viewX = PlaceView(focus.x, focus.width, primary.x, primary.width, viewWidth);
    const float viewY = PlaceView(focus.y, focus.height, primary.y, primary.height, viewHeight);
    // Raised as the focus point is, so following a lone unit and snapping to it agree.
    state.lookTarget = fpVector2(viewX + viewWidth * 0.5f, viewY + viewHeight * 0.5f - HeightOffset(w));
    w.camera.zoom = zoom;
}

} // namespace qrn
