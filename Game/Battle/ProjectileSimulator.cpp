// Flight of projectiles: the per-frame update, the flight step with its contact sub-steps, and
// whole-flight previews.
#include "Game/Battle/ProjectileSimulator.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/ProjectileIntegrator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Physics/FrameTime.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/Effect.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Slack of the time and distance limits, seconds or world units.
constexpr float kLimitSlack = 0.01f;
// Distance a contact point is pushed out along its normal, world units.
constexpr float kContactPushUnits = 1.5f;
// Distance a clipped start keeps in front of what it met, world units.
constexpr float kClipGapUnits = 0.025f;
// Squared speed below which a face-direction shot keeps its angle.
constexpr float kFaceDirectionMinSpeedSquared = 0.01f;

bool IsPreview(const Projectile& projectile)
{
    return projectile.mode == ProjectileMode::Preview;
}

// A shot that can never move and has nothing else to end it.
bool CannotEverMove(const Projectile& projectile, bool integrate)
{
    const ProjectileDefinition& d = projectile.GetDefinition();
    // Life, or the trace time of a preview, will end such a shot by the clock, so standing still
    // is no reason to stop it.
    if (d.Life != 0.0f || (IsPreview(projectile) && d.MaxTraceTime != 0.0f))
        return false;
    // Without gravity or drag nothing in free flight changes the velocity, so zero stays zero.
    return d.Static || (!integrate && projectile.flightVelocity.LengthSquared() == 0.0f);
}

// Gives the zero vector for a zero length instead of dividing by it, so a start lying on its base
// gets no gap in ClipStartToShooter.
fpVector2 UnitOf(const fpVector2& v)
{
    const float length = v.Length();
    return length > 0.0f ? v * (1.0f / length) : fpVector2();
}

ProjectileHitEvent StopEvent(const Projectile& projectile)
{
    ProjectileHitEvent event;
    event.kind = ProjectileEventKind::Stop;
    event.velocity = projectile.flightVelocity;
    return event;
}

} // namespace

bool IsShieldPart(const std::string& name)
{
    // A backward search from index 0 can match only at the very start, so "LeftShield" fails.
    return name.rfind("Shield", 0) == 0;
}

ProjectileSimulator::ProjectileSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world)
{
    if (const SettingsHandler* settings = SettingsHandler::GetInstance())
        gravity_ = {0.0f, settings->GetFloat("Game.Gravity")};
}

ProjectileSimulator::~ProjectileSimulator() = default;

void ProjectileSimulator::Update(const FrameTime& frame)
{
    std::vector<Projectile*> projectiles;
    // The pointers are copied out so that they can be sorted; the flight loop runs over this copy
    // and not over the registry view.
    for (const auto& [id, entity] : world_->registry.View(EntityType::Projectile))
        projectiles.push_back(static_cast<Projectile*>(entity));
    // The heaviest shots fly first, so their hits land before lighter ones of the same frame.
    std::sort(projectiles.begin(), projectiles.end(), [](const Projectile* a, const Projectile* b) {
        // The strict comparison is what std::sort requires; shots of equal damage come in no
        // guaranteed order.
        return a->damage.Amount + a->damage.CritAmount > b->damage.Amount + b->damage.CritAmount;
    });
    const float dt = frame.dt;
    for (Projectile* projectile : projectiles) {
        // Written as a negation so that a NaN dt is skipped along with zero and negative ones.
        if (projectile->mode != ProjectileMode::Live || !(dt > 0.0f))
            continue;
        if (!projectile->effectsSpawned)
            SpawnAttachedEffects(*projectile);
        fpVector2 position = projectile->GetPosition();
        // Step moves a local copy that is written back afterwards. The projectile is still used
        // after a stop, so the destruction requested in EndFlight must not free it before this
        // iteration ends.
        Step(*projectile, position, dt);
        projectile->SetPosition(position);
        ProcessPendingHats(*projectile);

        const ProjectileDefinition& d = projectile->GetDefinition();
        float angle = projectile->angle;
        // Shots that do not face their direction spin freely. The others take the angle of their
        // velocity, but below a speed of 0.1 (0.01 squared) they keep the old angle, as the
        // direction of a nearly zero vector means little.
        if (!d.FaceDirection)
            angle += projectile->angularVelocity * dt;
        else if (projectile->flightVelocity.LengthSquared() > kFaceDirectionMinSpeedSquared)
            angle = std::atan2(projectile->flightVelocity.y, projectile->flightVelocity.x);
        projectile->angle = angle;
        projectile->previousAngle = angle;
    }
}

void ProjectileSimulator::SpawnAttachedEffects(Projectile& projectile)
{
    EntitySimulator& entities = simulator_->GetEntitySimulator();
    for (const mapped_const_string_ref& name : projectile.GetDefinition().Effects) {
        if (Effect* effect =
                entities.SpawnEffect(projectile.GetPosition(), projectile.angle, name.str(), 0.0f, false)) {
            effect->attachedId = projectile.id;
        }
    }
    // Set even when an effect failed to spawn, so the next frame does not try again and double
    // those that did.
    projectile.effectsSpawned = true;
}

// Splits dt at each contact: fly to the contact, respond, then go on with the time left. It
// returns early when the flight ends or a displacement meets nothing.
void ProjectileSimulator::Step(Projectile& projectile, fpVector2& position, float dt)
{
    const ProjectileDefinition& d = projectile.GetDefinition();
    // No events means the flight has not begun. PreviewTrajectory has already clipped the start
    // and added a point, so only a flight without points is clipped here. The start event becomes
    // events[0], which PredictImpactPoint relies on.
    if (projectile.events.empty()) {
        if (projectile.points.empty())
            ClipStartToShooter(projectile, position);
        ProjectileHitEvent start;
        start.kind = ProjectileEventKind::Start;
        start.velocity = projectile.flightVelocity;
        RecordEvent(projectile, std::move(start), position);
    }
    // With neither gravity nor drag the path is a straight line, and the integrator is bypassed
    // together with its MaxSpeed limit.
    const bool integrate = d.GravityFactor != 0.0f || d.AirResistance != 0.0f;
    const std::uint32_t mask = static_cast<std::uint32_t>(projectile.stopMask) |
                               static_cast<std::uint32_t>(projectile.damageMask) |
                               static_cast<std::uint32_t>(projectile.bounceMask);
    // With Life 2 and 1.98 elapsed, a dt of 0.05 is cut to 0.02. The shot flies that last piece,
    // and the life check below stops it on the next pass. The inner maximum keeps dt from going
    // negative once elapsed has passed Life.
    if (d.Life != 0.0f)
        dt = std::min(dt, std::max(0.0f, d.Life - projectile.elapsed));
    if (IsPreview(projectile) && d.MaxTraceTime != 0.0f)
        dt = std::min(dt, std::max(0.0f, d.MaxTraceTime - projectile.elapsed));
    const ProjectileIntegrator integrator(projectile, gravity_);

    // Time still left after the last allowed contact is dropped, which bounds the work for a shot
    // caught between close surfaces.
    for (int subStep = 0; subStep < kMaxSubSteps; ++subStep) {
        if (IsFlightOver(projectile))
            return;
        const fpVector2 velocity = projectile.flightVelocity;
        // A CutOffSpeed of 0 switches the check off, and static shots are exempt because they do
        // not depend on speed.
        const bool tooSlow =
            !d.Static && d.CutOffSpeed != 0.0f && velocity.LengthSquared() < d.CutOffSpeed * d.CutOffSpeed;
        if (tooSlow || projectile.travelled >= kMaxTravelUnits ||
            (d.Life != 0.0f && projectile.elapsed > d.Life - kLimitSlack) || CannotEverMove(projectile, integrate)) {
            EndFlight(StopEvent(projectile), projectile, position);
            return;
        }
        // A static shot only ages: it makes no hit search and travels no distance.
        if (d.Static) {
            projectile.elapsed += dt;
            return;
        }

        fpVector2 displacement = velocity * dt;
        fpVector2 nextVelocity = velocity;
        if (integrate) {
            ProjectileIntegrator::State state{position, velocity};
            integrator.Step(state, dt);
            displacement = state.position - position;
            nextVelocity = state.velocity;
        }
        // The checks above have ended flights with no distance left, so the limit is positive
        // here. With 40 units left and a displacement of 50 in 0.05 s, the scale is 0.8, giving 40
        // units in 0.04 s.
        const float limit = (IsPreview(projectile) ? projectile.traceDistance : kMaxTravelUnits) - projectile.travelled;
        if (displacement.LengthSquared() > limit * limit) {
            const float scale = limit / displacement.Length();
            displacement = displacement * scale;
            dt *= scale;
        }

        ProjectileHit hit;
        // The hat bit is added to the search whatever the projectile's own masks are. Without a
        // contact the whole displacement is taken and the step is done.
        if (!FindNearestHit(projectile, position, displacement, mask | kHatCategory, hit)) {
            position = position + displacement;
            projectile.travelled += displacement.Length();
            projectile.flightVelocity = nextVelocity;
            projectile.elapsed += dt;
            return;
        }

        // With dt 0.04 and a quarter of the displacement remaining, 0.03 s pass before the contact
        // and 0.01 s are left for the next sub-step.
        const float fraction = hit.remaining;
        const float toHit = dt * (1.0f - fraction);
        projectile.elapsed += toHit;
        const float rest = dt * fraction;
        // A hat does not deflect the shot, so it stays on its path at the contact. For other
        // contacts the position is moved out along the normal, so the next sub-step starts clear
        // of the surface.
        const bool passThrough = hit.hasPart && (hit.partFlags & kHatPartFlag) != 0;
        const fpVector2 moved =
            passThrough ? position + displacement * (1.0f - fraction) : hit.point + hit.normal * kContactPushUnits;
        projectile.travelled += (moved - position).Length();
        position = moved;
        // Integrates again from the old velocity, over the time to the contact only, so that the
        // response works with the speed at the contact and not at the end of the step. The
        // integrated position is discarded.
        if (integrate) {
            ProjectileIntegrator::State state{position, velocity};
            integrator.Step(state, toHit);
            projectile.flightVelocity = state.velocity;
        }

        bool stopped = false;
        // The response may change the position, which is passed by reference, and sets stopped
        // when no further sub-step should run.
        ResolveContact(projectile, hit, position, toHit, stopped);
        if (stopped)
            return;
        dt = rest;
    }
}

// A live shot is over only once its destruction has begun; its life, speed and distance limits are
// tested in Step. The remaining tests are for previews, whose loop in PreviewTrajectory ends on
// this result.
bool ProjectileSimulator::IsFlightOver(const Projectile& projectile) const
{
    if (projectile.destroyState != 0)
        return true;
    if (!IsPreview(projectile))
        return false;
    if (!projectile.events.empty() && projectile.events.back().kind == ProjectileEventKind::Stop)
        return true;
    const ProjectileDefinition& d = projectile.GetDefinition();
    // The slack absorbs rounding in the summed steps: with a MaxTraceTime of 1, an elapsed time of
    // 0.995 already counts as the end.
    if (d.MaxTraceTime != 0.0f && projectile.elapsed >= d.MaxTraceTime - kLimitSlack)
        return true;
    if (projectile.travelled >= projectile.traceDistance - kLimitSlack)
        return true;
    // Bounded by neither time limit, a preview would otherwise run as long as it keeps moving.
    return d.Life == 0.0f && d.MaxTraceTime == 0.0f && projectile.elapsed >= kUnboundedPreviewSeconds - kLimitSlack;
}

// Casts from the shooter to the muzzle and moves the start only if something lies between. Without
// a registered shooter the start stays as it is.
void ProjectileSimulator::ClipStartToShooter(Projectile& projectile, fpVector2& start,
                                             const std::optional<fpVector2>& origin)
{
    const Entity* shooter = world_->registry.Find(projectile.shooter);
    if (shooter == nullptr)
        return;
    // The pivot height is taken off a given origin too, so callers pass the plain actor position.
    fpVector2 base = origin ? *origin : shooter->GetPosition();
    if (const Actor* unit = world_->registry.FindActor(projectile.shooter))
        base.y -= unit->aimTable.pivotHeight;
    const std::uint32_t mask = static_cast<std::uint32_t>(projectile.damageMask) |
                               static_cast<std::uint32_t>(projectile.bounceMask) |
                               static_cast<std::uint32_t>(projectile.stopMask);
    const fpVector2 toStart = start - base;
    ProjectileHit hit;
    // If the muzzle is 40 units from the base and a quarter of the way remains after the hit, the
    // start lands at 30 - 0.025 = 29.975 units.
    if (FindNearestHit(projectile, base, toStart, mask, hit))
        start = base + toStart * (1.0f - hit.remaining) - UnitOf(toStart) * kClipGapUnits;
}

void ProjectileSimulator::PreviewTrajectory(Projectile& projectile, const std::optional<fpVector2>& origin)
{
    fpVector2 start = projectile.GetPosition() + world_->GetTileMapOffset(projectile);
    projectile.ResetFlight();
    // The first query of a preview is always fresh.
    cacheMask_ = 0;
    cacheRect_ = {};
    ClipStartToShooter(projectile, start, origin);
    // This point also tells Step that the start is already clipped; otherwise it would clip again
    // without the given origin.
    projectile.points.push_back({0.0f, start.x, start.y});
    while (!IsFlightOver(projectile)) {
        Step(projectile, start, kPreviewStepSeconds);
        projectile.points.push_back({projectile.elapsed, start.x, start.y});
    }
    const ProjectileDefinition& d = projectile.GetDefinition();
    // A trace limit can end the loop just as the life runs out, before Step gets another pass to
    // record the stop. It is added here, unless one is already the last event.
    const bool stopped = !projectile.events.empty() && projectile.events.back().kind == ProjectileEventKind::Stop;
    if (!stopped && d.Life != 0.0f && projectile.elapsed > d.Life - kLimitSlack)
        EndFlight(StopEvent(projectile), projectile, start);
}

fpVector2 ProjectileSimulator::PredictImpactPoint(Actor& actor, float angle)
{
    const WeaponDefinition* weapon = actor.GetWeaponDefinition();
    if (weapon == nullptr || weapon->Projectile.empty())
        return actor.GetPosition();
    const float aim = actor.GetFacingAimAngle(angle);
    const fpVector2 direction{std::cos(aim), std::sin(aim)};
    const fpVector2 muzzle = simulator_->GetCombat().GetMuzzlePosition(actor);
    Projectile* preview =
        simulator_->GetEntitySimulator().PreparePreviewProjectile(muzzle, weapon->Projectile.str(), direction);
    // These must be set before the flight: the shooter is the base of the start clip, and the
    // preview mode makes EndFlight record the stop without requesting destruction.
    preview->faction = actor.faction.str();
    preview->shooter = actor.id;
    preview->mode = ProjectileMode::Preview;
    PreviewTrajectory(*preview, actor.GetPosition());
    // events[0] is the start, so events[1] is the first thing recorded after it, which may also be
    // a plain stop. With the start alone, the last point of the path is used.
    if (preview->events.size() >= 2)
        return preview->GetEventPoint(preview->events[1]);
    if (preview->points.empty())
        return preview->GetPosition();
    return {preview->points.back().x, preview->points.back().y};
}

// Previews only get the event. A live shot is placed at the stop before its destruction is
// requested, so whatever that triggers finds the final position.
void ProjectileSimulator::EndFlight(ProjectileHitEvent event, Projectile& projectile, const fpVector2& position)
{
    RecordEvent(projectile, std::move(event), position);
    if (IsPreview(projectile))
        return;
    projectile.SetPosition(position);
    simulator_->GetEntitySimulator().DestroyEntity(projectile, false);
}

void ProjectileSimulator::EndFlight(Projectile& projectile)
{
    OnProjectileEnd(projectile);
}

// A set override wins over the world's characters. The result is a borrowed pointer and is null
// when the world holds none.
IObjectCharacters* ProjectileSimulator::GetCharacters() const
{
    if (characters_ != nullptr)
        return characters_;
    return world_->rigidCharacters.get();
}

void ProjectileSimulator::RecordEvent(Projectile& projectile, ProjectileHitEvent event, const fpVector2& position)
{
    // The point goes in first so that its index is size - 1: the third point gives event.point =
    // 2. Events refer to points by index, so removing or inserting earlier points would break
    // them.
    projectile.points.push_back({projectile.elapsed, position.x, position.y});
    event.point = static_cast<std::int32_t>(projectile.points.size()) - 1;
    projectile.events.push_back(std::move(event));
}

} // namespace qrn
