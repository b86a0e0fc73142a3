// The fog of war's shapes as written into the quad batch: which darkness texture, which rectangle,
// for the revealed, outside, door and slope cases, and a view of more shapes than the batch holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/CellWord.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"
#include "Game/World/World.h"

namespace qrn {
namespace fog_shapes_test {

constexpr std::uint32_t F = 0; // fogged
constexpr std::uint32_t R = cell::kRevealed;

std::shared_ptr<PhysicalTexture> MakeTexture(const std::string& name)
{
    auto t = std::make_shared<PhysicalTexture>();
    t->name = name;
    t->width = t->height = 16.0f;
    t->textureWidth = t->textureHeight = 16;
    t->uScale = t->vScale = 1.0f / 16.0f;
    return t;
}

// One shape as written: the darkness record it shows (told apart by texture and uv corners) and
// its rectangle in cell units of the layer.
struct Shape
{
    int texture = -1;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float z = 0;
};

// Keeps every quad that reaches a flush, with its texture.
class RecordingQuadBatch : public QuadBatch
{
public:
    explicit RecordingQuadBatch(std::uint32_t capacity) : QuadBatch(capacity) {}
    void FlushKeepingState() override
    {
        Take();
        QuadBatch::FlushKeepingState();
    }
    // Moves what is queued into `quads` without drawing.
    void Take()
    {
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const std::uint32_t end = r + 1 < runs.size() ? runs[r + 1].firstQuad : count;
            for (std::uint32_t q = runs[r].firstQuad; q < end; ++q)
                quads.emplace_back(runs[r].texture, vertices[q]);
        }
    }
    std::vector<std::pair<PhysicalTexture*, Quad<CommonBatchVertexFormat>>> quads;
};

class FogShapesTest : public ::testing::Test
{
protected:
    FogShapesTest() : world_(nullptr), visualizer_(VisualizerServices{}, world_)
    {
        map_.Layers.push_back(std::make_shared<TileMapLayer>());
        layer_.tileMap = &map_;
        layer_.layerIndex = 0;
        // Cells start at (120, 60): the map at (100, 50), the layer 20 and 10 further.
        map_.SetPosition(fpVector2(100.0f, 50.0f));
        Data().WorldOffset = fpVector2(20.0f, 10.0f);
        Data().Depth = 7.0f;
        const Texture diagonal = Texture::FromPhysical(diagonal_);
        Texture mirroredX = diagonal;
        mirroredX.rect = fpRect(16.0f, 0.0f, -16.0f, 16.0f);
        Texture mirroredY = diagonal;
        mirroredY.rect = fpRect(0.0f, 16.0f, 16.0f, -16.0f);
        Texture mirroredXY = diagonal;
        mirroredXY.rect = fpRect(16.0f, 16.0f, -16.0f, -16.0f);
        visualizer_.darknessTextures = {
            Texture::FromPhysical(soft_), Texture::FromPhysical(halfSoft_), diagonal, mirroredX, mirroredY, mirroredXY};
        visualizer_.camera.visibleRect = fpRect(-1000.0f, -1000.0f, 20000.0f, 10000.0f);
    }

    TileMapLayer& Data() { return *map_.Layers[0]; }

    // A grid of the given rows, every word as written.
    void SetGrid(const std::vector<std::vector<std::uint32_t>>& rows)
    {
        const auto height = static_cast<std::int32_t>(rows.size());
        const auto width = static_cast<std::int32_t>(rows.front().size());
        Data().SetCells(nullptr, width, height);
        for (std::int32_t i = 0; i < height; ++i)
            for (std::int32_t j = 0; j < width; ++j)
                Data().CellAt(j, i) = rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    }

    std::vector<Shape> Draw(std::uint32_t capacity = 2047)
    {
        RecordingQuadBatch batch(capacity);
        RenderContext context;
        context.quadBatch = &batch;
        visualizer_.DrawFogOfWar(layer_, context);
        batch.Take();
        flushes_ = batch.flushCount;
        std::vector<Shape> shapes;
        for (const auto& [texture, quad] : batch.quads)
            shapes.push_back(ShapeOf(texture, quad));
        return shapes;
    }

    // Back from world units into cells of the layer, and the record the texture and uv name.
    Shape ShapeOf(const PhysicalTexture* texture, const Quad<CommonBatchVertexFormat>& quad) const
    {
        Shape s;
        const bool flipU = quad.v[0].u > quad.v[2].u;
        const bool flipV = quad.v[0].v > quad.v[1].v;
        if (texture == soft_.get())
            s.texture = 0;
        else if (texture == halfSoft_.get())
            s.texture = 1;
        else if (texture == diagonal_.get())
            s.texture = flipU && flipV ? 5 : flipV ? 4 : flipU ? 3 : 2;
        // The whole picture over the whole rectangle, in the four corners' order.
        EXPECT_FLOAT_EQ(std::abs(quad.v[2].u - quad.v[0].u), 1.0f);
        EXPECT_FLOAT_EQ(std::abs(quad.v[1].v - quad.v[0].v), 1.0f);
        EXPECT_EQ(quad.v[0].x, quad.v[1].x);
        EXPECT_EQ(quad.v[0].y, quad.v[2].y);
        EXPECT_EQ(quad.v[3].x, quad.v[2].x);
        EXPECT_EQ(quad.v[3].y, quad.v[1].y);
        for (const auto& v : quad.v)
            EXPECT_EQ(v.color, 0xffffffffu);
        s.x0 = (quad.v[0].x - 120.0f) / 120.0f;
        s.y0 = (quad.v[0].y - 60.0f) / 60.0f;
        s.x1 = (quad.v[3].x - 120.0f) / 120.0f;
        s.y1 = (quad.v[3].y - 60.0f) / 60.0f;
        s.z = quad.v[0].z;
        return s;
    }

    World world_;
    Visualizer visualizer_;
    TileMap map_;
    TileLayerVisual layer_;
    std::shared_ptr<PhysicalTexture> soft_ = MakeTexture("black_soft");
    std::shared_ptr<PhysicalTexture> halfSoft_ = MakeTexture("black_half_soft");
    std::shared_ptr<PhysicalTexture> diagonal_ = MakeTexture("black_diagonal_soft");
    std::uint64_t flushes_ = 0;
};

// The shapes whose rectangle belongs to the cell (column, row): starting a quarter cell before it
// (whole or left part) or a quarter into it (right part), half a cell above it.
std::vector<Shape> ShapesOf(const std::vector<Shape>& shapes, int column, int row)
{
    std::vector<Shape> out;
    for (const Shape& s : shapes) {
        const bool sameRow = s.y0 == static_cast<float>(row) - 0.5f;
        const bool sameColumn =
            s.x0 == static_cast<float>(column) - 0.25f || s.x0 == static_cast<float>(column) + 0.25f;
        if (sameRow && sameColumn)
            out.push_back(s);
    }
    return out;
}

// The middle cell (2, 2) of a 5 x 5 grid, fogged unless a case says otherwise, with the cells of
// its 5 x 3 neighbourhood set per case; the expected shape of the middle cell, or none.
TEST_F(FogShapesTest, EachCellGetsTheShapeItsNeighboursCallFor)
{
    const std::uint32_t S = cell::kStopsProjectiles;
    const std::uint32_t D = cell::kClosedDoor;
    struct Case
    {
        const char* what;
        std::vector<std::vector<std::uint32_t>> grid;
        int texture;  // -1: no shape
        float x0, x1; // in cells
    };
    const float whole0 = 1.75f, whole1 = 3.25f;
    const Case cases[] = {
        {"fogged all round: the whole soft shape",
         {{F, F, F, F, F}, {F, F, F, F, F}, {F, F, F, F, F}, {F, F, F, F, F}, {F, F, F, F, F}},
         0,
         whole0,
         whole1},
        {"revealed itself",
         {{F, F, F, F, F}, {F, F, F, F, F}, {F, F, R, F, F}, {F, F, F, F, F}, {F, F, F, F, F}},
         -1,
         0,
         0},
        {"outside the map",
         {{F, F, F, F, F}, {F, F, F, F, F}, {F, F, cell::kOutside, F, F}, {F, F, F, F, F}, {F, F, F, F, F}},
         -1,
         0,
         0},
        {"revealed above",
         {{F, F, F, F, F}, {F, F, R, F, F}, {F, F, F, F, F}, {F, F, F, F, F}, {F, F, F, F, F}},
         -1,
         0,
         0},
        {"revealed below",
         {{F, F, F, F, F}, {F, F, F, F, F}, {F, F, F, F, F}, {F, F, R, F, F}, {F, F, F, F, F}},
         -1,
         0,
         0},
        {"a corridor between revealed sides",
         {{F, F, F, F, F}, {F, F, F, F, F}, {F, R, F, R, F}, {F, F, F, F, F}, {F, F, F, F, F}},
         -1,
         0,
         0},
        {"revealed up-left and down-right",
         {{F, F, F, F, F}, {F, R, F, F, F}, {F, F, F, F, F}, {F, F, F, R, F}, {F, F, F, F, F}},
         -1,
         0,
         0},
        {"revealed left: the half shape from a quarter in",
         {{F, F, F, F, F}, {F, F, F, F, F}, {F, R, F, F, F}, {F, F, F, F, F}, {F, F, F, F, F}},
         1,
         2.25f,
         whole1},
        {"revealed right: the half shape to three quarters",
         {{F, F, F, F, F}, {F, F, F, F, F}, {F, F, F, R, F}, {F, F, F, F, F}, {F, F, F, F, F}},
         1,
         whole0,
         2.75f},
        {"revealed down-left only",
         {{F, F, F, F, F}, {F, F, F, F, F}, {F, F, F, F, F}, {F, R, F, F, F}, {F, F, F, F, F}},
         1,
         2.25f,
         whole1},
        {"revealed two columns away: still whole",
         {{F, F, F, F, F}, {F, F, F, F, F}, {R, F, F, F, R}, {F, F, F, F, F}, {F, F, F, F, F}},
         0,
         whole0,
         whole1},
        {"a closed door with one revealed side",
         {{F, F, F, F, F}, {F, F, F, F, F}, {F, R, D, F, F}, {F, F, F, F, F}, {F, F, F, F, F}},
         -1,
         0,
         0},
        {"a closed door in the dark: whole",
         {{F, F, F, F, F}, {F, F, F, F, F}, {F, F, D, F, F}, {F, F, F, F, F}, {F, F, F, F, F}},
         0,
         whole0,
         whole1},
        {"a closed door below and a revealed side",
         {{F, F, F, F, F}, {F, F, F, F, F}, {F, F, F, R, F}, {F, F, D, F, F}, {F, F, F, F, F}},
         -1,
         0,
         0},
        {"a closed door above in the dark: whole",
         {{F, F, F, F, F}, {F, F, D, F, F}, {F, F, F, F, F}, {F, F, F, F, F}, {F, F, F, F, F}},
         0,
         whole0,
         whole1},
        // A floor sloping down to the up-left cell, with the cell above that revealed, opens the left.
        {"slope up-left with a revealed cell over it",
         {{F, R, F, F, F}, {F, cell::kFloorDown, F, F, F}, {F, F, F, F, F}, {F, F, F, F, F}, {F, F, F, F, F}},
         1,
         2.25f,
         whole1},
        {"the same slope without the revealed cell",
         {{F, F, F, F, F}, {F, cell::kFloorDown, F, F, F}, {F, F, F, F, F}, {F, F, F, F, F}, {F, F, F, F, F}},
         0,
         whole0,
         whole1},
        {"a ceiling slope down-left with a revealed cell under it",
         {{F, F, F, F, F}, {F, F, F, F, F}, {F, F, F, F, F}, {F, cell::kCeilingUp, F, F, F}, {F, R, F, F, F}},
         1,
         2.25f,
         whole1},
        {"slope up-right with a revealed cell over it",
         {{F, F, F, R, F}, {F, F, F, cell::kFloorUp, F}, {F, F, F, F, F}, {F, F, F, F, F}, {F, F, F, F, F}},
         1,
         whole0,
         2.75f},
        {"a ceiling slope down-right with a revealed cell under it",
         {{F, F, F, F, F}, {F, F, F, F, F}, {F, F, F, F, F}, {F, F, F, cell::kCeilingDown, F}, {F, F, F, R, F}},
         1,
         whole0,
         2.75f},
        // The diagonal shapes: a blocking cell next to a slope with one revealed diagonal.
        {"diagonal down-right",
         {{F, F, F, F, F}, {F, F, F, F, F}, {F, F, S, F, F}, {F, F, cell::kSlope, R, F}, {F, F, F, F, F}},
         2,
         whole0,
         whole1},
        {"diagonal down-left",
         {{F, F, F, F, F}, {F, F, F, F, F}, {F, F, S, F, F}, {F, R, cell::kSlope, F, F}, {F, F, F, F, F}},
         3,
         whole0,
         whole1},
        {"diagonal up-right",
         {{F, F, F, F, F}, {F, F, cell::kSlope, R, F}, {F, F, S, F, F}, {F, F, F, F, F}, {F, F, F, F, F}},
         4,
         whole0,
         whole1},
        {"diagonal up-left",
         {{F, F, F, F, F}, {F, R, cell::kSlope, F, F}, {F, F, S, F, F}, {F, F, F, F, F}, {F, F, F, F, F}},
         5,
         whole0,
         whole1},
        // Through the slope's own code: the cell past it, two rows away, is revealed.
        {"diagonal down-right through a ceiling slope below",
         {{F, F, F, F, F}, {F, F, F, F, F}, {F, F, S, F, F}, {F, F, cell::kCeilingUp, F, F}, {F, F, R, F, F}},
         2,
         whole0,
         whole1},
        {"diagonal up-left through a floor slope above",
         {{F, F, R, F, F}, {F, F, cell::kFloorUp, F, F}, {F, F, S, F, F}, {F, F, F, F, F}, {F, F, F, F, F}},
         5,
         whole0,
         whole1},
        {"a revealed diagonal without the blocking bit: the half shape",
         {{F, F, F, F, F}, {F, F, F, F, F}, {F, F, F, F, F}, {F, F, cell::kSlope, R, F}, {F, F, F, F, F}},
         1,
         whole0,
         2.75f},
        {"a revealed diagonal without a slope next to it: the half shape",
         {{F, F, F, F, F}, {F, F, F, F, F}, {F, F, S, F, F}, {F, F, F, R, F}, {F, F, F, F, F}},
         1,
         whole0,
         2.75f},
        {"two revealed diagonals: no diagonal shape",
         {{F, F, F, F, F}, {F, F, cell::kSlope, R, F}, {F, F, S, F, F}, {F, F, cell::kSlope, R, F}, {F, F, F, F, F}},
         1,
         whole0,
         2.75f},
    };
    for (const Case& c : cases) {
        SetGrid(c.grid);
        const std::vector<Shape> mine = ShapesOf(Draw(), 2, 2);
        if (c.texture < 0) {
            EXPECT_TRUE(mine.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(mine.size(), 1u) << c.what;
        EXPECT_EQ(mine[0].texture, c.texture) << c.what;
        EXPECT_FLOAT_EQ(mine[0].x0, c.x0) << c.what;
        EXPECT_FLOAT_EQ(mine[0].x1, c.x1) << c.what;
        EXPECT_FLOAT_EQ(mine[0].y0, 1.5f) << c.what;
        EXPECT_FLOAT_EQ(mine[0].y1, 3.5f) << c.what;
        EXPECT_FLOAT_EQ(mine[0].z, 7.0f) << c.what;
    }
}

// Row by row, left to right, only the visible cells: a view over the first columns leaves the rest.
TEST_F(FogShapesTest, ShapesFollowTheVisibleCellsInRowOrder)
{
    Data().SetCells(nullptr, 30, 4);
    std::vector<Shape> all = Draw();
    ASSERT_EQ(all.size(), 120u);
    for (std::size_t k = 0; k < all.size(); ++k) {
        EXPECT_FLOAT_EQ(all[k].x0, static_cast<float>(k % 30) - 0.25f) << k;
        EXPECT_FLOAT_EQ(all[k].y0, static_cast<float>(k / 30) - 0.5f) << k;
    }
    // A view over columns 0..9 at depth 7: the visible range ends a few columns past it.
    visualizer_.camera.visibleRect = fpRect(120.0f, 60.0f, 1200.0f, 240.0f);
    const iRect cells = visualizer_.GetVisibleCells(layer_);
    ASSERT_LT(cells.x + cells.width, 30);
    EXPECT_EQ(Draw().size(), static_cast<std::size_t>(cells.width * cells.height));
}

// More fogged cells in view than the batch holds: each full batch is drawn and filling goes on,
// so every cell keeps its shape.
TEST_F(FogShapesTest, AViewOfMoreShapesThanTheBatchHoldsLosesNone)
{
    Data().SetCells(nullptr, 60, 40);
    for (std::int32_t j = 0; j < 60; j += 7)
        Data().CellAt(j, 20) = R;
    std::vector<Shape> expected = Draw();
    ASSERT_GT(expected.size(), 2000u);
    const std::uint64_t bigFlushes = flushes_;
    const std::vector<Shape> got = Draw(64);
    EXPECT_GT(flushes_, bigFlushes + 30);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].texture, expected[k].texture) << k;
        EXPECT_EQ(got[k].x0, expected[k].x0) << k;
        EXPECT_EQ(got[k].y0, expected[k].y0) << k;
        EXPECT_EQ(got[k].x1, expected[k].x1) << k;
    }
}

// Without the darkness textures (a renderer without a texture handler) nothing is written.
TEST_F(FogShapesTest, WithoutDarknessTexturesNothingIsWritten)
{
    Data().SetCells(nullptr, 4, 4);
    visualizer_.darknessTextures.clear();
    EXPECT_TRUE(Draw().empty());
}

} // namespace fog_shapes_test
} // namespace qrn
