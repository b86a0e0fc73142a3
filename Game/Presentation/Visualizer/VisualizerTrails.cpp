// Projectile visuals and the ribbons they leave: points are laid along the flight path at the
// trail's spacing, then drift, widen and age until their lifetime is over.
#include <algorithm>
#include <cmath>

#include <box2d/b2_body.h>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Definitions/Base/EnvironmentDefinition.h"
#include "Game/Definitions/Base/TrailDefinition.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/Projectile.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Samples closer than this to the trail's last point add nothing (4 units, squared).
constexpr float kMinSampleDistanceSquared = 16.0f;
// A gap longer than this many spacings is filled with evenly spread points.
constexpr float kFillGapSpacings = 1.75f;
// Below this speed (units per second) points are not aged back along the path.
constexpr float kMinAgingSpeed = 0.1f;

float Length(const fpVector2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

float Draw01(Random* random)
{
    // Without a generator each random range collapses to its minimum, because callers compute min
    // + (max - min) * draw.
    return random != nullptr ? random->NextFloat() : 0.0f;
}

// Pixel width of the trail's picture; texture coordinates run 1/width per unit.
float TexelU(const VisualTrail& trail)
{
    const PhysicalTexture* texture = trail.texture.physical.get();
    // A zero here freezes the texture coordinates instead of dividing by a missing width.
    return texture != nullptr && texture->width > 0.0f ? 1.0f / texture->width : 0.0f;
}

// The trail's picture's width in texture coordinates (a picture may be part of an atlas).
float TextureULimit(const VisualTrail& trail)
{
    const PhysicalTexture* texture = trail.texture.physical.get();
    if (texture == nullptr || texture->width <= 0.0f || trail.texture.rect.width <= 0.0f)
        return 1.0f;
    // A picture 256 wide in a texture 1024 wide ends at 0.25. The fallback of 1 above treats the
    // picture as filling the whole texture.
    return trail.texture.rect.width / texture->width;
}

// A point at p for a projectile moving at speed v, placed age seconds ago.
void AddTrailPoint(VisualTrail& trail, const fpVector2& p, float v, float age)
{
    // Sets the point up as it was when laid, then moves it forward by its age with the same linear
    // steps UpdateTrails uses, so a late point matches one that was laid in time. It takes three
    // draws from the global generator, or four when u is random.
    const TrailDefinition& d = *trail.definition;
    Random* random = GetGlobalRandom();
    const float tu = TexelU(trail);
    TrailPoint point;
    point.x = p.x;
    point.y = p.y;
    point.age = age;
    point.vx = d.VelocityMin.x + (d.VelocityMax.x - d.VelocityMin.x) * Draw01(random);
    point.vy = d.VelocityMin.y + (d.VelocityMax.y - d.VelocityMin.y) * Draw01(random);
    point.width = d.Width;
    point.widthDelta = d.WidthDeltaMin + (d.WidthDeltaMax - d.WidthDeltaMin) * Draw01(random);
    if (d.UFromDistance && !trail.points.empty()) {
        const TrailPoint& previous = trail.points.back();
        // Ties the picture to the length of the ribbon: with a texture 128 wide and a UScale of 1,
        // a point 64 units further on gets u + 0.5. The first point has no predecessor and takes a
        // random start instead.
        point.u = previous.u + d.UScale * Length(fpVector2(p.x - previous.x, p.y - previous.y)) * tu;
    } else {
        point.u = tu * (d.UMin + (d.UMax - d.UMin) * Draw01(random));
    }
    point.uDelta = tu * (d.UDeltaFromSpeed ? d.UScale * v : d.UDelta);
    // Catching up must wait until all rates are drawn. With an age of 0.5 and a vx of 10, the
    // point starts 5 units along its drift.
    point.width += age * point.widthDelta;
    point.x += age * point.vx;
    point.y += age * point.vy;
    point.u += age * point.uDelta;
    trail.points.push_back(point);
}

std::uint8_t EnvironmentRow(const TrailDefinition& definition)
{
    if (definition.Environment.empty())
        return 0;
    const std::ptrdiff_t index = TableOf<EnvironmentDefinition>().FindIndex(definition.Environment);
    // Row 0 is kept for "no environment", hence the shift by one. Index 254 becomes 255, the last
    // value a byte can hold, and anything above falls back to 0.
    return index < 0 || index >= 255 ? 0 : static_cast<std::uint8_t>(index + 1);
}

} // namespace

// Advances the points of all trails and removes the worn-out ones from the old end. Points are
// appended as the projectile flies, so the front of the list is the tail of the ribbon.
void Visualizer::UpdateTrails(float dt)
{
    for (const std::shared_ptr<VisualTrail>& trail : trails) {
        std::vector<TrailPoint>& points = trail->points;
        for (TrailPoint& p : points) {
            p.age += dt;
            p.x += p.vx * dt;
            p.y += p.vy * dt;
            p.width += p.widthDelta * dt;
            p.u += p.uDelta * dt;
        }
        const TrailDefinition& d = *trail->definition;
        const float uLimit = TextureULimit(*trail);
        // Holds the last point to remove, so everything before it goes too and the ribbon stays in
        // one piece. A cut of 2 erases three points, and -1 erases none.
        std::ptrdiff_t cut = -1;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const bool expired = points[i].age > d.LifeTime;
            // A point goes only when its successor is also past the picture's edge, so the segment
            // that crosses the edge is still drawn. The newest point has no successor and leaves
            // by age alone.
            const bool clamped = d.UClamp && i + 1 < points.size() && points[i + 1].u > uLimit;
            if (expired || clamped)
                cut = static_cast<std::ptrdiff_t>(i);
        }
        points.erase(points.begin(), points.begin() + (cut + 1));
    }
    std::erase_if(trails, [](const std::shared_ptr<VisualTrail>& trail) { return trail->points.empty(); });
}

// Moves each projectile's effect to its current place and lets its trails grow. Previews are
// passed over entirely, so they get neither.
void Visualizer::UpdateProjectileVisuals(float dt)
{
    for (auto& [id, visual] : projectileVisuals) {
        Projectile& projectile = *visual->projectile;
        if (projectile.mode == ProjectileMode::Preview)
            continue;
        const fpVector2 offset = world->GetTileMapOffset(projectile);
        visual->followed = offset + projectile.GetPosition();
        if (visual->effect) {
            HandledRigidCharacter& effect = *visual->effect;
            effect.position = visual->followed;
            // The physics body's angle takes precedence; the projectile's own angle serves while
            // it has no body.
            effect.angle = projectile.body != nullptr ? projectile.body->GetAngle() : projectile.angle;
            effect.Update(dt);
            if (ingameEffects)
                ingameEffects->Update(effect, offset, dt, false);
        }
        UpdateProjectileTrail(*visual);
    }
}

// Works in three stages: create the trails once, lay points for the recorded flight samples that
// are due, then walk from the last point to the projectile's present position.
void Visualizer::UpdateProjectileTrail(VisualProjectile& visual)
{
    Projectile& projectile = *visual.projectile;
    if (!visual.trailsStarted) {
        // Set before anything can fail, so a projectile without usable trails is not looked up
        // again on each call.
        visual.trailsStarted = true;
        if (projectile.HasDefinition()) {
            for (const mapped_const_string_ref& name : projectile.GetDefinition().Trails) {
                const TrailDefinition* definition = TableOf<TrailDefinition>().Find(name);
                if (definition == nullptr)
                    continue;
                // A spacing that is not positive would lay points forever.
                if (!(definition->SegmentSpacing > 0.0f)) {
                    // insert succeeds only the first time a definition is seen, which limits the
                    // warning to one per definition however many projectiles use it.
                    if (reportedTrails_.insert(definition).second)
                        LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
                                "Trail \"" + name.str() + "\": SegmentSpacing must be above 0; the trail is not drawn");
                    continue;
                }
                auto trail = std::make_shared<VisualTrail>();
                if (textureHandler != nullptr)
                    trail->texture = textureHandler->GetTexture(definition->Texture.str());
                if (!trail->texture.physical)
                    continue;
                trail->definition = definition;
                trail->environment = EnvironmentRow(*definition);
                // Both lists share the same trail: the projectile's adds points, while the
                // visualizer's ages them. Shared ownership lets a ribbon fade out after its
                // projectile's visual is gone.
                visual.trails.push_back(trail);
                trails.push_back(std::move(trail));
            }
        }
    }

    const fpVector2 offset = world->GetTileMapOffset(projectile);
    const fpVector2 current = offset + projectile.GetPosition();
    const float currentSpeed = Length(projectile.velocity);
    const std::vector<TrajectoryPoint>& samples = projectile.points;
    for (const std::shared_ptr<VisualTrail>& trail : visual.trails) {
        const float spacing = trail->definition->SegmentSpacing;
        // samplesTaken persists between calls, so each sample is used once. Stopping at the first
        // sample that lies in the future relies on the samples being in time order.
        while (trail->samplesTaken < samples.size()) {
            const std::size_t k = trail->samplesTaken;
            const TrajectoryPoint& sample = samples[k];
            if (sample.time > projectile.elapsed)
                break;
            // Counted before the distance test below, whose continue would otherwise return to the
            // same sample forever.
            ++trail->samplesTaken;
            // The flight path keeps positions only: its velocity is the step to the neighbouring sample.
            float speed = 0.0f;
            // The first sample looks forward and the others look back. Samples 30 units and 0.1 s
            // apart give 300 units per second; a lone sample, or two with equal times, leave the
            // speed at 0.
            const std::size_t other = k > 0 ? k - 1 : k + 1;
            if (other < samples.size() && samples[other].time != sample.time)
                speed = Length(fpVector2(sample.x - samples[other].x, sample.y - samples[other].y)) /
                        std::fabs(sample.time - samples[other].time);
            const float age = projectile.elapsed - sample.time;
            const fpVector2 position(sample.x + offset.x, sample.y + offset.y);
            if (!trail->points.empty()) {
                const fpVector2 last(trail->points.back().x, trail->points.back().y);
                const fpVector2 gap(position.x - last.x, position.y - last.y);
                const float d2 = gap.x * gap.x + gap.y * gap.y;
                if (d2 <= kMinSampleDistanceSquared)
                    continue;
                // With a spacing of 20, gaps up to 35 stay as they are. A gap of 60 gives n = 3
                // and points at 20 and 40; the sample itself follows as the third.
                if (d2 > (kFillGapSpacings * spacing) * (kFillGapSpacings * spacing)) {
                    const float d = std::sqrt(d2);
                    const auto n = static_cast<std::int64_t>(std::lround(d / spacing));
                    for (std::int64_t i = 1; i < n; ++i) {
                        const float f = static_cast<float>(i) / static_cast<float>(n);
                        // Filled points were passed earlier than the sample, so they are older. In
                        // the gap of 60 at 300 units per second, the first one still had 40 to go
                        // and gets about 0.13 s extra.
                        const float extra = speed > kMinAgingSpeed ? (1.0f - f) * d / speed : 0.0f;
                        AddTrailPoint(*trail, fpVector2(last.x + gap.x * f, last.y + gap.y * f), speed, age + extra);
                    }
                }
            }
            AddTrailPoint(*trail, position, speed, age);
        }
        // A trail whose samples gave nothing starts at the projectile itself. A new trail thus
        // holds at least one point, and UpdateTrails, which drops empty trails, does not discard
        // it at once.
        if (trail->points.empty())
            AddTrailPoint(*trail, current, currentSpeed, 0.0f);

        // Counted first, so rounding cannot keep the walk going.
        const fpVector2 last(trail->points.back().x, trail->points.back().y);
        const fpVector2 toward(current.x - last.x, current.y - last.y);
        const float distance = Length(toward);
        // A shorter remainder waits for a later call. As spacing is above 0, this also keeps the
        // division below from meeting a zero distance.
        if (distance < spacing)
            continue;
        const fpVector2 dir(toward.x / distance, toward.y / distance);
        // A distance of 50 with a spacing of 20 gives two steps, at 20 and 40, and the last 10
        // units stay open.
        const auto steps = static_cast<std::int64_t>(std::floor(distance / spacing));
        for (std::int64_t i = 1; i <= steps; ++i) {
            const float along = spacing * static_cast<float>(i);
            // The way still left, divided by the speed, is how long ago the projectile passed: at
            // 300 units per second, the points at 20 and 40 of 50 are 0.1 s and about 0.03 s old.
            const float remaining = distance - along;
            AddTrailPoint(*trail, fpVector2(last.x + dir.x * along, last.y + dir.y * along), currentSpeed,
                          currentSpeed > kMinAgingSpeed ? remaining / currentSpeed : 0.0f);
        }
    }
}

} // namespace qrn
