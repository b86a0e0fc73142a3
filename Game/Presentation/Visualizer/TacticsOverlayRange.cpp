#include "Game/Navigation/PathTree.h"
#include "Game/Presentation/Visualizer/TacticsOverlay.h"

namespace qrn {

void TacticsOverlay::RebuildRange() {}

void TacticsOverlay::AddRangeTile(const iVector2& tile)
{
    (void)tile;
}

void TacticsOverlay::AddRangeShape(const iVector2& tile, bool run, std::int32_t shapes, std::int32_t linkType,
                                   const iVector2& linkEnd, const iVector2& c0, const iVector2& c1, const iVector2& c2)
{
    (void)tile;
    (void)run;
    (void)shapes;
    (void)linkType;
    (void)linkEnd;
    (void)c0;
    (void)c1;
    (void)c2;
}

void TacticsOverlay::AddRangeBoxes(const PathTreeEntry& entry)
{
    (void)entry;
}

void TacticsOverlay::AddObjectBox(const Entity& object, const PathTreeEntry& entry)
{
    (void)object;
    (void)entry;
}

} // namespace qrn
