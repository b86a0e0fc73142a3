/*
 * Checks how tileset XML becomes a Tileset and how a Tileset passes through its stored byte form.
 * The reader tests wrap tile elements with TilesetText, parse them through TilesetFromText and
 * look at the tiles, the name index, the logged lines or the error text. The block tests write a
 * parsed sample and read it back, then build stored bytes by hand to reach values the reader must
 * refuse. Tile 0 is the empty tile throughout, so the first tile a file names has index 1.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/ContentWarning.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn {
namespace tileset_test {

using test::TilesetFromText;

// The arguments go in as raw XML, with head placed before the Tiles element. Even with empty tiles
// the result has a Tiles element, so the case without one writes its own document.
std::string TilesetText(const std::string& tiles, const std::string& head = "")
{
    return "<Tileset>" + head + "<Tiles>" + tiles + "</Tiles></Tileset>";
}

// One document and what must hold once it is parsed. In check, the nth Tile of the text is
// t.Tiles[n], because Tiles[0] is the empty tile.
struct ReaderCase
{
    const char* what;
    std::string text;
    std::function<void(const Tileset&)> check;
};

TEST(TilesetReaderTest, ReadsTilesAsTheFileGivesThem)
{
    const ReaderCase cases[] = {
        {"no tiles: the empty tile alone, named \"\"", TilesetText(""),
         [](const Tileset& t) {
             // A failed ASSERT leaves only this lambda, which is enough to keep the line below
             // from reading an element that is not there.
             ASSERT_EQ(t.Tiles.size(), 1u);
             EXPECT_EQ(t.Tiles[0], TileRecord{});
             EXPECT_EQ(t.NameIndex.size(), 1u);
             // The empty name answers 0, the same number FindTile gives for an unknown name, so
             // callers cannot tell the two apart by the result.
             EXPECT_EQ(t.FindTile(mapped_const_string_ref::Intern("")), 0);
         }},
        {"no Tiles element at all", "<Tileset/>", [](const Tileset& t) { EXPECT_EQ(t.Tiles.size(), 1u); }},
        {"remove clears its File", TilesetText(R"(<Tile Name="gap" File="gap.png" Special="remove"/>)"),
         [](const Tileset& t) {
             // The text does give a File, so this shows that Special="remove" wins over it and
             // that no bare folder prefix is left behind.
             EXPECT_EQ(t.Tiles[1].File, "");
             EXPECT_EQ(t.Tiles[1].Special, TileSpecial::Remove);
         }},
        {"File gets the Tiles folder", TilesetText(R"(<Tile Name="w" File="walls/w01.png" Material="metal"/>)"),
         [](const Tileset& t) {
             // The folder is put in front of the given path: "walls/w01.png" becomes
             // "Tiles/walls/w01.png". Material is taken as written.
             EXPECT_EQ(t.Tiles[1].File, "Tiles/walls/w01.png");
             EXPECT_EQ(t.Tiles[1].Material, "metal");
             EXPECT_EQ(t.Tiles[1].Index, 1);
         }},
        {"Solid: \" true\" is solid, yes and absent are not",
         TilesetText(R"(<Tile Name="a" Solid=" true"/><Tile Name="b" Solid="yes"/><Tile Name="c"/>)"
                     R"(<Tile Name="d" Solid="1"/>)"),
         [](const Tileset& t) {
             // A leading blank is skipped, and both "true" and "1" count as solid. "yes" is not an
             // error, it just reads as not solid, the same as a missing attribute.
             EXPECT_TRUE(t.Tiles[1].Solid);
             EXPECT_FALSE(t.Tiles[2].Solid);
             EXPECT_FALSE(t.Tiles[3].Solid);
             EXPECT_TRUE(t.Tiles[4].Solid);
         }},
        {"Slope words are whole and case-sensitive",
         TilesetText(R"(<Tile Name="a" Slope="floorup"/><Tile Name="b" Slope="FloorUp"/>)"
                     R"(<Tile Name="c" Slope="FloorDown"/><Tile Name="d" Slope="CeilingUp"/>)"
                     R"(<Tile Name="e" Slope="CeilingDown"/><Tile Name="f" Slope=""/>)"),
         [](const Tileset& t) {
             // "floorup" differs from a known word only in case and still falls back to Flat, as
             // the empty word does for the last tile.
             EXPECT_EQ(t.Tiles[1].Slope, TileSlope::Flat);
             EXPECT_EQ(t.Tiles[2].Slope, TileSlope::FloorUp);
             EXPECT_EQ(t.Tiles[3].Slope, TileSlope::FloorDown);
             EXPECT_EQ(t.Tiles[4].Slope, TileSlope::CeilingUp);
             EXPECT_EQ(t.Tiles[5].Slope, TileSlope::CeilingDown);
             EXPECT_EQ(t.Tiles[6].Slope, TileSlope::Flat);
         }},
        {"Special words; others leave none",
         TilesetText(R"(<Tile Name="a" Special="ladder"/><Tile Name="b" Special="hole"/>)"
                     R"(<Tile Name="c" Special="slope_crossing"/><Tile Name="d" Special="Ladder"/>)"),
         [](const Tileset& t) {
             EXPECT_EQ(t.Tiles[1].Special, TileSpecial::Ladder);
             EXPECT_EQ(t.Tiles[2].Special, TileSpecial::Hole);
             EXPECT_EQ(t.Tiles[3].Special, TileSpecial::SlopeCrossing);
             EXPECT_EQ(t.Tiles[4].Special, TileSpecial::None);
         }},
        {"a repeated name answers the later tile", TilesetText(R"(<Tile Name="a"/><Tile Name="b"/><Tile Name="a"/>)"),
         [](const Tileset& t) {
             // Four entries are the empty tile and the three from the text: the repeated tile
             // stays in Tiles and only the name moves. "a" stands at 1 and 3 and answers 3, while
             // the unknown "zz" answers 0, the empty tile.
             EXPECT_EQ(t.Tiles.size(), 4u);
             EXPECT_EQ(t.FindTile(mapped_const_string_ref::Intern("a")), 3);
             EXPECT_EQ(t.FindTile(mapped_const_string_ref::Intern("b")), 2);
             EXPECT_EQ(t.FindTile(mapped_const_string_ref::Intern("zz")), 0);
         }},
        {"the set's own fields",
         TilesetText("", "<FringeSet>Fringes/cowbot</FringeSet><TileSize>120 60</TileSize>"
                         "<LadderAnimation>climb</LadderAnimation><LadderEffect>ladder_fx</LadderEffect>"
                         "<LadderClimbSpeed>2.5</LadderClimbSpeed>"),
         [](const Tileset& t) {
             EXPECT_EQ(t.FringeSet, "Fringes/cowbot");
             // The element holds two numbers parted by a blank, x first, then y.
             EXPECT_EQ(t.TileSize, fpVector2(120, 60));
             EXPECT_EQ(t.LadderAnimation, "climb");
             EXPECT_EQ(t.LadderEffect, "ladder_fx");
             EXPECT_FLOAT_EQ(t.LadderClimbSpeed, 2.5f);
         }},
        {"an empty FringeSet element keeps the value", TilesetText("", "<FringeSet/>"),
         [](const Tileset& t) { EXPECT_EQ(t.FringeSet, ""); }},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto tileset = TilesetFromText("Tilesets/t.xml", c.text);
        // Path is the name handed to the reader; nothing in the document supplies it.
        EXPECT_EQ(tileset->Path, "Tilesets/t.xml");
        c.check(*tileset);
    }
}

TEST(TilesetReaderTest, ARepeatedNameIsLoggedOnce)
{
    // The capture has to exist before the parse, since it is there to collect what the parse logs.
    test::LogCapture log;
    TilesetFromText("Tilesets/t.xml", TilesetText(R"(<Tile Name="a"/><Tile Name="b"/><Tile Name="a"/>)"));
    // Comparing the whole list also fails on any extra line, so "b", named once, must stay silent.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{
                               "Tilesets: Tilesets/t.xml: tile 'a' is named again; the later one keeps the name"});
}

// Damaged tilesets that still read: the tile reads on with the default, and one warning names the file,
// the tile, the attribute and the word.
TEST(TilesetReaderTest, UnknownWordsAreWarnedOnceNamingTheFileAndTheTile)
{
    const struct
    {
        const char* what;
        std::string tiles;
        std::vector<std::string> lines;
    } cases[] = {
        {"known words", R"(<Tile Name="a" Slope="FloorUp" Special="ladder"/>)", {}},
        {"an unknown slope",
         R"(<Tile Name="a" Slope="Sideways"/><Tile Name="b" Slope="Sideways"/>)",
         {"Tilesets/t.xml: tile 'a': Slope 'Sideways' is no known word",
          "Tilesets/t.xml: tile 'b': Slope 'Sideways' is no known word"}},
        {"an unknown special",
         R"(<Tile Name="c" Special="ladderr"/>)",
         {"Tilesets/t.xml: tile 'c': Special 'ladderr' is no known word"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Warnings already given are remembered from one parse to the next. Without this reset, a
        // case could lose a line that an earlier test or case had already caused.
        ForgetContentWarnings();
        test::LogCapture log;
        TilesetFromText("Tilesets/t.xml", TilesetText(c.tiles));
        // The second parse of the same text must add nothing. Two tiles with the same unknown word
        // still give two lines, so a warning counts as repeated only when the tile matches too.
        TilesetFromText("Tilesets/t.xml", TilesetText(c.tiles));
        EXPECT_EQ(log.Lines(), c.lines);
    }
}

TEST(TilesetReaderTest, MissingNameAbortsTheTileset)
{
    // A tile has no default name, unlike its Slope or Special, so the whole parse fails and the
    // error gives the path to the missing attribute.
    EXPECT_EQ(test::ErrorOf([] { TilesetFromText("Tilesets/t.xml", TilesetText(R"(<Tile File="a.png"/>)")); }),
              "Missing attribute: /Tileset/Tiles/Tile/@Name");
}

// Names run from t0 to t(count - 1) and are all different, so no repeated-name line is logged.
// ManyTiles(2) gives t0 at index 1 and t1 at index 2.
std::string ManyTiles(int count)
{
    std::string tiles;
    for (int i = 0; i < count; ++i)
        tiles += "<Tile Name=\"t" + std::to_string(i) + "\"/>";
    return TilesetText(tiles);
}

TEST(TilesetReaderTest, RefusesMoreTilesThanACellIndexHolds)
{
    // With the empty tile at 0, 1023 named tiles fill indexes 1 to 1023. One more would need index
    // 1024 and is refused.
    const auto full = TilesetFromText("Tilesets/full.xml", ManyTiles(1023));
    EXPECT_EQ(full->Tiles.back().Index, 1023);
    EXPECT_EQ(test::ErrorOf([] { TilesetFromText("Tilesets/big.xml", ManyTiles(1024)); }),
              "Tileset 'Tilesets/big.xml' has more than 1023 tiles");
}

// Spreads File, Material, Solid, Slope and Special over three tiles and fills the set's own
// fields, so that a field lost in the stored form has something to lose.
std::shared_ptr<Tileset> SampleTileset()
{
    return TilesetFromText("Tilesets/s.xml",
                           TilesetText(R"(<Tile Name="floor" File="f.png" Material="metal" Solid="1"/>)"
                                       R"(<Tile Name="up" Slope="FloorUp" Solid="1"/>)"
                                       R"(<Tile Name="ladder" Special="ladder"/>)",
                                       "<FringeSet>fr</FringeSet><TileSize>120 60</TileSize>"
                                       "<LadderAnimation>a</LadderAnimation><LadderEffect>e</LadderEffect>"
                                       "<LadderClimbSpeed>3</LadderClimbSpeed>"));
}

TEST(TilesetBlockTest, WriteReadWriteGivesTheSameBytesAndFields)
{
    const auto tileset = SampleTileset();
    Tileset readBack;
    // Equal bytes alone would not reveal a field that is never written, as it would be missing
    // from both writes. The field comparisons below cover that.
    test::ExpectSameBytesAfterRoundTrip(*tileset, readBack);
    EXPECT_EQ(readBack.Path, tileset->Path);
    EXPECT_EQ(readBack.FringeSet, "fr");
    EXPECT_EQ(readBack.TileSize, tileset->TileSize);
    EXPECT_EQ(readBack.Tiles, tileset->Tiles);
    EXPECT_EQ(readBack.NameIndex.size(), tileset->NameIndex.size());
    // FindTile answers 0 for a missing name, so a lost name of tiles 1 to 3 shows up here as a
    // wrong index.
    for (const auto& [name, index] : tileset->NameIndex)
        EXPECT_EQ(readBack.FindTile(name), index) << name.c_str();
    EXPECT_EQ(readBack.LadderAnimation, "a");
    EXPECT_EQ(readBack.LadderEffect, "e");
    EXPECT_FLOAT_EQ(readBack.LadderClimbSpeed, 3.0f);
}

// Version, path "p", no fringe set, tile size, then the tiles.
test::Bytes TilesetHead(std::uint32_t version, std::uint32_t tileCount)
{
    test::Bytes bytes;
    // The calls append in the order the fields are stored. tileCount is written as given, with no
    // tiles behind it, so a case can announce more tiles than it supplies.
    bytes.Var(version).Str("p").Str("").Raw(120.0f).Raw(60.0f).Var(tileCount);
    return bytes;
}

TEST(TilesetBlockTest, RefusesBadStoredValues)
{
    struct Case
    {
        const char* what;
        test::Bytes bytes;
        const char* error;
    };
    // One stored tile: the name, two empty strings, then the slope, solid and special bytes in
    // that order. Each case spoils one of the three and leaves the others 0.
    const auto tile = [](std::uint8_t slope, std::uint8_t solid, std::uint8_t special) {
        test::Bytes t;
        t.Str("n").Str("").Str("").Byte(slope).Byte(solid).Byte(special);
        return t;
    };
    // What follows the last tile: two strings and a float. Cases about a bad byte include it, so
    // that byte is the only thing wrong with them.
    const auto tail = [] {
        test::Bytes t;
        t.Str("").Str("").Raw(0.0f);
        return t;
    };
    // The two count cases have no tile bytes at all. 1025 is over the limit and is refused for
    // that, before the missing bytes matter; 1000 is within the limit and fails because the stream
    // cannot hold that many.
    const Case cases[] = {
        {"newer version", TilesetHead(1, 0), "Invalid version"},
        {"special byte 5", TilesetHead(0, 1).Append(tile(0, 0, 5)).Append(tail()), "CorruptData"},
        {"slope byte 5", TilesetHead(0, 1).Append(tile(5, 0, 0)).Append(tail()), "CorruptData"},
        {"solid byte 2", TilesetHead(0, 1).Append(tile(0, 2, 0)).Append(tail()), "Invalid bool value"},
        {"more tiles than a cell index holds", TilesetHead(0, 1025), "Tileset 'p' has more than 1023 tiles"},
        {"a count beyond the bytes", TilesetHead(0, 1000), "Size invalid or out of range"},
        {"cut short", TilesetHead(0, 1).Append(tile(0, 0, 0)), "Unexpected end of stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Tileset for each case, so nothing read before one refusal carries over into the
        // next.
        Tileset tileset;
        EXPECT_EQ(test::CorruptText([&] {
                      InputArchive input = c.bytes.Archive();
                      tileset.Read(input);
                  }),
                  c.error);
    }
    // The largest stored set reads.
    test::Bytes full = TilesetHead(0, 1024);
    // The stored count includes the empty tile, so 1024 entries have indexes 0 to 1023, the same
    // bound the text reader keeps. All of them are named "n", and a repeated name does not stop
    // the read.
    for (int i = 0; i < 1024; ++i)
        full.Append(tile(0, 0, 0));
    full.Append(tail());
    Tileset tileset;
    InputArchive input = full.Archive();
    tileset.Read(input);
    EXPECT_EQ(tileset.Tiles.size(), 1024u);
}

} // namespace tileset_test
} // namespace qrn
