/*
 * Tests that patchset XML becomes layers, entities, decals and shapes, and that a layer's binary
 * block holds just the part needed to show it. The small string builders nest into one another to
 * form a document, which is parsed under a given path and then checked field by field, or by its
 * exact log lines or error text. Reader tests run from tables, with a fresh set parsed for each
 * row. The block tests write a layer to bytes, read it back, damage single bytes, and compare the
 * result with the reduced copy that SavedPart returns.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/Game/World/WorldTestSupport.h"

namespace qrn {
namespace patchset_test {

using test::PatchsetFromText;

// Builds one area element. The layers argument comes before the properties argument, although the
// text puts Properties first, so that the properties can be left out. Nothing is escaped, which
// lets callers pass ready-made XML for both.
std::string Area(const std::string& name, const std::string& layers, const std::string& properties = "")
{
    return "<Area><Name>" + name + "</Name><Properties>" + properties + "</Properties><Layers>" + layers +
           "</Layers></Area>";
}

// Builds one name and value pair. The same shape serves areas, custom entities and script
// entities, so the tests join several of these strings to give an element more than one property,
// or the same one twice.
std::string Property(const std::string& name, const std::string& value)
{
    return "<Property><Name>" + name + "</Name><Value>" + value + "</Value></Property>";
}

// Wraps areas in a level whose name is fixed to "lib". The name is thus independent of the path
// handed to the parser, and the two can be checked apart.
std::string Document(const std::string& areas)
{
    return "<Level><Name>lib</Name><Areas>" + areas + "</Areas></Level>";
}

// Builds a tile layer with a fixed name, depth and tileset, and appends the body after them, so a
// case spells out only the sizes, rows or entities it is about. The log and error tests rely on
// the name "Main" appearing in their messages.
std::string TileLayer(const std::string& body)
{
    return "<TileLayer><Name>Main</Name><Depth>0</Depth><Tileset>Tilesets/cowbot.xml</Tileset>" + body + "</TileLayer>";
}

// Finds a patch by name and expects it to have exactly one layer. The reference points into the
// set, so the set has to outlive it. A patch joined from repeated areas can hold several layers
// and has to be looked up directly instead.
const Patchset::Layer& OnlyLayer(const Patchset& set, const char* patch = "a")
{
    const Patchset::Patch* found = set.FindPatch(patch);
    // EXPECT is used here because the ASSERT macros return without a value, which a function
    // returning a reference cannot do.
    EXPECT_NE(found, nullptr);
    EXPECT_EQ(found->Layers.size(), 1u);
    return *found->Layers.front();
}

// One row of the reader table: a document and the checks for the set parsed from it. The checks
// return void, so a failed ASSERT inside one leaves only that row and the rows after it still run.
struct ReaderCase
{
    // Shown with a failure through SCOPED_TRACE, since the rows share one test body and would
    // otherwise be hard to tell apart.
    const char* what;
    std::string text;
    std::function<void(const Patchset&)> check;
};

TEST(PatchsetReaderTest, ReadsEachElementKind)
{
    const ReaderCase cases[] = {
        {"areas: wip_ skipped, repeated names joined, environment and room",
         Document(
             Area("wip_draft", "<Layer/>") + Area("a_wip_b", "<Layer/>") +
             Area("a", "<Layer><Name>one</Name></Layer>", Property("Environment", "space") + Property("Room", "r1")) +
             Area("a", "<Layer><Name>two</Name></Layer>") + Area("b", "")),
         [](const Patchset& set) {
             // The name comes from the document, while the path is the string passed to the
             // parser.
             EXPECT_EQ(set.Name, "lib");
             EXPECT_EQ(set.Path, "Patchsets/lib.le");
             // Five areas give three patches: wip_draft is dropped and the two areas named "a"
             // become one. Only a leading wip_ counts, so a_wip_b stays.
             EXPECT_EQ(set.Patches.size(), 3u);
             EXPECT_EQ(set.FindPatch("wip_draft"), nullptr);
             EXPECT_NE(set.FindPatch("a_wip_b"), nullptr);
             const Patchset::Patch& a = *set.FindPatch("a");
             EXPECT_EQ(a.Owner, &set);
             // Layers of repeated areas are appended in document order. Properties behave
             // differently: the second "a" has none, and that resets the environment set by the
             // first.
             ASSERT_EQ(a.Layers.size(), 2u);
             EXPECT_EQ(a.Layers[0]->Name, "one");
             EXPECT_EQ(a.Layers[1]->Name, "two");
             // The later area read last gives the patch its properties.
             EXPECT_EQ(a.Environment, "default");
             EXPECT_EQ(set.FindPatch("b")->Environment, "default");
             EXPECT_EQ(set.FindPatch("b")->Room, "");
         }},
        {"area properties", Document(Area("a", "", Property("Environment", "space") + Property("Room", "bridge"))),
         [](const Patchset& set) {
             EXPECT_EQ(set.FindPatch("a")->Environment, "space");
             EXPECT_EQ(set.FindPatch("a")->Room, "bridge");
         }},
        {"tile layer: sizes, mappings, rows; numbers over 255 wrap",
         Document(Area("a",
                       TileLayer("<TileMapSize>3 2</TileMapSize><TileSize>120 60</TileSize>"
                                 "<TileOffset>2 3</TileOffset><TileMappings><Mapping Name=\"\"/>"
                                 "<Mapping Name=\"floor\" FlipX=\" true\" FlipY=\"yes\"/></TileMappings>"
                                 "<Tiles><Row>0 1 256</Row><Row>257 2 0</Row><Row>9 9 9</Row></Tiles>"),
                       Property("Portal", "A") + Property("Deck", "d"))),
         [](const Patchset& set) {
             // The document has three rows for a map two high. The surplus row of nines must
             // neither fail the read nor disturb the two rows that fit.
             const Patchset::Layer& layer = OnlyLayer(set);
             EXPECT_EQ(layer.Tileset, "Tilesets/cowbot.xml");
             EXPECT_EQ(layer.MapSize, iVector2(3, 2));
             EXPECT_EQ(layer.TileSize, iVector2(120, 60));
             EXPECT_EQ(layer.TileOffset, iVector2(2, 3));
             ASSERT_EQ(layer.Mappings.size(), 2u);
             EXPECT_EQ(layer.Mappings[1].Name, "floor");
             // Leading white space before "true" is accepted, but another word such as "yes"
             // counts as false and is not an error.
             EXPECT_TRUE(layer.Mappings[1].FlipX);
             EXPECT_FALSE(layer.Mappings[1].FlipY);
             // A tile is one byte, so numbers are taken modulo 256: 256 becomes 0 and 257 becomes
             // 1. Rows are the outer index, which is why the loop below reads expected[y][x].
             const std::uint8_t expected[2][3] = {{0, 1, 0}, {1, 2, 0}};
             for (int y = 0; y < 2; ++y)
                 for (int x = 0; x < 3; ++x)
                     EXPECT_EQ(layer.GetTile(x, y), expected[y][x]) << x << "," << y;
             // Column 3 is just past a width of 3. Asking for it gives the empty tile 0 and does
             // not run on into the next row.
             EXPECT_EQ(layer.GetTile(3, 0), 0);
         }},
        {"a short row keeps what it read and ends the rows",
         Document(Area("a", TileLayer("<TileMapSize>3 3</TileMapSize><Tiles><Row>1 1 1</Row><Row>2 2</Row>"
                                      "<Row>3 3 3</Row></Tiles>"))),
         [](const Patchset& set) {
             const Patchset::Layer& layer = OnlyLayer(set);
             EXPECT_EQ(layer.GetTile(2, 0), 1);
             // The second row holds two of three numbers. Both are kept, the third cell stays 0,
             // and the full row after it is not read.
             EXPECT_EQ(layer.GetTile(0, 1), 2);
             EXPECT_EQ(layer.GetTile(1, 1), 2);
             EXPECT_EQ(layer.GetTile(2, 1), 0);
             EXPECT_EQ(layer.GetTile(0, 2), 0);
         }},
        {"rows with two spaces, a trailing space or letters break",
         Document(Area("a", TileLayer("<TileMapSize>2 4</TileMapSize><Tiles><Row>1 1</Row><Row>2 2 </Row>"
                                      "<Row>3 3</Row></Tiles>")) +
                  Area("b", TileLayer("<TileMapSize>2 2</TileMapSize><Tiles><Row>4  4</Row></Tiles>")) +
                  Area("c", TileLayer("<TileMapSize>2 2</TileMapSize><Tiles><Row>5 x</Row></Tiles>"))),
         [](const Patchset& set) {
             // The trailing space in the second row comes after both numbers were stored, so the
             // row itself looks complete. The break shows only in the third row, whose 3 3 is
             // never read.
             const Patchset::Layer& a = OnlyLayer(set, "a");
             EXPECT_EQ(a.GetTile(1, 0), 1);
             EXPECT_EQ(a.GetTile(1, 1), 2); // the numbers before the break stay
             EXPECT_EQ(a.GetTile(0, 2), 0);
             // With two spaces the number after the gap is lost, so 4 is stored and the next cell
             // stays 0. A letter in place of a number ends the row in the same way.
             EXPECT_EQ(OnlyLayer(set, "b").GetTile(0, 0), 4);
             EXPECT_EQ(OnlyLayer(set, "b").GetTile(1, 0), 0);
             EXPECT_EQ(OnlyLayer(set, "c").GetTile(0, 0), 5);
         }},
        {"a layer that is not a TileLayer has no tiles but keeps entities and decals",
         Document(Area("a", "<EntityLayer><Name>Deco</Name><Depth>-2</Depth><TileMapSize>4 4</TileMapSize>"
                            "<Entities><TextureEntity><Position>1 2</Position><Origin>0 0 0.5 1</Origin>"
                            "<Size>10 20</Size><AssetName>Decals\\pipes\\pipe.png</AssetName></TextureEntity>"
                            "<CustomEntity><Id>4</Id><Name>e</Name><Definition>exit</Definition>"
                            "<Position>0 0</Position></CustomEntity></Entities></EntityLayer>")),
         [](const Patchset& set) {
             const Patchset::Layer& layer = OnlyLayer(set);
             EXPECT_EQ(layer.Name, "Deco");
             EXPECT_FLOAT_EQ(layer.Depth, -2.0f);
             EXPECT_EQ(layer.Tiles, nullptr);
             // The element does give a TileMapSize of 4 4, but that is read only for a TileLayer.
             // The size stays zero, in step with the missing tile array.
             EXPECT_EQ(layer.MapSize, iVector2(0, 0));
             EXPECT_TRUE(layer.Mappings.empty());
             ASSERT_EQ(layer.Decals.size(), 1u);
             // For a texture the backslashes become slashes and the extension is dropped.
             EXPECT_EQ(layer.Decals[0].Asset, "Decals/pipes/pipe");
             // Origin holds a pixel pair followed by a pair of fractions of the size. Here 0 + 0.5
             // * 10 = 5 and 0 + 1 * 20 = 20.
             EXPECT_EQ(layer.Decals[0].Origin, fpVector2(5, 20));
             // Without a Color element the four channels are 255, so the texture is drawn
             // untinted.
             EXPECT_EQ(layer.Decals[0].Color.value, 0xffffffffu);
             ASSERT_EQ(layer.Entities.size(), 1u);
             // Entities carry no depth of their own in the file and take that of their layer.
             EXPECT_FLOAT_EQ(layer.Entities[0].Depth, -2.0f);
         }},
        {"custom entities: offsets, defaults, properties, player proxies",
         Document(Area("a", TileLayer("<TileOffset>2 3</TileOffset><Entities>"
                                      "<CustomEntity><Id>7</Id><Name>door1</Name><Definition>door_standard</Definition>"
                                      "<Position>0 0</Position><Properties>" +
                                      Property("Locked", "1") + Property("Locked", "0") + Property("Key", "k") +
                                      "</Properties></CustomEntity>"
                                      "<CustomEntity><Id>8</Id><Name>c</Name><Definition>crate</Definition>"
                                      "<Position>10 20</Position><Scale>2 3</Scale><Rotation>1.5</Rotation>"
                                      "</CustomEntity>"
                                      "<CustomEntity><Id>9</Id><Definition>player_proxy</Definition></CustomEntity>"
                                      "<CustomEntity><Id>x1</Id><Name>n</Name><Definition>d</Definition>"
                                      "<Position>0 0</Position></CustomEntity>"
                                      "<Unknown/></Entities>"))),
         [](const Patchset& set) {
             const Patchset::Layer& layer = OnlyLayer(set);
             // Five elements leave three entities: the player proxy is recorded on the patch
             // instead, and the unknown element is skipped.
             ASSERT_EQ(layer.Entities.size(), 3u);
             const Patchset::Entity& door = layer.Entities[0];
             EXPECT_EQ(door.Name, "door1");
             EXPECT_EQ(door.Id, 7);
             EXPECT_EQ(door.Definition, "door_standard");
             // Positions are shifted back by the tile offset times the tile size. With no TileSize
             // in the layer a tile counts as 120 by 60, so 0 - 2 * 120 = -240 and 0 - 3 * 60 =
             // -180. The crate at 10, 20 lands at -230, -160 by the same shift.
             EXPECT_EQ(door.Position, fpVector2(-240, -180));
             EXPECT_EQ(door.Scale, fpVector2(1, 1));
             EXPECT_FLOAT_EQ(door.Rotation, 0.0f);
             // Locked occurs twice, and the later value replaces the earlier one, so two
             // properties remain and Locked is "0".
             ASSERT_EQ(door.Properties.size(), 2u);
             EXPECT_EQ(door.Properties.at("Locked").ToString(), "0");
             EXPECT_EQ(door.Properties.at("Key").ToString(), "k");
             const Patchset::Entity& crate = layer.Entities[1];
             EXPECT_EQ(crate.Position, fpVector2(-230, -160));
             EXPECT_EQ(crate.Scale, fpVector2(2, 3));
             EXPECT_FLOAT_EQ(crate.Rotation, 1.5f);
             EXPECT_EQ(layer.Entities[2].Id, 0); // an id that does not parse
             // A player proxy needs only its id. It has neither Name nor Position here, which an
             // ordinary custom entity may not leave out.
             EXPECT_EQ(set.FindPatch("a")->PlayerProxyIds, std::vector<std::int32_t>{9});
         }},
        {"shapes and script entities; connections to a player proxy become -1",
         Document(Area("a", "<Layer><Entities>"
                            "<ShapeEntity><Name>zone</Name><Id>1</Id><Position>5 6</Position><Shape>Rectangle</Shape>"
                            "<ShapeDataValue>30 40</ShapeDataValue></ShapeEntity>"
                            "<ShapeEntity><Name>pt</Name><Id>2</Id><Position>1 1</Position><Shape>Point</Shape>"
                            "</ShapeEntity>"
                            "<ShapeEntity><Name>odd</Name><Id>3</Id><Position>1 1</Position><Shape>Circle</Shape>"
                            "<ShapeDataValue>30 40</ShapeDataValue></ShapeEntity>"
                            "<ScriptEntity><Id>10</Id><Name>s</Name><Definition>effect</Definition>"
                            "<Area>1 2 3 4</Area><Connections><Connection><SourceContact>out</SourceContact>"
                            "<TargetContact>in</TargetContact><TargetId>11</TargetId></Connection>"
                            "<Connection><SourceContact>o</SourceContact><TargetContact>i</TargetContact>"
                            "<TargetId>12</TargetId></Connection></Connections><Properties>" +
                                Property("Event", "alarm") + "</Properties></ScriptEntity></Entities></Layer>") +
                  Area("a", "<Layer><Entities><CustomEntity><Id>11</Id><Definition>player_proxy</Definition>"
                            "</CustomEntity></Entities></Layer>")),
         [](const Patchset& set) {
             // Two areas named "a" make one patch with two layers, so the single-layer helper does
             // not fit. The first layer is the one holding the shapes and the script.
             const Patchset::Patch& patch = *set.FindPatch("a");
             const Patchset::Layer& layer = *patch.Layers[0];
             ASSERT_EQ(layer.Shapes.size(), 3u);
             // Only Rectangle gives kind 1 and reads its size. A shape name that is not known,
             // such as Circle, falls back to kind 0, and its size data is ignored.
             EXPECT_EQ(layer.Shapes[0].Kind, 1);
             EXPECT_EQ(layer.Shapes[0].Size, fpVector2(30, 40));
             EXPECT_EQ(layer.Shapes[0].Position, fpVector2(5, 6));
             EXPECT_EQ(layer.Shapes[1].Kind, 0);
             EXPECT_EQ(layer.Shapes[2].Kind, 0);
             EXPECT_EQ(layer.Shapes[2].Size, fpVector2(0, 0));
             ASSERT_EQ(layer.ScriptEntities.size(), 1u);
             const Patchset::ScriptEntity& script = layer.ScriptEntities[0];
             EXPECT_EQ(script.Definition, "effect");
             EXPECT_EQ(script.Area, fpRect(1, 2, 3, 4));
             EXPECT_EQ(script.Properties.at("Event").ToString(), "alarm");
             ASSERT_EQ(script.Connections.size(), 2u);
             EXPECT_EQ(script.Connections[0].SourceContact, "out");
             EXPECT_EQ(script.Connections[0].TargetContact, "in");
             // The proxy of the repeated area counts for the layers read before it.
             EXPECT_EQ(script.Connections[0].TargetId, Patchset::kPlayerTarget);
             // Id 12 belongs to no player proxy, so the target keeps its number even though no
             // entity in the document has that id.
             EXPECT_EQ(script.Connections[1].TargetId, 12);
         }},
        {"decals count down their ids; rigid characters",
         Document(Area("a", "<Layer><TileOffset>1 1</TileOffset><Entities>"
                            "<TextureEntity><Position>0 0</Position><Origin>1 2 0 0</Origin><Size>1 1</Size>"
                            "<AssetName>a.png</AssetName><Color>255 0 0 128</Color><Scale>2 2</Scale>"
                            "<Rotation>0.5</Rotation></TextureEntity>"
                            "<RigidCharacterEntity><Position>3 4</Position>"
                            "<RigidCharacter>Chars\\robot.xml</RigidCharacter></RigidCharacterEntity>"
                            "<RigidCharacterEntity><Position>0 0</Position><RigidCharacter>r</RigidCharacter>"
                            "<Animation>Walk</Animation><TimeScale>0.5</TimeScale></RigidCharacterEntity>"
                            "</Entities></Layer>")),
         [](const Patchset& set) {
             const Patchset::Layer& layer = OnlyLayer(set);
             ASSERT_EQ(layer.Decals.size(), 3u);
             // Textures and rigid characters share one counter that starts at 0 and goes down by
             // one for each decal in the layer, so the ids follow document order across both
             // kinds.
             EXPECT_EQ(layer.Decals[0].Id, 0);
             EXPECT_EQ(layer.Decals[1].Id, -1);
             EXPECT_EQ(layer.Decals[2].Id, -2);
             EXPECT_EQ(layer.Decals[0].Kind, DecalKind::Texture);
             EXPECT_EQ(layer.Decals[0].Asset, "a");
             // The fractions are zero here, so the pixel pair 1, 2 is the whole origin.
             EXPECT_EQ(layer.Decals[0].Origin, fpVector2(1, 2));
             EXPECT_EQ(layer.Decals[0].Color.value, PackedColor(255, 0, 0, 128).value);
             EXPECT_EQ(layer.Decals[0].Scale, fpVector2(2, 2));
             // A layer that is not a TileLayer has no offset, so no origin shift.
             EXPECT_EQ(layer.Decals[1].Position, fpVector2(3, 4));
             EXPECT_EQ(layer.Decals[1].Kind, DecalKind::RigidCharacter);
             // A rigid character's path gets its slashes turned as a texture's does, but it keeps
             // the extension.
             EXPECT_EQ(layer.Decals[1].Asset, "Chars/robot.xml");
             // An absent Animation means "Idle" and an absent TimeScale means 1. The next decal
             // sets both, to show that the elements are read.
             EXPECT_EQ(layer.Decals[1].Animation, "Idle");
             EXPECT_FLOAT_EQ(layer.Decals[1].TimeScale, 1.0f);
             EXPECT_EQ(layer.Decals[2].Animation, "Walk");
             EXPECT_FLOAT_EQ(layer.Decals[2].TimeScale, 0.5f);
         }},
        {"largest map side", Document(Area("a", TileLayer("<TileMapSize>4096 0</TileMapSize>"))),
         [](const Patchset& set) { EXPECT_EQ(OnlyLayer(set).MapSize, iVector2(4096, 0)); }},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The set is held in a local for the length of the check, because the checks keep
        // references into its patches and layers.
        const auto set = PatchsetFromText("Patchsets/lib.le", c.text);
        c.check(*set);
    }
}

// Data that is dropped without failing the read must still leave a trace: one line for the short
// row and one for the unknown entity, in that order and with nothing else logged.
TEST(PatchsetReaderTest, SkippedDataIsLogged)
{
    // Has to exist before the parse, since the lines are written while the document is read.
    test::LogCapture log;
    PatchsetFromText("Patchsets/lib.le",
                     Document(Area("hull", TileLayer("<TileMapSize>2 2</TileMapSize><Tiles><Row>1 1</Row>"
                                                     "<Row>1</Row></Tiles><Entities><Sprite/></Entities>"))));
    // Rows are counted from 0 in the message, so the second row is row 1. The number 2 is the map
    // width the row was measured against.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "Patchsets: Patchsets/lib.le: area 'hull' layer 'Main': row 1 does not hold 2 numbers; "
                               "the rest of it and the rows after it stay empty",
                               "Patchsets: Patchsets/lib.le: area 'hull' layer 'Main': 'Sprite' is no kind of entity; "
                               "skipped"}));
}

// Missing required children and map sizes out of range stop the whole read, unlike the bad rows
// and unknown entities above. The full error text is compared, because it is what tells someone
// which element or layer to correct.
TEST(PatchsetReaderTest, RefusesMissingChildrenAndBadSizes)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::string error;
    };
    // A missing node is named by its path of element names, ending in the absent child. A size
    // error names the file, area and layer and quotes both sides, even if just one is out of
    // range. Together with the accepted 4096 0 in the reader table, the rejected -1 and 4097 pin
    // both ends of the range as inclusive.
    const Case cases[] = {
        {"no Name", "<Level><Areas/></Level>", "Missing node: /Level/Name"},
        {"area without Name", "<Level><Name>x</Name><Areas><Area/></Areas></Level>",
         "Missing node: /Level/Areas/Area/Name"},
        {"custom entity without Position",
         Document(Area("a", "<Layer><Entities><CustomEntity><Id>1</Id><Name>n</Name><Definition>d</Definition>"
                            "</CustomEntity></Entities></Layer>")),
         "Missing node: /Level/Areas/Area/Layers/Layer/Entities/CustomEntity/Position"},
        {"texture without AssetName",
         Document(Area("a", "<Layer><Entities><TextureEntity><Position>0 0</Position><Origin>0 0 0 0</Origin>"
                            "<Size>1 1</Size></TextureEntity></Entities></Layer>")),
         "Missing node: /Level/Areas/Area/Layers/Layer/Entities/TextureEntity/AssetName"},
        {"connection without TargetId",
         Document(Area("a", "<Layer><Entities><ScriptEntity><Id>1</Id><Name>s</Name><Definition>d</Definition>"
                            "<Area>0 0 0 0</Area><Connections><Connection><SourceContact>a</SourceContact>"
                            "<TargetContact>b</TargetContact></Connection></Connections></ScriptEntity>"
                            "</Entities></Layer>")),
         "Missing node: /Level/Areas/Area/Layers/Layer/Entities/ScriptEntity/Connections/Connection/TargetId"},
        {"property without Value",
         Document(Area("a", "<Layer><Entities><CustomEntity><Id>1</Id><Name>n</Name><Definition>d</Definition>"
                            "<Position>0 0</Position><Properties><Property><Name>k</Name></Property></Properties>"
                            "</CustomEntity></Entities></Layer>")),
         "Missing node: /Level/Areas/Area/Layers/Layer/Entities/CustomEntity/Properties/Property/Value"},
        {"a negative side", Document(Area("hull", TileLayer("<TileMapSize>-1 4</TileMapSize>"))),
         "Patchset 'Patchsets/lib.le' area 'hull' layer 'Main': TileMapSize -1 4 is outside 0 to 4096"},
        {"a side above 4096", Document(Area("hull", TileLayer("<TileMapSize>100000 100000</TileMapSize>"))),
         "Patchset 'Patchsets/lib.le' area 'hull' layer 'Main': TileMapSize 100000 100000 is outside 0 to 4096"},
        {"one side just above", Document(Area("hull", TileLayer("<TileMapSize>2 4097</TileMapSize>"))),
         "Patchset 'Patchsets/lib.le' area 'hull' layer 'Main': TileMapSize 2 4097 is outside 0 to 4096"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(test::ErrorOf([&] { PatchsetFromText("Patchsets/lib.le", c.text); }), c.error);
    }
}

// Fills a decal with values that differ from one another, so that two fields swapped between
// writing and reading would show up. The fractions are exact in binary, so they survive the trip
// unchanged.
Patchset::Decal SampleDecal(DecalKind kind, std::int32_t id)
{
    Patchset::Decal decal;
    decal.Kind = kind;
    decal.Id = id;
    decal.Asset = mapped_const_string_ref::Intern("Decals/pipe");
    decal.Position = {1.5f, -2.0f};
    decal.Scale = {2, 3};
    decal.Origin = {4, 5};
    decal.Rotation = 0.25f;
    decal.Color = PackedColor(1, 2, 3, 4);
    decal.Animation = mapped_const_string_ref::Intern("Idle");
    decal.TimeScale = 0.5f;
    return decal;
}

// Fills both the written and the unwritten parts of a layer, then checks that the first come back
// and the second come back empty.
TEST(PatchLayerBlockTest, WritesThePresentationPartOnly)
{
    Patchset::Layer layer;
    layer.Name = "Main";
    layer.Tileset = "Tilesets/cowbot.xml";
    layer.Depth = -1.5f;
    layer.MapSize = {3, 2};
    layer.TileSize = {120, 60};
    layer.TileOffset = {-1, 4};
    // Has the highest and the lowest of 64 bits set, so a value cut down to 32 bits on the way
    // would not match.
    layer.Portal = 0x8000000000000001ull;
    layer.Deck = "deck";
    layer.Mappings.push_back({mapped_const_string_ref::Intern("floor"), true, false});
    layer.Entities.emplace_back();
    layer.Decals = {SampleDecal(DecalKind::Texture, 0), SampleDecal(DecalKind::RigidCharacter, -1)};

    Patchset::Layer readBack;
    test::ExpectSameBytesAfterRoundTrip(layer, readBack);
    EXPECT_EQ(readBack.Name, "Main");
    EXPECT_EQ(readBack.Tileset, layer.Tileset);
    EXPECT_FLOAT_EQ(readBack.Depth, -1.5f);
    EXPECT_EQ(readBack.MapSize, layer.MapSize);
    EXPECT_EQ(readBack.TileSize, layer.TileSize);
    EXPECT_EQ(readBack.TileOffset, layer.TileOffset);
    EXPECT_EQ(readBack.Portal, layer.Portal);
    ASSERT_EQ(readBack.Decals.size(), 2u);
    EXPECT_EQ(readBack.Decals[1].Kind, DecalKind::RigidCharacter);
    // Decal ids run from 0 downwards, so the block has to keep the sign.
    EXPECT_EQ(readBack.Decals[1].Id, -1);
    EXPECT_EQ(readBack.Decals[0].Asset, "Decals/pipe");
    EXPECT_EQ(readBack.Decals[0].Origin, fpVector2(4, 5));
    EXPECT_EQ(readBack.Decals[0].Color.value, PackedColor(1, 2, 3, 4).value);
    EXPECT_FLOAT_EQ(readBack.Decals[0].TimeScale, 0.5f);
    // The parts that stay in the file.
    EXPECT_TRUE(readBack.Mappings.empty());
    EXPECT_TRUE(readBack.Entities.empty());
    EXPECT_EQ(readBack.Tiles, nullptr);
    EXPECT_EQ(readBack.Deck, "");
}

// Damages one byte at a time in a valid block and expects the reader to refuse it with a
// particular message.
TEST(PatchLayerBlockTest, RefusesBadDecalsAndVersions)
{
    struct Case
    {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> change;
        const char* error;
    };
    Patchset::Layer layer;
    layer.Decals = {SampleDecal(DecalKind::Texture, 0)};
    // The layer's strings are left empty so that each takes a single byte, which the offset below
    // counts on. Giving the layer a name or tileset here would move the decal.
    const std::vector<std::uint8_t> good = test::WriteBytes(layer);
    // version, name "", tileset "", depth, three pairs, count, then the decal.
    const std::size_t decalAt = 1 + 1 + 1 + 4 + 24 + 1;
    // The offset adds up to 32: byte 31 is the decal count, byte 32 the decal's version and byte
    // 33 its kind. A count of 100 with one decal behind it must be refused as a size. The offsets
    // have to be updated together with any change to the block's layout.
    const Case cases[] = {
        {"layer version 1", [](auto& b) { b[0] = 1; }, "Invalid version"},
        {"decal version 1", [&](auto& b) { b[decalAt] = 1; }, "Invalid version"},
        {"decal kind 2", [&](auto& b) { b[decalAt + 1] = 2; }, "Invalid decal type"},
        {"a decal count beyond the bytes", [&](auto& b) { b[decalAt - 1] = 100; }, "Size invalid or out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from a new copy of the valid bytes, so damage from one row cannot cause
        // the error expected in the next.
        std::vector<std::uint8_t> bytes = good;
        c.change(bytes);
        Patchset::Layer readBack;
        EXPECT_EQ(test::CorruptText([&] {
                      InputArchive input(bytes);
                      readBack.Read(input);
                  }),
                  c.error);
    }
}

// Writes a layer and copies the bytes out of the archive, so the result stays usable after the
// archive is gone. Comparing these vectors compares exactly the written part of two layers.
std::vector<std::uint8_t> LayerBytes(const Patchset::Layer& layer)
{
    OutputArchive archive(256);
    layer.Write(archive);
    return std::vector<std::uint8_t>(archive.GetData(), archive.GetData() + archive.GetLength());
}

// What a built level keeps of a patch layer writes as the layer does, holds the decals and none of
// the file's own parts, and is a record of its own.
TEST(PatchsetLayerTest, SavedPartWritesTheLayersBlockAndKeepsNothingElse)
{
    // The layer has tiles, a mapping, a custom entity and a deck as well as two decals, so there
    // is something for SavedPart to leave out.
    const auto set = PatchsetFromText(
        "Patchsets/lib.le",
        Document(Area("a",
                      TileLayer("<TileMapSize>3 2</TileMapSize><TileSize>120 60</TileSize>"
                                "<TileOffset>2 3</TileOffset><TileMappings><Mapping Name=\"floor\"/>"
                                "</TileMappings><Tiles><Row>0 0 0</Row><Row>0 0 0</Row></Tiles><Entities>"
                                "<TextureEntity><Position>1 2</Position><Origin>0 0 0.5 1</Origin>"
                                "<Size>10 20</Size><AssetName>a.png</AssetName><Color>255 0 0 128</Color>"
                                "</TextureEntity><RigidCharacterEntity><Position>3 4</Position>"
                                "<RigidCharacter>r</RigidCharacter><Animation>Walk</Animation>"
                                "</RigidCharacterEntity><CustomEntity><Id>4</Id><Name>e</Name>"
                                "<Definition>exit</Definition><Position>0 0</Position></CustomEntity>"
                                "</Entities>"),
                      Property("Portal", "A") + Property("Deck", "d"))));
    const Patchset::Layer& layer = OnlyLayer(*set);
    // These checks on the source come first: if it had no entities or tiles to begin with, finding
    // none in the part would prove nothing.
    ASSERT_EQ(layer.Decals.size(), 2u);
    ASSERT_EQ(layer.Entities.size(), 1u);
    // Rows made up of zeros still produce a tile array, so a null pointer means no tiles were
    // kept, not that the map is blank.
    ASSERT_NE(layer.Tiles, nullptr);

    const std::shared_ptr<Patchset::Layer> part = layer.SavedPart();
    EXPECT_EQ(LayerBytes(*part), LayerBytes(layer));
    // One owner means that the part is not also held by the layer or the set, so the caller
    // decides how long it lives.
    EXPECT_EQ(part.use_count(), 1);
    EXPECT_EQ(part->Tiles, nullptr);
    EXPECT_TRUE(part->Mappings.empty());
    EXPECT_TRUE(part->Entities.empty());
    EXPECT_TRUE(part->Deck.empty());
    // A layer read back from that block is what the part already is.
    Patchset::Layer read;
    InputArchive archive(LayerBytes(layer));
    read.Read(archive);
    // Goes through bytes again, so the layer read from the block and the reduced copy are shown to
    // agree in what they would write.
    EXPECT_EQ(LayerBytes(read), LayerBytes(*part));
}

} // namespace patchset_test
} // namespace qrn
