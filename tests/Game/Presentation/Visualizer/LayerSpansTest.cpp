/*
 * Checks how a tile map's cells and ladders become textured quads, how a tree finds those quads by
 * area, and how ship hulls get their random seeds. The span tests fill a grid, create the map's
 * visual, rebuild it and read the result: quads are gathered into spans by picture, and a layer's
 * spans go into a binary tree. The visual has to exist before its spans can be built. The seed
 * tests share the program's generator, the settings and a list of recorded hull builds, so what
 * one build draws or writes decides what the next one sees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Presentation/Visualizer/TextureSpan.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/Graph.h"
#include "Game/World/Ladder.h"
#include "tests/Game/Presentation/Visualizer/TileVisualsSupport.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn {
namespace layer_spans_test {

// These indices follow the order of the tile list given to MakeTileset below, counted from 1,
// because tile 0 is the empty one. Reordering that list alone would make the tests draw other
// pictures than they name.
constexpr std::uint32_t kWall = 1;
constexpr std::uint32_t kFloor = 2;
constexpr std::uint32_t kSolid = 3;
constexpr std::uint32_t kNoPicture = 4;

// The low 11 bits hold the tile and the bits above them the room: Cell(kWall, 1) is 1 | 1 << 11 =
// 2049. A tile of 2048 or more would spill into the room number.
std::uint32_t Cell(std::uint32_t tile, std::uint32_t room = 0)
{
    return tile | room << 11;
}

// Corners run top left, bottom left, top right, bottom right, so corner 2 minus corner 0 is the
// width. A cell is 120 wide and 60 high, which makes 480 a run of four.
float Width(const LightQuad& quad)
{
    return quad[2].x - quad[0].x;
}

std::string TextureName(const Texture& texture)
{
    return texture.physical ? texture.physical->name : std::string("(none)");
}

// The tests share one tileset, made after the picture files it names are written. Build adds a
// further map on each call, so one test can go through several.
class LayerSpansTest : public test::TileVisualsFixture
{
protected:
    LayerSpansTest()
    {
        for (const char* name : {"wall", "floor", "solid", "lb", "lm", "lp", "le1", "le2"})
            WriteTile(name);
        tileset =
            MakeTileset("Tilesets/hull.xml",
                        {{"wall", "wall.png"}, {"floor", "floor.png"}, {"solid", "solid.png"}, {"nopicture", ""}});
    }

    // A one-layer map, its visual made; cells(layer) fills the grid.
    TileMapVisual& Build(std::int32_t width, std::int32_t height, const std::function<void(TileMapLayer&)>& cells)
    {
        // The cells are filled before RebuildLayerSpans reads them, and CreateTileMapVisual has to
        // run before the lookup, since at() throws for an unknown id.
        TileMap& map = AddMap({tileset}, width, height);
        map.Rooms.resize(2);
        map.Rooms[0].EnvironmentIndex = 5;
        map.Rooms[1].EnvironmentIndex = 3;
        cells(*map.Layers[0]);
        Renderer().CreateTileMapVisual(map);
        TileMapVisual& visual = *Renderer().tileMapVisuals.at(map.id.value);
        Renderer().RebuildLayerSpans(visual);
        return visual;
    }

    std::shared_ptr<Tileset> tileset;
};

// Neighbouring filler cells in one row of a block become a single wide quad, while ordinary tiles
// keep one quad per cell. A run ends at another tile or at a block's edge: six fillers give 4 *
// 120 = 480 and 2 * 120 = 240.
TEST_F(LayerSpansTest, FillerRunsStretchOneQuadPerRowOfABlock)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<std::uint32_t>> rows; // from column 0
        std::vector<float> fillerWidths;              // every filler quad, in span order
        // Counts the spans of all pictures, not of the filler alone. For solid, solid, wall, solid
        // the two filler quads share one span and the wall has the other.
        std::size_t spans;
    };
    const Case cases[] = {
        {"four fillers in a block row: one quad", {{kSolid, kSolid, kSolid, kSolid}}, {480.0f}, 1},
        {"six fillers across a block boundary: two quads",
         {{kSolid, kSolid, kSolid, kSolid, kSolid, kSolid}},
         {480.0f, 240.0f},
         2},
        {"another tile breaks the run", {{kSolid, kSolid, kWall, kSolid}}, {240.0f, 120.0f}, 2},
        {"each row of a block runs on its own", {{kSolid, kSolid, kSolid}, {kSolid, kSolid}}, {360.0f, 240.0f}, 1},
        {"ordinary tiles are never joined", {{kWall, kWall, kWall}}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TileMapVisual& visual = Build(8, 6, [&](TileMapLayer& layer) {
            for (std::size_t row = 0; row < c.rows.size(); ++row)
                for (std::size_t column = 0; column < c.rows[row].size(); ++column)
                    layer.CellAt(static_cast<std::int32_t>(column), static_cast<std::int32_t>(row)) =
                        Cell(c.rows[row][column]);
        });
        const TileLayerVisual& record = visual.layers[0];
        EXPECT_EQ(record.spans.size(), c.spans);
        std::vector<float> widths;
        for (const TextureSpan& span : record.spans) {
            if (TextureName(span.texture) != "Tiles/solid")
                continue;
            for (const LightQuad& quad : span.quads) {
                widths.push_back(Width(quad));
                // Stretched, not moved: the run starts at its first cell and keeps the tile's corners.
                EXPECT_EQ(quad[1].x, quad[0].x);
                EXPECT_EQ(quad[3].x, quad[2].x);
                EXPECT_FLOAT_EQ(quad[2].u, 1.0f);
            }
        }
        EXPECT_EQ(widths, c.fillerWidths);
    }
}

// Follows one cell into its vertices. Cell (5, 2) under the offset (240, 60) starts at x 240 + 5 *
// 120 = 840 and y 60 + 2 * 60 = 180. The bounds are two cells wide because column 6 lies in the
// same block and has the same picture.
TEST_F(LayerSpansTest, AQuadCarriesItsCellLayerDepthSlotAndRoomLight)
{
    TileMap& map = AddMap({tileset}, 8, 6);
    map.Rooms.resize(2);
    map.Rooms[1].EnvironmentIndex = 3;
    TileMapLayer& layer = *map.Layers[0];
    layer.Depth = 50.0f;
    layer.WorldOffset = {240.0f, 60.0f};
    layer.CellAt(5, 2) = Cell(kWall, 1);
    layer.CellAt(6, 2) = Cell(kWall, 7); // no such room: the unlit row
    Renderer().CreateTileMapVisual(map);
    TileMapVisual& visual = *Renderer().tileMapVisuals.at(map.id.value);
    Renderer().RebuildLayerSpans(visual);

    const TileLayerVisual& record = visual.layers[0];
    ASSERT_EQ(record.spans.size(), 1u);
    const TextureSpan& span = record.spans[0];
    EXPECT_EQ(span.owner, &map);
    EXPECT_EQ(span.bounds, fpRect(840.0f, 180.0f, 240.0f, 60.0f));
    ASSERT_EQ(span.quads.size(), 2u);
    const LightQuad& quad = span.quads[0];
    const float xs[4] = {840.0f, 840.0f, 960.0f, 960.0f};
    const float ys[4] = {180.0f, 240.0f, 180.0f, 240.0f};
    const float us[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float vs[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(quad[i].x, xs[i]);
        EXPECT_EQ(quad[i].y, ys[i]);
        EXPECT_EQ(quad[i].z, 50.0f);
        EXPECT_FLOAT_EQ(quad[i].u, us[i]);
        EXPECT_FLOAT_EQ(quad[i].v, vs[i]);
        EXPECT_EQ(quad[i].color, 0xffffffffu);
        // The second colour carries indices rather than a colour: element 0 is the visual's slot
        // and element 3 the EnvironmentIndex of the cell's room, here 3 from room 1.
        EXPECT_EQ(quad[i].color2[0], visual.slot);
        EXPECT_EQ(quad[i].color2[1], 0);
        EXPECT_EQ(quad[i].color2[2], 0);
        EXPECT_EQ(quad[i].color2[3], 3);
        // Room 7 is past the map's two rooms, so the number has to be checked before Rooms is
        // indexed; the result is 0.
        EXPECT_EQ(span.quads[1][i].color2[3], 0);
    }
}

// A block measures 480 by 360 units, and blocks are walked downwards before moving right. The 10
// by 8 grid gives three columns of two blocks. The floor tile gets a span of its own inside the
// first block, with bounds around that one cell and not the whole block.
TEST_F(LayerSpansTest, SpansCoverOneBlockOfFourColumnsBySixRowsInColumnMajorOrder)
{
    TileMapVisual& visual = Build(10, 8, [](TileMapLayer& layer) {
        for (std::int32_t row = 0; row < layer.Height; ++row)
            for (std::int32_t column = 0; column < layer.Width; ++column)
                layer.CellAt(column, row) = Cell(kWall);
        layer.CellAt(1, 1) = Cell(kFloor);
    });
    const TileLayerVisual& record = visual.layers[0];
    std::vector<fpRect> bounds;
    std::vector<std::size_t> quads;
    std::vector<std::string> names;
    for (const TextureSpan& span : record.spans) {
        bounds.push_back(span.bounds);
        quads.push_back(span.quads.size());
        names.push_back(TextureName(span.texture));
    }
    // The last column and row of blocks are clipped to the grid.
    EXPECT_EQ(bounds, (std::vector<fpRect>{{0, 0, 480, 360},
                                           {120, 60, 120, 60},
                                           {0, 360, 480, 120},
                                           {480, 0, 480, 360},
                                           {480, 360, 480, 120},
                                           {960, 0, 240, 360},
                                           {960, 360, 240, 120}}));
    // The counts add up to the grid's 80 cells: the first block's 24 split into 23 walls and one
    // floor, and the clipped blocks hold 4 * 2 = 8, 2 * 6 = 12 and 2 * 2 = 4.
    EXPECT_EQ(quads, (std::vector<std::size_t>{23, 1, 8, 24, 8, 12, 4}));
    EXPECT_EQ(names[1], "Tiles/floor");

    // A 1080-high view: nodes no smaller than 540, so the 1200x480 tree does not split.
    ASSERT_NE(record.spanTree, nullptr);
    // Halving the root would give 600 by 480, and 480 is below the minimum of 540, so all seven
    // spans stay in one node.
    EXPECT_EQ(record.spanTree->Root().rect, fpRect(0, 0, 1200, 480));
    EXPECT_EQ(record.spanTree->Root().first, nullptr);
    EXPECT_EQ(record.spanTree->Root().items.size(), 7u);
}

// Uses the same grid as the test before, but a view 240 high lowers the minimum to 120 and the
// tree splits. The view is set before Build because the tree is made during the rebuild.
TEST_F(LayerSpansTest, TheTreesSmallestNodeIsHalfTheViewsHeight)
{
    screenArea = {0.0f, 0.0f, 480.0f, 240.0f};
    TileMapVisual& visual = Build(10, 8, [](TileMapLayer& layer) {
        for (std::int32_t row = 0; row < layer.Height; ++row)
            for (std::int32_t column = 0; column < layer.Width; ++column)
                layer.CellAt(column, row) = Cell(kWall);
        layer.CellAt(1, 1) = Cell(kFloor);
    });
    const BinTree2D& tree = *visual.layers[0].spanTree;
    // Nodes down to 120: the left blocks sink into the left half, the floor span further.
    ASSERT_NE(tree.Root().first, nullptr);
    EXPECT_EQ(tree.Root().first->rect, fpRect(0, 0, 600, 480));
    // Both blocks at x 0 are 480 wide, too wide for a half of 300, so they stop here. The floor
    // span, from x 120 to 240, fits and goes further down.
    EXPECT_EQ(tree.Root().first->items.size(), 2u);
    std::vector<TextureSpan*> found;
    // The area lies inside {480, 360, 480, 120} alone. The other three spans come back with it
    // because a query hands over a node's whole list.
    tree.Query({500.0f, 400.0f, 10.0f, 10.0f}, found);
    std::vector<fpRect> bounds;
    for (const TextureSpan* span : found)
        bounds.push_back(span->bounds);
    EXPECT_EQ(bounds, (std::vector<fpRect>{
                          {480, 0, 480, 360}, {480, 360, 480, 120}, {960, 0, 240, 360}, {960, 360, 240, 120}}));
}

// Whatever the reason for having no quads, the span list ends up empty and the tree null, so code
// that queries spanTree has to test it first.
TEST_F(LayerSpansTest, LayersWithNothingToDrawGetNoSpansAndNoTree)
{
    struct Case
    {
        const char* what;
        std::uint32_t cell;
        bool hidden;
        bool withTileset;
    };
    const Case cases[] = {
        {"a hidden layer", Cell(kWall), true, true},
        {"a layer without cells", 0, false, false},
        {"only the empty tile", Cell(0), false, true},
        {"a tile without a picture", Cell(kNoPicture), false, true},
        {"a tile index past the tileset", Cell(1000), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TileMap& map = AddMap({c.withTileset ? tileset : nullptr}, 4, 6);
        if (c.withTileset)
            map.Layers[0]->CellAt(1, 1) = c.cell;
        Renderer().CreateTileMapVisual(map);
        TileMapVisual& visual = *Renderer().tileMapVisuals.at(map.id.value);
        // The flag belongs to the visual and not to the map's layer, so it can be set once the
        // visual exists; the rebuild that follows takes it into account.
        visual.layers[0].hidden = c.hidden;
        Renderer().RebuildLayerSpans(visual);
        EXPECT_TRUE(visual.layers[0].spans.empty());
        EXPECT_EQ(visual.layers[0].spanTree, nullptr);
    }
}

// The rebuild is reached through OnHullChanged here. Old spans have to go before new ones are
// added, and the tree with them: it holds pointers to spans, which would dangle if it outlived
// them.
TEST_F(LayerSpansTest, ARebuildReplacesTheSpansAndTheTree)
{
    TileMapVisual& visual = Build(4, 6, [](TileMapLayer& layer) { layer.CellAt(0, 0) = Cell(kWall); });
    ASSERT_EQ(visual.layers[0].spans.size(), 1u);
    visual.tileMap->Layers[0]->CellAt(0, 0) = 0;
    Renderer().OnHullChanged(*visual.tileMap);
    EXPECT_TRUE(visual.layers[0].spans.empty());
    EXPECT_EQ(visual.layers[0].spanTree, nullptr);
}

// Two events drive two stages: registration creates a visual without spans, and readiness fills in
// the spans, the tree and the hull.
TEST_F(LayerSpansTest, TheWorldsEventsMakeTheVisualThenItsSpansAndHull)
{
    TileMap& map = AddMap({tileset}, 4, 6);
    map.Layers[0]->CellAt(0, 0) = Cell(kWall);
    // This call comes ahead of the events so that a renderer is there to hear them.
    Renderer();
    world->onEntityRegistered.Raise(map);
    ASSERT_EQ(Renderer().tileMapVisuals.count(map.id.value), 1u);
    const TileMapVisual& visual = *Renderer().tileMapVisuals.at(map.id.value);
    EXPECT_TRUE(visual.layers[0].spans.empty()); // nothing is built before the map is populated
    EXPECT_TRUE(hullCalls.empty());

    world->onTileMapReady.Raise(map);
    EXPECT_EQ(visual.layers[0].spans.size(), 1u);
    EXPECT_NE(visual.layers[0].spanTree, nullptr);
    ASSERT_EQ(hullCalls.size(), 1u);
    EXPECT_EQ(hullCalls[0].mapId, map.id.value);
    EXPECT_TRUE(visual.hullBuilt);
}

// A node halves its longer side, or its height when both are equal, and an item sinks as long as
// one half holds it whole. Halves are made on demand, so a node can have either child without the
// other.
TEST(BinTree2DTest, ItemsGoToTheSmallestHalfThatHoldsThemAndQueriesTakeWholeNodes)
{
    // 1000 by 500, nodes no smaller than 100: halves go 500x500, 500x250, 250x250, 250x125, 125x125.
    BinTree2D tree({0.0f, 0.0f, 1000.0f, 500.0f}, 100.0f);
    TextureSpan corner, across, right, outside;
    tree.Insert(&right, {600.0f, 300.0f, 50.0f, 50.0f});  // makes the second half first
    tree.Insert(&corner, {10.0f, 10.0f, 50.0f, 50.0f});   // then the first
    tree.Insert(&across, {450.0f, 0.0f, 100.0f, 500.0f}); // fits neither half
    tree.Insert(&outside, {-50.0f, 0.0f, 20.0f, 20.0f});  // outside the root: stays there

    const BinTree2D::Node& root = tree.Root();
    EXPECT_EQ(root.items, (std::vector<TextureSpan*>{&across, &outside}));
    // The content box joins the node's own items and may reach outside its rectangle: x runs from
    // -50 to 550. Items of child nodes are not counted, or it would reach 650.
    EXPECT_EQ(root.content, fpRect(-50.0f, 0.0f, 600.0f, 500.0f));
    ASSERT_NE(root.first, nullptr);
    ASSERT_NE(root.second, nullptr);
    EXPECT_EQ(root.first->rect, fpRect(0.0f, 0.0f, 500.0f, 500.0f));
    EXPECT_EQ(root.second->rect, fpRect(500.0f, 0.0f, 500.0f, 500.0f));
    const BinTree2D::Node* node = root.first.get();
    const fpRect chain[] = {{0, 0, 500, 250}, {0, 0, 250, 250}, {0, 0, 250, 125}, {0, 0, 125, 125}};
    for (const fpRect& expected : chain) {
        ASSERT_NE(node->first, nullptr);
        node = node->first.get();
        EXPECT_EQ(node->rect, expected);
    }
    // 125x62.5 would be below the minimum.
    EXPECT_EQ(node->first, nullptr);
    EXPECT_EQ(node->second, nullptr);
    EXPECT_EQ(node->items, (std::vector<TextureSpan*>{&corner}));
    EXPECT_EQ(node->content, fpRect(10.0f, 10.0f, 50.0f, 50.0f));

    // A node whose own items' box the area overlaps gives all of them; the caller tests each.
    struct Case
    {
        const char* what;
        fpRect area;
        // Results come in tree order, a node's own items before its first and then its second
        // half. That is why `right`, inserted first, is expected last.
        std::vector<TextureSpan*> found;
    };
    // Touching is not overlapping: the area starting at (60, 60) misses the corner item, whose box
    // ends there. It still gets the root's two items, though it meets neither, because it lies
    // within their joint box.
    const Case cases[] = {
        {"the corner", {0.0f, 0.0f, 100.0f, 100.0f}, {&across, &outside, &corner}},
        {"inside the root, over nothing", {700.0f, 100.0f, 10.0f, 10.0f}, {}},
        {"touching the corner item's box only", {60.0f, 60.0f, 5.0f, 5.0f}, {&across, &outside}},
        {"the right item", {600.0f, 300.0f, 10.0f, 10.0f}, {&right}},
        {"outside the root", {2000.0f, 0.0f, 10.0f, 10.0f}, {}},
        {"everything", {-1000.0f, -1000.0f, 3000.0f, 3000.0f}, {&across, &outside, &corner, &right}},
    };
    for (const Case& c : cases) {
        std::vector<TextureSpan*> found;
        tree.Query(c.area, found);
        EXPECT_EQ(found, c.found) << c.what;
    }
}

// A point fits into ever smaller halves, so the item never ends the descent by itself, and
// ordering comparisons with NaN are false. The tree needs a limit that holds without a usable
// minimum. Ten halvings of 960 and nine of 360 bring both sides below one unit, well within 40
// levels.
TEST(BinTree2DTest, ADegenerateMinimumSizeStillEndsTheDescent)
{
    // A minimised window gives a view of height 0 (or NaN): the tree must not split forever.
    for (float minimum : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
        BinTree2D tree({0.0f, 0.0f, 960.0f, 360.0f}, minimum);
        TextureSpan point;
        tree.Insert(&point, {100.0f, 100.0f, 0.0f, 0.0f});
        std::vector<TextureSpan*> found;
        tree.Query({90.0f, 90.0f, 20.0f, 20.0f}, found);
        EXPECT_EQ(found, std::vector<TextureSpan*>{&point});
        std::size_t depth = 0;
        // A single item makes a single path, so following whichever child exists counts the full
        // depth, root included.
        for (const BinTree2D::Node* node = &tree.Root(); node != nullptr;
             node = node->first ? node->first.get() : node->second.get())
            ++depth;
        EXPECT_LT(depth, 40u) << minimum;
    }
}

// The marked span has the texture that sorts later, so it can come first only if the flag is
// compared before the texture. The last check, a span against itself, must be false because
// std::sort needs a strict order.
TEST(TextureSpanTest, MarkedSpansDrawFirstThenByTexture)
{
    auto low = std::make_shared<PhysicalTexture>();
    auto high = std::make_shared<PhysicalTexture>();
    // std::less orders pointers to unrelated objects, which a plain < does not promise. After the
    // swap `low` sorts first wherever the two were allocated.
    if (std::less<PhysicalTexture*>()(high.get(), low.get()))
        std::swap(low, high);
    TextureSpan plainLow, plainHigh, markedHigh;
    plainLow.texture.physical = low;
    plainHigh.texture.physical = high;
    markedHigh.texture.physical = high;
    markedHigh.sortFlag = 1;
    EXPECT_TRUE(TextureSpan::DrawOrder(&markedHigh, &plainLow));
    EXPECT_FALSE(TextureSpan::DrawOrder(&plainLow, &markedHigh));
    EXPECT_TRUE(TextureSpan::DrawOrder(&plainLow, &plainHigh));
    EXPECT_FALSE(TextureSpan::DrawOrder(&plainHigh, &plainLow));
    EXPECT_FALSE(TextureSpan::DrawOrder(&plainHigh, &plainHigh));
}

class LadderSpansTest : public test::TileVisualsFixture
{
protected:
    LadderSpansTest()
    {
        for (const char* name : {"wall", "lb", "lm", "lp", "le1", "le2"})
            WriteTile(name);
    }

    // A map at (1200, 600) with one ladder of `length` cells standing on the foot of column 2, row 4.
    TileMapVisual& Build(const std::vector<std::pair<std::string, std::string>>& tiles, std::int32_t length,
                         const std::function<void(TileMap&)>& prepare = {})
    {
        TileMap& map = AddMap({MakeTileset("Tilesets/ladder.xml", tiles)}, 8, 6);
        map.SetPosition({1200.0f, 600.0f});
        map.Rooms.resize(2);
        map.Rooms[1].EnvironmentIndex = 4;
        // Each value is tile 0 in room 1: nothing to draw, but a room for the ladder's light. With
        // no tile pictures in the layer, its spans come from ladders alone.
        for (std::int32_t row = 1; row < 5; ++row)
            map.Layers[0]->CellAt(2, row) = 1u << 11;
        // The graph is built before prepare runs, because a test changes its nodes there; the
        // spans are built last, so they see the change.
        map.BuildGraph();
        if (prepare)
            prepare(map);
        // The position is the middle of the ladder's foot. In the map's frame it is (300, 300):
        // the centre of column 2, which spans 240 to 360, and the lower edge of row 4.
        AddLadder(map, {1200.0f + 300.0f, 600.0f + 300.0f}, length, map.id);
        Renderer().CreateTileMapVisual(map);
        TileMapVisual& visual = *Renderer().tileMapVisuals.at(map.id.value);
        Renderer().OnHullChanged(map);
        return visual;
    }

    // The bounds reach upwards from the foot: length 4 gives the offset (-60, -240) and the size
    // (120, 240). Holding ladders by unique_ptr keeps the returned reference valid when the vector
    // grows.
    Ladder& AddLadder(const TileMap& map, const fpVector2& position, std::int32_t length, IDType<Entity> owner)
    {
        auto ladder = std::make_unique<Ladder>();
        ladder->id = world->TakeEntityId();
        ladder->length = length;
        ladder->SetPosition(position);
        ladder->ownerMapId = owner;
        ladder->boundsOffset = {-60.0f, -60.0f * static_cast<float>(length)};
        ladder->boundsSize = {120.0f, 60.0f * static_cast<float>(length)};
        world->registry.Register(*ladder);
        (void)map;
        ladders_.push_back(std::move(ladder));
        return *ladders_.back();
    }

    // Per span: its texture and the top of each quad, from the foot upwards.
    static std::vector<std::pair<std::string, std::vector<float>>> Pieces(const TileLayerVisual& record)
    {
        std::vector<std::pair<std::string, std::vector<float>>> out;
        for (const TextureSpan& span : record.spans) {
            auto& entry = out.emplace_back(TextureName(span.texture), std::vector<float>{});
            for (const LightQuad& quad : span.quads)
                entry.second.push_back(quad[0].y);
        }
        return out;
    }

    // Ladders leave the registry before the member vector destroys them, so it is not left with
    // entities that no longer exist.
    ~LadderSpansTest() override
    {
        for (auto& ladder : ladders_)
            world->registry.Unregister(*ladder);
    }

    std::vector<std::unique_ptr<Ladder>> ladders_;
};

using PieceList = std::vector<std::pair<std::string, std::vector<float>>>;

// Both middle names use one picture file, which is what lets the two middles share a span.
const std::vector<std::pair<std::string, std::string>> kFullLadder = {
    {"wall", "wall.png"},         {"ladder_bottom", "lb.png"},   {"ladder_mid_01", "lm.png"},
    {"ladder_mid_02", "lm.png"},  {"ladder_platform", "lp.png"}, {"ladder_end_01", "le1.png"},
    {"ladder_end_02", "le2.png"},
};

// A ladder gives one piece per cell and two ends above them. Length 4 puts its pieces at y 240,
// 180, 120 and 60, rows 4 to 1, and the ends at 0 and -60.
TEST_F(LadderSpansTest, PiecesStackFromTheFootWithSameTexturePiecesSharingASpan)
{
    TileMapVisual& visual = Build(kFullLadder, 4);
    const TileLayerVisual& record = visual.layers[0];
    // Foot at y 300 in the map's frame: bottom, two middles (one picture), platform, two ends.
    EXPECT_EQ(Pieces(record), (PieceList{{"Tiles/lb", {240.0f}},
                                         {"Tiles/lm", {180.0f, 120.0f}},
                                         {"Tiles/lp", {60.0f}},
                                         {"Tiles/le1", {0.0f}},
                                         {"Tiles/le2", {-60.0f}}}));
    ASSERT_EQ(record.spans.size(), 5u);
    EXPECT_EQ(record.spans[1].bounds, fpRect(240.0f, 120.0f, 120.0f, 120.0f));
    const LightQuad& foot = record.spans[0].quads[0];
    EXPECT_EQ(foot[0].x, 240.0f);
    EXPECT_EQ(foot[2].x, 360.0f);
    EXPECT_EQ(foot[1].y, 300.0f);
    // Rows 1 to 4 of the ladder's column are room 1; the ends above the grid take room 0.
    EXPECT_EQ(foot[0].color2[0], visual.slot);
    EXPECT_EQ(foot[0].color2[3], 4);
    // This end lies at row -1, where the grid has no cell, so looking up its room must stop at the
    // grid's edge.
    EXPECT_EQ(record.spans[4].quads[0][0].color2[3], 0);
    ASSERT_NE(record.spanTree, nullptr);
}

// If the cycle restarted after the extra platform, rows 2 and 1 would both show middles; instead
// row 1 keeps its regular platform. The two platforms stay in separate spans because a middle lies
// between them, whereas tiles of a block share a span without being neighbours.
TEST_F(LadderSpansTest, AFloorAboveAMiddlePieceShowsThePlatformAndTheCycleGoesOn)
{
    // The node above the first middle piece (row 3) is row 2.
    TileMapVisual& visual = Build(kFullLadder, 4, [](TileMap& map) {
        map.SearchGraph.GetNode({2, 2})->flags = GraphNode::kFloor;
    });
    EXPECT_EQ(Pieces(visual.layers[0]), (PieceList{{"Tiles/lb", {240.0f}},
                                                   {"Tiles/lp", {180.0f}},
                                                   {"Tiles/lm", {120.0f}},
                                                   {"Tiles/lp", {60.0f}},
                                                   {"Tiles/le1", {0.0f}},
                                                   {"Tiles/le2", {-60.0f}}}));
}

// A piece's height comes from its cell and not from the number of pieces drawn, so le1 stays at y
// 0 although rows 3 to 1 are left out.
TEST_F(LadderSpansTest, MissingPiecesLeaveGaps)
{
    // No middles and no platform: the foot and the ends only.
    TileMapVisual& visual = Build({{"wall", "wall.png"}, {"ladder_bottom", "lb.png"}, {"ladder_end_01", "le1.png"}}, 4);
    EXPECT_EQ(Pieces(visual.layers[0]), (PieceList{{"Tiles/lb", {240.0f}}, {"Tiles/le1", {0.0f}}}));
}

// A ladder needs both the map's id as owner and a place within its bounds. The foreign one stands
// at (660, 300) in the map's frame, inside its 960 by 360, and is still left out. The six quads
// are the usual ladder's four pieces and two ends.
TEST_F(LadderSpansTest, OnlyTheMapsOwnLaddersAreBuilt)
{
    TileMapVisual& visual = Build(kFullLadder, 4, [this](TileMap& map) {
        // Another map's ladder inside this map's bounds, and this map's ladder far outside them.
        AddLadder(map, {1200.0f + 660.0f, 600.0f + 300.0f}, 2, IDType<Entity>(map.id.value + 100));
        AddLadder(map, {9000.0f, 600.0f + 300.0f}, 2, map.id);
    });
    std::size_t quads = 0;
    for (const TextureSpan& span : visual.layers[0].spans)
        quads += span.quads.size();
    EXPECT_EQ(quads, 6u);
}

// Sets up a player and an enemy map with visuals but no hulls yet. An update handles the player
// first, so its draws from the program's generator shift the state the enemy's hull starts from.
class HullSeedTest : public test::TileVisualsFixture
{
protected:
    HullSeedTest()
    {
        TileMap& player = AddMap({nullptr});
        TileMap& enemy = AddMap({nullptr});
        world->playerShipId = player.id;
        playerId = player.id.value;
        enemyId = enemy.id.value;
        Renderer().CreateTileMapVisual(player);
        Renderer().CreateTileMapVisual(enemy);
    }

    std::string Setting(const char* key) { return settings.GetString(key); }
    // The setting's text: the 36969 word first, the 18000 word second.
    static std::string Pair(const Random& r) { return std::to_string(r.z) + "," + std::to_string(r.w); }
    // The inverse of Pair. The constructor takes the two words in the opposite order to the text,
    // hence the swap: FromPair(7, 9) has z 7 and w 9.
    static Random FromPair(std::uint32_t first, std::uint32_t second) { return Random(second, first); }
    TileMapVisual& Visual(std::uint32_t id) { return *Renderer().tileMapVisuals.at(id); }

    std::uint32_t playerId = 0;
    std::uint32_t enemyId = 0;
};

// The setting receives the generator's state from before the build, since that is the state needed
// to repeat the hull.
TEST_F(HullSeedTest, WithoutAFixedSeedTheProgramsGeneratorBuildsEachHullOnceAndThePairIsKept)
{
    const Random before = globalRandom;
    Renderer().UpdateHullSeeds();
    ASSERT_EQ(hullCalls.size(), 2u);
    EXPECT_EQ(hullCalls[0].mapId, playerId);
    EXPECT_TRUE(hullCalls[0].global);
    EXPECT_EQ(hullCalls[0].generator, before);
    // The first hull advanced the program's generator; the second starts where it left it.
    Random advanced = before;
    // A recorded build draws one number, so one step on a copy gives the state the second hull
    // finds.
    advanced.NextUInt();
    EXPECT_EQ(hullCalls[1].mapId, enemyId);
    EXPECT_EQ(hullCalls[1].generator, advanced);
    EXPECT_EQ(Setting(kPlayerHullSeed), Pair(before));
    EXPECT_EQ(Setting(kEnemyHullSeed), Pair(advanced));
    EXPECT_TRUE(Visual(playerId).hullBuilt);

    // The marker text would be overwritten if the second update wrote anything; with both hulls
    // built it does nothing.
    settings.SetValue(kPlayerHullSeed, Variant(std::string("untouched")));
    Renderer().UpdateHullSeeds();
    EXPECT_EQ(hullCalls.size(), 2u);
    EXPECT_EQ(Setting(kPlayerHullSeed), "untouched");
}

// Switching the flag on writes back the pair the standing hull was built from, replacing "1,2", so
// the setting describes that hull. A later regeneration then reads whatever pair the setting
// holds.
TEST_F(HullSeedTest, TurningTheFixedSeedOnWritesThePairWithoutRebuildingAndARegenerationRepeatsTheHull)
{
    const Random before = globalRandom;
    Renderer().UpdateHullSeeds();
    settings.SetValue(kPlayerHullSeed, Variant(std::string("1,2")));
    Renderer().switches.useFixedPlayerHullSeed = true;
    Renderer().UpdateHullSeeds();
    EXPECT_EQ(hullCalls.size(), 2u);
    EXPECT_EQ(Setting(kPlayerHullSeed), Pair(before));

    // Only the change writes: the flag staying on leaves the setting alone.
    settings.SetValue(kPlayerHullSeed, Variant(std::string("99,100")));
    Renderer().UpdateHullSeeds();
    EXPECT_EQ(Setting(kPlayerHullSeed), "99,100");

    // The kept pair rebuilds the first hull from the same generator state.
    settings.SetValue(kPlayerHullSeed, Variant(Pair(before)));
    // The request works once: the update that serves it clears it. Only the player's hull is
    // rebuilt, taking the count from 2 to 3.
    Renderer().switches.regeneratePlayerHull = true;
    Renderer().UpdateHullSeeds();
    ASSERT_EQ(hullCalls.size(), 3u);
    EXPECT_EQ(hullCalls[2].mapId, playerId);
    EXPECT_FALSE(hullCalls[2].global);
    EXPECT_EQ(hullCalls[2].generator, hullCalls[0].generator);
    EXPECT_FALSE(Renderer().switches.regeneratePlayerHull);
    EXPECT_EQ(Setting(kPlayerHullSeed), Pair(before));
}

// A fixed pair seeds the generator word by word in the text's order, the 36969 word first: a pair
// taken from another source in that order builds the same hull.
TEST_F(HullSeedTest, AFixedPairSeedsTheMultiplierWordFirst)
{
    // No hull has been built yet, so there is no earlier pair to write back when the flag goes on,
    // and the text given here is used.
    settings.SetValue(kEnemyHullSeed, Variant(std::string("7,9")));
    Renderer().switches.useFixedEnemyHullSeed = true;
    Renderer().UpdateHullSeeds();
    ASSERT_EQ(hullCalls.size(), 2u);
    EXPECT_EQ(hullCalls[1].mapId, enemyId);
    EXPECT_FALSE(hullCalls[1].global);
    EXPECT_EQ(hullCalls[1].generator.z, 7u);
    EXPECT_EQ(hullCalls[1].generator.w, 9u);
    // The first draw: (s << 16) + t after one step of each word.
    Random seeded = hullCalls[1].generator;
    // Both seeds fit in 16 bits, so a step is a plain product: 36969 * 7 = 258783 and 18000 * 9 =
    // 162000. The shift wraps at 32 bits, which is well defined for unsigned values.
    EXPECT_EQ(seeded.NextUInt(), ((36969u * 7u) << 16) + 18000u * 9u);
    EXPECT_EQ(Setting(kEnemyHullSeed), "7,9");
}

// A text that does not parse still gets a hull, and the setting is replaced by the pair actually
// used. 4294967295 is the largest word accepted; one more is refused and not wrapped, and so is a
// minus sign. Spaces are allowed but not kept: " 7 , 8 " becomes "7,8".
TEST_F(HullSeedTest, AFixedSeedThatDoesNotParseIsLoggedAndTheProgramsGeneratorIsUsed)
{
    struct Case
    {
        std::string text;
        bool parses;
        Random fixed;
    };
    // A case that parses has to stay first. On the first pass the player's hull draws from the
    // program's generator before the enemy's, so `before` would not match the state a failing
    // enemy seed falls back to.
    const Case cases[] = {
        {" 7 , 8 ", true, FromPair(7u, 8u)},
        {"4294967295,0", true, FromPair(4294967295u, 0u)},
        {"", false, {}},
        {"12", false, {}},
        {"a,b", false, {}},
        {"1,2,3", false, {}},
        {"-1,5", false, {}},
        {"4294967296,1", false, {}},
        {"1x,2", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        hullCalls.clear();
        const Random before = globalRandom;
        // Marking the hull as not built makes the next update build it again; otherwise later
        // passes would record no call.
        Visual(enemyId).hullBuilt = false;
        Renderer().switches.useFixedEnemyHullSeed = true;
        settings.SetValue(kEnemyHullSeed, Variant(c.text));
        test::LogCapture log;
        ASSERT_NO_THROW(Renderer().UpdateHullSeeds());
        // The player's hull is built on the first pass only.
        ASSERT_FALSE(hullCalls.empty());
        const test::HullCall& call = hullCalls.back();
        EXPECT_EQ(call.mapId, enemyId);
        EXPECT_EQ(call.global, !c.parses);
        const Random used = c.parses ? c.fixed : before;
        EXPECT_EQ(call.generator, used);
        EXPECT_EQ(Setting(kEnemyHullSeed), Pair(used));
        bool logged = false;
        for (const std::string& line : log.Lines())
            logged = logged || line.find(kEnemyHullSeed) != std::string::npos;
        EXPECT_EQ(logged, !c.parses);
    }
}

// Freezing takes precedence over a regeneration request and does not use it up: the request is
// still set afterwards.
TEST_F(HullSeedTest, FrozenHullsAreNeitherBuiltNorWritten)
{
    Renderer().switches.freezeHulls = true;
    Renderer().switches.regeneratePlayerHull = true;
    Renderer().UpdateHullSeeds();
    EXPECT_TRUE(hullCalls.empty());
    EXPECT_EQ(Setting(kPlayerHullSeed), "");
    EXPECT_TRUE(Renderer().switches.regeneratePlayerHull);
    EXPECT_FALSE(Visual(playerId).hullBuilt);
}

// A map without a visual is ignored. An event for a known map updates both hulls and not just its
// own, hence two calls.
TEST_F(HullSeedTest, TheTileMapEventBuildsTheHullsOfKnownMapsOnly)
{
    TileMap& stranger = AddMap({nullptr});
    Renderer().OnHullChanged(stranger);
    EXPECT_TRUE(hullCalls.empty());
    Renderer().OnHullChanged(*Visual(playerId).tileMap);
    EXPECT_EQ(hullCalls.size(), 2u);
}

} // namespace layer_spans_test
} // namespace qrn
