// The ribbons' and sight lines' shape rules.
#include "Game/Presentation/Visualizer/Ribbons.h"

#include <algorithm>

#include "Framework/Code/Common/Graphics/LineStrip.h"
#include "Game/Definitions/Base/TrailDefinition.h"
#include "Game/World/Actor.h"
#include "Game/World/Projectile.h"
#include "Game/World/World.h"

namespace qrn {

float TrailFade(const TrailDefinition& definition, float age)
{
    // Fade-in is tested first and wins where the two ramps overlap. At an age of zero or more a
    // FadeInTime of zero fails the test, so it never divides.
    if (definition.FadeInTime > age)
        return age / definition.FadeInTime;
    // With LifeTime 2 and FadeOutTime 0.5, age 1.75 gives 0.25 / 0.5 = 0.5.
    if (age > definition.LifeTime - definition.FadeOutTime)
        return (definition.LifeTime - age) / definition.FadeOutTime;
    return 1.0f;
}

RibbonCorner RibbonCornerAt(const fpVector2& a, const fpVector2& b)
{
    // The cosine of the turn for unit directions. A zero direction gives 0 and so a sharp corner
    // with k = 0.
    const float c = a.x * b.x + a.y * b.y;
    RibbonCorner corner;
    if (c > kRibbonSmoothCosine) {
        // A cosine of 0.855 gives 0.145 / 0.29 = 0.5, a straight run gives 1.
        corner.k = std::clamp((c - kRibbonSmoothCosine) / (1.0f - kRibbonSmoothCosine), 0.0f, 1.0f);
        corner.before = corner.after = (a + b).Normalized();
        return corner;
    }
    corner.sharp = true;
    // A cosine of 0.66 gives 0.5. At 0.61 or less k is 0 and each end keeps its own direction;
    // toward 0.71 both approach the bisector.
    corner.k = std::clamp((c - kRibbonSharpCosine) / (kRibbonSmoothCosine - kRibbonSharpCosine), 0.0f, 1.0f);
    corner.before = (a + b * corner.k).Normalized();
    corner.after = (a * corner.k + b).Normalized();
    return corner;
}

float BeamStrength(float age, float fade)
{
    // Age 0.375 and fade 0.075 give 0.5 * 0.5 = 0.25. Only the age factor is clamped.
    return (1.0f - fade / kBeamFadeOutSeconds) * std::min(std::max(age / kBeamFadeInSeconds, 0.0f), 1.0f);
}

bool IsSightLineShown(const World& world, const Projectile& projectile)
{
    // The negated comparison also turns away a NaN length.
    if (projectile.destroyState != 0 || projectile.mode != ProjectileMode::Preview ||
        !(projectile.sightLineLength > 0.0f))
        return false;
    const Actor* owner = world.registry.FindActor(projectile.shooter);
    // A shot whose owner is gone has no aim to check and stays shown.
    if (owner == nullptr || owner->destroyState != 0)
        return true;
    // Only while the aim is up and the unit is in its aim pose.
    return owner->aimFlag && !owner->poseWait;
}

bool BuildSightLine(const Projectile& projectile, std::vector<LinePoint>& points)
{
    points.clear();
    if (projectile.points.empty())
        return false;
    const float limit = std::min(projectile.traceDistance, projectile.sightLineLength);
    const Color4& color = projectile.sightLineColor;
    points.push_back(LinePoint{projectile.points[0].x, projectile.points[0].y, color.ToPremultipliedRGBA8()});
    float run = 0.0f;
    for (std::size_t i = 1; i < projectile.points.size(); ++i) {
        // Measured from the last kept point, so short steps add up: of points at 0, 0.6 and 1.2
        // the first and last are kept.
        const fpVector2 last(points.back().x, points.back().y);
        const fpVector2 next(projectile.points[i].x, projectile.points[i].y);
        const float d = (next - last).Length();
        if (d <= kSightLineMinStep)
            continue;
        // A point exactly at the limit fails this test and goes to the cut below, which gives the
        // line its transparent end.
        if (run + d + 0.00001f <= limit) {
            run += d;
            // The fourth power holds the fade back: halfway along only 1/16 of the alpha is lost.
            const float share = run / limit;
            const float alpha = color.a * (1.0f - share * share * share * share);
            points.push_back(
                LinePoint{next.x, next.y, Color4{color.r, color.g, color.b, alpha}.ToPremultipliedRGBA8()});
            continue;
        }
        // With limit 100, run 80 and d 40 the end lies halfway to the next point. d is above
        // kSightLineMinStep here, so it is not zero.
        const fpVector2 end = last + (next - last) * ((limit - run) / d);
        points.push_back(LinePoint{end.x, end.y, PackedColor()});
        return true;
    }
    return false;
}

void CollectBlastCircles(const Projectile& projectile, bool cut, std::vector<fpVector3>& circles)
{
    const float radius = projectile.damage.DamageRadius;
    // The empty test must come before the calls to back() below.
    if (!projectile.showExplosionRadius || !(radius > 0.0f) || projectile.events.empty())
        return;
    if (!cut && projectile.events.back().kind == ProjectileEventKind::Stop) {
        const fpVector2 at = projectile.GetEventPoint(projectile.events.back());
        circles.emplace_back(at.x, at.y, radius);
    }
    if (!projectile.HasDefinition() || projectile.GetDefinition().ExplodeOnHitEffect.empty())
        return;
    // Hits are collected whether or not the line was cut.
    for (const ProjectileHitEvent& event : projectile.events) {
        if (event.kind != ProjectileEventKind::Hit)
            continue;
        const fpVector2 at = projectile.GetEventPoint(event);
        circles.emplace_back(at.x, at.y, radius);
    }
}

} // namespace qrn
