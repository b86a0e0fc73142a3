#pragma once
// The shape rules of the ribbons (trails and beams) and of the aim's sight lines, apart from the
// batches they are written into.
#include <vector>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class Projectile;
class TrailDefinition;
class World;
struct LinePoint;

// Above this cosine a trail bends smoothly; at or below the sharp one it breaks into two ends.
inline constexpr float kRibbonSmoothCosine = 0.71f;
inline constexpr float kRibbonSharpCosine = 0.61f;
inline constexpr float kBeamMinLength = 0.00001f;
inline constexpr float kBeamEdgeSpacing = 60.0f;
inline constexpr float kBeamFadeInSeconds = 0.75f;
inline constexpr float kBeamFadeOutSeconds = 0.15f;
inline constexpr float kBeamScrollTexelsPerSecond = 25.0f;
inline constexpr float kSightLineHalfWidth = 6.5f;
// Trajectory points this close to the last kept one add nothing to the line.
inline constexpr float kSightLineMinStep = 1.0f;

// Two vertices across the line at a point: (p + (dy, -dx) w) on the texture's top, (p - (dy, -dx) w)
// on its bottom.
struct RibbonEdge
{
    fpVector2 point;
    fpVector2 direction;
    float halfWidth = 0.0f;
    float u = 0.0f;
    PackedColor color;
};

// How a trail turns at a middle point from direction a to direction b (both unit or zero).
struct RibbonCorner
{
    // A sharp corner ends the ribbon at `before` and starts it again at `after`, both transparent;
    // a smooth one has one edge along `before` (== `after`).
    bool sharp = false;
    // Smooth: the share of the trail's alpha; sharp: how far the ends turn toward the bisector.
    float k = 0.0f;
    fpVector2 before;
    fpVector2 after;
};

// The trail's alpha factor at an age in seconds: ramps over the fade-in and fade-out times,
// not clamped.
float TrailFade(const TrailDefinition& definition, float age);
RibbonCorner RibbonCornerAt(const fpVector2& a, const fpVector2& b);
// Fades in over 0.75 s of age and out over 0.15 s of fade.
float BeamStrength(float age, float fade);

// A preview shot whose owner, when it names a live unit, has its aim up and is in its aim pose.
bool IsSightLineShown(const World& world, const Projectile& projectile);
// The preview's trajectory up to its sight-line length, fading toward the end; true when the
// length cut it (its last point is then transparent, exactly at the limit).
bool BuildSightLine(const Projectile& projectile, std::vector<LinePoint>& points);
// Appends (x, y, radius) for the blast at the end of an uncut line that stops, and for every hit
// when the shot explodes on hits.
void CollectBlastCircles(const Projectile& projectile, bool cut, std::vector<fpVector3>& circles);

} // namespace qrn
