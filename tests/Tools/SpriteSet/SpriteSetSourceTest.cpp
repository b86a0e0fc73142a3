#include "Tools/SpriteSet/Lib/SpriteSetSource.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/SpriteSetFormat.h"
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

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const fs::path kTestCard = fs::path(QRN_SOURCE_DIR) / "Content/Sources/SpriteSets/UI/testcard.xml";

class SpriteSetSourceTest : public ::testing::Test
{
protected:
    SpriteSetSourceTest() : dir_(fs::temp_directory_path() / ("qrn_spritec_" + std::to_string(::getpid()))) {}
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
    EXPECT_EQ(root.labelRanges.at("bottom_screen"), (SpriteLabelRange{-1, -1}));
    const SpriteDefinition& card = set.definitions[1];
    ASSERT_EQ(card.elements.count, 2u);
    const SpriteElement& red = set.elements[card.elements.first];
    const SpriteElement& blue = set.elements[card.elements.first + 1];
    EXPECT_EQ(red.symbolName, "red_square");
    EXPECT_EQ(red.firstFrame, 0u);
    EXPECT_EQ(red.lastFrame, 4u);
    EXPECT_EQ(blue.firstFrame, 5u);
    EXPECT_EQ(blue.lastFrame, 9u);
    EXPECT_EQ(set.keyframes[blue.keyframes.first].firstFrame, 5);
    ASSERT_EQ(card.shapes.size(), 1u);
    EXPECT_EQ(card.shapes[0].name, "bounds");
    EXPECT_EQ(card.shapes[0].kind, kSpriteBoundsShapeKind);
    EXPECT_EQ(card.shapes[0].points, (std::vector<float>{0, 0, 32, 0, 32, 32, 0, 32}));
    EXPECT_EQ(card.shapes[0].keyframes.at(0).lastFrame, 9);

    WriteSpriteSetFolder(source, dir_, "UI/testcard");
    const std::string data = ReadText(dir_ / "spriteset.dat");
    SpriteSet read;
    ReadSpriteSetData(reinterpret_cast<const uint8_t*>(data.data()), data.size(), read);
    EXPECT_FALSE(read.cut);
    test::ExpectSameSpriteRecords(set, read);
    const std::vector<uint8_t> again = WriteSpriteSetData(read, "UI/testcard");
    EXPECT_EQ(std::string(again.begin(), again.end()), data);

    LinkSpriteSet(read, "UI/testcard");
    EXPECT_EQ(read.definitions[0].subtreeSize, 3);

    // The atlas holds both squares where its description says.
    EXPECT_EQ(ReadText(dir_ / "atlas.lst"), "atlases:\natlas0.png\n");
    const std::string description = ReadText(dir_ / "atlas0.txt");
    EXPECT_EQ(description, "red = 0 0 32 32\nblue = 33 0 32 32\n");
    SharedBytes pixels;
    PngImageInfo info;
    const std::string png = ReadText(dir_ / "atlas0.png");
    ASSERT_TRUE(DecodePngImage(reinterpret_cast<const uint8_t*>(png.data()), png.size(), pixels, info));
    ASSERT_EQ(info.channels, 4);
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
    EXPECT_EQ(read.definitions[0].subtreeSize, 4);

    const char* unknown = R"(<SpriteSet><Definition Name="top"><Element Instance="a" Symbol="gone"/></Definition>
        </SpriteSet>)";
    SpriteSetSource bad = ReadSpriteSetSource(unknown, "bad.xml", dir_);
    try {
        WriteSpriteSetFolder(bad, dir_ / "bad", "Sets/bad");
        ADD_FAILURE() << "a set with an unknown symbol was written";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Invalid sprite set Sets/bad: definition 'top' places 'a' of unknown symbol 'gone'");
    }
    EXPECT_FALSE(fs::exists(dir_ / "bad" / "spriteset.dat"));
}

TEST_F(SpriteSetSourceTest, GlobalAtlasesListEveryPictureInTheMap)
{
    const char* xml = R"(<Atlases><Atlas Name="one"><Picture Name="UI/a" Solid="4 2 1 2 3 4"/>
        <Picture Name="UI/b" Solid="2 4 5 6 7 8"/></Atlas><Atlas Name="two"><Picture Name="X/c" Solid="1 1 0 0 0 0"/>
        </Atlas></Atlases>)";
    WriteGlobalAtlases(xml, "atlases.xml", dir_, dir_);
    EXPECT_EQ(ReadText(dir_ / "Atlases/atlases.map"), ":one\nUI/a = 3 0 4 2\nUI/b = 0 0 2 4\n:two\nX/c = 0 0 1 1\n");
    EXPECT_EQ(ReadText(dir_ / "Atlases/one.txt"), "UI/a = 3 0 4 2\nUI/b = 0 0 2 4\n");
    EXPECT_TRUE(fs::exists(dir_ / "Atlases/two.png"));
}

} // namespace
} // namespace qrn::SpriteTool
