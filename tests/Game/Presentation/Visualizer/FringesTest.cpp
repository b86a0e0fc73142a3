// Fringes without a window: the pieces a layer's cells get, read back from the light batch's
// vertex array. Every kind has its own picture, so a quad's texture names its kind; the quad's
// centre names its cell and the signs of its width and height its mirroring.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/LightOverlayBatch.h"
#include "Game/Presentation/Visualizer/Fringes.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/CellWord.h"
#include "Game/World/FringeSet.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"
#include "Game/World/World.h"
#include "tests/Game/Presentation/Visualizer/TileVisualsSupport.h"

namespace qrn {
namespace fringes_test {

constexpr std::uint32_t kSolid = cell::kStopsProjectiles;

// A 256 x 128 picture holding the piece at (8, 16); walls are upright strips, floors and
// ceilings flat ones, slopes and edges about a cell's size.
std::shared_ptr<PhysicalTexture> PieceTexture(const std::string& name)
{
    auto t = std::make_shared<PhysicalTexture>();
    t->name = name;
    t->width = 256.0f;
    t->height = 128.0f;
    t->textureWidth = 256;
    t->textureHeight = 128;
    t->uScale = 1.0f / 256.0f;
    t->vScale = 1.0f / 128.0f;
    return t;
}

fpVector2 PieceSize(const std::string& prefix)
{
    if (prefix.rfind("wall_", 0) == 0)
        return {24.0f, 60.0f};
    if (prefix.find("slope") != std::string::npos || prefix.rfind("edge_", 0) == 0)
        return {136.0f, 72.0f};
    return {120.0f, 24.0f};
}

Texture PieceOf(const std::string& name, const fpVector2& size)
{
    Texture t = Texture::FromPhysical(PieceTexture(name));
    t.rect = fpRect(8.0f, 16.0f, size.x, size.y);
    return t;
}

// Every kind with `variants` numbered pictures.
std::shared_ptr<FringeSet> FullSet(int variants = 1)
{
    auto set = std::make_shared<FringeSet>();
    for (std::size_t i = 0; i < FringeSet::kPrefixCount; ++i) {
        const std::string prefix = FringeSet::kPrefixes[i];
        for (int n = 1; n <= variants; ++n)
            set->Lists[i].push_back(PieceOf(prefix + "0" + std::to_string(n), PieceSize(prefix)));
    }
    return set;
}

// A grid drawn as text, one string per row: '.' empty, '#' solid, 'o' outside the map,
// '1', '3', '5', '7' solid slopes of that code.
std::uint32_t CellOf(char c)
{
    switch (c) {
    case '#':
        return kSolid;
    case 'o':
        return cell::kOutside;
    case '1':
    case '3':
    case '5':
    case '7':
        return kSolid | (static_cast<std::uint32_t>(c - '0') << 29);
    default:
        return 0;
    }
}

// The texture of the run holding quad i.
const PhysicalTexture* QuadTexture(const LightOverlayBatch& batch, std::uint32_t i)
{
    const PhysicalTexture* texture = nullptr;
    for (const TextureRun& run : batch.runs)
        if (run.firstQuad <= i)
            texture = run.texture;
    return texture;
}

class FringesTest : public ::testing::Test
{
protected:
    FringesTest() : world_(nullptr), visualizer_(VisualizerServices{}, world_)
    {
        map_.Layers.push_back(std::make_shared<TileMapLayer>());
        layer_.tileMap = &map_;
        layer_.layerIndex = 0;
        layer_.fringes = FullSet();
        map_.SetPosition(fpVector2(100.0f, 50.0f));
        Data().WorldOffset = fpVector2(20.0f, 10.0f);
        visualizer_.lightBatch = std::make_unique<LightOverlayBatch>();
        visualizer_.camera.visibleRect = fpRect(-1000.0f, -1000.0f, 20000.0f, 10000.0f);
    }

    TileMapLayer& Data() { return *map_.Layers[0]; }
    LightOverlayBatch& Batch() { return *visualizer_.lightBatch; }
    // Where cell (0, 0)'s corner lands: the map's position and the layer's offset.
    static fpVector2 Origin() { return {120.0f, 60.0f}; }

    void SetGrid(const std::vector<std::string>& rows)
    {
        Data().SetCells(std::make_shared<Tileset>(), static_cast<std::int32_t>(rows[0].size()),
                        static_cast<std::int32_t>(rows.size()));
        for (std::size_t y = 0; y < rows.size(); ++y)
            for (std::size_t x = 0; x < rows[y].size(); ++x)
                Data().CellAt(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) = CellOf(rows[y][x]);
    }

    // The quads in the batch, each as "<kind> <column>,<row>" with " ~x" / " ~y" when mirrored.
    std::vector<std::string> Pieces() const { return Describe(0, visualizer_.lightBatch->count); }
    std::vector<std::string> Describe(std::uint32_t first, std::uint32_t end) const
    {
        const LightOverlayBatch& batch = *visualizer_.lightBatch;
        std::vector<std::string> out;
        for (std::uint32_t i = first; i < end; ++i)
            out.push_back(DescribeQuad(batch.vertices[i], TextureOf(i)));
        return out;
    }
    static std::string DescribeQuad(const Quad<LightOverlayVertex>& q, const PhysicalTexture* texture)
    {
        const float qw = q.v[2].x - q.v[0].x;
        const float qh = q.v[1].y - q.v[0].y;
        const float cx = q.v[0].x + qw * 0.5f - Origin().x;
        const float cy = q.v[0].y + qh * 0.5f - Origin().y;
        std::string name = texture != nullptr ? texture->name : "(none)";
        std::ostringstream text;
        text << name.substr(0, name.size() - 2) << " " << static_cast<int>(std::floor(cx / 120.0f)) << ","
             << static_cast<int>(std::floor(cy / 60.0f));
        if (qw < 0.0f)
            text << " ~x";
        if (qh < 0.0f)
            text << " ~y";
        return text.str();
    }
    const PhysicalTexture* TextureOf(std::uint32_t i) const { return QuadTexture(*visualizer_.lightBatch, i); }

    std::vector<std::string> Draw()
    {
        Batch().Flush();
        visualizer_.DrawFringes(layer_);
        return Pieces();
    }

    World world_;
    Visualizer visualizer_;
    TileMap map_;
    TileLayerVisual layer_;
};

// The cases of cells alike: each piece kind, where it sits and how it is mirrored, in drawing
// order (row by row; per cell the surface, then the left and the right wall).
TEST_F(FringesTest, CellsGetThePiecesTheirNeighboursCallFor)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> grid;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"a lone cell: closed on both ends everywhere, the right wall mirrored",
         {".....", ".....", "..#..", ".....", "....."},
         {"floor_double_end_ 2,2", "ceiling_double_end_ 2,2", "wall_double_end_ 2,2", "wall_double_end_ 2,2 ~x"}},
        {"a run of three: end, middle, mirrored end",
         {".....", ".....", ".###.", ".....", "....."},
         {"floor_end_ 1,2", "ceiling_end_ 1,2", "wall_double_end_ 1,2", "floor_ 2,2", "ceiling_ 2,2",
          "floor_end_ 3,2 ~x", "ceiling_end_ 3,2 ~x", "wall_double_end_ 3,2 ~x"}},
        {"row 0 has no floor", {".#.", "...", "..."},
         {"ceiling_double_end_ 1,0", "wall_double_end_ 1,0", "wall_double_end_ 1,0 ~x"}},
        {"the last row has no ceiling", {"...", "...", ".#."},
         {"floor_double_end_ 1,2", "wall_double_end_ 1,2", "wall_double_end_ 1,2 ~x"}},
        {"column 0 has no left wall", {"...", "#..", "..."},
         {"floor_double_end_ 0,1", "ceiling_double_end_ 0,1", "wall_double_end_ 0,1 ~x"}},
        {"the last column has no right wall", {"...", "..#", "..."},
         {"floor_double_end_ 2,1", "ceiling_double_end_ 2,1", "wall_double_end_ 2,1"}},
        // The cell above is outside the map: filled, so no floor, and the walls go on upward.
        {"under a cell outside the map", {".o.", ".#.", "..."},
         {"ceiling_double_end_ 1,1", "wall_end_bottom_ 1,1", "wall_end_bottom_ 1,1 ~x"}},
        // The floor of (2, 2) meets the wall of (1, 1) rising above its left neighbour.
        {"a floor ends at a wall rising above its left neighbour",
         {".....", ".#...", ".##..", "....."},
         {"floor_double_end_ 1,1", "wall_end_top_ 1,1", "wall_double_end_ 1,1 ~x", "ceiling_end_ 1,2",
          "wall_end_bottom_ 1,2", "floor_double_end_ 2,2", "ceiling_end_ 2,2 ~x", "wall_double_end_ 2,2 ~x"}},
        // Thin diagonals: an edge piece flipped as the code asks, no wall on the slope's open side.
        {"lone slope 7", {"...", ".7.", "..."}, {"edge_double_end_ 1,1 ~y", "wall_double_end_ 1,1 ~x"}},
        {"lone slope 3", {"...", ".3.", "..."}, {"edge_double_end_ 1,1 ~x ~y", "wall_double_end_ 1,1"}},
        {"lone slope 1", {"...", ".1.", "..."}, {"edge_double_end_ 1,1 ~x", "wall_double_end_ 1,1"}},
        {"lone slope 5", {"...", ".5.", "..."}, {"edge_double_end_ 1,1", "wall_double_end_ 1,1 ~x"}},
        // A ramp on solid ground: the floor runs on over the slope into the platform beside it.
        {"floor slope on the ground", {"....", ".7#.", ".##.", "...."},
         {"floor_slope_end_bottom_ 1,1", "floor_end_ 2,1 ~x", "wall_end_top_ 2,1 ~x", "ceiling_end_ 1,2",
          "wall_double_end_ 1,2", "ceiling_end_ 2,2 ~x", "wall_end_bottom_ 2,2 ~x"}},
        // The same upside down: the ceiling runs on under the slope.
        {"ceiling slope under a block", {"....", ".##.", ".5#.", "...."},
         {"floor_end_ 1,1", "wall_double_end_ 1,1", "floor_end_ 2,1 ~x", "wall_end_top_ 2,1 ~x",
          "ceiling_slope_end_top_ 1,2 ~x", "ceiling_end_ 2,2 ~x", "wall_end_bottom_ 2,2 ~x"}},
        {"slope 3 in a corner: no right wall, the floor runs on to the left",
         {"....", "#3..", "##..", "...."},
         {"floor_end_ 0,1", "floor_slope_end_bottom_ 1,1 ~x", "ceiling_end_ 0,2", "ceiling_end_ 1,2 ~x",
          "wall_double_end_ 1,2 ~x"}},
        {"slope 1 hanging from a block: no right wall", {"##..", "#1..", "....", "...."},
         {"wall_double_end_ 1,0 ~x", "ceiling_end_ 0,1", "ceiling_slope_end_top_ 1,1"}},
    };
    for (const Case& c : cases) {
        SetGrid(c.grid);
        EXPECT_EQ(Draw(), c.pieces) << c.what;
    }
}

// A lone cell's four pieces exactly: the picture's size about its pivot on the cell's edge, moved
// by the map's position and the layer's offset, at the layer's depth, opaque white, and the room's
// light environment in the second colour (0 for a room the map does not have).
TEST_F(FringesTest, PiecesSitOnTheCellsEdgesInWorldUnitsWithTheRoomsEnvironment)
{
    SetGrid({".....", ".....", "..#..", ".....", "....."});
    Data().Depth = 40.0f;
    map_.Rooms.resize(2);
    map_.Rooms[1].EnvironmentIndex = 5;
    struct Corner
    {
        float x0, y0, x1, y1, uRight, vBottom;
    };
    // Cell (2, 2) spans 240..360 x 120..180 in the layer, 360..480 x 180..240 in the world.
    const Corner expected[] = {
        {360.0f, 172.0f, 480.0f, 196.0f, 128.0f / 256.0f, 40.0f / 128.0f}, // floor, a third above the top
        {360.0f, 224.0f, 480.0f, 248.0f, 128.0f / 256.0f, 40.0f / 128.0f}, // ceiling, a third below
        {352.0f, 180.0f, 376.0f, 240.0f, 32.0f / 256.0f, 76.0f / 128.0f},  // left wall, a third out
        {488.0f, 180.0f, 464.0f, 240.0f, 32.0f / 256.0f, 76.0f / 128.0f},  // right wall, mirrored
    };
    const std::pair<std::uint32_t, std::uint8_t> rooms[] = {{1, 5}, {0, 0}, {3, 0}};
    for (const auto& [room, environment] : rooms) {
        Data().CellAt(2, 2) = kSolid | (room << cell::kRoomShift);
        Draw();
        ASSERT_EQ(Batch().count, 4u) << room;
        for (std::uint32_t i = 0; i < 4; ++i) {
            const Corner& e = expected[i];
            const LightOverlayVertex* v = Batch().vertices[i].v;
            const float xs[4] = {e.x0, e.x0, e.x1, e.x1};
            const float ys[4] = {e.y0, e.y1, e.y0, e.y1};
            const float us[4] = {8.0f / 256.0f, 8.0f / 256.0f, e.uRight, e.uRight};
            const float vs[4] = {16.0f / 128.0f, e.vBottom, 16.0f / 128.0f, e.vBottom};
            for (int k = 0; k < 4; ++k) {
                SCOPED_TRACE(::testing::Message() << "room " << room << " quad " << i << " vertex " << k);
                EXPECT_FLOAT_EQ(v[k].x, xs[k]);
                EXPECT_FLOAT_EQ(v[k].y, ys[k]);
                EXPECT_FLOAT_EQ(v[k].z, 40.0f);
                EXPECT_FLOAT_EQ(v[k].u, us[k]);
                EXPECT_FLOAT_EQ(v[k].v, vs[k]);
                EXPECT_EQ(v[k].color, 0xFFFFFFFFu);
                EXPECT_EQ((std::array<std::uint8_t, 4>{v[k].color2[0], v[k].color2[1], v[k].color2[2], v[k].color2[3]}),
                          (std::array<std::uint8_t, 4>{0, 0, 0, environment}));
            }
        }
    }
}

TEST_F(FringesTest, TheVariantHashIsTheThirtyTwoBitMixOfColumnThenRow)
{
    EXPECT_EQ(FringeVariantHash(0, 0), 0xCD94BFDEu);
    EXPECT_EQ(FringeVariantHash(1, 0), 0xCD94BF1Du);
    // Row and column are not interchangeable.
    EXPECT_NE(FringeVariantHash(0, 1), FringeVariantHash(1, 0));
}

// The entry is the hash modulo the list's length; one entry is always that entry.
TEST_F(FringesTest, AddFringePiecePicksTheCellsVariant)
{
    struct Case
    {
        int entries;
        std::int32_t column;
        std::int32_t row;
        std::uint32_t picked;
    };
    const Case cases[] = {{3, 0, 0, 1}, {2, 0, 0, 0}, {4, 0, 0, 2}, {3, 1, 0, 0}, {1, 0, 0, 0}, {1, 7, 9, 0}};
    for (const Case& c : cases) {
        std::vector<Texture> list;
        for (int n = 0; n < c.entries; ++n)
            list.push_back(PieceOf("v" + std::to_string(n) + "__", {10.0f, 10.0f}));
        Batch().Flush();
        AddFringePiece(list, c.column, Batch(), {0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f},
                       {0, 0, 0, 0}, c.row);
        ASSERT_EQ(Batch().count, 1u);
        EXPECT_EQ(TextureOf(0), list[c.picked].physical.get())
            << c.entries << " entries, cell " << c.column << "," << c.row;
    }
    // An empty list, or a picture without a texture, adds nothing.
    Batch().Flush();
    AddFringePiece({}, 0, Batch(), {}, {}, {}, {1.0f, 1.0f}, {0, 0, 0, 0}, 0);
    AddFringePiece({Texture()}, 0, Batch(), {}, {}, {}, {1.0f, 1.0f}, {0, 0, 0, 0}, 0);
    EXPECT_EQ(Batch().count, 0u);
}

// Three variants of every kind along a long run: each frame the same picture per cell, and not
// the same picture for every cell.
TEST_F(FringesTest, EachCellShowsTheSameVariantEveryFrame)
{
    layer_.fringes = FullSet(3);
    SetGrid({"............", ".##########.", "............"});
    Draw();
    const std::uint32_t n = Batch().count;
    ASSERT_GT(n, 0u);
    std::vector<const PhysicalTexture*> first;
    std::set<std::string> floorPictures;
    for (std::uint32_t i = 0; i < n; ++i) {
        first.push_back(TextureOf(i));
        if (TextureOf(i)->name.rfind("floor_0", 0) == 0)
            floorPictures.insert(TextureOf(i)->name);
    }
    const std::vector<Quad<LightOverlayVertex>> firstQuads(Batch().vertices.begin(), Batch().vertices.begin() + n);
    EXPECT_GT(floorPictures.size(), 1u);

    Draw();
    ASSERT_EQ(Batch().count, n);
    for (std::uint32_t i = 0; i < n; ++i) {
        EXPECT_EQ(TextureOf(i), first[i]) << i;
        EXPECT_EQ(std::memcmp(&Batch().vertices[i], &firstQuads[i], sizeof(Quad<LightOverlayVertex>)), 0) << i;
    }
}

// Nothing when the switch hides fringes, the layer has no set, or the set has no pictures; only
// the cells in view get pieces.
TEST_F(FringesTest, DrawsOnlyWhatIsShownAndInView)
{
    SetGrid({".....", ".....", "..#..", ".....", "....."});
    struct Case
    {
        const char* what;
        bool hide;
        std::shared_ptr<FringeSet> set;
    };
    const Case cases[] = {
        {"hidden", true, FullSet()},
        {"no set", false, nullptr},
        {"a set without pictures", false, std::make_shared<FringeSet>()},
    };
    for (const Case& c : cases) {
        visualizer_.switches.hideFringes = c.hide;
        layer_.fringes = c.set;
        EXPECT_TRUE(Draw().empty()) << c.what;
    }

    visualizer_.switches.hideFringes = false;
    layer_.fringes = FullSet();
    std::vector<std::string> wide(5, std::string(100, '.'));
    wide[2][2] = '#';
    wide[2][60] = '#';
    SetGrid(wide);
    visualizer_.camera.visibleRect = fpRect(0.0f, 0.0f, 1200.0f, 300.0f);
    EXPECT_EQ(Draw(), (std::vector<std::string>{"floor_double_end_ 2,2", "ceiling_double_end_ 2,2",
                                                 "wall_double_end_ 2,2", "wall_double_end_ 2,2 ~x"}));
}

// A batch with one free slot takes the first piece, is drawn, and the others follow in the same
// blend and effect: no piece lands in the spare slot.
TEST_F(FringesTest, AFullBatchIsDrawnAndLosesNoPiece)
{
    SetGrid({".....", ".....", "..#..", ".....", "....."});
    Draw();
    ASSERT_EQ(Batch().count, 4u);
    const std::vector<Quad<LightOverlayVertex>> alone(Batch().vertices.begin(), Batch().vertices.begin() + 4);

    Batch().Flush();
    Batch().blendMode = 2;
    Batch().active = true;
    LightOverlayEffectBase* const effect = Batch().effect;
    const auto filler = PieceTexture("filler");
    const std::uint32_t capacity = Batch().capacity;
    for (std::uint32_t i = 0; i + 1 < capacity; ++i)
        Batch().NextQuad(filler.get()) = Quad<LightOverlayVertex>{};
    const Quad<LightOverlayVertex> spare = Batch().vertices[capacity];
    const std::uint64_t flushes = Batch().flushCount;

    visualizer_.DrawFringes(layer_);
    EXPECT_EQ(Batch().flushCount, flushes + 1);
    EXPECT_EQ(Batch().lastFlushDraws, (std::vector<std::uint32_t>{capacity - 1, 1}));
    EXPECT_EQ(std::memcmp(&Batch().vertices[capacity - 1], &alone[0], sizeof alone[0]), 0);
    ASSERT_EQ(Batch().count, 3u);
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(&Batch().vertices[i], &alone[i + 1], sizeof alone[0]), 0) << i;
    EXPECT_EQ(std::memcmp(&Batch().vertices[capacity], &spare, sizeof spare), 0);
    EXPECT_EQ(Batch().blendMode, 2);
    EXPECT_EQ(Batch().effect, effect);
    EXPECT_TRUE(Batch().active);
}

// Through the renderer's own tile visuals: the fringe folder's pictures 01, 02 and 04 give a list
// of two, and each cell shows the one its hash picks.
class FringeFolderTest : public test::TileVisualsFixture
{
};

TEST_F(FringeFolderTest, PicturesNumberedOneTwoFourOfferTwoVariants)
{
    WriteTile("wall");
    for (const char* piece : {"floor_double_end_01", "floor_double_end_02", "floor_double_end_04"})
        WriteTile(std::string("hull/") + piece, 8, 8);
    const auto tileset = MakeTileset("Tilesets/a.xml", {{"wall", "wall.png"}}, "hull");
    TileMap& map = AddMap({tileset}, 11, 3, 0);
    const std::int32_t columns[] = {1, 3, 5, 7, 9};
    for (std::int32_t x : columns)
        map.Layers[0]->CellAt(x, 1) = kSolid;
    Visualizer& renderer = Renderer();
    renderer.CreateTileMapVisual(map);
    renderer.lightBatch = std::make_unique<LightOverlayBatch>();
    renderer.camera.visibleRect = fpRect(0.0f, 0.0f, 1320.0f, 180.0f);
    const TileLayerVisual& layer = renderer.tileMapVisuals.at(map.id.value)->layers[0];
    ASSERT_NE(layer.fringes, nullptr);

    renderer.DrawFringes(layer);
    const LightOverlayBatch& batch = *renderer.lightBatch;
    // Only the floors have pictures: one piece per cell.
    ASSERT_EQ(batch.count, std::size(columns));
    std::set<std::string> shown;
    for (std::uint32_t i = 0; i < batch.count; ++i) {
        const PhysicalTexture* texture = QuadTexture(batch, i);
        ASSERT_NE(texture, nullptr);
        const std::string expected =
            "Tiles/hull/floor_double_end_0" + std::to_string(1 + FringeVariantHash(columns[i], 1) % 2);
        EXPECT_EQ(texture->name, expected) << columns[i];
        shown.insert(texture->name);
    }
    EXPECT_EQ(shown.size(), 2u);
}

} // namespace fringes_test
} // namespace qrn
