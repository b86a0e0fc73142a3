// The fog of war: soft black shapes over the cells the crew has not explored, drawn into the
// light map's alpha channel.
#include "Game/Presentation/Visualizer/Visualizer.h"

namespace qrn {

void Visualizer::DrawFogOfWar(const TileLayerVisual& layer, RenderContext& context)
{
    (void)layer;
    (void)context;
}

} // namespace qrn
