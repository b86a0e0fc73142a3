#include "Game/Navigation/PathTree.h"
#include "Game/Presentation/Visualizer/TacticsOverlay.h"

namespace qrn {

void TacticsOverlay::Update(const FrameTime& timing)
{
    (void)timing;
}

void TacticsOverlay::BuildPathLines(const std::vector<iVector2>& tiles)
{
    (void)tiles;
}

iVector2 TacticsOverlay::EntryAnchor(const RangeTile& tile, const iVector2& from, const iVector2& at) const
{
    (void)tile;
    (void)from;
    (void)at;
    return {};
}

iVector2 TacticsOverlay::ExitAnchor(const RangeTile& a, const RangeTile& b, const iVector2& from,
                                    const iVector2& to) const
{
    (void)a;
    (void)b;
    (void)from;
    (void)to;
    return {};
}

void TacticsOverlay::AddTileRoute(const iVector2& tile, RangeTile& record, const iVector2& fromCell,
                                  const iVector2& toCell, bool prevRun)
{
    (void)tile;
    (void)record;
    (void)fromCell;
    (void)toCell;
    (void)prevRun;
}

std::vector<PathAnchor*> TacticsOverlay::FindAnchorRoute(RangeTile& record, const iVector2& start, const iVector2& goal)
{
    (void)record;
    (void)start;
    (void)goal;
    return {};
}

void TacticsOverlay::AddEdgePiece(std::vector<LinePoint>& line, const iVector2& tile)
{
    (void)line;
    (void)tile;
}

MarkerKind TacticsOverlay::ChooseMarkerKind(const PathTreeEntry& entry) const
{
    (void)entry;
    return MarkerKind::Move;
}

} // namespace qrn
