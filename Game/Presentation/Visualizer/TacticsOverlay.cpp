#include "Game/Presentation/Visualizer/TacticsOverlay.h"

#include "Game/Navigation/PathTree.h"

namespace qrn {

MarkerKind WithRun(MarkerKind kind, bool run)
{
    return static_cast<MarkerKind>(static_cast<std::int32_t>(kind) | (run ? 1 : 0));
}

PathAnchor& RangeTile::Anchor(const iVector2& cell)
{
    PathAnchor& anchor = anchors[cell];
    anchor.cell = cell;
    return anchor;
}

fpVector2 TacticsOverlay::AnchorPoint(const iVector2& tile, const iVector2& cell)
{
    return fpVector2(static_cast<float>(tile.x) * kTileWidth + static_cast<float>(cell.x) * 60.0f,
                     static_cast<float>(tile.y) * kTileHeight + static_cast<float>(cell.y) * 30.0f);
}

TacticsOverlay::TacticsOverlay(World* world_, TextureHandler* textures_) : textureHandler(textures_), world(world_) {}

TacticsOverlay::~TacticsOverlay() = default;

} // namespace qrn
