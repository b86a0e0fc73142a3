// The shot: the attack's damage split over its projectiles, their spread and pre-simulated
// flights, the camera focus and bullet time of the "projectile" step, then sound, flash, shake and
// recoil. Beside it the upkeep of the "projectile" and "hurt" steps.
#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Battle/AimSimulator.h"
#include "Game/Battle/CombatSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/ModifierSimulator.h"
#include "Game/Battle/ProjectileSimulator.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/SequenceSteps.h"
#include "Game/Battle/ShotPlan.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/DamageRange.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/World/Actor.h"
#include "Game/World/Projectile.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// The bullet-time requests of a shot: a chance one, and the one a player unit's death forces.
constexpr std::int32_t kBulletTimeChance = 1;
constexpr std::int32_t kBulletTimeForced = 3;

// What Fire must remember of a projectile while its flight is pre-simulated: the heading and trace
// distance to put back afterwards, and the time of its first damaging hit to sort by. hitTime
// keeps kNoHitSeconds when no such hit has a usable trajectory point. The projectile is not owned.
struct ShotRecord
{
    float hitTime = AimSimulator::kNoHitSeconds;
    Projectile* projectile = nullptr;
    fpVector2 direction;
    float traceDistance = 0.0f;
};

// A positive angle turns the x axis toward the y axis: (1, 0) by a quarter turn gives (0, 1).
fpVector2 Rotate(const fpVector2& v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// A zero vector comes back unchanged, which avoids a division by zero.
fpVector2 Normalized(const fpVector2& v)
{
    const float length = std::hypot(v.x, v.y);
    return length > 0.0f ? fpVector2{v.x / length, v.y / length} : v;
}

// Grows the box to hold the point; the first point starts it with no size, so the origin is not
// included by accident. The right and bottom edges must be taken before x and y move: a box from
// 10 to 15 that takes in 4 keeps its right edge 15 and becomes 11 wide.
void Include(fpRect& rect, bool& started, float x, float y)
{
    if (!started) {
        rect = {x, y, 0.0f, 0.0f};
        started = true;
        return;
    }
    const float right = std::max(rect.x + rect.width, x);
    const float bottom = std::max(rect.y + rect.height, y);
    rect.x = std::min(rect.x, x);
    rect.y = std::min(rect.y, y);
    rect.width = right - rect.x;
    rect.height = bottom - rect.y;
}

// The object of an event when it still exists and its categories meet the mask.
GameObject* FindHitObject(World& world, const ProjectileHitEvent& event, CollisionType mask)
{
    Entity* entity = event.entity.IsValid() ? world.registry.Find(event.entity) : nullptr;
    if (entity == nullptr || entity->type != EntityType::GameObject)
        return nullptr;
    GameObject* object = static_cast<GameObject*>(entity);
    return HasAny(object->GetDefinition().CollisionType, mask) ? object : nullptr;
}

} // namespace

// Closes the two timed steps. The projectile step passes three gates in order: no live projectile
// remains, the shooter is not in phase 2 of an action, and the linger time has run out. The linger
// time stands still while an earlier gate holds, so 0.5 seconds at 0.25 a frame means two frames
// after the last gate opens. Preview projectiles do not hold the step.
void AimSimulator::Update(float dt)
{
    ++updates;
    SequenceQueue& queue = world_->sequenceQueue;
    // A dynamic_cast of null gives null, so a missing step and one of another type are both passed
    // over.
    if (auto* hurt = dynamic_cast<SequenceHurt*>(FindUnfinishedStep(queue, "hurt"))) {
        hurt->timeLeft -= dt;
        if (hurt->timeLeft <= 0.0f || hurt->skip)
            hurt->done = true;
    }
    auto* step = dynamic_cast<SequenceProjectile*>(FindUnfinishedStep(queue, "projectile"));
    if (step == nullptr)
        return;
    for (const auto& [id, entity] : world_->registry.View(EntityType::Projectile)) {
        if (static_cast<const Projectile*>(entity)->mode == ProjectileMode::Live && entity->destroyState == 0)
            return;
    }
    const Actor* shooter = step->shooter.IsValid() ? world_->registry.FindActor(step->shooter) : nullptr;
    if (shooter != nullptr && shooter->currentAction != nullptr && shooter->actionPhase == 2)
        return;
    step->lingerTime -= dt;
    if (step->lingerTime <= 0.0f)
        step->done = true;
}

// Fires one shot of an attack, which may be one of several. It first creates the projectiles and
// flies each ahead of time as a preview, then goes through the foreseen hits to hand out leftover
// damage, frame the camera and request bullet time, and finally puts the projectiles back to live
// flight. Totals that must last across the shots of an attack are kept on the unit.
void AimSimulator::Fire(Actor& unit, const DamageInfo* extraDamage, Entity::ID target, bool skipAnimation)
{
    RemovePreview(unit);
    const WeaponDefinition* weapon = unit.GetWeaponDefinition();
    if (weapon == nullptr)
        return;
    const fpVector2 position = unit.GetPosition();
    const float angle = unit.GetFacingAimAngle(unit.aimAngle);
    fpVector2 origin;
    fpVector2 direction;
    GetShotOrigin(angle, position, unit, origin, direction);

    // Shots fired while an earlier projectile step is unfinished join that step, so its priority,
    // target and boxes carry over. The attack texts and the framing under newShot happen just for
    // the shot that posts it.
    auto* step = dynamic_cast<SequenceProjectile*>(FindUnfinishedStep(world_->sequenceQueue, "projectile"));
    const bool newShot = step == nullptr;
    if (newShot)
        step = simulator_->GetSequenceSimulator().PostProjectile();
    // Set again by each shot, so a later shot of a burst restarts the wait.
    step->lingerTime = Constants::GetDefault().ProjectileCameraLingerTime;
    step->shooter = unit.id;

    const std::int32_t count = std::max(weapon->ProjectileCount, 0);
    // Must be read before attackFired is raised below, or no shot with projectiles would count as
    // the first.
    const bool first = unit.attackFired == 0;
    unit.attackFired += count;

    const ActorDefinition& definition = unit.GetActorDefinition();
    DamageInfo attack = unit.GetModifiedAttackDamage("Default");
    if (newShot)
        simulator_->GetTacticsController().GetModifiers().ShowAttackTexts(unit);
    if (extraDamage != nullptr) {
        const std::int32_t baseAmount =
            definition.WeaponDamageOverrideValue >= 1 ? definition.WeaponDamageOverrideValue : weapon->Damage.Amount;
        DamageRange::AddModifier(*extraDamage, attack, baseAmount, weapon->Damage.AmountExtra);
    }
    // The factor scales Amount but not AmountExtra. Rounding is to the nearest whole, halves away
    // from zero: a factor of 0.5 on 5 gives 3.
    attack.Amount = static_cast<std::int32_t>(std::lround(definition.DamageFactor * static_cast<float>(attack.Amount)));

    Random& random = *GetGlobalRandom();
    // The total is rolled once, on the first shot, and stored on the unit, so later shots of the
    // attack split the same number and not a fresh roll.
    if (first) {
        unit.attackDamage = attack.Amount + (attack.AmountExtra > 0 ? random.NextInt(attack.AmountExtra + 1) : 0);
        unit.attackProjectiles = CountAttackProjectiles(unit.shotsOfAttack, unit.GetMaxAmmo(), count);
    }
    const DamageSplit split = SplitAttackDamage(unit.attackDamage, attack.CritAmount, unit.attackProjectiles);
    // The leftovers of the split belong to the whole attack. Storing them again on later shots
    // would be pointless at best, as the used counters on the unit go on counting across shots.
    if (first) {
        unit.damageRemainder = split.remainder;
        unit.critRemainder = split.critRemainder;
    }

    const bool playerShooter = unit.faction == world_->playerFactionName.c_str();
    ProjectileSimulator& projectiles = simulator_->GetProjectileSimulator();
    std::vector<ShotRecord> records;
    for (std::int32_t i = 0; i < count; ++i) {
        Projectile* p = CreateShotProjectile(unit, position, angle);
        if (p == nullptr)
            continue;
        DamageInfo& damage = p->damage;
        // This roll is the projectile's own and is made for each one, unlike the attack roll
        // above. The attack's share is then added on top, while multipliers are multiplied and a
        // crit needs both sides to allow it.
        if (damage.AmountExtra > 0)
            damage.Amount += random.NextInt(damage.AmountExtra + 1);
        damage.Amount += split.share;
        damage.CritAmount += split.critShare;
        damage.DamageMultiplier *= attack.DamageMultiplier;
        damage.DamageRadius += attack.DamageRadius;
        damage.CritFactor *= attack.CritFactor;
        damage.CanCrit = damage.CanCrit && attack.CanCrit;
        damage.OnHit.insert(damage.OnHit.end(), attack.OnHit.begin(), attack.OnHit.end());
        // An attack of 4 projectiles gives each a factor of 0.25.
        damage.ModifierFactor = 1.0f / static_cast<float>(unit.attackProjectiles);

        // Zero-based place in the whole attack. attackFired already includes this shot, so count
        // is taken off again: 6 fired with a count of 3 puts i = 1 at 4, the fifth projectile.
        const std::int32_t indexInAttack = unit.attackFired + i - count;
        // Drops a projectile that would carry nothing: no damage, no hit effects and nothing
        // created at its end. Places below the remainder are spared because they may still receive
        // a leftover point: with a remainder of 2, places 0 and 1 stay. The player's side keeps
        // its projectiles regardless.
        if (!playerShooter && damage.Amount == 0 && indexInAttack >= unit.damageRemainder && damage.OnHit.empty() &&
            p->GetDefinition().CreateOnEndType == "") {
            simulator_->GetEntitySimulator().DestroyEntityImmediate(*p);
            unit.shotDropped = true;
            unit.abortAction = true;
            continue;
        }

        fpVector2 heading = Normalized(p->flightVelocity);
        heading = Rotate(heading, GetSpreadOffset(i, count, weapon->Spread, weapon->EvenSpread, random));
        p->SetDirection(heading);

        // Saved before the pre-simulation overwrites mode and trace distance; the loop after the
        // sort puts them back.
        ShotRecord record;
        record.projectile = p;
        record.direction = heading;
        record.traceDistance = p->traceDistance;
        p->mode = ProjectileMode::Preview;
        p->traceDistance = kPreSimulationUnits;
        projectiles.PreviewTrajectory(*p, position);
        for (const ProjectileHitEvent& event : p->events) {
            if (event.kind != ProjectileEventKind::Hit || FindHitObject(*world_, event, p->damageMask) == nullptr)
                continue;
            if (event.point >= 0 && static_cast<std::size_t>(event.point) < p->points.size())
                record.hitTime = p->points[static_cast<std::size_t>(event.point)].time;
            // Stops at the first hit that meets the damage mask, even if it has no trajectory
            // point to take a time from.
            break;
        }
        records.push_back(record);
    }

    // The loop below hands out leftover points and picks the camera focus as it goes, so
    // projectiles with the earliest hit must come first. Equal times have no fixed order, since
    // std::sort is not stable.
    std::sort(records.begin(), records.end(),
              [](const ShotRecord& a, const ShotRecord& b) { return a.hitTime < b.hitTime; });
    CombatSimulator& combat = simulator_->GetCombatSimulator();
    std::vector<ForecastHit> forecast;
    bool focused = false;
    bool pathStarted = false;
    for (const ShotRecord& record : records) {
        Projectile& p = *record.projectile;
        // These limit a projectile to one leftover damage point and one leftover crit point,
        // however many objects it hits.
        bool bonusTaken = false;
        bool critTaken = false;
        bool focusedByHits = false;
        for (const ProjectileHitEvent& event : p.events) {
            if (event.kind == ProjectileEventKind::PassThrough) {
                if (!weapon->DisableBulletTime)
                    step->timeSlow = kBulletTimeChance;
                continue;
            }
            if (event.kind != ProjectileEventKind::Hit)
                continue;
            Entity* entity = event.entity.IsValid() ? world_->registry.Find(event.entity) : nullptr;
            if (entity == nullptr || entity->type != EntityType::GameObject)
                continue;
            GameObject& object = *static_cast<GameObject*>(entity);
            // A projectile with a damage radius gets no damage forecast, so it adds nothing to the
            // kills counted below; its hits still compete for the camera focus.
            if (p.damage.DamageRadius <= 0.0f && HasAny(object.GetDefinition().CollisionType, p.damageMask)) {
                HitInfo hit;
                hit.sourceId = unit.id;
                hit.bodyPart = event.name;
                hit.position = p.GetEventPoint(event);
                DamageResult result;
                if (combat.PreviewDamage(p.trajectorySeed, hit, result, object.id, p.damage)) {
                    if (!result.immune) {
                        const float time = event.point >= 0 && static_cast<std::size_t>(event.point) < p.points.size()
                                               ? p.points[static_cast<std::size_t>(event.point)].time
                                               : 0.0f;
                        forecast.push_back({object.id, time, result.damage});
                    }
                    if (result.previewBonusTaken && !bonusTaken) {
                        bonusTaken = true;
                        // Raised at once, so the projectile's later hits are previewed with the
                        // extra point, and the live projectile keeps it.
                        p.damage.Amount += 1;
                        unit.damageRemainderUsed += 1;
                    }
                    if (result.previewCritTaken && !critTaken) {
                        critTaken = true;
                        p.damage.CritAmount += 1;
                        unit.critRemainderUsed += 1;
                    }
                }
            }
            const std::int32_t priority = object.GetDefinition().FocusCameraOnHitPriority;
            // Must be strictly higher, so among equals the earliest stays: from a step at 0, hits
            // with priorities 1, 2 and 2 leave the focus on the second.
            if (priority > step->priority) {
                step->priority = priority;
                step->target = object.id;
                step->focusBox = object.GetBounds();
                focusedByHits = true;
                focused = true;
            }
        }
        // As long as no object of this shot has taken the focus, the camera gets a square around
        // the flight's end: the first bounce or stop, else the last trajectory point, else the
        // projectile itself. Half the side is taken off so that the point lies in the middle.
        if (!focusedByHits && !focused) {
            fpVector2 centre = p.GetPosition();
            const auto stop = std::find_if(p.events.begin(), p.events.end(), [](const ProjectileHitEvent& event) {
                return event.kind == ProjectileEventKind::Bounce || event.kind == ProjectileEventKind::Stop;
            });
            if (stop != p.events.end())
                centre = p.GetEventPoint(*stop);
            else if (!p.points.empty())
                centre = {p.points.back().x, p.points.back().y};
            step->focusBox = {centre.x - kFocusSquareUnits / 2.0f, centre.y - kFocusSquareUnits / 2.0f,
                              kFocusSquareUnits, kFocusSquareUnits};
            step->focusSet = true;
        }
        if (newShot) {
            if (p.GetDefinition().CameraFollow) {
                step->projectile = p.id;
            } else if (!step->target.IsValid() && target.IsValid()) {
                // The caller's target is a fallback for a shot whose hits set no target, and it
                // may have gone from the registry by now.
                if (const Entity* framed = world_->registry.Find(target)) {
                    step->target = target;
                    step->focusBox = framed->GetBounds();
                }
            }
            for (const TrajectoryPoint& point : p.points)
                Include(step->pathBox, pathStarted, point.x, point.y);
            step->viewBox = world_->camera.visibleRect;
        }
        // Back to a live flight from the start, with the heading and trace distance saved earlier.
        // This comes after everything above has read the preview's points and events.
        p.mode = ProjectileMode::Live;
        p.SetDirection(record.direction);
        p.traceDistance = record.traceDistance;
        p.ResetFlight();
    }

    if (!weapon->DisableBulletTime) {
        const auto hitPoints = [this](Entity::ID id) {
            const GameObject* object = world_->registry.GetGameObject(id);
            return object != nullptr ? object->hitPoints : 0;
        };
        // The forecast gathers the hits of this shot's projectiles together, so several hits that
        // kill only in sum can count. An object that can no longer be found reports 0 hit points.
        for (const Entity::ID killed : ForecastKills(forecast, hitPoints)) {
            const Actor* victim = world_->registry.FindActor(killed);
            if (victim == nullptr)
                continue;
            const std::int32_t request =
                victim->faction == world_->playerFactionName.c_str() ? kBulletTimeForced : kBulletTimeChance;
            // The larger request wins, so a forced 3 is not lowered to 1 by another victim later
            // in the list.
            step->timeSlow = std::max(step->timeSlow, request);
        }
    }

    if (!skipAnimation)
        unit.PlayAnimation("fire");
    // With no projectile left the animation has still been started, but there is no sound, flash,
    // shake or recoil.
    if (records.empty())
        return;
    if (weapon->ShootSound != "")
        world_->PlaySoundAt(origin, 1.0f, weapon->ShootSound, 1.0f);
    if (weapon->MuzzleFlash != "") {
        float rotation = std::atan2(direction.y, direction.x);
        // atan2 gives negative angles for the upper half, so a full turn is added: minus a quarter
        // turn becomes three quarters.
        if (rotation < 0.0f)
            rotation += 2.0f * kPi;
        simulator_->GetEntitySimulator().SpawnEffect(origin, rotation, weapon->MuzzleFlash.str(), 0.0f, true);
    }
    if (weapon->CameraShake.Time != 0.0f)
        world_->cameraState.StartShake(weapon->CameraShake.Distance, weapon->CameraShake.Time,
                                       weapon->CameraShake.Interpolation);
    const CameraShakeInfo& recoil = weapon->CameraRecoil;
    // Uses the aimed direction without any projectile's spread: distance 4 along (0, 1) kicks by
    // (0, 4).
    const fpVector2 kick{direction.x * recoil.Distance, direction.y * recoil.Distance};
    world_->cameraState.StartRecoil(kick, recoil.Time, recoil.Interpolation);
}

} // namespace qrn
