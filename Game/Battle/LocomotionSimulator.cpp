/*
 * Moves a unit along its path link by link and derives its position, facing, animation, sounds and
 * attached effects from where it is on the link. UpdateUnit runs a frame: it works off a fall
 * first, then spends the frame's seconds on links that BeginNextLink takes from the back of the
 * path, and finally places the unit and calls ChooseAnimation. The duration functions and
 * InterpolateLink share the same arc constants, so a drop or climb reaches its target just as its
 * time runs out. While skipping, a frame gets one large time budget and the animation lock is
 * cleared.
 */
#include "Game/Battle/LocomotionSimulator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "Framework/Code/Common/Core/Easing.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/Door.h"
#include "Game/World/Effect.h"
#include "Game/World/Ladder.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// The arc values that follow from gravity, the drop's upward start speed and its peak time: the
// drop reaches the speed limit 0.75 s after its start, 7.5 rows below it; falling one row from
// rest takes sqrt(2 / gravity).
constexpr float kDropStartSpeed = LocomotionSimulator::kDropPeakTime * LocomotionSimulator::kGravity;
constexpr float kDropFullSpeedTime =
    LocomotionSimulator::kDropPeakTime + LocomotionSimulator::kMaxFallSpeed / LocomotionSimulator::kGravity;
// Works out as 0.3125 - 0.625 = -0.3125 rows; negative is up, so a drop first rises by about a
// third of a row.
constexpr float kDropPeakRise =
    LocomotionSimulator::kDropPeakTime * LocomotionSimulator::kDropPeakTime * LocomotionSimulator::kGravity / 2.0f -
    LocomotionSimulator::kDropPeakTime * kDropStartSpeed;
// Here the curve turns into a straight line: 11.25 - 3.75 = 7.5 rows. DropDuration and
// InterpolateLink must both switch at this point, or the unit would jump.
constexpr float kDropFullSpeedRows = kDropFullSpeedTime * kDropFullSpeedTime * LocomotionSimulator::kGravity / 2.0f -
                                     kDropFullSpeedTime * kDropStartSpeed;
const float kOneRowFallTime = std::sqrt(2.0f / LocomotionSimulator::kGravity);

// What a skipped frame may spend: enough for any path.
constexpr float kSkipBudget = 100.0f;
// Rows a landing must fall to be a heavy one.
constexpr std::int32_t kHeavyLandingRows = 9;
// Doors are looked for inside the cells, this far from their edges.
constexpr float kDoorMargin = 10.0f;

// A rectangle narrower than twice the margin comes out with a negative size.
fpRect Shrink(const fpRect& rect, float margin)
{
    return {rect.x + margin, rect.y + margin, rect.width - 2.0f * margin, rect.height - 2.0f * margin};
}

bool IsType(const Link* link, LinkType type)
{
    return link != nullptr && link->type == TypeNumber(type);
}

// Positive is downwards, negative a climb.
std::int32_t RowsOf(const Link& link)
{
    return link.to->tileY - link.from->tileY;
}

// The drop and climb animations by the height of the link.
const char* AirborneAnimation(const Link& link)
{
    // The sign is dropped so that one count serves both ways: 3 rows still give the light
    // animation, 4 rows the full one.
    const std::int32_t rows = std::abs(RowsOf(link));
    if (link.type == TypeNumber(LinkType::Drop))
        return rows < 4 ? "fallLight" : "fall";
    return rows > 3 ? "jump" : "jumpLight";
}

} // namespace

// Keeps plain pointers to the members it is given and owns none of them, so they must outlive it.
LocomotionSimulator::LocomotionSimulator(Simulator& simulator, World& world, TileMapSimulator& tileMaps,
                                         PhysicsSimulator& physics, LocomotionHooks hooks)
    : simulator_(&simulator), world_(&world), tileMaps_(&tileMaps), physics_(&physics), hooks_(std::move(hooks))
{}

fpVector2 LocomotionSimulator::GetRestingPoint(const Actor& unit, const GraphNode& node)
{
    return {(static_cast<float>(node.tileX) + unit.pivot.x) * kTileWidthUnits,
            (static_cast<float>(node.tileY) + unit.pivot.y) * kTileHeightUnits};
}

// Up to 7.5 rows it is the peak time plus a fall from rest at the peak: 3 rows take 0.125 +
// sqrt(3.3125 * 2 / 40), about 0.53 s. Beyond that the remainder goes at the speed limit: 10 rows
// take 0.75 + 2.5 / 25 = 0.85 s.
float LocomotionSimulator::DropDuration(float rows)
{
    if (rows < kDropFullSpeedRows)
        return kDropPeakTime + std::sqrt((rows - kDropPeakRise) * 2.0f / kGravity);
    return kDropFullSpeedTime + (rows - kDropFullSpeedRows) / kMaxFallSpeed;
}

// Three rows up means rows = -3: rising four rows takes sqrt(8 / 40), about 0.45 s, and falling
// one about 0.22 s. A value above 1 would put a negative number under the root.
float LocomotionSimulator::JumpUpDuration(float rows)
{
    // Up to one row above the target, then down onto it.
    return std::sqrt((1.0f - rows) * 2.0f / kGravity) + kOneRowFallTime;
}

// The speeds are divisors, so a speed of 0 gives an infinite or undefined time, which
// BeginNextLink catches before it takes the link.
float LocomotionSimulator::ComputeLinkDuration(const Actor& unit, const Link& link, float duration) const
{
    const ActorDefinition& definition = unit.GetActorDefinition();
    const float dx = static_cast<float>(link.to->tileX - link.from->tileX);
    const float dy = static_cast<float>(link.to->tileY - link.from->tileY);
    switch (static_cast<LinkType>(link.type)) {
    case LinkType::Ladder: {
        const auto* ladder = dynamic_cast<const Ladder*>(world_->registry.Find(unit.locomotion.nodeEntityId));
        return std::abs(dy) /
               (ladder != nullptr && ladder->climbSpeed > 0.0f ? ladder->climbSpeed : definition.ClimbSpeed);
    }
    case LinkType::Drop:
        return DropDuration(dy);
    case LinkType::JumpUp:
        return JumpUpDuration(dy);
    case LinkType::Air:
        return std::sqrt(dx * dx + dy * dy) / definition.WalkSpeed;
    // Only the horizontal distance counts, so a slope takes as long as a level walk of the same
    // width.
    case LinkType::Walk:
    case LinkType::Slope:
        return std::abs(dx) / definition.WalkSpeed;
    }
    return duration;
}

fpVector2 LocomotionSimulator::InterpolateLink(const Actor& unit, float elapsed, float duration) const
{
    const Link* link = unit.locomotion.GetLink();
    if (link == nullptr)
        return unit.locomotion.node != nullptr ? GetRestingPoint(unit, *unit.locomotion.node) : unit.GetPosition();
    const fpVector2 start = GetRestingPoint(unit, *link->from);
    const fpVector2 target = GetRestingPoint(unit, *link->to);
    const float t = elapsed;
    if (link->type == TypeNumber(LinkType::Drop)) {
        // Tested first, so the end is exactly the target and a duration of 0 does not reach the
        // division below.
        if (t >= duration)
            return target;
        // The sideways part is over after one second at the latest; a longer drop goes straight
        // down from there.
        const float u = std::min(t / std::min(duration, 1.0f), 1.0f);
        const float x = start.x + (target.x - start.x) * EvaluateEasing(EasingType::SmoothQuadratic, u);
        const float rows = t < kDropFullSpeedTime ? kGravity / 2.0f * t * t - kDropStartSpeed * t
                                                  : kDropFullSpeedRows + kMaxFallSpeed * (t - kDropFullSpeedTime);
        return {x, start.y + kTileHeightUnits * rows};
    }
    if (link->type == TypeNumber(LinkType::JumpUp)) {
        // h is the rise to one row above the target and v the time it takes. Three rows up give h
        // = 4 and v of about 0.45 s; at that time the offset is -4 rows, and the last 0.22 s bring
        // it to -3, the target.
        const float h = (start.y - target.y) / kTileHeightUnits + 1.0f;
        const float v = std::sqrt(2.0f * h / kGravity);
        return {start.x + (target.x - start.x) * t / duration,
                start.y + kTileHeightUnits * (kGravity / 2.0f * t * t - kGravity * v * t)};
    }
    if (duration == 0.0f)
        return start;
    const float u = t / duration;
    return {start.x + (target.x - start.x) * u, start.y + (target.y - start.y) * u};
}

void LocomotionSimulator::UpdateUnit(float dt, Actor& unit)
{
    Locomotion& locomotion = unit.locomotion;
    if (locomotion.node == nullptr)
        return;
    const bool flying = unit.GetActorDefinition().IsFlying;
    // A path that ended in mid-air: down to the ground below.
    if (!locomotion.HasPath() && !flying && unit.IsOnAirborneStep()) {
        SnapActorToStandableNode(unit);
        PlayAnimation(unit, "land");
        PlayAnimation(unit, "done");
        return;
    }

    // A copy, because the flag may change while the links are worked through; the loop compares
    // the two and stops once skipping has ended.
    const bool skippedFrame = skipping_;
    float budget = dt;
    if (skipping_) {
        locomotion.fallHeight = 0.0f;
        locomotion.fallSpeed = 0.0f;
        budget = kSkipBudget;
    }
    bool falling = false;
    bool landed = false;
    if (locomotion.fallHeight > 0.0f && !flying) {
        // The speed is raised before the height is reduced: from rest, a dt of 0.05 gives 2 rows
        // per second and a fall of 0.1 rows.
        locomotion.fallSpeed = std::min(locomotion.fallSpeed + kGravity * dt, kMaxFallSpeed);
        locomotion.fallHeight -= dt * locomotion.fallSpeed;
        falling = true;
        if (locomotion.fallHeight <= 0.0f) {
            locomotion.fallHeight = 0.0f;
            locomotion.fallSpeed = 0.0f;
            landed = true;
        }
    }
    if (locomotion.waitTimer > 0.0f)
        locomotion.waitTimer -= budget;
    // Must come before the loop, which runs only while the lock is 0; a locked unit keeps its
    // place on the link.
    RefreshAnimationLock(unit);
    if (locomotion.path.animationLock == 0 && locomotion.jetpackEffectId.IsValid() && !skipping_ &&
        hooks_.currentAnimation && hooks_.currentAnimation(unit).starts_with("InAir")) {
        // SpawnAttachedEffect leaves the effect off; it is switched on once the character's
        // animation has got into the air.
        if (auto* effect = dynamic_cast<Effect*>(world_->registry.Find(locomotion.jetpackEffectId)))
            effect->on = true;
    }
    const fpVector2 startPosition = unit.GetPosition();

    bool moved = false;
    bool arrived = false;
    const Link* movedOn = nullptr;
    while (locomotion.HasPath() && locomotion.path.animationLock == 0) {
        if (locomotion.fallHeight > 0.0f && !flying)
            break;
        // Returns at once when the unit is already on this link. If it drops an unusable link
        // instead, the next pass tries the one after it.
        BeginNextLink(unit, budget);
        if (Link* link = locomotion.GetLink()) {
            // Time left over from a link goes to the next one: with 0.05 s to go and a budget of
            // 0.08 s, 0.03 s carry over.
            const float step = std::min(locomotion.linkDuration - locomotion.linkTime, budget);
            budget -= step;
            locomotion.linkTime += step;
            moved = true;
            movedOn = link;
            if (locomotion.linkTime >= locomotion.linkDuration) {
                if (IsType(link, LinkType::Drop) || IsType(link, LinkType::JumpUp)) {
                    // Gives up the rest of the frame, so the landing is shown before the next link
                    // moves the unit.
                    budget = 0.0f;
                    landed = landed || !skipping_;
                }
                // Taken before the node changes: ChooseAnimation compares the two nodes to tell a
                // heavy landing.
                locomotion.previousNode = locomotion.node;
                locomotion.node = link->to;
                locomotion.ClearLink();
                std::vector<PathPoint>& points = locomotion.path.points;
                // Read before the point is popped, since the marker belongs to the point just
                // reached.
                if (!points.empty() && points.back().kind == kDoorMarker) {
                    if (auto* door = world_->registry.GetGameObject(IDType<Entity>(points.back().value)))
                        SetCharacterInput(*door, "deactivate");
                }
                // Links and points go in pairs, so the ends of both lists stay at the same step.
                locomotion.path.links.pop_back();
                if (!points.empty())
                    points.pop_back();
                Path::UpdateCost(locomotion.path);
                if (points.empty()) {
                    locomotion.arrived = true;
                    arrived = true;
                } else {
                    // Without this, a frame that ends on a node would have no link, and
                    // ChooseAnimation would remove the ladder effect between two ladder links.
                    BeginNextLink(unit, budget);
                }
            }
        }
        if (budget <= 0.0f || (skippedFrame && !skipping_))
            break;
    }
    // Doors met during the skip added waits in BeginNextLink; these end with the skip.
    if (skippedFrame)
        locomotion.waitTimer = 0.0f;
    if (moved)
        UpdateNodeEntity(unit);

    // The position: on the link, else on the node raised by what is left to fall; the feet lift it.
    const Link* link = locomotion.GetLink();
    fpVector2 point;
    if (link != nullptr) {
        point = InterpolateLink(unit, locomotion.linkTime, locomotion.linkDuration);
    } else {
        point = GetRestingPoint(unit, *locomotion.node);
        point.y -= kTileHeightUnits * locomotion.fallHeight;
    }
    const bool onLadder = IsType(link, LinkType::Ladder);
    if (!onLadder && !flying && hooks_.footLift) {
        float weight = 1.0f;
        if (IsType(link, LinkType::JumpUp)) {
            // The lift fades out over the first quarter of the rise and stays 0 to the end. On a
            // three-row climb the rise takes about 0.45 s, so the weight is 0.5 at 0.056 s and 0
            // from 0.112 s on.
            const float rest = locomotion.linkDuration - kOneRowFallTime;
            weight = locomotion.linkDuration - locomotion.linkTime <= kOneRowFallTime
                         ? 0.0f
                         : std::clamp(1.0f - 4.0f * locomotion.linkTime / rest, 0.0f, 1.0f);
        }
        if (weight > 0.0f)
            point.y += weight * hooks_.footLift(unit, point, !unit.aimFlag);
    }
    unit.SetPosition(point);
    // movedOn still names a link finished in this frame, when ClearLink has already emptied the
    // current one.
    if (movedOn != nullptr)
        TurnToLink(unit, *movedOn);

    if (arrived && unit.faction == world_->playerFactionName.c_str() && hooks_.findInteractableAt)
        hooks_.findInteractableAt(unit, 1);
    ChooseAnimation(unit, landed, falling, moved);

    if (dt > 0.0f && !skipping_) {
        const fpVector2 delta = point - startPosition;
        // Measured from the actual change of position, foot lift included. It is negative on the
        // way down a ladder, and a skipped frame leaves the old value.
        unit.movementSpeed = std::sqrt(delta.x * delta.x + delta.y * delta.y) / dt;
        if (onLadder && RowsOf(*link) > 0)
            unit.movementSpeed = -unit.movementSpeed;
    }
    // A unit the keys left part-way along a link stands there; only one held in open air still moves.
    locomotion.moving = moved || IsType(link, LinkType::Air);
}

// The first case that fits wins, so a landing hides whatever link has just begun. A unit that
// hangs still on a ladder asks for no animation.
void LocomotionSimulator::ChooseAnimation(Actor& unit, bool landed, bool falling, bool moved)
{
    Locomotion& locomotion = unit.locomotion;
    const ActorDefinition& definition = unit.GetActorDefinition();
    const Link* link = locomotion.GetLink();
    const bool onLadder = IsType(link, LinkType::Ladder);
    if (landed) {
        // The comparison is strict: ten rows are heavy, nine are not.
        const bool heavy = locomotion.previousNode != nullptr &&
                           locomotion.node->localY - locomotion.previousNode->localY > kHeavyLandingRows;
        world_->PlaySoundAtEntity(unit, heavy ? definition.HeavyLandingSound : definition.LandingSound, 1.0f, 1.0f);
        PlayAnimation(unit, "land");
        RemoveEffect(locomotion.jetpackEffectId);
    } else if (falling) {
        PlayAnimation(unit, "fall");
    } else if (IsType(link, LinkType::Drop)) {
        PlayAnimation(unit, AirborneAnimation(*link));
    } else if (IsType(link, LinkType::JumpUp)) {
        PlayAnimation(unit, AirborneAnimation(*link));
        // Climbs of three rows or more get a jetpack. The valid id keeps later frames from
        // spawning a second one, and landing removes it.
        if (!locomotion.jetpackEffectId.IsValid() && std::abs(RowsOf(*link)) > 2)
            locomotion.jetpackEffectId = SpawnAttachedEffect(unit, "jetpack");
    } else if (!onLadder && moved) {
        unit.StartWalkAnimation([&](const std::string& input) { return SetCharacterInput(unit, input); });
    } else if (!onLadder) {
        // Without melee targets, an unfinished sequence step holds the unit out of the melee
        // stance; with targets it takes the stance regardless.
        const bool melee = unit.IsMeleeReady() && !(unit.meleeTargets.empty() && hooks_.sequenceStepUnfinished &&
                                                    hooks_.sequenceStepUnfinished());
        if (melee) {
            PlayAnimation(unit, "melee");
        } else if (unit.charging) {
            PlayAnimation(unit, "aim");
            if (hooks_.splitAimAngle)
                hooks_.splitAimAngle(unit);
        } else if (!unit.aimFlag) {
            // Idle is only the fallback for a modifier's animation. A unit that aims without
            // charging does not get here and is given no animation.
            if (!hooks_.playModifierAnimation || !hooks_.playModifierAnimation(unit))
                PlayAnimation(unit, "idle");
        }
    } else if (moved) {
        const Ladder* ladder = dynamic_cast<const Ladder*>(world_->registry.Find(locomotion.nodeEntityId));
        const bool ownAnimation = ladder != nullptr && !ladder->climbAnimation.empty();
        PlayAnimation(unit, ownAnimation ? ladder->climbAnimation : std::string("ladder"));
        if (ladder != nullptr && !ladder->climbEffect.empty() && !locomotion.ladderEffectId.IsValid())
            locomotion.ladderEffectId = SpawnAttachedEffect(unit, ladder->climbEffect);
    }
    if (!onLadder)
        RemoveEffect(locomotion.ladderEffectId);
}

void LocomotionSimulator::BeginNextLink(Actor& unit, float& budget)
{
    Locomotion& locomotion = unit.locomotion;
    MovePath& path = locomotion.path;
    if (path.links.empty() || path.links.back() == locomotion.link)
        return;
    Link* next = path.links.back().Get();
    Link* current = locomotion.GetLink();
    // The path leads back to the node the unit came from. The ends swap and the time is mirrored,
    // so on a straight link the position does not jump: 0.2 s into a link of 0.5 s becomes 0.3 s
    // into the way back.
    if (next != nullptr && current != nullptr && next->to == locomotion.node) {
        // Turns round where it is.
        locomotion.previousNode = locomotion.node;
        locomotion.node = current->to;
        locomotion.link = path.links.back();
        locomotion.linkTime = locomotion.linkDuration - locomotion.linkTime;
        return;
    }
    // A link that does not start at the unit's node is thrown away together with its point;
    // UpdateUnit's loop then tries the next.
    if (next == nullptr || next->from != locomotion.node) {
        path.links.pop_back();
        if (!path.points.empty())
            path.points.pop_back();
        Path::UpdateCost(path);
        return;
    }
    // The previous duration goes in as the result for link types that ComputeLinkDuration does not
    // list.
    const float duration = ComputeLinkDuration(unit, *next, locomotion.linkDuration);
    // A unit that cannot move (no speed) would never finish the link: it stays where it is.
    if (!std::isfinite(duration) || duration < 0.0f) {
        ClearPath(unit);
        return;
    }
    locomotion.link = path.links.back();
    locomotion.linkTime = 0.0f;
    locomotion.linkDuration = duration;
    if (next->type == TypeNumber(LinkType::JumpUp) && !skipping_)
        budget = 0.0f; // a climb starts on a fresh frame
    if ((next->to->blockingBits & KindBits(LinkKind::DoorClosed)) != 0 &&
        OpenDoorsOnTheWay(unit, Shrink(TileMapSimulator::GetCellRect(*next->to), kDoorMargin)))
        locomotion.waitTimer += 1.0f;
    // From ladder to ladder the rectangle spans both cells, and a door handled here adds no wait.
    if (next->from->ladderMark != 0 && next->to->ladderMark != 0)
        OpenDoorsOnTheWay(unit, Shrink(TileMapSimulator::GetNodePairBounds(*next->from, *next->to), kDoorMargin));
    TurnToLink(unit, *next);
}

void LocomotionSimulator::TurnToLink(Actor& unit, const Link& link)
{
    // A purely vertical link keeps the old facing.
    const std::int32_t dx = link.to->tileX - link.from->tileX;
    if (dx == 0 || unit.GetActorDefinition().DirectionMode != DirectionMode::FlipX)
        return;
    unit.direction = fpVector2(dx < 0 ? -1.0f : 1.0f, 0.0f);
    unit.locomotion.facingTurn = 0.0f;
}

void LocomotionSimulator::ClearPath(Actor& unit)
{
    unit.locomotion.path.Clear();
    RefreshAnimationLock(unit);
}

void LocomotionSimulator::RefreshAnimationLock(Actor& unit)
{
    if (skipping_) {
        unit.locomotion.path.animationLock = 0;
        return;
    }
    unit.UpdateBlockingAnimation(hooks_.currentAnimation ? hooks_.currentAnimation(unit) : std::string());
}

void LocomotionSimulator::PlayAnimation(Actor& unit, const std::string& name)
{
    unit.PlayAnimation(name);
}

bool LocomotionSimulator::SetCharacterInput(GameObject& object, const std::string& input)
{
    return hooks_.setCharacterInput && hooks_.setCharacterInput(object, input);
}

IDType<Entity> LocomotionSimulator::SpawnAttachedEffect(Actor& unit, const std::string& name)
{
    Effect* effect = simulator_->GetEntitySimulator().SpawnEffect(unit.GetCenter(), 0.0f, name, 0.0f, false);
    // The invalid id lets ChooseAnimation try again on a later frame.
    if (effect == nullptr)
        return {};
    effect->scale = unit.GetActorDefinition().EffectScale;
    effect->attachedId = unit.id;
    effect->boneName = mapped_const_string_ref();
    effect->on = false;
    return effect->id;
}

void LocomotionSimulator::RemoveEffect(IDType<Entity>& id)
{
    if (!id.IsValid())
        return;
    // The effect may already be gone from the registry; the id is reset either way, so that a new
    // one can be spawned.
    if (Entity* effect = world_->registry.Find(id))
        simulator_->GetEntitySimulator().DestroyEntity(*effect, false);
    id = {};
}

} // namespace qrn
