// The AI's target choice: a line-of-fire ranking of the candidates and a simulated shot at each one
// worth aiming at.
#include <cmath>
#include <limits>

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Game/Actions/ActionStep.h"
#include "Game/Battle/AimSimulator.h"
#include "Game/Battle/ProjectileSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/Targeting.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/World/Actor.h"
#include "Game/World/Projectile.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// The widest spread of the last try, each side of the straight aim: pi/3 as a float.
constexpr double kAimSpreadRadians = 1.0471975803375244;
// Cover hugging the target that the simulated shot may pass, each side and above and below.
constexpr float kNearTargetCoverXUnits = 60.0f;
constexpr float kNearTargetCoverYUnits = 30.0f;
// The enumerator's number doubles as a collision mask: 192 is bits 64 and 128. The search for
// cover near the target and the ignore-cover shot therefore work on the same two bits.
constexpr auto kCoverCategories = static_cast<std::uint32_t>(ToNumber(AimCoverMode::IgnoreCover));

// Normal is 0, so its inverse keeps the mask whole, while IgnoreCover drops bits 64 and 128: a
// mask of 193 becomes 1.
CollisionType ClearBits(CollisionType mask, std::uint32_t bits)
{
    return static_cast<CollisionType>(static_cast<std::uint32_t>(mask) & ~bits);
}

fpVector2 BoundsCentre(const fpRect& bounds)
{
    return {bounds.x + bounds.width / 2.0f, bounds.y + bounds.height / 2.0f};
}

} // namespace

bool Targeting::ChooseAttackTarget(const ActionContext& context, float range, GameObject*& target, float& aimAngle,
                                   bool& ignoredCover)
{
    LineOfFire lineOfFire = LineOfFire::OutOfRange;
    if (ChooseAttackTargetPass(AimCoverMode::Normal, context, range, target, aimAngle, lineOfFire)) {
        ignoredCover = false;
        return true;
    }
    // The second pass collects and ranks the candidates from scratch and spends its own random
    // draws, so nothing the first pass found carries over.
    if (!context.unit->GetAIDefinition().AimIgnoreCoversIfNoHit)
        return false;
    ignoredCover = true;
    return ChooseAttackTargetPass(AimCoverMode::IgnoreCover, context, range, target, aimAngle, lineOfFire);
}

bool Targeting::ChooseAttackTargetPass(AimCoverMode mode, const ActionContext& context, float range,
                                       GameObject*& target, float& aimAngle, LineOfFire& lineOfFire)
{
    QRN_ASSERT(context.unit != nullptr && context.world != nullptr, "target choice without a unit");
    // TryAimAt and the line of fire use other scratch lists, so the candidates stay as they are.
    CollectCandidates(context);
    Actor& unit = *context.unit;
    const fpVector2 pivot = GetAimPivotPoint(context);
    // Starting at OutOfRange with the largest distance lets even an out-of-range candidate win the
    // tie and get a test shot while nothing better has been hit.
    LineOfFire best = LineOfFire::OutOfRange;
    float bestDistance = std::numeric_limits<float>::max();
    GameObject* chosen = nullptr;
    float chosenAngle = 0.0f;
    for (GameObject* candidate : candidates_) {
        if (candidate == &unit || !candidate->IsActor() || !candidate->IsHostileTarget(unit) ||
            static_cast<const Actor*>(candidate)->immuneToTargeting)
            continue;
        const LineOfFire line =
            EvaluateLineOfFire(unit, context, range, context.tile, *candidate, candidate->GetTilePosition());
        const fpVector2 centre = BoundsCentre(candidate->GetBounds());
        const float dx = centre.x - pivot.x;
        const float dy = centre.y - pivot.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        // With a Covered target at distance 300 as the best, a Blocked one at 50 is skipped, while
        // a Covered one at 250 or a Clear one at 900 is aimed at. This cheap comparison comes
        // before the costly simulated shots.
        if (!(ToNumber(best) < ToNumber(line) || (best == line && bestDistance > distance)))
            continue;
        float angle = 0.0f;
        // The best moves only when a shot lands. A candidate with a clear line whose shots all
        // miss therefore does not shut out a later one with a worse line.
        if (TryAimAt(context, *candidate, mode, angle)) {
            chosen = candidate;
            chosenAngle = angle;
            bestDistance = distance;
            best = line;
        }
    }
    // All three outputs are written even when no shot landed: null, an angle of 0 and OutOfRange.
    // The return value tells whether they mean anything.
    target = chosen;
    aimAngle = chosenAngle;
    lineOfFire = best;
    return chosen != nullptr;
}

// With 4 tries, try 2 spreads 2/4 of pi/3, about 0.524 either side; a draw of 0.25 then gives the
// base angle minus 0.262. The last try reaches 3/4 of pi/3, since i stops one short of the number
// of tries. A count of 0 would divide by zero, so TryAimAt returns before calling this.
float Targeting::GetAimTryAngle(double baseAngle, std::int32_t i, std::int32_t tries, double r)
{
    const double spread = static_cast<double>(i) / static_cast<double>(tries) * kAimSpreadRadians;
    return static_cast<float>(baseAngle - spread + 2.0 * spread * r);
}

bool Targeting::TryAimAt(const ActionContext& context, const GameObject& target, AimCoverMode mode, float& aimAngle)
{
    QRN_ASSERT(context.simulator != nullptr, "aim test without the battle");
    Actor& unit = *context.unit;
    const AIDefinition& ai = unit.GetAIDefinition();
    const fpVector2 pivot = GetAimPivotPoint(context);
    const fpVector2 centre = BoundsCentre(target.GetBounds());
    fpVector2 n{centre.x - pivot.x, centre.y - pivot.y};
    const float length = std::sqrt(n.x * n.x + n.y * n.y);
    // A target centred exactly on the pivot has no direction; aiming along +x, at angle 0, avoids
    // dividing by zero.
    n = length == 0.0f ? fpVector2{1.0f, 0.0f} : fpVector2{n.x / length, n.y / length};
    const double baseAngle = std::atan2(n.y, n.x);

    const std::int32_t tries = ai.AimMaxTries;
    if (tries <= 0)
        return false;
    Random* random = GetGlobalRandom();
    QRN_ASSERT(random != nullptr, "no global random generator");
    Simulator& simulator = *context.simulator;
    AimSimulator& aim = simulator.GetTacticsController().GetAim();
    ProjectileSimulator& projectiles = simulator.GetProjectileSimulator();
    const std::uint32_t modeBits = ToNumber(mode);
    // The first hit ends the loop, so the number of draws taken from the global generator depends
    // on how soon a shot lands.
    for (std::int32_t i = 0; i < tries; ++i) {
        // A draw on every try, the straight first one included, keeps the sequence fixed.
        const double r = static_cast<double>(random->NextUInt()) * (1.0 / 4294967296.0);
        const float angle = GetAimTryAngle(baseAngle, i, tries, r);
        Projectile* preview = aim.CreatePreviewProjectile(unit, context.position, angle);
        // Without a preview projectile the remaining tries are given up as well; the draw for this
        // one is already spent.
        if (preview == nullptr)
            return false;
        if (ai.AimIgnoreCoversNearTarget) {
            // The search box is the target's bounds grown on all sides: bounds at (100, 200) sized
            // 40 x 80 give a box at (40, 170) sized 160 x 140. Cover found there is ignored by id,
            // so in Normal mode cover elsewhere keeps its place in the masks.
            const fpRect bounds = target.GetBounds();
            const fpRect around{bounds.x - kNearTargetCoverXUnits, bounds.y - kNearTargetCoverYUnits,
                                bounds.width + 2.0f * kNearTargetCoverXUnits,
                                bounds.height + 2.0f * kNearTargetCoverYUnits};
            found_.clear();
            if (context.world->physics.world != nullptr)
                PhysicsWorld::GetObjectsInRect(kCoverCategories, *context.world->physics.world, around, found_);
            for (const Entity* entity : found_)
                preview->ignoredEntities.push_back(entity->id);
        }
        // The same bits leave all three masks, so that cover dropped from one does not still count
        // through another. This must happen before the flight is simulated.
        preview->damageMask = ClearBits(preview->damageMask, modeBits);
        preview->bounceMask = ClearBits(preview->bounceMask, modeBits);
        preview->stopMask = ClearBits(preview->stopMask, modeBits);
        preview->mode = ProjectileMode::Preview;
        projectiles.PreviewTrajectory(*preview, context.position);
        // The test reads the events and points recorded on the preview, so it has to follow the
        // simulated flight of this same try.
        if (PreviewHitsTarget(context, *preview, target.id, ai.AimMinBounce, ai.AimMaxBounce)) {
            aimAngle = angle;
            return true;
        }
    }
    return false;
}

bool Targeting::PreviewHitsTarget(const ActionContext& context, const Projectile& preview, Entity::ID targetId,
                                  std::int32_t minBounces, std::int32_t maxBounces)
{
    // Events are read in flight order, so the count at a hit is the number of bounces before it.
    // With bounds 1 to 2, a target hit before the first bounce is passed over, but a second hit
    // after one bounce counts.
    std::int32_t bounces = 0;
    for (const ProjectileHitEvent& event : preview.events) {
        if (event.kind == ProjectileEventKind::Bounce) {
            ++bounces;
            continue;
        }
        if (event.entity == targetId && bounces >= minBounces && bounces <= maxBounces)
            return true;
    }
    // The flight ends at its last recorded point, or at the projectile's own position when no
    // point was recorded.
    const fpVector2 end =
        preview.points.empty() ? preview.GetPosition() : fpVector2{preview.points.back().x, preview.points.back().y};
    const float radius = preview.damage.DamageRadius;
    if (radius <= 0.0f)
        return false;
    // The blast has a scratch list of its own because ChooseAttackTargetPass is still walking the
    // candidates at this point. The bounce bounds do not apply to a blast hit.
    blast_.clear();
    context.simulator->GetProjectileSimulator().GetObjectsInCircle(end, radius, blast_);
    for (const GameObject* object : blast_) {
        if (object->id == targetId)
            return true;
    }
    return false;
}

} // namespace qrn
