// Trim pieces along the exposed faces of solid tiles.
#include "Game/Presentation/Visualizer/Visualizer.h"

namespace qrn {

void Visualizer::DrawFringes(const TileLayerVisual& layer)
{
    (void)layer;
}

} // namespace qrn
