// The passes of the battle view that arrive with the light, fog, actor and ribbon work. Until
// then each draws nothing, so the frame shows tiles, hulls, props and characters without them.
#include "Game/Presentation/Visualizer/Visualizer.h"

namespace qrn {

void Visualizer::DrawFringes(const TileLayerVisual& layer)
{
    // Trim along the exposed faces of solid tiles.
    (void)layer;
}

void Visualizer::DrawSightLines(RenderContext& context)
{
    (void)context;
}

void Visualizer::DrawActors(RenderContext& context)
{
    // Health bars, the overlay, the actor bar and the slot icons.
    (void)context;
}

void Visualizer::DrawBeam(const BeamVisual& beam)
{
    (void)beam;
}

void Visualizer::DrawRibbon(const VisualTrail& trail)
{
    (void)trail;
}

void Visualizer::DrawEffectLabel(const ParticleEffect& part, bool light)
{
    // The debug label of an effect part, shown with "showParticleInfo".
    (void)part;
    (void)light;
}

void Letterbox::Draw(RenderContext& context) const
{
    // The bands follow with the camera overlays; the captions are drawn by the renderer's pass.
    (void)context;
}

} // namespace qrn
