// The cutscene bands arrive with the camera overlays; the captions are drawn by the renderer's pass.
#include "Game/Presentation/Visualizer/Visualizer.h"

namespace qrn {

void Letterbox::Draw(RenderContext& context) const
{
    (void)context;
}

} // namespace qrn
