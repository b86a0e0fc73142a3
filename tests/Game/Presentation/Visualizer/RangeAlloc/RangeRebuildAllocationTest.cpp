// Rebuilding and drawing the same move range again allocates nothing once the overlay's records
// and scratch lists have grown. The whole test program counts its allocations, so it is a program
// of its own.
#include <gtest/gtest.h>

#include <memory>

#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/PathFinder.h"
#include "Game/Navigation/PathTree.h"
#include "Game/Presentation/Visualizer/TacticsOverlay.h"
#include "tests/Game/Navigation/TileMapTestSupport.h"
#include "tests/Support/AllocationCounter.h"

namespace qrn {
namespace {

Texture StripTexture()
{
    auto page = std::make_shared<PhysicalTexture>();
    page->width = page->height = 32.0f;
    page->textureWidth = page->textureHeight = 32;
    page->uScale = page->vScale = 1.0f / 32.0f;
    Texture texture = Texture::FromPhysical(page);
    texture.rect = fpRect(0.0f, 0.0f, 32.0f, 32.0f);
    return texture;
}

class RangeRebuildAllocationTest : public ::testing::Test, public test::TileMapFixture
{};

TEST_F(RangeRebuildAllocationTest, ASecondRebuildAndDrawOfTheSameRangeAllocatesNothing)
{
    // The ledge and its drop: floors, run tiles and a connector to draw.
    AddMap(test::kLedgeRows);
    Build();
    PathRequest request;
    request.start = {0, 1};
    request.costBudget = 12.0f;
    request.blockedKinds = KindBits(LinkKind::Air);
    world.pathTree = world.pathFinder->BuildTree(request);
    ASSERT_NE(world.pathTree, nullptr);
    for (PathTreeEntry* entry : world.pathTree->GetEntries()) {
        if (entry->cost > 1.0f)
            entry->flags |= PathTreeEntry::kRun;
    }
    TacticsOverlay overlay(&world, nullptr);
    overlay.linePassiveWalk = StripTexture();
    overlay.linePassiveRun = StripTexture();
    QuadBatch batch(4096);
    RenderContext context;
    context.quadBatch = &batch;
    // Emptied as a flush leaves it, without GL.
    const auto rebuildAndDraw = [&] {
        batch.count = 0;
        batch.runs.clear();
        overlay.RebuildRange();
        overlay.DrawRange(context);
    };

    // The first rebuild grows the records: the counter sees it.
    EXPECT_GT(test::AllocationsOf(rebuildAndDraw), 0);
    const std::size_t tiles = overlay.rangeTiles.size();
    const auto quads = batch.count;
    ASSERT_GT(tiles, 3u);
    ASSERT_GT(quads, 0u);
    bool connector = false;
    for (const auto& [tile, record] : overlay.rangeTiles)
        connector = connector || record.linkType == TypeNumber(LinkType::Drop);
    ASSERT_TRUE(connector) << "the landing is reached by its drop";

    EXPECT_EQ(test::AllocationsOf(rebuildAndDraw), 0);
    EXPECT_EQ(overlay.rangeTiles.size(), tiles);
    EXPECT_EQ(batch.count, quads);
}

} // namespace
} // namespace qrn
