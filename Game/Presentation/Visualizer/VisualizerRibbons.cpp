// Ribbons built on the fly from a line of points: projectile trails, shield beams and the aim's
// sight lines.
#include "Game/Presentation/Visualizer/Visualizer.h"

namespace qrn {

void VisualTrail::DrawRibbon(LightOverlayBatch& batch) const
{
    (void)batch;
}

void VisualTrail::DrawLightRibbon(QuadBatch& batch) const
{
    (void)batch;
}

void Visualizer::DrawBeam(const BeamVisual& beam)
{
    (void)beam;
}

void Visualizer::DrawSightLines(RenderContext& context)
{
    (void)context;
}

} // namespace qrn
