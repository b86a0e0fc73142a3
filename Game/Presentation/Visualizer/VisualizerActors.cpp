// The actor pass: health bars with their numbers, the tactics overlay, the actor bar, slot icons,
// the aim-blocked icon and the target icons.
#include "Game/Presentation/Visualizer/Visualizer.h"

namespace qrn {

void Visualizer::DrawActors(RenderContext& context)
{
    (void)context;
}

void Visualizer::DrawHealthBars(RenderContext& context)
{
    (void)context;
}

void Visualizer::GetHealthBarTextures(const GameObject& object, Texture& empty, Texture& damaged, Texture& filled,
                                      fpVector2& offset)
{
    (void)object;
    empty = damaged = filled = Texture();
    offset = fpVector2();
}

void Visualizer::DrawSlotIcons(RenderContext& context)
{
    (void)context;
}

void Visualizer::DrawTargetIcons(RenderContext& context)
{
    (void)context;
}

} // namespace qrn
