/*
 * Advances the battle camera step by step: Update runs slow motion, shake, recoil and sequence
 * flights, then moves the look point by the automatic follow or limits a view the user steers, and
 * writes the result to the World's camera. HandleInput changes the zoom target, notes skip
 * requests and passes panning to the controller. Both work on shared state: userControl decides
 * who steers, lookTarget is where the follow heads, lookPoint is where the view stands, and zoom
 * is the target that the shown scale eases towards. Slow motion is timed against stepTime, the
 * frame time of the latest Update.
 */
#include "Game/Presentation/Camera/TacticsCamera.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Battle/BattleMenus.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/CameraMovePlayer.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequencePorts.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSteps.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/WorldSequencePort.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Physics/FrameTime.h"
#include "Game/Presentation/Camera/BattleCameraOwner.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"
#include "Game/World/World.h"

namespace qrn {
namespace {

// Below this the look point counts as arrived: the follow factor decays instead of rising.
constexpr float kFollowNearUnits = 10.0f;
// At these rates the follow factor takes a third of a second to rise from 0 to 1 and a sixth to
// fall back, so a follow starts softly.
constexpr float kFollowRisePerSecond = 3.0f;
constexpr float kFollowFallPerSecond = 6.0f;
// Per second, the slow motion's blend rises and falls by these.
constexpr float kTimeSlowBlendRise = 5.0f;
constexpr float kTimeSlowBlendFall = 7.0f;
// A time scale at or below this would make the real-time step of the player's camera unbounded.
constexpr float kSmallestTimeScale = 0.001f;
// The scale eases towards the zoom with 1 - this^dt each step.
constexpr float kScaleEaseBase = 0.0001f;
// The docking view sits this far up and left of the player's ship anchor.
const fpVector2 kDockingViewOffset(200.0f, 100.0f);

// Moves the flights of "Battle staging" on the camera's look point and zoom.
class LookPointPort final : public CameraControllerPort
{
public:
    explicit LookPointPort(World& world) : world_(&world) {}
    fpVector2 GetPosition() const override { return world_->cameraState.lookPoint; }
    // A flight starts from what the view shows now, not from where the zoom is heading.
    float GetZoom() const override { return world_->camera.scale; }
    float GetStandingZoom() const override { return world_->cameraState.defaultZoom; }
    void SetView(const fpVector2& position, float zoom) override
    {
        // The shown scale is left alone and eases after this zoom at the end of Update. lookTarget
        // also keeps its value, so the follow has somewhere to head once the hold steps are over.
        world_->cameraState.lookPoint = position;
        world_->camera.zoom = zoom;
    }

private:
    World* world_;
};

// Draws from the global generator when there is one, so calling this more or less often shifts the
// numbers its other users get. The static fallback keeps its state between calls.
float Uniform()
{
    if (Random* random = GetGlobalRandom())
        return random->NextFloat();
    static Random fallback;
    return fallback.NextFloat();
}

// The easing arrives as a plain integer from the camera state. A value outside the enum gives
// strength 0, so such a shake or recoil moves nothing while its time still runs down.
float EvaluateEnvelope(std::int32_t easing, float t)
{
    const auto type = static_cast<EasingType>(easing);
    return IsDeclared(type) ? EvaluateEasing(type, t) : 0.0f;
}

// Counts a shake's or recoil's time down; while it runs, k is its strength by the easing. Once
// it has run out both times are 0 and it is over.
bool CountDownEnvelope(float& remaining, float& duration, std::int32_t easing, float dt, float& k)
{
    remaining -= dt;
    if (remaining <= 0.0f) {
        remaining = 0.0f;
        duration = 0.0f;
        return false;
    }
    // The fraction falls from 1 towards 0: with a duration of 0.5 and 0.3 left, a step of 0.1
    // evaluates the easing at 0.8. The early return above keeps a finished envelope from dividing
    // by its cleared duration.
    k = EvaluateEnvelope(easing, remaining / duration);
    return true;
}

fpVector2 UnitVector(const fpVector2& v)
{
    const float length = v.Length();
    return length > 0.0f ? v / length : fpVector2(0.0f, 0.0f);
}

bool IsZero(const fpRect& r)
{
    // Exact comparison is enough, because the rectangles tested here are either still at their
    // zero default or came from ComputeContentRect, which returns zero for a layer without tiles.
    return r.x == 0.0f && r.y == 0.0f && r.width == 0.0f && r.height == 0.0f;
}

// Neither rectangle may be the zero one that stands for no content: it would count as a point at
// the origin and stretch the result there. ClampUserView skips those first.
fpRect Union(const fpRect& a, const fpRect& b)
{
    const float left = std::min(a.x, b.x);
    const float top = std::min(a.y, b.y);
    const float right = std::max(a.x + a.width, b.x + b.width);
    const float bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

// The bounding box of the layer's cells that show a tile, in the map's own frame.
fpRect ComputeContentRect(const TileMapLayer& layer)
{
    // The minimums start past the far edge and the maximums at -1, so the first tile found sets
    // all four, and a maximum still at -1 means no tile was found. Both ends are inclusive, hence
    // the + 1 below: columns 2 to 4 are 3 tiles wide.
    std::int32_t minX = layer.Width, minY = layer.Height, maxX = -1, maxY = -1;
    for (std::int32_t row = 0; row < layer.Height; ++row)
        for (std::int32_t column = 0; column < layer.Width; ++column) {
            if ((layer.GetCell(column, row) & cell::kTileIndexMask) == 0)
                continue;
            minX = std::min(minX, column);
            minY = std::min(minY, row);
            maxX = std::max(maxX, column);
            maxY = std::max(maxY, row);
        }
    if (maxX < 0)
        return {};
    return {minX * kTileWidthUnits, minY * kTileHeightUnits, (maxX - minX + 1) * kTileWidthUnits,
            (maxY - minY + 1) * kTileHeightUnits};
}

// Moves the value back towards [low, high] by at most maxStep, by ceil(distance × perUnit) when
// that is less.
float PushBack(float value, float low, float high, float maxStep, float perUnit)
{
    // The ceil keeps the last stretch from crawling: 10 units short with perUnit 0.05 gives 0.5,
    // rounded up to 1, if maxStep allows it. The outer min stops the value at the limit instead of
    // beyond it.
    if (value < low)
        return std::min(low, value + std::min(maxStep, std::ceil((low - value) * perUnit)));
    if (value > high)
        return std::max(high, value - std::min(maxStep, std::ceil((value - high) * perUnit)));
    return value;
}

} // namespace

TacticsCamera::TacticsCamera(World& owner, Simulator* battle)
    : simulator(battle), world(&owner), cameraOwner(std::make_unique<BattleCameraOwner>(owner))
{
    // The controller keeps working through the owner, so the owner has to outlive it. Members are
    // destroyed in reverse order of declaration, so cameraOwner must stay declared before
    // controller.
    controller = std::make_unique<CameraController>(*cameraOwner);
    const float defaultZoom = MenuDefaultZoom();
    // The settings hold limits relative to the default zoom: 0.5 to 2 with a default of 1.5
    // becomes 0.75 to 3. Without settings both limits are 0, which HandleZoom and UpdateFocus
    // treat as unusable.
    manualZoomLimits = GetSettingVector2("Camera.MinMaxManualZoom") * defaultZoom;
    autoZoomLimits = GetSettingVector2("Camera.MinMaxAutoZoom") * defaultZoom;
    focusEdgeMargin = GetSettingVector2("Camera.FocusEdgeMargin");
    std::int32_t samples = 1;
    if (const SettingsHandler* settings = SettingsHandler::GetInstance()) {
        focusDistanceBias = settings->GetFloat("Camera.FocusDistanceBias");
        panSpeed = settings->GetFloat("TacticsCamera.PanSpeed");
        stableFocus = settings->GetBool("Camera.StableFocus");
        samples = settings->GetInt("Camera.FocusSamples");
    }
    // An empty window would have nothing to drop when it is full.
    focusSamples = RollingMedian(static_cast<std::size_t>(std::max(samples, 1)));
    controller->panSpeed = panSpeed;
    world->cameraState.defaultZoom = defaultZoom;
    // Zoom and scale start equal, otherwise the battle would open with the view easing in from
    // another scale.
    world->camera.zoom = defaultZoom;
    world->camera.scale = defaultZoom;
    world->camera.UpdateTransform();
}

TacticsCamera::~TacticsCamera() = default;

float TacticsCamera::MenuDefaultZoom() const
{
    const MenuDefinition* menu = TableOf<MenuDefinition>().Find("default");
    return menu != nullptr ? menu->DefaultZoom : 1.0f;
}

fpVector2 TacticsCamera::GetSettingVector2(const char* name)
{
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    return settings != nullptr ? settings->GetVector2(name) : fpVector2(0.0f, 0.0f);
}

float TacticsCamera::GetTimeScale() const
{
    return world->gameSession != nullptr ? world->gameSession->timeScale : 1.0f;
}

float TacticsCamera::RealTimeStep(float dt, float timeScale)
{
    // With dt 0.004 at a time scale of 0.25 the controller gets 0.016.
    return timeScale > kSmallestTimeScale ? dt / timeScale : dt;
}

bool TacticsCamera::IsMoving(const Actor& unit) const
{
    return simulator != nullptr && simulator->GetTacticsController().CheckActorTiles(unit);
}

void TacticsCamera::EndOverrideIfIdle()
{
    // A drag still held, or grace time still left, keeps the override; the automatic camera then
    // takes over without ending it.
    if (!controller->mouseHeld && controller->mouseMoved && controller->graceTimer <= 0.0f)
        controller->EndOverride();
}

void TacticsCamera::ReleaseActorFocus(const Actor& unit)
{
    // Without a simulator there is nothing to ask, so the camera is released for whichever unit is
    // passed.
    if (simulator != nullptr && !simulator->GetTacticsController().CheckActorTiles(unit))
        return;
    ReleaseActorFocus();
}

void TacticsCamera::ReleaseActorFocus()
{
    world->cameraState.userControl = false;
    world->camera.zoom = world->cameraState.defaultZoom;
    EndOverrideIfIdle();
}

void TacticsCamera::SettleZoom()
{
    world->camera.zoom = world->cameraState.defaultZoom;
    EndOverrideIfIdle();
}

void TacticsCamera::SnapToActor(const Actor& unit)
{
    BattleCameraState& state = world->cameraState;
    // Target and look point are set together, so no distance is left to ease over, and the factor
    // at 0 makes the next follow start gently. Zoom and user control stay as they are.
    state.lookTarget = GetActorFocusPoint(unit);
    state.lookPoint = state.lookTarget;
    state.followFactor = 0.0f;
}

// ---- Input ----

bool TacticsCamera::ZoomRefused() const
{
    const GameSession* session = world->gameSession;
    return (session != nullptr && session->mapOpen) || world->inputFreeze >= kFullInputFreeze ||
           FindFirstUnfinishedStep(world->sequenceQueue) != nullptr;
}

bool TacticsCamera::HandleInput(UserInput& input)
{
    const float before = world->camera.zoom;
    HandleZoom(input);
    const bool chanceRunning = world->timeSlowMode == BulletTimeMode::Chance && world->timeSlowEndTime > stepTime;
    // The checks stop at the first hit, so "cancel_or_pause" is consumed only while a chance slow
    // motion runs and neither other key is pressed. The request is kept until UpdateTimeScale acts
    // on it.
    if (chanceRunning &&
        (input.IsPressed("skip") || input.IsPressed("cancel") || input.ConsumePressed("cancel_or_pause")))
        skipRequested = true;
    // Zoom is handled before this test because HandleZoom has to run during a freeze too: that is
    // when it puts a manual zoom back to the default.
    if (world->inputFreeze < kFullInputFreeze) {
        ConfigureController();
        controller->HandlePanInput(input);
        if (controller->mouseControl)
            controller->HandleMouse(input);
    }
    return world->camera.zoom != before;
}

void TacticsCamera::ConfigureController()
{
    const MenuDefinition* menu = TableOf<MenuDefinition>().Find("default");
    if (menu == nullptr)
        return;
    // Worked out again with each unfrozen input pass, so a switch between roaming and tactics
    // changes the drag resistance at once.
    const bool roaming = world->gameSession != nullptr && world->gameSession->GetGameState() == GameState::Roaming;
    controller->dragMode = menu->CameraResistanceTempOffset ? 0 : 1;
    controller->resistanceDecay = menu->CameraResistanceDecrementPerSecond;
    controller->resistance = roaming ? menu->CameraResistanceRoaming : menu->CameraResistanceTactics;
}

void TacticsCamera::HandleZoom(UserInput& input)
{
    Camera2D& camera = world->camera;
    BattleCameraState& state = world->cameraState;
    if (ZoomRefused()) {
        // The flag is cleared with the reset, so the default is written once and a flight or other
        // step that sets the zoom afterwards is not overwritten on each input pass.
        if (manualZoom) {
            manualZoom = false;
            camera.zoom = state.defaultZoom;
        }
        return;
    }
    const MenuDefinition* menu = TableOf<MenuDefinition>().Find("default");
    if (menu == nullptr || !menu->EnableZoom)
        return;
    const fpVector2& limits = manualZoomLimits;
    // Without usable limits a zoom step could reach 0 and the view would collapse.
    if (!(limits.x > 0.0f && limits.y >= limits.x))
        return;
    float delta = 0.0f;
    // The wheel wins over the keys, and zooming in over zooming out. The power makes wheel steps
    // grow with the zoom: one unit adds 0.1 at zoom 1 and 0.8 at zoom 4.
    if (input.wheel != 0.0f) {
        delta = std::pow(camera.zoom, 1.5f) * input.wheel * kWheelZoomFactor;
    } else if (input.ConsumeDown("camera_zoom_in")) {
        delta = kKeyZoomStep;
    } else if (input.ConsumeDown("camera_zoom_out")) {
        delta = -kKeyZoomStep;
    } else if (input.ConsumePressed("camera_zoom_reset")) {
        manualZoom = true;
        state.userControl = true;
        // The key toggles between the widest view and the default. With limits 0.5 to 2 and a
        // default of 1, a press at 1.3 goes to 0.5 and the next one to 1.
        camera.zoom = camera.zoom <= limits.x ? state.defaultZoom : limits.x;
    }
    if (delta != 0.0f) {
        manualZoom = true;
        state.userControl = true;
        camera.zoom = std::clamp(camera.zoom + delta, limits.x, limits.y);
    }
    // Once the automatic camera takes over, or the user is back at the default, the zoom rests.
    if (manualZoom && (!state.userControl || camera.zoom == MenuDefaultZoom())) {
        // The exact comparison above works after a reset because that assigns the default itself.
        // User control is not cleared here, so the view stays where the user put it.
        manualZoom = false;
        camera.zoom = state.defaultZoom;
    }
}

// ---- Slow motion ----

void TacticsCamera::StartTimeSlow(BulletTimeMode kind, float extraSeconds)
{
    if (kind == BulletTimeMode::Disable)
        return;
    const Constants& constants = Constants::GetDefault();
    // The chance is rolled before the cooldown is looked at, so a request that the cooldown
    // refuses has still used up a random number.
    if (kind == BulletTimeMode::Chance && Uniform() > constants.BulletTimeKillshotChance)
        return;
    if (kind != BulletTimeMode::Force && world->timeSlowCooldown > 0.0f)
        return;
    // A forced slow motion ignores a running cooldown but starts it anew, which holds back the
    // unforced ones after it.
    world->timeSlowCooldown = constants.BulletTimeGlobalCooldown;
    // One draw sets both the length and the cue's last argument: with durations from 1 to 3, r =
    // 0.5 gives 2 seconds and 1.0, while a longer slow motion gets a lower value.
    const float r = Uniform();
    float length =
        (constants.BulletTimeDurationMax - constants.BulletTimeDurationMin) * r + constants.BulletTimeDurationMin;
    if (kind == BulletTimeMode::Force)
        length += constants.BulletTimeForcedExtraDuration;
    world->timeSlowEndTime = static_cast<double>(length + extraSeconds) + stepTime;
    world->timeSlowMode = kind;
    if (world->gameSession != nullptr)
        world->PlaySound(mapped_const_string_ref::Intern(kTimeSlowCue), 1.0f, 1.3f - 0.6f * r);
}

void TacticsCamera::UpdateTimeScale(float dt)
{
    GameSession* session = world->gameSession;
    if (session != nullptr)
        session->timeScale = 1.0f;
    // A skip only moves the end time into the past. The blend then falls as after a normal end, so
    // the time scale eases back instead of jumping.
    if (skipRequested) {
        skipRequested = false;
        world->timeSlowEndTime = 0.0;
    }
    if (world->timeSlowEndTime > stepTime) {
        world->timeSlowBlend += kTimeSlowBlendRise * dt;
    } else {
        // The cooldown counts down in this branch alone, so it measures time after the slow
        // motion's end, not from its start.
        world->timeSlowBlend -= kTimeSlowBlendFall * dt;
        if (world->timeSlowCooldown > 0.0f)
            world->timeSlowCooldown -= dt;
    }
    world->timeSlowBlend = std::clamp(world->timeSlowBlend, 0.0f, 1.0f);
    const float blend = world->timeSlowBlend;
    if (blend > 0.0f && session != nullptr) {
        const Constants& constants = Constants::GetDefault();
        const float factor = world->timeSlowMode == BulletTimeMode::Chance ? constants.BulletTimeTimeFactor
                                                                           : constants.BulletTimeForcedTimeFactor;
        // Squaring the blend makes the slowdown set in gently: with a factor of 0.2, a blend of
        // 0.5 gives 0.8 and a full blend gives 0.2. The scale was set to 1 above, so a blend of 0
        // leaves normal speed.
        session->timeScale = (factor - 1.0f) * blend * blend + 1.0f;
    }
}

// ---- The step ----

void TacticsCamera::UpdateContentBounds()
{
    // A rectangle once filled is not computed again here, so tiles changed later count only after
    // ContentRect is zero again. A map without tiles stays at zero and is scanned on the next step
    // too.
    for (const auto& [id, entity] : world->registry.View(EntityType::TileMap)) {
        auto& map = *static_cast<TileMap*>(entity);
        if (IsZero(map.ContentRect) && map.HasActiveLayer())
            map.ContentRect = ComputeContentRect(map.GetActiveLayer());
    }
}

fpVector2 TacticsCamera::UpdateShake(float dt)
{
    BattleCameraState& state = world->cameraState;
    float k = 0.0f;
    if (state.shakeDuration <= 0.0f ||
        !CountDownEnvelope(state.shakeRemaining, state.shakeDuration, state.shakeEasing, dt, k))
        return {};
    // A new direction is drawn each step, so the view jitters on a circle whose radius shrinks or
    // grows with the easing.
    const float angle = Uniform() * 2.0f * 3.14159265f;
    return fpVector2(std::cos(angle), std::sin(angle)) * (state.shakeStrength * k);
}

fpVector2 TacticsCamera::UpdateRecoil(float dt)
{
    BattleCameraState& state = world->cameraState;
    float k = 0.0f;
    if (state.recoilRemaining <= 0.0f ||
        !CountDownEnvelope(state.recoilRemaining, state.recoilDuration, state.recoilEasing, dt, k))
        return {};
    // Unlike the shake, the recoil keeps its direction and only its length follows the easing. A
    // zero vector gives a zero offset, as UnitVector does not divide by a length of 0.
    return UnitVector(state.recoilVector) * (state.recoilVector.Length() * k);
}

void TacticsCamera::UpdateInputFreeze()
{
    const std::int32_t request = GetCinematicLevel(world->sequenceQueue);
    // Only a changed level starts the countdown. Setting it on each step would hold it at its full
    // value for as long as a cinematic lasts.
    if (request != world->cameraInputFreeze) {
        world->cameraInputFreeze = request;
        world->inputFreezeCountdown = kInputFreezeSettleSteps;
    }
}

bool TacticsCamera::UpdateFlight(float dt)
{
    Sequence* front = FindFirstUnfinishedStep(world->sequenceQueue);
    CameraMove* move = front != nullptr ? front->GetCameraMove() : nullptr;
    if (move == nullptr)
        return false;
    // Before its first step a flight takes the view from the user and rests the zoom, so that no
    // manual pan or override carries into it.
    if (!move->started) {
        world->cameraState.userControl = false;
        world->camera.zoom = world->cameraState.defaultZoom;
        EndOverrideIfIdle();
    }
    WorldSequencePort sequences(*world);
    LookPointPort view(*world);
    PlayCameraMove(sequences, view, dt);
    // Set again on each step of the flight, so the hold in Follow is counted from the last one.
    holdSteps = kFlightHoldSteps;
    return true;
}

void TacticsCamera::UpdateEnemyBanner(bool shown, float dt)
{
    BattleMenus* menus = simulator != nullptr ? &simulator->GetTacticsController().GetStandIns().menus : nullptr;
    // The time grows with each step the banner is wanted, and a wait of up to kEnemyBannerDelay
    // shows nothing, so short moves pass without a flicker. After that ShowBanner is called on
    // each step.
    if (shown) {
        enemyBannerTime += dt;
        if (enemyBannerTime > kEnemyBannerDelay && menus != nullptr)
            menus->ShowBanner(kEnemyBanner, Localize(kEnemyBanner), std::string());
        return;
    }
    // A time of 0 means no wait was under way, so HideBanner is called once per wait, even when
    // the wait ended before the banner came up.
    if (enemyBannerTime == 0.0f)
        return;
    enemyBannerTime = 0.0f;
    if (menus != nullptr)
        menus->HideBanner(kEnemyBanner);
}

void TacticsCamera::Follow(float dt)
{
    BattleCameraState& state = world->cameraState;
    const GameSession* session = world->gameSession;
    const bool roaming = session != nullptr && session->GetGameState() == GameState::Roaming;
    const bool bar = world->encounter != nullptr && world->encounter->MissionType == MissionType::Bar;
    const Entity* player = world->registry.Find(world->playerShipId);
    bool enemyMoving = false;
    // A bar encounter skips this view even while docking and follows the active unit instead.
    if (world->encounterPhase == EncounterState::Docking && !bar) {
        if (player != nullptr && player->type == EntityType::TileMap) {
            const iVector2 anchor = static_cast<const TileMap*>(player)->GetOriginTile();
            const fpVector2 centre(anchor.x * kTileWidthUnits + kTileWidthUnits / 2,
                                   anchor.y * kTileHeightUnits + kTileHeightUnits / 2);
            // The docking ship's way in, seen from the player's ship.
            for (const auto& [id, entity] : world->registry.View(EntityType::TileMap)) {
                if (entity == player)
                    continue;
                const TileMap& map = *static_cast<const TileMap*>(entity);
                const fpVector2 point = centre + (map.GetPosition() - map.ReferencePosition) - kDockingViewOffset;
                // Target and look point are both set, so the view is tied to the ship's offset
                // without easing. If several other maps exist, the last one visited decides.
                state.lookTarget = point;
                state.lookPoint = point;
            }
        }
    } else if (Actor* unit = world->GetActiveActor()) {
        const bool playerUnit = unit->faction == world->playerFactionName.c_str();
        // An enemy unit that fails this check leaves the look target untouched, so the view stays
        // where it was while the banner's time runs.
        if (playerUnit || IsMoving(*unit)) {
            if (roaming) {
                state.lookTarget = GetActorFocusPoint(*unit);
                world->camera.zoom = state.defaultZoom;
            } else {
                UpdateFocus(dt);
            }
        } else {
            enemyMoving = true;
        }
    }
    UpdateEnemyBanner(enemyMoving, dt);

    // This comes after the unit's branch so that an evacuation past its first state overrides the
    // target chosen there; the zoom from that branch remains.
    if (const auto* evac = dynamic_cast<const SequenceEvac*>(FindFirstUnfinishedStep(world->sequenceQueue));
        evac != nullptr && static_cast<std::int32_t>(evac->state) > 0)
        state.lookTarget = evac->focus;

    // The target is already up to date here; only the easing waits, so the view rests briefly
    // where a flight left it.
    if (holdSteps >= 1) {
        --holdSteps;
        return;
    }
    const fpVector2 d = state.lookTarget - state.lookPoint;
    if (d.Length() < kFollowNearUnits)
        state.followFactor -= kFollowFallPerSecond * dt;
    else
        state.followFactor += kFollowRisePerSecond * dt;
    state.followFactor = std::clamp(state.followFactor, 0.0f, 1.0f);
    const Constants& constants = Constants::GetDefault();
    const float damping = roaming ? constants.CameraDampingRoaming : constants.CameraDamping;
    // The power makes the easing independent of the step length: for a fixed target and factor,
    // two half steps cover as much as one whole. With a damping of 0.01, a factor of 0.5 and dt
    // 0.1, about 18 % of the distance is covered.
    state.lookPoint = state.lookPoint + d * (state.followFactor * (1.0f - std::pow(damping, dt)));
}

void TacticsCamera::ClampUserView(float dt)
{
    if (world->gameSession != nullptr && world->gameSession->mapOpen)
        return;
    bool any = false;
    fpRect content;
    for (const auto& [id, entity] : world->registry.View(EntityType::TileMap)) {
        const TileMap& map = *static_cast<const TileMap*>(entity);
        // Maps without content are left out, and if none has any the view stays unlimited, as
        // there is nothing to measure from.
        if (IsZero(map.ContentRect))
            continue;
        const fpVector2 at = map.GetPosition();
        const fpRect placed{map.ContentRect.x + at.x, map.ContentRect.y + at.y, map.ContentRect.width,
                            map.ContentRect.height};
        content = any ? Union(content, placed) : placed;
        any = true;
    }
    if (!any)
        return;
    const float w = world->camera.viewport.width;
    const float h = world->camera.viewport.height;
    fpVector2& look = world->cameraState.lookPoint;
    const auto clampInto = [&](float growX, float growY) {
        look.x = std::clamp(look.x, content.x - growX, content.x + content.width + growX);
        look.y = std::clamp(look.y, content.y - growY, content.y + content.height + growY);
    };
    // A held drag gets hard limits but no drift, which would pull the view away under the user's
    // hand.
    if (controller->mouseHeld) {
        clampInto(w / 2.1f + h / 2.0f, h / 2.1f + h / 2.0f);
        return;
    }
    // Two bounds work together: with a view 1000 wide the look point can go at most 1150 beyond
    // the content, and past about 476 it drifts back.
    clampInto(1.15f * w, 1.15f * h);
    // Past half a view beyond the content the view drifts back by itself.
    const float driftScale = h / 1.9f;
    if (driftScale <= 0.0f)
        return;
    // The drift's speed grows with the distance past the margin and reaches the full pan speed at
    // driftScale; further out maxStep caps it.
    const float maxStep = panSpeed * dt;
    const float perUnit = dt * panSpeed / driftScale;
    const float marginX = w / 2.1f;
    const float marginY = h / 2.1f;
    look.x = PushBack(look.x, content.x - marginX, content.x + content.width + marginX, maxStep, perUnit);
    look.y = PushBack(look.y, content.y - marginY, content.y + content.height + marginY, maxStep, perUnit);
}

void TacticsCamera::UpdateStepTimer(float dt)
{
    const SequenceQueue& queue = world->sequenceQueue;
    const auto front = std::find_if(queue.begin(), queue.end(), [](const auto& step) { return !step->done; });
    const bool timed = front != queue.end() && ((*front)->key == "actorEffect" || (*front)->key == "teleport");
    if (!timed) {
        timedStep_.reset();
        stepTimer_ = 0.0f;
        return;
    }
    // The step on which a timed step is first seen counts as 0, and dt is added from the next one
    // on. Two timed steps in a row are told apart by object, not by key, so the second starts
    // over.
    if (timedStep_.lock() != *front) {
        timedStep_ = *front;
        stepTimer_ = 0.0f;
        return;
    }
    stepTimer_ += dt;
}

void TacticsCamera::Update(const FrameTime& frame)
{
    const float dt = frame.dt;
    // Set before UpdateTimeScale, which compares the slow motion's end with it. HandleInput and
    // StartTimeSlow use the same value until the next Update.
    stepTime = frame.time;
    UpdateContentBounds();
    UpdateTimeScale(dt);
    // Needs the time scale of this step, so it must follow UpdateTimeScale; otherwise panning
    // would change speed for a moment whenever the slow motion's blend moves.
    controller->Update(RealTimeStep(dt, GetTimeScale()));
    const fpVector2 shake = UpdateShake(dt);
    const fpVector2 recoil = UpdateRecoil(dt);
    UpdateInputFreeze();
    if (!UpdateFlight(dt)) {
        if (!world->cameraState.userControl)
            Follow(dt);
        else
            ClampUserView(dt);
    }
    // Runs after the flight and the follow, so a step that finished in this Update no longer
    // counts as the first one.
    UpdateStepTimer(dt);

    Camera2D& camera = world->camera;
    const BattleCameraState& state = world->cameraState;
    // The offsets are added to the camera's position and not to the look point, so they leave no
    // trace once they end and the follow does not try to correct them.
    camera.position = state.lookPoint + shake + recoil + state.viewOffset;
    camera.UpdateTransform();
    // At dt 0.1 this covers about 60 % of the gap to the zoom. The transform has to be rebuilt
    // afterwards, or it would still hold the old scale.
    camera.scale = camera.scale + (camera.zoom - camera.scale) * (1.0f - std::pow(kScaleEaseBase, dt));
    camera.UpdateTransform();
}

} // namespace qrn
