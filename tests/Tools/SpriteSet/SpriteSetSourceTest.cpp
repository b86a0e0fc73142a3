/*
 * Turns XML descriptions into sprite set folders and global atlases, then reads the results back.
 * Each test writes below a temporary folder that its fixture removes, and compares the records,
 * the text lists and single pixels with exact values. Records and images go through the
 * framework's own reader and PNG decoder, so the tests fail when the tool writes something the
 * engine cannot load. A sprite set may spread its pictures over several images, while a global
 * atlas has to fit into one. For refused input the tests also check that the main output file was
 * not written.
 */
#include "Tools/SpriteSet/Lib/SpriteSetSource.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/SpriteSetFormat.h"
#include "Tools/SpriteSet/Lib/AtlasPacker.h"
#include "tests/Support/SpriteSetRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace qrn::SpriteTool {
namespace {

namespace fs = std::filesystem;

// Also reads the binary .dat and .png files, so it must open them in binary mode. A missing file
// gives an empty string.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const fs::path kTestCard = fs::path(QRN_SOURCE_DIR) / "Content/Sources/SpriteSets/UI/testcard.xml";

// Gives each test an output folder named after the process id, so test programs running side by
// side do not mix their files. Tests of one process use the same name in turn, which works because
// the destructor empties it. The constructor only builds the path and creates nothing.
class SpriteSetSourceTest : public ::testing::Test
{
protected:
    SpriteSetSourceTest() : dir_(fs::temp_directory_path() / ("qrn_spritec_" + std::to_string(::getpid()))) {}
    // Removing a folder that was never created is no error, so tests that write nothing need no
    // special case.
    ~SpriteSetSourceTest() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(SpriteSetSourceTest, TestCardRoundTripsThroughTheFile)
{
    const SpriteSetSource source = ReadSpriteSetSource(ReadText(kTestCard), "testcard.xml", kTestCard.parent_path());
    const SpriteSet& set = source.set;
    ASSERT_EQ(set.definitions.size(), 4u);
    EXPECT_EQ(set.framesPerSecond, 10u);
    const SpriteDefinition& root = set.definitions[0];
    EXPECT_EQ(root.name, "_root");
    EXPECT_EQ(root.labelRanges.at("intro"), (SpriteLabelRange{0, 19}));
    EXPECT_EQ(root.labelRanges.at("idle"), (SpriteLabelRange{20, 39}));
    // This label has no frames on the timeline, yet it must be kept, with -1 at both ends.
    EXPECT_EQ(root.labelRanges.at("bottom_screen"), (SpriteLabelRange{-1, -1}));
    const SpriteDefinition& card = set.definitions[1];
    ASSERT_EQ(card.elements.count, 2u);
    const SpriteElement& red = set.elements[card.elements.first];
    const SpriteElement& blue = set.elements[card.elements.first + 1];
    EXPECT_EQ(red.symbolName, "red_square");
    // The squares take turns without a gap or an overlap: frames 0 to 4 and 5 to 9, half a second
    // each at 10 frames per second.
    EXPECT_EQ(red.firstFrame, 0u);
    EXPECT_EQ(red.lastFrame, 4u);
    EXPECT_EQ(blue.firstFrame, 5u);
    EXPECT_EQ(blue.lastFrame, 9u);
    // Keyframes count on the definition's timeline, not from the child's first frame, so this is 5
    // and not 0.
    EXPECT_EQ(set.keyframes[blue.keyframes.first].firstFrame, 5);
    ASSERT_EQ(card.shapes.size(), 1u);
    EXPECT_EQ(card.shapes[0].name, "bounds");
    EXPECT_EQ(card.shapes[0].kind, kSpriteBoundsShapeKind);
    // Points are x, y pairs: the four corners of a 32 by 32 square.
    EXPECT_EQ(card.shapes[0].points, (std::vector<float>{0, 0, 32, 0, 32, 32, 0, 32}));
    EXPECT_EQ(card.shapes[0].keyframes.at(0).lastFrame, 9);

    WriteSpriteSetFolder(source, dir_, "UI/testcard");
    const std::string data = ReadText(dir_ / "spriteset.dat");
    SpriteSet read;
    ReadSpriteSetData(reinterpret_cast<const uint8_t*>(data.data()), data.size(), read);
    EXPECT_FALSE(read.cut);
    test::ExpectSameSpriteRecords(set, read);
    // Writing the records that were read must give the same bytes, which shows that the reader
    // drops nothing the writer needs. This has to happen before LinkSpriteSet works on the set.
    const std::vector<uint8_t> again = WriteSpriteSetData(read, "UI/testcard");
    EXPECT_EQ(std::string(again.begin(), again.end()), data);

    LinkSpriteSet(read, "UI/testcard");
    EXPECT_EQ(read.definitions[0].subtreeSize, 3);

    // The atlas holds both squares where its description says.
    EXPECT_EQ(ReadText(dir_ / "atlas.lst"), "atlases:\natlas0.png\n");
    // Each entry is x, y, width and height. The second picture starts at 33, not 32, because one
    // pixel is left free between neighbours.
    const std::string description = ReadText(dir_ / "atlas0.txt");
    EXPECT_EQ(description, "red = 0 0 32 32\nblue = 33 0 32 32\n");
    SharedBytes pixels;
    PngImageInfo info;
    const std::string png = ReadText(dir_ / "atlas0.png");
    ASSERT_TRUE(DecodePngImage(reinterpret_cast<const uint8_t*>(png.data()), png.size(), pixels, info));
    ASSERT_EQ(info.channels, 4);
    // Rows are rowWidth pixels apart, which need not equal the image's width, and a pixel has four
    // bytes. The probes are red's last pixel and blue's first, so a shift by one pixel shows.
    auto pixel = [&](int x, int y) { return pixels.get() + (size_t(y) * info.rowWidth + x) * 4; };
    EXPECT_EQ(pixel(31, 31)[0], 255);
    EXPECT_EQ(pixel(31, 31)[2], 0);
    EXPECT_EQ(pixel(33, 0)[0], 0);
    EXPECT_EQ(pixel(33, 0)[2], 255);
}

TEST_F(SpriteSetSourceTest, SubtreeExampleAndRefusals)
{
    const char* xml = R"(<SpriteSet FramesPerSecond="30">
        <Definition Name="top"><Element Instance="a" Symbol="A"/><Element Instance="b" Symbol="B"/></Definition>
        <Definition Name="A"><Element Instance="x" Symbol="leaf"/><Element Instance="y" Symbol="leaf"/></Definition>
        <Definition Name="B"/><Definition Name="leaf"/></SpriteSet>)";
    SpriteSetSource source = ReadSpriteSetSource(xml, "x.xml", dir_);
    const std::vector<uint8_t> bytes = WriteSpriteSetData(source.set, "x");
    SpriteSet read;
    ReadSpriteSetData(bytes.data(), bytes.size(), read);
    LinkSpriteSet(read, "x");
    // Counts each placed child at any depth, without the definition itself: a with its x and y,
    // and b, make 4. "leaf" counts twice because it is placed twice.
    EXPECT_EQ(read.definitions[0].subtreeSize, 4);

    const char* unknown = R"(<SpriteSet><Definition Name="top"><Element Instance="a" Symbol="gone"/></Definition>
        </SpriteSet>)";
    // Reading accepts the unknown symbol; the refusal comes when the set is written.
    SpriteSetSource bad = ReadSpriteSetSource(unknown, "bad.xml", dir_);
    try {
        WriteSpriteSetFolder(bad, dir_ / "bad", "Sets/bad");
        ADD_FAILURE() << "a set with an unknown symbol was written";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Invalid sprite set Sets/bad: definition 'top' places 'a' of unknown symbol 'gone'");
    }
    // The check has to run before the record file is created, or a broken set would be left on
    // disk.
    EXPECT_FALSE(fs::exists(dir_ / "bad" / "spriteset.dat"));
}

TEST_F(SpriteSetSourceTest, GlobalAtlasesListEveryPictureInTheMap)
{
    // Solid holds width, height and then the four colour values. The taller UI/b is placed first,
    // at 0 0, and UI/a follows at 2 + 1 = 3, yet the lists keep the order of the description.
    const char* xml = R"(<Atlases><Atlas Name="one"><Picture Name="UI/a" Solid="4 2 1 2 3 4"/>
        <Picture Name="UI/b" Solid="2 4 5 6 7 8"/></Atlas><Atlas Name="two"><Picture Name="X/c" Solid="1 1 0 0 0 0"/>
        </Atlas></Atlases>)";
    WriteGlobalAtlases(xml, "atlases.xml", dir_, dir_);
    EXPECT_EQ(ReadText(dir_ / "Atlases/atlases.map"), ":one\nUI/a = 3 0 4 2\nUI/b = 0 0 2 4\n:two\nX/c = 0 0 1 1\n");
    EXPECT_EQ(ReadText(dir_ / "Atlases/one.txt"), "UI/a = 3 0 4 2\nUI/b = 0 0 2 4\n");
    EXPECT_TRUE(fs::exists(dir_ / "Atlases/two.png"));
}

// Five squares of 1000 take a row each and fill 5004 rows, more than the engine reads from one
// image: the last one and the dot behind it go into a second atlas, each image readable by the
// engine's decoder, and the list names both.
TEST_F(SpriteSetSourceTest, PicturesPastOneAtlasGoIntoTheNextOneThatTheEngineStillReads)
{
    // The red values 10 to 50 tell the squares apart. Two of them cannot stand side by side, since
    // 1000 + 1 + 1000 is wider than an image.
    std::string xml = R"(<SpriteSet FramesPerSecond="20">)";
    for (int i = 0; i < 5; ++i)
        xml += "<Picture Name=\"p" + std::to_string(i) + "\" Solid=\"1000 1000 " + std::to_string(10 * (i + 1)) +
               " 0 0 255\"/>";
    xml += R"(<Picture Name="dot" Solid="8 8 0 0 200 255"/><Definition Name="dot_picture" Texture="dot"/>)";
    xml += "</SpriteSet>";
    const SpriteSetSource source = ReadSpriteSetSource(xml, "big.xml", dir_);
    WriteSpriteSetFolder(source, dir_, "Menus/big");

    EXPECT_EQ(ReadText(dir_ / "atlas.lst"), "atlases:\natlas0.png\natlas1.png\n");
    EXPECT_EQ(ReadText(dir_ / "atlas0.txt"),
              "p0 = 0 0 1000 1000\np1 = 0 1001 1000 1000\np2 = 0 2002 1000 1000\np3 = 0 3003 1000 1000\n");
    EXPECT_EQ(ReadText(dir_ / "atlas1.txt"), "p4 = 0 0 1000 1000\ndot = 1001 0 8 8\n");
    // Four rows with three gaps make 4 * 1000 + 3 = 4003. The probe at 500, 3500 lies in p3, which
    // starts at row 3003 and has red 40. In the second image the dot covers columns 1001 to 1008,
    // so the width is 1009 and the probe at column 1004 hits its blue of 200.
    const struct
    {
        const char* file;
        float width, height;
        int x, y;
        uint8_t red, blue;
    } images[] = {{"atlas0.png", 1000.0f, 4003.0f, 500, 3500, 40, 0},
                  {"atlas1.png", 1009.0f, 1000.0f, 1004, 4, 0, 200}};
    for (const auto& image : images) {
        SCOPED_TRACE(image.file);
        const std::string png = ReadText(dir_ / image.file);
        SharedBytes pixels;
        PngImageInfo info;
        ASSERT_TRUE(DecodePngImage(reinterpret_cast<const uint8_t*>(png.data()), png.size(), pixels, info));
        EXPECT_EQ(info.width, image.width);
        EXPECT_EQ(info.height, image.height);
        // A packer limit raised above what the decoder takes would break loading, so the two are
        // tied together here.
        EXPECT_LE(info.height, float(kMaxPngSide));
        const uint8_t* pixel = pixels.get() + (size_t(image.y) * info.rowWidth + image.x) * 4;
        EXPECT_EQ(pixel[0], image.red);
        EXPECT_EQ(pixel[2], image.blue);
    }
}

TEST_F(SpriteSetSourceTest, PicturesTooLargeForAnAtlasAndOverfullGlobalAtlasesAreRefused)
{
    // Each picture is one pixel over the limit in one direction and small in the other, with a
    // pixel buffer of the full size, so nothing but that side can be the reason for the refusal.
    Picture tall{"tall", 4, kMaxAtlasHeight + 1, std::vector<uint8_t>(size_t(4) * (kMaxAtlasHeight + 1) * 4, 0)};
    Picture wide{"wide", kMaxAtlasWidth + 1, 1, std::vector<uint8_t>(size_t(kMaxAtlasWidth + 1) * 4, 0)};
    for (const auto& [picture, message] : {std::pair{tall, "picture tall is taller than an atlas"},
                                           std::pair{wide, "picture wide is wider than an atlas"}}) {
        try {
            PackAtlases({picture});
            ADD_FAILURE() << picture.name << " was packed";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
    // The map gives each global atlas one image.
    std::string xml = R"(<Atlases><Atlas Name="full">)";
    // The same five squares filled two images in the sprite set above, where that was allowed.
    for (int i = 0; i < 5; ++i)
        xml += "<Picture Name=\"UI/p" + std::to_string(i) + "\" Solid=\"1000 1000 0 0 0 255\"/>";
    xml += "</Atlas></Atlases>";
    try {
        WriteGlobalAtlases(xml, "atlases.xml", dir_, dir_);
        ADD_FAILURE() << "an atlas of two images was written";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "atlases.xml: <Atlas Name=\"full\">: atlas 'full' needs more room than one image of 1024 x 4096 "
                  "pixels");
    }
    // The refusal must come before the map is written, so that no map lists an atlas that does not
    // exist.
    EXPECT_FALSE(fs::exists(dir_ / "Atlases/atlases.map"));
}

} // namespace
} // namespace qrn::SpriteTool
