/*
 * Checks how the renderer turns a hand-built tile map into drawable records: one record for each
 * layer, the tile and fringe lists those records share, and the decorations and props placed by
 * patch layers. A test builds its maps with the fixture, has the renderer make the visual, then
 * compares the records with positions and colours worked out by hand. The renderer is made on the
 * first Renderer() call and lists the content folder at that moment, so pictures have to be
 * written before it. The decoration tests add a patch layer with decals and a numbered room to the
 * same setup.
 */
#include <gtest/gtest.h>

#include <box2d/b2_dynamic_tree.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "Framework/Code/Common/Effects/IrcWriter.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/FringeSet.h"
#include "tests/Game/Presentation/Visualizer/TileVisualsSupport.h"
#include "tests/Support/ContentWarnings.h"

namespace qrn {
namespace tile_visuals_test {

// A texture that was not found has no physical picture and gives an empty name, so "" in an
// expectation below means that nothing was resolved.
std::string NameOf(const Texture& texture)
{
    return texture.physical ? texture.physical->name : std::string();
}

// Keeps the order and the empty names, so comparing with a list of names also checks the order of
// the pieces and shows an unresolved one.
std::vector<std::string> NamesOf(const std::vector<TileTexture>& pieces)
{
    std::vector<std::string> names;
    for (const TileTexture& piece : pieces)
        names.push_back(NameOf(piece.texture));
    return names;
}

std::vector<std::string> NamesOf(const std::vector<Texture>& textures)
{
    std::vector<std::string> names;
    for (const Texture& texture : textures)
        names.push_back(NameOf(texture));
    return names;
}

class TileVisualsTest : public test::TileVisualsFixture
{
protected:
    // Writes the pictures here because no renderer exists yet; one written after the first
    // Renderer() call would not be in the listing its texture handler works from.
    TileVisualsTest()
    {
        for (const char* name : {"wall", "lm0", "lm1", "lp", "lb", "solid"})
            WriteTile(name);
        // The files are numbered without padding (le1 to le12), unlike the tile names that refer
        // to them, so a test can tell a picture's name from a tile's name.
        for (int n = 1; n <= 12; ++n)
            WriteTile("le" + std::to_string(n));
    }
};

// The three layers cover a tileset without fringes, one with fringes and no tileset at all; the
// last argument of AddMap makes the middle one the foreground.
TEST_F(TileVisualsTest, LayerRecordsFollowTheMapsLayersWithTheirTilesetsResources)
{
    // Number 03 is left out on purpose: floor_04 exists on disk, yet must not appear in the
    // "floor_" list.
    for (const char* piece : {"floor_01", "floor_02", "floor_04", "wall_01"})
        WriteTile(std::string("hull/") + piece, 8, 8);
    const auto withFringes = MakeTileset("Tilesets/a.xml", {{"wall", "wall.png"}}, "hull");
    const auto plain = MakeTileset("Tilesets/b.xml", {{"wall", "wall.png"}});
    TileMap& map = AddMap({plain, withFringes, nullptr}, 8, 6, 1);
    Renderer().CreateTileMapVisual(map);

    ASSERT_EQ(Renderer().tileMapVisuals.count(map.id.value), 1u);
    TileMapVisual& visual = *Renderer().tileMapVisuals.at(map.id.value);
    EXPECT_EQ(visual.tileMap, &map);
    // The first map made gets slot 1; slots are not counted from zero.
    EXPECT_EQ(visual.slot, 1);
    EXPECT_FALSE(visual.hullBuilt);
    ASSERT_EQ(visual.layers.size(), 3u);
    for (std::int32_t i = 0; i < 3; ++i) {
        const TileLayerVisual& record = visual.layers[static_cast<std::size_t>(i)];
        EXPECT_EQ(record.tileMap, &map);
        EXPECT_EQ(record.visual, &visual);
        EXPECT_EQ(record.layerIndex, i);
        // The active record is the one at the map's ForegroundIndex, here 1.
        EXPECT_EQ(record.active, i == 1);
        EXPECT_FALSE(record.hidden);
        // Compares addresses: the record has to refer to the map's own layer object, not to a copy
        // of it.
        EXPECT_EQ(&record.Layer(), map.Layers[static_cast<std::size_t>(i)].get());
    }
    EXPECT_NE(visual.layers[0].tiles, nullptr);
    EXPECT_EQ(visual.layers[0].fringes, nullptr); // the tileset names no fringe set
    EXPECT_EQ(visual.layers[2].tiles, nullptr);   // no tileset
    EXPECT_EQ(visual.layers[2].fringes, nullptr);

    // The fringe set comes from the asset cache as "Tiles/" + its name; numbering stops at 03.
    const auto& fringes = visual.layers[1].fringes;
    ASSERT_NE(fringes, nullptr);
    EXPECT_EQ(fringes->GetName(), "Tiles/hull");
    EXPECT_EQ(NamesOf(fringes->GetList("floor_")),
              (std::vector<std::string>{"Tiles/hull/floor_01", "Tiles/hull/floor_02"}));
    EXPECT_EQ(fringes->GetList("wall_").size(), 1u);
    // A prefix that no picture has gives an empty list, so asking for it is no error.
    EXPECT_TRUE(fringes->GetList("edge_").empty());
}

// Three slots exist. With 1, 2 and 3 in use the fourth map falls back to slot 1, so a slot does
// not identify a single map.
TEST_F(TileVisualsTest, SlotsTakeTheSmallestFreeOneAndAFourthMapSharesSlotOne)
{
    EXPECT_EQ(Renderer().NextTileMapSlot(), 1);
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 4; ++i) {
        TileMap& map = AddMap({nullptr});
        Renderer().CreateTileMapVisual(map);
        ids.push_back(map.id.value);
    }
    std::vector<std::int32_t> slots;
    for (std::uint32_t id : ids)
        slots.push_back(Renderer().tileMapVisuals.at(id)->slot);
    EXPECT_EQ(slots, (std::vector<std::int32_t>{1, 2, 3, 1}));

    // The slots left are 1, 3 and 1, so 2 is the smallest free one. Erasing the visual is all it
    // takes to free its slot, with no separate release call.
    Renderer().tileMapVisuals.erase(ids[1]);
    EXPECT_EQ(Renderer().NextTileMapSlot(), 2);
}

// Each case is a small tileset with the pieces expected from it. Pieces are recognised by tile
// name, while the expectations list picture names.
TEST_F(TileVisualsTest, TheTileListHoldsEveryTileAndTheNamedPiecesTheTilesetHas)
{
    using Tiles = std::vector<std::pair<std::string, std::string>>;
    using Names = std::vector<std::string>;
    Tiles twelve;
    Names twelveNames;
    for (int n = 12; n >= 1; --n) { // file order does not matter, the numbers do
        char name[32];
        // Two digits with a leading zero, as in ladder_end_01 and ladder_end_12; a case below
        // shows that ladder_end_1 is not taken as a piece.
        std::snprintf(name, sizeof name, "ladder_end_%02d", n);
        twelve.emplace_back(name, "le" + std::to_string(n) + ".png");
    }
    // Expected in rising order although the tileset lists them falling, which shows the list is
    // ordered by piece number.
    for (int n = 1; n <= 12; ++n)
        twelveNames.push_back("Tiles/le" + std::to_string(n));
    // An empty list or string stands for a piece that was not resolved, and a solid index of -1
    // for a tileset without that tile.
    struct Case
    {
        const char* what;
        Tiles tiles;
        Names ends;
        Names mids;
        std::string platform;
        std::string bottom;
        std::int32_t solid;
    };
    // Index 0 is the empty tile in front of the listed ones. In the filler case wall is 1,
    // ladder_platform 2, ladder_bottom 3 and solid 4, hence the expected 4.
    const Case cases[] = {
        {"the numbered middle piece wins over the plain one",
         {{"ladder_mid", "lm0.png"}, {"ladder_mid_01", "lm1.png"}},
         {},
         {"Tiles/lm1"},
         "",
         "",
         -1},
        {"the plain middle piece alone", {{"ladder_mid", "lm0.png"}}, {}, {"Tiles/lm0"}, "", "", -1},
        {"twelve ends", twelve, twelveNames, {}, "", "", -1},
        {"ends stop at the first missing number",
         {{"ladder_end_01", "le1.png"}, {"ladder_end_03", "le3.png"}},
         {"Tiles/le1"},
         {},
         "",
         "",
         -1},
        {"one digit is no piece number", {{"ladder_end_1", "le1.png"}}, {}, {}, "", "", -1},
        {"platform, bottom and the filler",
         {{"wall", "wall.png"}, {"ladder_platform", "lp.png"}, {"ladder_bottom", "lb.png"}, {"solid", "solid.png"}},
         {},
         {},
         "Tiles/lp",
         "Tiles/lb",
         4},
        {"none of them", {{"wall", "wall.png"}}, {}, {}, "", "", -1},
        {"a piece whose picture is not found stays empty",
         {{"wall", "wall.png"}, {"ladder_bottom", "Packed/lb.png"}},
         {},
         {},
         "",
         "",
         -1},
    };
    // Gives each case a tileset path of its own, so that no two cases use the same one.
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tiles tiles = c.tiles;
        // Added last so that it is list->tiles.back() below and shifts no index that a case
        // expects.
        tiles.emplace_back("blank", ""); // a tile without a picture
        const auto tileset = MakeTileset("Tilesets/case" + std::to_string(serial++) + ".xml", tiles);
        const auto list = Renderer().GetTileCoordinateList(*tileset);
        EXPECT_EQ(NamesOf(list->ladderEnds), c.ends);
        EXPECT_EQ(NamesOf(list->ladderMids), c.mids);
        EXPECT_EQ(NameOf(list->ladderPlatform.texture), c.platform);
        EXPECT_EQ(NameOf(list->ladderBottom.texture), c.bottom);
        EXPECT_EQ(list->solidIndex, c.solid);

        // The list runs parallel to the tileset's tiles, so a tile index read from a map can be
        // used in either. Tiles without a picture keep their place.
        ASSERT_EQ(list->tiles.size(), tileset->Tiles.size());
        EXPECT_EQ(list->tiles[0].texture.physical, nullptr); // the empty tile
        const TileTexture& first = list->tiles[1];
        // Cuts the four characters of ".png" from the tile's file name, since a texture's name has
        // no extension. The first tile of each case has a picture that exists.
        EXPECT_EQ(NameOf(first.texture), tileset->Tiles[1].File.substr(0, tileset->Tiles[1].File.size() - 4));
        EXPECT_FLOAT_EQ(first.uLeft, 0.0f);
        EXPECT_FLOAT_EQ(first.vTop, 0.0f);
        EXPECT_FLOAT_EQ(first.uRight, 1.0f);
        EXPECT_FLOAT_EQ(first.vBottom, 1.0f);
        // A tile without a picture keeps zero texture coordinates, whereas a resolved one spans
        // its whole picture from 0 to 1.
        const TileTexture& blank = list->tiles.back();
        EXPECT_EQ(blank.texture.physical, nullptr);
        EXPECT_EQ(blank.uRight, 0.0f);
        EXPECT_EQ(blank.vBottom, 0.0f);
    }
}

// A tile whose picture is not there draws nothing and is said once, naming the tileset and the
// tile; a tile without a picture says nothing.
TEST_F(TileVisualsTest, ATileWhosePictureIsMissingIsNamedOnce)
{
    WriteTile("wall");
    const auto tileset =
        MakeTileset("Tilesets/bad.xml", {{"wall", "wall.png"}, {"gone", "Packed/gone.png"}, {"air", ""}});
    // Called for its side effect: the fixture's assets pointer is null until the renderer is made,
    // and the next line dereferences it.
    Renderer();
    TextureHandler* textures = &GetTextureHandler(*assets);
    test::WarningCapture warnings;
    TileCoordinateList list;
    ResolveTileTextures(list, *tileset, textures);
    // The second pass over the same list must neither repeat the warning nor append entries: the
    // size stays 4, for the empty tile, wall, gone and air.
    ResolveTileTextures(list, *tileset, textures);
    ASSERT_EQ(list.tiles.size(), 4u);
    EXPECT_TRUE(list.tiles[1].texture.physical);
    EXPECT_FALSE(list.tiles[2].texture.physical);
    // The whole list of warnings is compared, so this also proves that the tile without a picture
    // said nothing.
    EXPECT_EQ(
        warnings.Said(),
        std::vector<std::string>{
            "Tilesets/bad.xml: tile 'gone': its picture 'Tiles/Packed/gone.png' is missing; the tile draws nothing"});
}

TEST_F(TileVisualsTest, MapsOfOneTilesetShareOneTileListWhileAnyLayerHoldsIt)
{
    const auto shared = MakeTileset("Tilesets/shared.xml", {{"wall", "wall.png"}});
    const auto other = MakeTileset("Tilesets/other.xml", {{"wall", "wall.png"}});
    TileMap& first = AddMap({shared});
    TileMap& second = AddMap({shared, other});
    Renderer().CreateTileMapVisual(first);
    Renderer().CreateTileMapVisual(second);
    // Bound by reference so that the test does not become another owner of the list. These
    // references point into the visuals and dangle once the map of visuals is cleared below.
    const auto& a = Renderer().tileMapVisuals.at(first.id.value)->layers[0].tiles;
    const auto& b = Renderer().tileMapVisuals.at(second.id.value)->layers[0].tiles;
    const auto& c = Renderer().tileMapVisuals.at(second.id.value)->layers[1].tiles;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);

    // A weak pointer watches the list without keeping it alive. It has to be taken before the
    // clear, while the reference is still valid.
    const std::weak_ptr<TileCoordinateList> held = a;
    Renderer().tileMapVisuals.clear();
    // With the layers gone nobody owns the list, so whatever the renderer remembers of it must not
    // be an owning pointer.
    EXPECT_TRUE(held.expired());
    // Asking again after the list has expired has to build a new one rather than return null; it
    // holds the empty tile and wall.
    const auto again = Renderer().GetTileCoordinateList(*shared);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->tiles.size(), 2u);
}

// A character with one 20x10 quad and an "Idle" animation.
IrcDescription PropCharacter()
{
    IrcDescription d;
    // The fixture below writes this picture as Characters/prop.png, beside the character file that
    // names it.
    d.textures = {"prop.png"};
    d.bones = {{"Root", 0}};
    d.quads = {{"body", 0, 0, {}}};
    d.animations = {test::HeldAnimation("Idle", 2)};
    return d;
}

// Adds a 40x20 decal picture and a small character to the content, and builds maps whose only
// layer carries one patch layer.
class DecorationsTest : public TileVisualsTest
{
protected:
    DecorationsTest()
    {
        const std::uint8_t white[4] = {255, 255, 255, 255};
        test::WriteFlatPicture(environment.ContentDir(), "Decals/pipe.png", 40, 20, white);
        test::WriteFlatPicture(environment.ContentDir(), "Characters/prop.png", 20, 10, white);
        test::WriteCharacterFile(environment.ContentDir(), "Characters/prop.irc", PropCharacter());
        tileset = MakeTileset("Tilesets/deco.xml", {{"wall", "wall.png"}});
    }

    // A one-layer map with a patch layer of the given depth and decals placed at cell (2, 1); the
    // cells of column 2 are room 1 (light 6).
    TileMap& MapWith(float depth, const std::vector<Patchset::Decal>& decals)
    {
        TileMap& map = AddMap({tileset}, 8, 6);
        // Room 0 is what a cell word of 0 refers to, so cells outside column 2 belong to it.
        map.Rooms.resize(2);
        map.Rooms[1].EnvironmentIndex = 6;
        // The room number starts at bit 11 of the cell word, so 1 << 11 stands for room 1. Filling
        // the whole column makes x from 240 up to 360 lie in room 1 in each row.
        for (std::int32_t row = 0; row < 6; ++row)
            map.Layers[0]->CellAt(2, row) = 1u << 11;
        auto patch = std::make_shared<Patchset::Layer>();
        patch->Depth = depth;
        patch->Decals = decals;
        SourceLayer& source = map.Layers[0]->Sources.emplace_back();
        source.Layer = patch;
        // The placement counts cells of 120 by 60, so (2, 1) moves the decals by (240, 60).
        source.Placement = {2, 1};
        return map;
    }

    // The map's visual built by hand, so a layer can be hidden before its decorations are made.
    static std::unique_ptr<TileMapVisual> HandMade(TileMap& map, bool hidden)
    {
        auto visual = std::make_unique<TileMapVisual>();
        visual->tileMap = &map;
        visual->slot = 2;
        TileLayerVisual& record = visual->layers.emplace_back();
        record.tileMap = &map;
        // The back pointer stays valid after the return, as moving the unique_ptr does not move
        // the visual it points to.
        record.visual = visual.get();
        record.hidden = hidden;
        return visual;
    }

    // Pivot, scale and rotation keep their defaults, so the picture's top-left corner lands on the
    // position, unturned and at its own size.
    static Patchset::Decal PipeDecal()
    {
        Patchset::Decal decal;
        decal.Kind = DecalKind::Texture;
        decal.Id = -3;
        decal.Asset = mapped_const_string_ref::Intern("Decals/pipe");
        decal.Position = {10.0f, 5.0f};
        // The three colours differ and alpha is about half, so a swapped channel or a missing
        // premultiplication changes the result.
        decal.Color = PackedColor(200, 100, 50, 128);
        return decal;
    }

    // With the placement of MapWith the position becomes (240 + 100, 60 + 30) = (340, 90), which
    // is in column 2 and so in room 1.
    static Patchset::Decal PropDecal(const char* asset = "Characters/prop.irc")
    {
        Patchset::Decal decal;
        decal.Kind = DecalKind::RigidCharacter;
        decal.Asset = mapped_const_string_ref::Intern(asset);
        decal.Position = {100.0f, 30.0f};
        decal.Color = PackedColor(255, 128, 0, 255);
        decal.Animation = mapped_const_string_ref::Intern("Idle");
        return decal;
    }

    std::shared_ptr<Tileset> tileset;
};

TEST_F(DecorationsTest, ADecorationIsAPremultipliedQuadAtItsPlacementWithItsRoomsLight)
{
    TileMap& map = MapWith(0.0f, {PipeDecal()});
    Renderer().CreateTileMapVisual(map);
    const TileMapVisual& visual = *Renderer().tileMapVisuals.at(map.id.value);
    const TileLayerVisual& record = visual.layers[0];
    ASSERT_EQ(record.decorations.size(), 1u);
    const Decoration& decoration = record.decorations[0];
    EXPECT_EQ(decoration.tag, -3);
    EXPECT_EQ(NameOf(decoration.texture), "Decals/pipe");
    // Cell (2, 1) is at (240, 60); the decal sits 10 and 5 further.
    EXPECT_EQ(decoration.bounds, fpRect(250.0f, 65.0f, 40.0f, 20.0f));
    // The corners run top-left, bottom-left, top-right, bottom-right. Code that reads or fills the
    // quad has to keep this order.
    const float xs[4] = {250.0f, 250.0f, 290.0f, 290.0f};
    const float ys[4] = {65.0f, 85.0f, 65.0f, 85.0f};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const LightOverlayVertex& v = decoration.quad[i];
        EXPECT_FLOAT_EQ(v.x, xs[i]);
        EXPECT_FLOAT_EQ(v.y, ys[i]);
        EXPECT_EQ(v.z, 0.0f);
        // 200·128/255, 100·128/255, 50·128/255 rounded down.
        EXPECT_EQ(v.color, PackedColor(100, 50, 25, 128).value);
        // The second colour carries data rather than a colour: byte 0 is the map's slot and byte 3
        // the light of the room the decal is in.
        EXPECT_EQ(v.color2[0], visual.slot);
        EXPECT_EQ(v.color2[3], 6);
    }
    // The last corner is the bottom-right one, so it takes the far end of the picture in both
    // directions.
    EXPECT_FLOAT_EQ(decoration.quad[3].u, 1.0f);
    EXPECT_FLOAT_EQ(decoration.quad[3].v, 1.0f);
}

TEST_F(DecorationsTest, DecalsReadFromAPatchFileLandWhereThePlacementPutsThem)
{
    // The last two Origin numbers are fractions of the size: 0.5 x 40 = 20 and 1 x 20 = 20. The
    // asset is written with a backslash and an extension, and still has to find the picture
    // "Decals/pipe".
    const auto patchset = test::PatchsetFromText(
        "Patchsets/deco.le",
        "<Level><Name>deco</Name><Areas><Area><Name>a</Name><Properties/><Layers>"
        "<EntityLayer><Name>Deco</Name><Depth>0</Depth><TileMapSize>4 4</TileMapSize><Entities>"
        "<TextureEntity><Position>10 5</Position><Origin>0 0 0.5 1</Origin><Size>40 20</Size>"
        "<AssetName>Decals\\pipe.png</AssetName></TextureEntity>"
        "<RigidCharacterEntity><Position>100 30</Position><RigidCharacter>Characters\\prop.irc</RigidCharacter>"
        "</RigidCharacterEntity>"
        "</Entities></EntityLayer></Layers></Area></Areas></Level>");
    const Patchset::Patch* patch = patchset->FindPatch("a");
    ASSERT_NE(patch, nullptr);
    ASSERT_EQ(patch->Layers.size(), 1u);
    TileMap& map = MapWith(0.0f, {});
    // Swaps the layer MapWith made for the one read from the text while keeping its placement at
    // cell (2, 1).
    map.Layers[0]->Sources[0].Layer = patch->Layers[0];
    Renderer().CreateTileMapVisual(map);
    const TileLayerVisual& record = Renderer().tileMapVisuals.at(map.id.value)->layers[0];
    // The pivot is the middle of the bottom edge: (20, 20) of the 40x20 picture.
    ASSERT_EQ(record.decorations.size(), 1u);
    // Placement plus position minus pivot: 240 + 10 - 20 = 230 and 60 + 5 - 20 = 45.
    EXPECT_EQ(record.decorations[0].bounds, fpRect(230.0f, 45.0f, 40.0f, 20.0f));
    // The text gives no colour, which leaves the decal opaque white.
    EXPECT_EQ(record.decorations[0].quad[0].color, 0xffffffffu);
    ASSERT_EQ(record.props.size(), 1u);
    EXPECT_EQ(record.props[0].position, fpVector2(340.0f, 90.0f));
    ASSERT_EQ(record.props[0].effect->player.tracks.size(), 1u); // "Idle" unless the file names another
}

TEST_F(DecorationsTest, ADecorationWithoutATextureIsSkipped)
{
    // The decal without a texture comes first, so a wrong index would show: the pipe is second in
    // the patch but first among the decorations.
    Patchset::Decal missing = PipeDecal();
    missing.Asset = mapped_const_string_ref::Intern("Packed/pipe");
    missing.Id = -1;
    TileMap& map = MapWith(0.0f, {missing, PipeDecal()});
    Renderer().CreateTileMapVisual(map);
    const TileLayerVisual& record = Renderer().tileMapVisuals.at(map.id.value)->layers[0];
    ASSERT_EQ(record.decorations.size(), 1u);
    EXPECT_EQ(record.decorations[0].tag, -3);
    ASSERT_EQ(record.proxies.size(), 1u);
    // A proxy's index counts the decorations that were kept, not the decals of the patch;
    // otherwise it would be 1 here and point past the end.
    EXPECT_EQ(record.proxies[0].index, 0);
}

// Uses the hand-made visual, as the hidden flag has to be set before BuildLayerDecorations reads
// it.
TEST_F(DecorationsTest, AHiddenLayerHalvesTheDecorationsAndSpawnsNoProps)
{
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        TileMap& map = MapWith(0.0f, {PipeDecal(), PropDecal()});
        auto visual = HandMade(map, hidden);
        Renderer().BuildLayerDecorations(*visual);
        const TileLayerVisual& record = visual->layers[0];
        ASSERT_EQ(record.decorations.size(), 1u);
        // Halving comes after premultiplying and rounds down: 100, 50, 25 become 50, 25, 12. Alpha
        // stays 128, so the decal gets darker but not more transparent.
        EXPECT_EQ(record.decorations[0].quad[0].color,
                  hidden ? PackedColor(50, 25, 12, 128).value : PackedColor(100, 50, 25, 128).value);
        EXPECT_EQ(record.props.size(), hidden ? 0u : 1u);
    }
}

TEST_F(DecorationsTest, APropIsSpawnedPosedAndAnimatedAtItsPlacement)
{
    TileMap& map = MapWith(40.0f, {PropDecal(), PropDecal("Characters/missing.irc")});
    Renderer().CreateTileMapVisual(map);
    const TileLayerVisual& record = Renderer().tileMapVisuals.at(map.id.value)->layers[0];
    ASSERT_EQ(record.props.size(), 1u); // the missing character is skipped
    const Prop& prop = record.props[0];
    ASSERT_NE(prop.effect, nullptr);
    EXPECT_EQ(prop.position, fpVector2(340.0f, 90.0f));
    EXPECT_EQ(prop.effect->position, fpVector2(340.0f, 90.0f));
    EXPECT_EQ(prop.effect->depth, 40.0f);
    // The tint is the decal's colour with each channel divided by 255.
    EXPECT_EQ(prop.effect->tint, Color4(1.0f, 128.0f / 255.0f, 0.0f, 1.0f));
    ASSERT_EQ(prop.effect->player.tracks.size(), 1u);
    EXPECT_EQ(prop.effect->player.tracks[0].mode, PlayMode::Loop);
    // The light is looked up at the prop's position: 340 / 120 falls in column 2, which is room 1
    // with light 6.
    EXPECT_EQ(prop.environment, 6);
    // The character's own bounds, grown by 0.65 x 40 sideways and that times 1080/1920 up and down.
    const fpRect own = prop.effect->GetBounds(RigidCharacter::kEverything);
    // Without this check an empty box would satisfy the comparisons below, since they only measure
    // the growth.
    EXPECT_GT(own.width, 0.0f);
    // 0.65 x 40 = 26 on each side, so the width grows by 52. Vertically it is 26 x 0.5625 = 14.625
    // on each side, so the height grows by 29.25.
    EXPECT_FLOAT_EQ(prop.bounds.x, own.x - 26.0f);
    EXPECT_FLOAT_EQ(prop.bounds.width, own.width + 52.0f);
    EXPECT_FLOAT_EQ(prop.bounds.y, own.y - 26.0f * 0.5625f);
    EXPECT_FLOAT_EQ(prop.bounds.height, own.height + 52.0f * 0.5625f);
}

TEST_F(DecorationsTest, CullingBoundsGrowWithDepthAndAFlatViewAddsNoVerticalMargin)
{
    struct Case
    {
        float depth;
        fpRect view;
        fpRect bounds;
    };
    // The unmargined box is (250, 65, 40, 20). At depth 100 it becomes x = 250 - 65 = 185 and
    // width = 40 + 130 = 170, with y = 65 - 36.5625 = 28.4375 and height = 20 + 73.125 = 93.125.
    // The sideways margin does not depend on the view, so it stays 65 in the last two cases.
    const Case cases[] = {
        {0.0f, {0, 0, 1920, 1080}, {250.0f, 65.0f, 40.0f, 20.0f}},
        // 0.65 x 100 = 65 sideways; 65 x 1080/1920 = 36.5625 up and down.
        {100.0f, {0, 0, 1920, 1080}, {185.0f, 28.4375f, 170.0f, 93.125f}},
        // In front of the plane: 0.5 x -20 shrinks by 10 and 5.625.
        {-20.0f, {0, 0, 1920, 1080}, {260.0f, 70.625f, 20.0f, 8.75f}},
        // A minimised window: no vertical margin rather than a NaN box.
        {100.0f, {0, 0, 1920, 0}, {185.0f, 65.0f, 170.0f, 20.0f}},
        {100.0f, {0, 0, 0, 0}, {185.0f, 65.0f, 170.0f, 20.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + " " + std::to_string(c.view.height));
        // The renderer asks for the screen area through a callback, so this change reaches it
        // although it was made in the first round.
        screenArea = c.view;
        TileMap& map = MapWith(c.depth, {PipeDecal()});
        auto visual = HandMade(map, false);
        Renderer().BuildLayerDecorations(*visual);
        const TileLayerVisual& record = visual->layers[0];
        ASSERT_EQ(record.decorations.size(), 1u);
        const fpRect& b = record.decorations[0].bounds;
        EXPECT_FLOAT_EQ(b.x, c.bounds.x);
        EXPECT_FLOAT_EQ(b.y, c.bounds.y);
        EXPECT_FLOAT_EQ(b.width, c.bounds.width);
        EXPECT_FLOAT_EQ(b.height, c.bounds.height);
        // Depth only widens the culling box; the quad itself keeps the plain depth as its z.
        EXPECT_EQ(record.decorations[0].quad[0].z, c.depth);
        // Its proxy box is the bounds in metres with 0.1 on every side.
        ASSERT_NE(record.decorationTree, nullptr);
        ASSERT_EQ(record.proxies.size(), 1u);
        const b2AABB& box = record.decorationTree->GetFatAABB(record.proxies[0].proxy);
        // 120 units make one metre, so for depth 0 the left side is 250 / 120 - 0.1, about 1.983.
        // The 0.1 is the margin Box2D's tree adds to each proxy.
        EXPECT_NEAR(box.lowerBound.x, c.bounds.x / 120.0f - 0.1f, 1e-5f);
        EXPECT_NEAR(box.upperBound.y, (c.bounds.y + c.bounds.height) / 120.0f + 0.1f, 1e-5f);
        // A view of 0 by 0 would give 0 / 0 as its height-to-width ratio, and a NaN in a box
        // breaks the comparisons the tree relies on.
        EXPECT_TRUE(std::isfinite(box.lowerBound.y));
    }
}

TEST_F(DecorationsTest, TheTransformTakesThePivotThenScaleThenRotation)
{
    Patchset::Decal turned = PipeDecal();
    // Half of 40x20, so the picture turns about its own centre and the position marks that centre.
    turned.Origin = {20.0f, 10.0f};
    turned.Rotation = std::numbers::pi_v<float> / 2.0f;
    Patchset::Decal stretched = PipeDecal();
    stretched.Scale = {2.0f, 3.0f};
    TileMap& map = MapWith(0.0f, {turned, stretched});
    Renderer().CreateTileMapVisual(map);
    const TileLayerVisual& record = Renderer().tileMapVisuals.at(map.id.value)->layers[0];
    ASSERT_EQ(record.decorations.size(), 2u);
    // Turned a quarter about its centre (the pivot) at (250, 65): 20 wide and 40 high.
    const fpRect& t = record.decorations[0].bounds;
    EXPECT_NEAR(t.x, 240.0f, 1e-3f);
    EXPECT_NEAR(t.y, 45.0f, 1e-3f);
    EXPECT_NEAR(t.width, 20.0f, 1e-3f);
    EXPECT_NEAR(t.height, 40.0f, 1e-3f);
    // The top-left corner (pivot minus itself) lands on the right: x' = -y.
    EXPECT_NEAR(record.decorations[0].quad[0].x, 260.0f, 1e-3f);
    EXPECT_NEAR(record.decorations[0].quad[0].y, 45.0f, 1e-3f);
    // Scaled by 2 and 3 about its top-left pivot, the picture grows to 80x60 without moving.
    EXPECT_EQ(record.decorations[1].bounds, fpRect(250.0f, 65.0f, 80.0f, 60.0f));
}

TEST_F(DecorationsTest, TreesAreMadeOnlyForLayersWithDecorationsOrProps)
{
    // The prop sits between the two decorations, so the order of the proxies checked below cannot
    // come from the order of the decals.
    TileMap& both = MapWith(0.0f, {PipeDecal(), PropDecal(), PipeDecal()});
    // This layer has a decal, but its character does not exist. What counts for making a tree is
    // what was built, not what was listed.
    TileMap& none = MapWith(0.0f, {PropDecal("Characters/missing.irc")});
    Renderer().CreateTileMapVisual(both);
    Renderer().CreateTileMapVisual(none);
    const TileLayerVisual& full = Renderer().tileMapVisuals.at(both.id.value)->layers[0];
    ASSERT_NE(full.decorationTree, nullptr);
    ASSERT_NE(full.propTree, nullptr);
    ASSERT_EQ(full.proxies.size(), 3u);
    // Decorations first, then props, each with its index as the proxy's data.
    const std::int32_t kinds[3] = {0, 0, 1};
    const std::int32_t indexes[3] = {0, 1, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(full.proxies[i].kind, kinds[i]);
        EXPECT_EQ(full.proxies[i].index, indexes[i]);
        // Proxy ids belong to the tree that issued them, so the kind has to select the tree before
        // the id is used.
        const b2DynamicTree& tree = kinds[i] == 0 ? *full.decorationTree : *full.propTree;
        // The index is stored in the user data pointer itself. It must not be dereferenced, and
        // index 0 looks the same as a null pointer.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(tree.GetUserData(full.proxies[i].proxy)),
                  static_cast<std::uintptr_t>(indexes[i]));
    }
    const TileLayerVisual& empty = Renderer().tileMapVisuals.at(none.id.value)->layers[0];
    EXPECT_EQ(empty.decorationTree, nullptr);
    EXPECT_EQ(empty.propTree, nullptr);
    EXPECT_TRUE(empty.proxies.empty());
}

TEST_F(DecorationsTest, TheRoomLightComesFromTheForegroundCellAndIsZeroPastTheRooms)
{
    TileMap& map = MapWith(0.0f, {});
    TileMapLayer& layer = *map.Layers[0];
    layer.CellAt(3, 0) = 9u << 11; // the map has two rooms
    // Room 0 gets a light other than 0, so that being in room 0 can be told apart from having no
    // room at all.
    map.Rooms[0].EnvironmentIndex = 2;
    Renderer().CreateTileMapVisual(map);
    const TileLayerVisual& record = Renderer().tileMapVisuals.at(map.id.value)->layers[0];
    struct Case
    {
        fpVector2 point;
        std::uint8_t light;
    };
    // Columns are 120 wide: 359.5 still falls in column 2 and 360 starts column 3. At 500 the
    // column is 4, whose cell word is 0.
    const Case cases[] = {
        {{250.0f, 70.0f}, 6}, // column 2: room 1
        {{359.5f, 10.0f}, 6}, // still column 2
        {{360.0f, 10.0f}, 0}, // column 3, row 0: room 9 does not exist
        {{500.0f, 10.0f}, 2}, // room 0
        {{-10.0f, 10.0f}, 2}, // outside the grid: the cell word 0, room 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(Renderer().GetRoomEnvironment(c.point, record), c.light) << c.point.x << "," << c.point.y;

    // Room 0 exists here with light 2, yet the answer is 0. A layer without cells differs from a
    // point outside a grid, which does fall back to room 0.
    TileMap& bare = AddMap({nullptr});
    bare.Rooms.resize(1);
    bare.Rooms[0].EnvironmentIndex = 2;
    Renderer().CreateTileMapVisual(bare);
    EXPECT_EQ(Renderer().GetRoomEnvironment({10.0f, 10.0f}, Renderer().tileMapVisuals.at(bare.id.value)->layers[0]), 0)
        << "a foreground layer without cells has no rooms";
}

} // namespace tile_visuals_test
} // namespace qrn
