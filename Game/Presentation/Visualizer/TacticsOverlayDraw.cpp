#include "Game/Presentation/Visualizer/TacticsOverlay.h"

namespace qrn {

void TacticsOverlay::Draw(RenderContext& context)
{
    (void)context;
}

void TacticsOverlay::DrawRange(RenderContext& context)
{
    (void)context;
}

void TacticsOverlay::DrawBoxes(RenderContext& context, const std::unordered_set<std::int32_t>& set,
                               const Texture& corner, const Texture& box)
{
    (void)context;
    (void)set;
    (void)corner;
    (void)box;
}

} // namespace qrn
