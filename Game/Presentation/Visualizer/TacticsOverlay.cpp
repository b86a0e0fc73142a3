#include "Game/Presentation/Visualizer/TacticsOverlay.h"

namespace qrn {

TacticsOverlay::TacticsOverlay(World* world_, TextureHandler* textures_) : world(world_), textures(textures_) {}

TacticsOverlay::~TacticsOverlay() = default;

void TacticsOverlay::Update(const FrameTime& timing)
{
    // The path, range and zone markers arrive with the overlay work.
    (void)timing;
}

void TacticsOverlay::Draw(RenderContext& context)
{
    (void)context;
}

} // namespace qrn
