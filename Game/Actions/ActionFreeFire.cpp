/*
 * Aims a weapon and fires it as single shots or bursts, with a variant that takes its weapon and
 * damage from stored charges. HandleInput gathers the player's stick, nudge and pan values for the
 * next UpdateSelected, while Confirm supplies the AI's angle. Both routes end with fireTimer at
 * zero, which UpdateSelected reads as a request to shoot once the aim pose is reached. The first
 * shot leaves there; UpdatePerform fires the rest of the burst and decides whether the action
 * stays selected. Much of the state sits on the unit, so OnSelected resets it and OnDeselected
 * clears it.
 */
#include "Game/Actions/ActionFreeFire.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Core/Noise.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Actions/FireActionPort.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// The input hold a shot leaves on the World, seconds.
constexpr float kShotActionHoldSeconds = 0.5f;
// A stick shorter than this counts as released.
constexpr float kStickDeadZone = 0.1f;
// A shallow turn of the stick to the other side turns the unit only with this much sideways push.
constexpr float kShallowTurnRadians = 1.0707964f;
constexpr float kShallowTurnPush = 0.25f;
// Stick steering: below kStickNearRadians the speed grows with the square of the distance.
constexpr float kStickNearRadians = 0.3f;
constexpr float kStickNearGain = 1.5f;
constexpr float kStickFarGain = 2.2f;
constexpr float kStickMaxRadiansPerSecond = 6.0f;
constexpr float kStickAimTimerSeconds = 0.5f;
// Key steering: the hold time ramps the speed up.
constexpr float kKeyHoldMaxSeconds = 0.5f;
constexpr float kKeyHoldRampSeconds = 0.13f;
// Hold time drains three times as fast as it builds, so a full 0.5 s is gone after about 0.17 s.
constexpr float kKeyReleaseRate = 3.0f;
// Added to the port's sensitivity, so the keys still steer when that setting is 0.
constexpr float kKeySensitivityBase = 0.4f;
constexpr float kAnalogueNudgeGain = 1.5f;
// The aim offset decays by this factor per second.
constexpr float kAimOffsetDecayPerSecond = 1e-7f;
// The AI's aim counts as settled within this angle; it holds at least this long before firing.
constexpr float kAimSettledRadians = 1e-5f;
constexpr float kMinAiHoldSeconds = 0.01f;
// The aim marker is grabbed within this many world units times the unit's marker scale.
constexpr float kMarkerGrabUnits = 65.0f;
// Dragging the aim point this close to the view's edge pans the camera.
constexpr float kEdgeSafeUnits = 100.0f;
constexpr float kEdgePanUnitsPerSecond = 1000.0f;
// The random jitter of a symmetric burst and the first shot of later walk groups.
constexpr float kJitterBase = 0.9f;
constexpr float kJitterRange = 0.2f;
constexpr float kWalkRestartRadians = 0.01f;

// A step without a world counts as not the player's, so HandleInput may use step.world once this
// test has passed.
bool IsPlayerUnit(const ActionStep& step)
{
    return step.world != nullptr && step.unit->faction == step.world->playerFactionName.c_str();
}

// A direction of exactly 0 counts as facing right.
float Facing(const Actor& unit)
{
    return unit.direction.x < 0.0f ? -1.0f : 1.0f;
}

// The value kept beside the facing goes back to 0 on every facing change.
void SetFacing(Actor& unit, float facing)
{
    unit.direction = {facing, 0.0f};
}

float ClampAim(float angle)
{
    return std::clamp(angle, -ActionFreeFire::kMaxAimAngle, ActionFreeFire::kMaxAimAngle);
}

// Puts the aim point the fixed distance along the facing-corrected aim.
void PlaceAimPoint(Actor& unit)
{
    // Y grows downward, so subtracting pivotHeight measures the distance from a point above the
    // unit's position.
    const float angle = unit.GetFacingAimAngle(unit.steeredAimAngle);
    const fpVector2 position = unit.GetPosition();
    unit.aimPoint = {position.x + std::cos(angle) * ActionFreeFire::kAimPointUnits,
                     position.y - unit.aimTable.pivotHeight + std::sin(angle) * ActionFreeFire::kAimPointUnits};
}

} // namespace

FireActionPort::~FireActionPort() = default;

// The product is formed in 64 bits because a 32-bit one could wrap before the clamp. Factors 2, 3
// and 1 ask for 6 shots, and a zero or negative product still gives one.
std::int32_t GetBurstSize(std::int32_t unitShots, std::int32_t weaponShots, std::int32_t actionShots)
{
    const std::int64_t product = static_cast<std::int64_t>(unitShots) * weaponShots * actionShots;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(product, 1, kMaxBurstShots));
}

// Returns one angle per shot. Slots that no group covers keep shownAngle: 7 shots in 2 groups make
// 3 per group, so the seventh is not spread. With more groups than shots, perGroup is 0 and the
// whole burst stays on shownAngle.
std::vector<float> GenerateBurstAngles(std::int32_t shots, std::int32_t groups, float shownAngle, float lo, float hi,
                                       bool symmetric, Random& random)
{
    std::vector<float> angles(static_cast<std::size_t>(std::max(shots, 0)), shownAngle);
    groups = std::max(groups, 1);
    const std::int32_t perGroup = shots / groups;
    for (std::int32_t g = 0; g < groups; ++g) {
        const std::size_t base = static_cast<std::size_t>(g) * static_cast<std::size_t>(perGroup);
        if (symmetric) {
            // One random bit per group picks the side that opens; the shots then alternate between
            // lo and hi.
            const std::int32_t side = (random.NextUInt() >> 31) != 0 ? 1 : 0;
            // The spread widens pair by pair. With 6 shots half is 3, so the pairs reach 1/3, 2/3
            // and all of the offset. The minimum of 1 avoids dividing by zero for a group of one,
            // and the cap on reach holds the odd last shot of a group of 5 at the full offset.
            const float half = static_cast<float>(std::max(perGroup / 2, 1));
            for (std::int32_t b = 0; b < perGroup; ++b) {
                const float u = random.NextFloat();
                const float s = b % 2 == side ? lo : hi;
                const float reach = std::min(static_cast<float>(b / 2 + 1) / half, 1.0f);
                // The jitter factor runs from 0.9 to 1.1, so a shot at full reach can land up to a
                // tenth beyond lo or hi.
                angles[base + static_cast<std::size_t>(b)] = shownAngle + (kJitterBase + kJitterRange * u) * s * reach;
            }
        } else {
            float angle = shownAngle;
            for (std::int32_t b = 0; b < perGroup; ++b) {
                // Each shot drifts on from the one before it. Later groups start again close to
                // the shown angle, whereas the very first shot already takes a step between lo and
                // hi.
                if (b == 0 && g > 0)
                    angle = shownAngle + random.NextRange(-kWalkRestartRadians, kWalkRestartRadians);
                else
                    angle += random.NextRange(lo, hi);
                angles[base + static_cast<std::size_t>(b)] = angle;
            }
        }
    }
    return angles;
}

ActionFreeFire::ActionFreeFire(std::shared_ptr<const ActionDefinition> definition) : Action(std::move(definition))
{
    // An empty name means the action uses whatever weapon the unit carries.
    weaponName = GetDefinition().Properties.GetString("Weapon", std::string());
}

// The checks stop at the first failure, so their order decides which reason the player reads.
// Without a fire port the adjacent enemy check is skipped.
bool ActionFreeFire::CanPerform(const ActionContext& context)
{
    if (!Action::CanPerform(context))
        return false;
    const Actor& unit = *context.unit;
    const std::string name = weaponName.empty() ? std::string(unit.weapon.c_str()) : weaponName;
    const WeaponDefinition* weapon = name.empty() ? nullptr : TableOf<WeaponDefinition>().Find(name);
    if (weapon == nullptr) {
        reason = Localize("action_disabled_generic_feedback");
        return false;
    }
    if (context.moved && !weapon->MoveAndShoot) {
        reason = Localize("action_disabled_move_and_shoot_feedback");
        return false;
    }
    if (context.fire != nullptr && context.fire->HasAdjacentEnemies(context.tile, unit)) {
        reason = Localize("action_disabled_melee_feedback");
        return false;
    }
    if (unit.HasModifier("blind")) {
        reason = Localize("action_disabled_blinded_feedback");
        return false;
    }
    return true;
}

void ActionFreeFire::OnSelected(ActionStep& step)
{
    Actor& unit = *step.unit;
    poseWait = true;
    poseWaitSeconds = 0.0f;
    // A new selection takes the aim pose from wherever the unit stands: "reaim" leads there only
    // from the pose a shot leaves, which a free shot put down with the action no longer holds.
    refire = false;
    // Infinity means no shot is requested. Adding dt leaves it infinite, so it cannot drift into
    // the request window.
    fireTimer = std::numeric_limits<float>::infinity();
    unit.shotsOfAttack = 0;
    unit.attackProjectiles = 0;
    unit.attackFired = 0;
    unit.attackDamage = 0;
    unit.damageRemainder = 0;
    unit.damageRemainderUsed = 0;
    unit.critRemainder = 0;
    unit.critRemainderUsed = 0;
    unit.shotDropped = false;
    unit.ammo = unit.GetMaxAmmo();
    FireActionPort* port = step.fire;
    if (!weaponName.empty() && port != nullptr)
        port->SetActorWeapon(unit, weaponName);
    unit.poseWait = true;
    unit.aimFlag = true;
    unit.shotCount = 0;
    unit.aimHoldTimer = 0.0f;
    muzzleEffectName = GetDefinition().Properties.GetString("MuzzleEffect", std::string());
    // The state above is reset even without a port; only the preview, sound and aim point depend
    // on one.
    if (port == nullptr)
        return;
    port->ShowPreview(unit);
    const WeaponDefinition* weapon = unit.GetWeaponDefinition();
    // A charging unit is resuming an aim it already took, so the sound is not repeated.
    if (weapon != nullptr && weapon->AimSound != "" && !unit.charging)
        port->PlaySoundAt(unit.GetPosition(), weapon->AimSound.str());
    if (freshSelect && !unit.aimPointPlaced)
        PlaceAimPoint(unit);
}

// Returns true when the pointer was used for aiming or firing. Stick and key input is only stored
// for UpdateSelected and does not change the result.
bool ActionFreeFire::HandleInput(UserInput& input, ActionStep& step)
{
    Actor& unit = *step.unit;
    if (!IsPlayerUnit(step) || step.fire == nullptr)
        return false;
    FireActionPort& port = *step.fire;
    aimNudge = 0.0f;
    stick = {};
    // UpdateSelected clears the nudge and the stick but not edgePan, so this reset is what stops
    // the camera once a drag ends or returns inside the margin.
    edgePan = {};
    if (port.IsDirectAim()) {
        const auto add = [&input](const char* name, float sign, float& axis) {
            if (input.IsNotHeld(name))
                axis += sign * input.GetValue(name);
        };
        add("move_down", 1.0f, stick.y);
        add("move_up", -1.0f, stick.y);
        add("move_right", 1.0f, stick.x);
        add("move_left", -1.0f, stick.x);
    }
    // Stick and keys exclude each other: the keys are read only while the stick is at rest, which
    // is also the case whenever direct aim is off.
    if (std::hypot(stick.x, stick.y) < kStickDeadZone) {
        stick = {};
        if (input.ConsumeDown("move_left"))
            SetFacing(unit, -1.0f);
        if (input.ConsumeDown("move_right"))
            SetFacing(unit, 1.0f);
        const auto nudge = [&input](const char* name) {
            const float value = input.GetValue(name);
            // Partial values are squared for finer control near the centre: 0.5 becomes 0.25 * 1.5
            // = 0.375, while a plain key press gives 1.
            if (value > 0.0f && value < 1.0f && input.IsNotHeld(name))
                return value * value * kAnalogueNudgeGain;
            return input.ConsumeDown(name) ? 1.0f : 0.0f;
        };
        aimNudge += nudge("move_down");
        aimNudge -= nudge("move_up");
    }
    // The keys and stick that steer the aim must not also step the tactics cursor.
    if (stick.x != 0.0f || stick.y != 0.0f || aimNudge != 0.0f)
        step.world->tacticsCursor.keyMoveDelay = kStickAimTimerSeconds;

    const fpVector2 pointer = port.GetPointerWorld(input);
    if (!port.IsMouseAimControl())
        return false;
    const bool mouseAim = port.CanMouseAim(input);
    if (!mouseAim) {
        // Without mouse aim the marker still needs a position, so it goes to the fixed distance
        // along the current aim unless it was placed before.
        if (!unit.aimPointPlaced)
            PlaceAimPoint(unit);
        return false;
    }
    const bool hovering =
        std::hypot(pointer.x - unit.aimPoint.x, pointer.y - unit.aimPoint.y) < kMarkerGrabUnits * unit.aimScale;
    if (input.pointerReleased)
        unit.aimDragging = false;
    const bool click = input.pointerPressed;
    // A press on the marker fires. If the button is still down over the marker on a later call,
    // the next branch starts a drag instead.
    if (hovering && click && !unit.aimDragging) {
        port.TriggerCurrentAction(unit);
        return true;
    }
    if (hovering && !click && input.pointerDown && !unit.aimDragging) {
        // Keeping the grab offset stops the marker from jumping to the pointer when the drag
        // starts.
        unit.aimDragOffset = {pointer.x - unit.aimPoint.x, pointer.y - unit.aimPoint.y};
        unit.aimPointPlaced = true;
        unit.aimDragging = true;
    }
    if (unit.aimDragging) {
        unit.aimPoint = {pointer.x - unit.aimDragOffset.x, pointer.y - unit.aimDragOffset.y};
        const fpRect view = port.GetViewRect();
        const fpRect safe{view.x + kEdgeSafeUnits, view.y + kEdgeSafeUnits, view.width - 2.0f * kEdgeSafeUnits,
                          view.height - 2.0f * kEdgeSafeUnits};
        // The largest distance past any of the four sides; it is negative while the marker lies
        // inside the safe area.
        const float overshoot = std::max({safe.x - unit.aimPoint.x, unit.aimPoint.x - (safe.x + safe.width),
                                          safe.y - unit.aimPoint.y, unit.aimPoint.y - (safe.y + safe.height)});
        if (overshoot > 0.0f) {
            // The pan points from the centre of the safe area to the marker and grows with the
            // overshoot: 50 units past the edge give strength 0.5, which UpdateSelected turns into
            // 500 units per second.
            const fpVector2 centre{safe.x + safe.width / 2.0f, safe.y + safe.height / 2.0f};
            const fpVector2 away{unit.aimPoint.x - centre.x, unit.aimPoint.y - centre.y};
            const float length = std::hypot(away.x, away.y);
            const float strength = std::min(1.0f, overshoot / kEdgeSafeUnits);
            if (length > 0.0f)
                edgePan = {away.x / length * strength, away.y / length * strength};
        }
        port.AimAtPoint(unit);
        return true;
    }
    // A press away from the marker moves it under the pointer and starts a drag with no offset.
    if (click) {
        unit.aimPoint = pointer;
        unit.aimDragOffset = {};
        unit.aimPointPlaced = true;
        unit.aimDragging = true;
        port.AimAtPoint(unit);
        return true;
    }
    return false;
}

// Sets the angle for a shot that needs no steering. A charging unit reuses the angle stored when
// its charge began, not that of its current order. aiAimSet then tells UpdateSelected to start the
// hold once the aim has settled.
void ActionFreeFire::Confirm(ActionStep& step)
{
    Actor& unit = *step.unit;
    const float world = unit.charging ? unit.chargeAngle : unit.aiOrder.aimAngle;
    const auto [angle, facing] = Actor::SplitAimAngle(world, unit);
    unit.steeredAimAngle = angle;
    SetFacing(unit, facing);
    unit.aiAimSet = true;
}

// Opens the request window. While the pose is still awaited the timer keeps running, so a press
// made slightly early still fires if the pose arrives within kFireRequestSeconds.
void ActionFreeFire::Trigger(ActionStep& step)
{
    if (step.unit->aimFlag)
        fireTimer = 0.0f;
}

float ActionFreeFire::GetBurstInterval(const Actor& unit, const WeaponDefinition& weapon) const
{
    const float unitTime = unit.GetActorDefinition().Properties.GetFloat("RapidFireTime", 0.0f);
    const float actionTime = GetDefinition().Properties.GetFloat("RapidFireTime", 0.0f);
    return unitTime + actionTime + weapon.RapidFireTime;
}

void ActionFreeFire::PrepareBurst(const Actor& unit, const WeaponDefinition& weapon, FireActionPort& /*port*/)
{
    shotsLeft = 1;
    burstGroups_ = 1;
    const PropertyMap& properties = GetDefinition().Properties;
    // Leaves the single shot set above, whatever the weapon, unit or action asks for.
    if (properties.GetBool("IgnoreRapidFire", false))
        return;
    if (unit.AppliesDamageBonuses()) {
        const std::int32_t actionShots = properties.GetInt("RapidFireShots", 1);
        shotsLeft = GetBurstSize(unit.GetActorDefinition().Properties.GetInt("RapidFireShots", 1),
                                 weapon.RapidFireShots, actionShots);
        shotInterval = GetBurstInterval(unit, weapon);
        // The action's share of the burst doubles as its group count: a weapon with 3 shots and an
        // action with 2 give 6 shots in 2 groups of 3.
        burstGroups_ = std::max(actionShots, 1);
    } else {
        // Without damage bonuses the count comes from the weapon alone, and burstGroups_ stays 1.
        shotsLeft = GetBurstSize(1, weapon.RapidFireShots, 1);
        shotInterval = weapon.RapidFireTime;
    }
}

void ActionFreeFire::PrepareNextBurstShot(float shownAngle)
{
    if (shotIndex >= shotAngles.size())
        return;
    nextShotAngle = shotAngles[shotIndex];
    sweepSpeed = shotInterval != 0.0f ? (nextShotAngle - shownAngle) / shotInterval : 0.0f;
    ++shotIndex;
}

void ActionFreeFire::Shoot(Actor& unit, FireActionPort& port, ActionStep& step, bool skipAnimation)
{
    // Must follow PrepareBurst, which sets shotsLeft. The opening shot records the full burst size
    // and later ones the shots that remain, counting themselves.
    unit.shotsOfAttack = shotsLeft;
    const DamageInfo damage = GetDamage(step);
    Entity::ID target;
    // Only a unit outside the player's control, with a Fire order, passes on a target; otherwise
    // the ID stays at its default.
    if (!IsPlayerUnit(step) && unit.aiOrder.kind == AIOrderKind::Fire)
        target = unit.aiOrder.targetId;
    port.Fire(unit, damage, target, skipAnimation);
}

void ActionFreeFire::SteerByStick(Actor& unit, float dt)
{
    const auto [front, facing] = Actor::SplitAimAngle(std::atan2(stick.y, stick.x), unit);
    // Averaging the recent angles smooths a shaky stick.
    angleHistory.Push(front);
    float e = angleHistory.GetMean();
    if (facing != Facing(unit)) {
        // The stick points behind the unit. At a shallow angle a firm sideways push turns it, and
        // the history restarts so that angles from the old side don't blend in.
        if (std::fabs(e) < kShallowTurnRadians) {
            if (stick.x * facing > kShallowTurnPush) {
                SetFacing(unit, facing);
                angleHistory.Reset();
                angleHistory.Push(front);
            }
        } else {
            // Near the vertical the unit keeps its facing and the goal is mirrored past the
            // upright: 1.4 becomes about 1.74, which the clamp in UpdateSelected then limits.
            e = e >= 0.0f ? kPi - e : -kPi - e;
        }
    }
    const float d = std::fabs(e - unit.steeredAimAngle);
    // The speed eases out near the goal: 0.15 radians away gives 0.25 * 1.5 = 0.375 radians per
    // second. It steps from just under 1.5 to 2.2 at 0.3 radians and reaches the cap of 6 at about
    // 0.95.
    const float speed = d < kStickNearRadians
                            ? (d / kStickNearRadians) * (d / kStickNearRadians) * kStickNearGain
                            : std::min((d - kStickNearRadians + 1.0f) * (d - kStickNearRadians + 1.0f) * kStickFarGain,
                                       kStickMaxRadiansPerSecond);
    const float length = std::hypot(stick.x, stick.y);
    // Rescales the push beyond the dead zone to 0.2 to 1, so the lightest accepted push still
    // moves the aim. A length of 0.55 gives 0.5 * 0.8 + 0.2 = 0.6.
    const float factor = std::clamp((length - kStickDeadZone) / (1.0f - kStickDeadZone), 0.0f, 1.0f) * 0.8f + 0.2f;
    const float stepRadians = factor * speed * dt;
    // Landing exactly on the goal keeps the aim from swinging back and forth across it.
    if (d <= stepRadians)
        unit.steeredAimAngle = e;
    else
        unit.steeredAimAngle += std::copysign(stepRadians, e - unit.steeredAimAngle);
}

void ActionFreeFire::SteerByKeys(Actor& unit, FireActionPort& port, float dt)
{
    aimSensitivity = port.GetAimSensitivity();
    const float k = aimSensitivity + kKeySensitivityBase;
    // The hold drains gradually after release, so a quick second tap keeps part of the speed
    // already built up.
    if (aimNudge != 0.0f)
        unit.aimInputHold = std::min(unit.aimInputHold + dt, kKeyHoldMaxSeconds);
    else
        unit.aimInputHold = std::max(unit.aimInputHold - kKeyReleaseRate * dt, 0.0f);
    const float hold = unit.aimInputHold;
    // The two curves meet at 1 after 0.13 s: half that time gives 0.25, and the full 0.5 s hold
    // gives 3.
    const float acceleration =
        hold < kKeyHoldRampSeconds
            ? (hold / kKeyHoldRampSeconds) * (hold / kKeyHoldRampSeconds)
            : (hold - kKeyHoldRampSeconds) * 2.0f / (kKeyHoldMaxSeconds - kKeyHoldRampSeconds) + 1.0f;
    unit.steeredAimAngle += aimNudge * k * acceleration * dt;
}

void ActionFreeFire::UpdateSelected(float dt, ActionStep& step)
{
    Actor& unit = *step.unit;
    FireActionPort* port = step.fire;
    if (port == nullptr)
        return;
    const bool player = IsPlayerUnit(step);
    unit.aimFlag = true;
    // The aim icon: shown for the player's own aim once the pose is reached; faded out while the
    // muzzle is clear, and popped when a shot is refused for a blocked muzzle.
    unit.aiming = true;
    unit.aimSuppressed = poseWait || !player;
    unit.aimBlocked = false;
    port->SetAnimationInput(unit, refire ? "reaim" : "aim");
    unit.poseWait = poseWait;
    unit.ammo = unit.GetMaxAmmo();
    fireTimer += dt;

    if (!unit.poseWait && !muzzleEffectName.empty())
        muzzleEffectId = port->PlaceEffect(muzzleEffectId, muzzleEffectName, unit.GetMuzzlePosition());
    // Steering is dropped until the pose is reached, but fireTimer has already advanced, so an
    // early request can lapse here.
    if (poseWait) {
        aimNudge = 0.0f;
        stick = {};
    }

    if (!player) {
        // The AI fires in two steps: once the aim has settled it starts a hold, and when the hold
        // runs out it opens the request window within the same tick. Clearing aiAimSet makes one
        // Confirm start one hold.
        if (unit.aimHoldTimer > 0.0f) {
            unit.aimHoldTimer -= dt;
            if (unit.aimHoldTimer <= 0.0f)
                fireTimer = 0.0f;
        } else if (unit.aiAimSet && std::fabs(unit.steeredAimAngle - unit.aimAngle) <= kAimSettledRadians) {
            unit.aimHoldTimer = std::max(unit.GetActorDefinition().AimHoldDelay, kMinAiHoldSeconds);
            unit.aiAimSet = false;
        }
    } else {
        if (edgePan.x != 0.0f || edgePan.y != 0.0f) {
            const fpVector2 delta{edgePan.x * kEdgePanUnitsPerSecond * dt, edgePan.y * kEdgePanUnitsPerSecond * dt};
            port->MoveCamera(delta);
            // The dragged marker moves with the camera and so stays under a resting pointer.
            if (unit.aimDragging)
                unit.aimPoint = {unit.aimPoint.x + delta.x, unit.aimPoint.y + delta.y};
        }
        if (stick.x != 0.0f || stick.y != 0.0f)
            SteerByStick(unit, dt);
        else
            SteerByKeys(unit, *port, dt);
        // Clamping the stored angle, not just the shown one, means a key held against the limit
        // builds up no excess that must be steered back.
        unit.steeredAimAngle = ClampAim(unit.steeredAimAngle);
    }
    const ActorDefinition& definition = unit.GetActorDefinition();
    float sway = 0.0f;
    if (definition.AimShakeAmplitude > 0.0f && definition.AimShakeFrequency > 0.0f)
        sway = definition.AimShakeAmplitude *
               SimplexNoise1D(definition.AimShakeFrequency * static_cast<float>(port->GetBattleTime()));
    // Raising the factor to dt makes the decay independent of the frame rate; after 0.1 s about a
    // fifth of the offset is left.
    unit.aimOffset *= std::pow(kAimOffsetDecayPerSecond, dt);
    // Sway and offset are added afresh each tick and do not feed back into steeredAimAngle. Shots
    // use this combined angle, so they follow the sway.
    unit.aimAngle = ClampAim(unit.aimOffset + unit.steeredAimAngle + sway);

    if (poseWait) {
        poseWaitSeconds += dt;
        // The AI stops waiting for the pose after the limit, so a missing animation can't stall
        // its turn; the player's unit keeps waiting.
        const bool givenUp = !player && poseWaitSeconds > kAiPoseWaitLimitSeconds;
        if (!givenUp && !port->IsInAimPose(unit)) {
            aimNudge = 0.0f;
            stick = {};
            return;
        }
        poseWait = false;
        unit.poseWait = false;
        unit.aimSuppressed = !player;
        // On a first aim OnSelected has already shown the preview; after a shot it has to be shown
        // again.
        if (refire)
            port->ShowPreview(unit);
    }
    port->RefreshPreview(unit);
    if (player)
        unit.muzzleClear = port->IsMuzzleClearAt(unit.GetPosition(), unit, unit.GetFacingAimAngle(unit.aimAngle));
    unit.aimClear = unit.muzzleClear;

    unit.fireRequest = false;
    if (fireTimer < kFireRequestSeconds) {
        // Uses the request up, so one trigger gives at most one attack. A blocked muzzle consumes
        // it too and only raises aimBlocked.
        fireTimer = std::numeric_limits<float>::infinity();
        unit.fireRequest = true;
        unit.aimBlocked = player && !unit.muzzleClear;
        if (!player || unit.muzzleClear) {
            if (!unit.aimDragging)
                port->ReleaseActorFocus(unit);
            const WeaponDefinition* weapon = unit.GetWeaponDefinition();
            bool proceed = weapon != nullptr;
            if (proceed && weapon->Charge) {
                // A charging weapon needs two requests. The first stores the world angle and ends
                // the step without a shot; the second, with charging set, goes on to fire.
                if (!unit.charging) {
                    port->RemovePreview(unit);
                    unit.charging = true;
                    unit.chargeAngle = unit.GetFacingAimAngle(unit.aimAngle);
                    unit.aimHoldTimer = kChargeHoldSeconds;
                    port->BarkCharging(unit);
                    step.done = true;
                    proceed = false;
                } else {
                    unit.charging = false;
                    unit.refresh = true;
                }
            }
            if (proceed) {
                PrepareBurst(unit, *weapon, *port);
                if (shotsLeft > 1) {
                    const float lo = std::min(weapon->AngleOffsetMin, weapon->AngleOffsetMax);
                    const float hi = std::max(weapon->AngleOffsetMin, weapon->AngleOffsetMax);
                    // An offset range centred on zero, such as -0.1 to 0.1, alternates around the
                    // aim. A range of 0 to 0.1 has its middle at 0.05 and walks to one side,
                    // unless AngleReset is set.
                    const bool symmetric = weapon->AngleReset || std::fabs((lo + hi) / 2.0f) < 1e-5f;
                    const std::int32_t groups =
                        GetDefinition().Properties.GetBool("ResetRapidFireAngle", false) ? burstGroups_ : 1;
                    shotAngles =
                        GenerateBurstAngles(shotsLeft, groups, unit.aimAngle, lo, hi, symmetric, *GetGlobalRandom());
                    shotIndex = 0;
                    PrepareNextBurstShot(unit.aimAngle);
                }
                Shoot(unit, *port, step, shotsLeft > 1);
                if (step.world != nullptr)
                    step.world->actionHoldTimer = kShotActionHoldSeconds;
                if (weapon->ExtraCooldown > 0)
                    unit.cooldowns[id] = weapon->ExtraCooldown;
                // Stays set while burst shots remain; UpdatePerform clears it with the last one.
                unit.aimFlag = shotsLeft > 1;
                unit.shotCount += 1;
                const float postDelay = definition.AttackPostDelay;
                // The hold delays UpdatePerform. Without a post delay, a single shot waits the
                // 0.01 s minimum and a burst continues at once.
                unit.aimHoldTimer = postDelay != 0.0f ? postDelay : (shotsLeft <= 1 ? kMinAiHoldSeconds : 0.0f);
                step.done = true;
            }
        }
    }
    aimNudge = 0.0f;
    stick = {};
}

void ActionFreeFire::UpdatePerform(float dt, ActionStep& step)
{
    Actor& unit = *step.unit;
    FireActionPort* port = step.fire;
    if (port == nullptr) {
        step.done = true;
        return;
    }
    if (muzzleEffectId.IsValid()) {
        port->DestroyEntity(muzzleEffectId);
        muzzleEffectId = Entity::ID();
    }
    unit.aimSuppressed = true;
    // Nothing below runs until the hold is over, so it also delays the second shot of a burst.
    if (unit.aimHoldTimer > 0.0f) {
        unit.aimHoldTimer -= dt;
        return;
    }
    // Evaluated before the burst step, so the tick that fires the last shot does not finish the
    // action; a later tick does, once no projectile is in flight.
    bool done = unit.charging || (!port->IsProjectileInFlight() && shotsLeft < 2);
    if (shotsLeft > 1) {
        shotInterval -= dt;
        unit.aimAngle += sweepSpeed * dt;
        // At most one shot leaves per tick, however long dt is, because the interval is set anew
        // and not reduced by the overrun.
        if (shotInterval <= 0.0f) {
            const WeaponDefinition* weapon = unit.GetWeaponDefinition();
            shotInterval = weapon != nullptr ? GetBurstInterval(unit, *weapon) : 0.0f;
            shotsLeft -= 1;
            // Snapping to the planned angle removes whatever error the sweep gathered over uneven
            // ticks.
            unit.aimAngle = nextShotAngle;
            // A blocked muzzle skips this shot, but it has already been counted off, so the burst
            // still ends.
            if (port->IsMuzzleClear(unit))
                Shoot(unit, *port, step, true);
            if (shotsLeft < 2) {
                unit.aimFlag = false;
                unit.aimDragging = false;
            } else {
                PrepareNextBurstShot(unit.aimAngle);
            }
        }
        port->SetAnimationInput(unit, unit.aimFlag ? "reaim" : "fire");
    }
    // With attacks left, the unit goes back to aiming through the "reaim" pose, and refire keeps
    // UpdateSelected asking for it.
    if (unit.shotCount < unit.ammo) {
        refire = true;
        port->SetAnimationInput(unit, "reaim");
        unit.aimFlag = true;
    }
    if (done) {
        step.keepSelected = !unit.charging && unit.shotCount < unit.ammo;
        // The first attack of a selection, or the start of a charge, completes the step; later
        // attacks end it through cancel.
        if (unit.shotCount == 1 || unit.charging) {
            step.done = true;
        } else {
            step.done = false;
            step.cancel = true;
        }
        // If the action stays selected, the next aim has to wait for the pose again.
        poseWait = true;
        poseWaitSeconds = 0.0f;
    }
}

void ActionFreeFire::OnDeselected(ActionStep& step)
{
    Actor& unit = *step.unit;
    FireActionPort* port = step.fire;
    const ActorDefinition& definition = unit.GetActorDefinition();
    if (port != nullptr) {
        // A charging unit is not putting its weapon down, so the end sound is left out. The
        // charging flag itself is not cleared here, which lets the next selection fire the charged
        // shot.
        if (!unit.charging && definition.EndAimSound != "")
            port->PlaySoundAt(unit.GetPosition(), definition.EndAimSound.str());
        port->RemovePreview(unit);
        if (muzzleEffectId.IsValid())
            port->DestroyEntity(muzzleEffectId);
    }
    muzzleEffectId = Entity::ID();
    unit.aimFlag = false;
    unit.aiming = false;
    unit.aimClear = false;
    unit.aimSuppressed = false;
    unit.aimBlocked = false;
    unit.aimDragging = false;
    unit.aiAimSet = false;
    if (definition.WeaponSecondary != "") {
        // Each deselection swaps weapons: with an override set the name becomes empty, otherwise
        // it becomes the secondary.
        weaponName = unit.weaponOverride != "" ? std::string() : definition.WeaponSecondary.str();
        if (port != nullptr)
            port->SetActorWeapon(unit, weaponName);
    } else if (!weaponName.empty() && unit.actionPhase != 0 && port != nullptr) {
        port->SetActorWeapon(unit, std::string());
    }
    // After a shot the marker must be placed again; leaving without firing keeps the spot the
    // player chose.
    if (unit.shotCount > 0)
        unit.aimPointPlaced = false;
    unit.shotCount = 0;
}

DamageInfo ActionFreeFire::GetDamage(ActionStep& /*step*/)
{
    return GetDefinition().Damage;
}

ActionChargeBeam::ActionChargeBeam(std::shared_ptr<const ActionDefinition> definition)
    : ActionFreeFire(std::move(definition))
{
    const PropertyMap& properties = GetDefinition().Properties;
    // Reads WeaponCharge1, WeaponCharge2 and so on up to the first gap: with 1, 2 and 4 defined,
    // only two weapons are kept.
    for (std::int32_t n = 1;; ++n) {
        const std::string key = "WeaponCharge" + std::to_string(n);
        if (properties.Find(key.c_str()) == nullptr)
            break;
        chargeWeapons.push_back(properties.GetString(key.c_str(), std::string()));
    }
}

// Picks the weapon for the unit's charge count, where one charge maps to entry 0. A count of zero
// or beyond the list leaves weaponName as it was.
std::int32_t ActionChargeBeam::TakeCharges(const Actor& unit, const FireActionPort* port)
{
    const std::int32_t charges = port != nullptr ? port->GetChargeBeamCharges(unit) : 0;
    if (charges >= 1 && static_cast<std::size_t>(charges) <= chargeWeapons.size())
        weaponName = chargeWeapons[static_cast<std::size_t>(charges - 1)];
    return charges;
}

bool ActionChargeBeam::CanPerform(const ActionContext& context)
{
    // Has to run before the base check, which looks up weaponName. Even a mere availability test
    // can therefore change the weapon this action holds.
    const std::int32_t charges = TakeCharges(*context.unit, context.fire);
    if (!ActionFreeFire::CanPerform(context))
        return false;
    if (charges <= 0) {
        reason = Localize("action_disabled_no_charges");
        return false;
    }
    return true;
}

void ActionChargeBeam::OnSelected(ActionStep& step)
{
    // The charge count may have changed since CanPerform ran, and the base class equips
    // weaponName, so it is chosen again first.
    TakeCharges(*step.unit, step.fire);
    ActionFreeFire::OnSelected(step);
}

// Has a side effect: working out the damage also spends the charges, so it should run only for a
// shot that is being fired. The amount is read before SpendCharges, and a unit without charges
// gets 0.
DamageInfo ActionChargeBeam::GetDamage(ActionStep& step)
{
    chargeDamage.Amount = 0;
    FireActionPort* port = step.fire;
    const std::int32_t charges = port != nullptr ? port->GetChargeBeamCharges(*step.unit) : 0;
    if (charges > 0) {
        chargeDamage.Amount = port->GetChargeStepDamage(*step.unit, charges);
        port->SpendCharges(*step.unit);
    }
    return chargeDamage;
}

} // namespace qrn
