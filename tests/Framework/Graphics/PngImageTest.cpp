/*
 * Samples are encoded to PNG in memory, decoded again and compared byte for byte, while damaged or
 * oversized files must be refused with the outputs untouched. Small tables then check what the
 * encoder rejects, the rounding of premultiplied colour and the options read from a bracketed
 * name. The last tests go through real files: a fixture makes a temporary directory, the test
 * writes its images there, starts the file layer and loads textures, with broken images ending in
 * a placeholder.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <boost/format.hpp>

#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/LogHandler.h"

namespace qrn {
namespace {

namespace fs = std::filesystem;

// One row of the decode table: what the encoder is fed and what the decoder must return. Four
// pixels make each list a multiple of four, so pixels has to hold exactly 4 * channels bytes.
struct DecodeCase
{
    const char* name;
    // Filled in the order colour type, bit depth, palette as RGB triples, transparency. The colour
    // types are those of the PNG standard: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA.
    PngEncoding encoding;
    // Below 16 bits a sample takes a whole byte here, even where the file packs several into one:
    // the 4-bit grey row passes 0, 5, 10, 15 as four bytes. At 16 bits a sample takes two.
    std::vector<uint8_t> samples; // 2 x 2 pixels
    int32_t channels;
    std::vector<uint8_t> pixels;
};

// Splits each value into its high byte and then its low byte, the order PNG stores 16-bit samples
// in: 0x1234 becomes 0x12, 0x34. The expected pixels keep just the high byte, so 0x1234 comes back
// as 0x12.
std::vector<uint8_t> Big16(std::initializer_list<uint16_t> values)
{
    std::vector<uint8_t> out;
    for (uint16_t v : values) {
        out.push_back(static_cast<uint8_t>(v >> 8));
        out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

// Every colour type the decoder meets, and what it must hand out: 1, 3 or 4 bytes a pixel.
// The transparency rows overflowed their buffer while it was sized by the colour type.
std::vector<DecodeCase> DecodeCases()
{
    // Grey below 8 bits is stretched to the full range, so 4-bit 5 gives 5 * 17 = 85, while 2-bit
    // palette samples are indices and stay unscaled. Any transparency widens the result to four
    // channels. For a palette the list gives an alpha per entry: index 1 becomes 0, 0, 255, 200.
    // For RGB and grey it names one colour, and pixels equal to it get alpha 0, the others 255.
    return {
        {"rgba 8",
         {6, 8, {}, {}},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         4,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"rgba 16",
         {6, 16, {}, {}},
         Big16({0x1234, 0xFF00, 0x0000, 0xFFFF, 0x8000, 0x4000, 0x2000, 0x1000, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF,
                0xFFFF}),
         4,
         {0x12, 0xFF, 0x00, 0xFF, 0x80, 0x40, 0x20, 0x10, 0, 0, 0, 0, 255, 255, 255, 255}},
        {"grey 4", {0, 4, {}, {}}, {0, 5, 10, 15}, 1, {0, 85, 170, 255}},
        {"grey 8", {0, 8, {}, {}}, {0, 50, 100, 255}, 1, {0, 50, 100, 255}},
        {"grey alpha",
         {4, 8, {}, {}},
         {10, 255, 20, 128, 30, 0, 40, 1},
         4,
         {10, 10, 10, 255, 20, 20, 20, 128, 30, 30, 30, 0, 40, 40, 40, 1}},
        {"rgb", {2, 8, {}, {}}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"palette", {3, 8, {255, 0, 0, 0, 0, 255}, {}}, {0, 1, 1, 0}, 3, {255, 0, 0, 0, 0, 255, 0, 0, 255, 255, 0, 0}},
        {"palette 2-bit",
         {3, 2, {255, 0, 0, 0, 0, 255}, {}},
         {0, 1, 1, 0},
         3,
         {255, 0, 0, 0, 0, 255, 0, 0, 255, 255, 0, 0}},
        {"palette trns",
         {3, 8, {255, 0, 0, 0, 0, 255}, {0, 200}},
         {0, 1, 1, 0},
         4,
         {255, 0, 0, 0, 0, 0, 255, 200, 0, 0, 255, 200, 255, 0, 0, 0}},
        {"rgb trns",
         {2, 8, {}, {1, 2, 3}},
         {1, 2, 3, 4, 5, 6, 1, 2, 3, 7, 8, 9},
         4,
         {1, 2, 3, 0, 4, 5, 6, 255, 1, 2, 3, 0, 7, 8, 9, 255}},
        {"grey trns",
         {0, 8, {}, {50}},
         {50, 60, 50, 70},
         4,
         {50, 50, 50, 0, 60, 60, 60, 255, 50, 50, 50, 0, 70, 70, 70, 255}},
    };
}

TEST(DecodePngImage, EveryColourTypeDecodesToOneThreeOrFourBytes)
{
    for (const DecodeCase& c : DecodeCases()) {
        const std::vector<uint8_t> file = EncodePngImage(c.samples.data(), 2, 2, c.encoding);
        // The encoder reports failure as an empty vector, so this stops the test before an empty
        // file is handed to the decoder and blamed on it.
        ASSERT_FALSE(file.empty()) << c.name;
        SharedBytes pixels;
        PngImageInfo info;
        ASSERT_TRUE(DecodePngImage(file.data(), file.size(), pixels, info)) << c.name;
        EXPECT_EQ(info.channels, c.channels) << c.name;
        EXPECT_EQ(info.rowWidth, 2) << c.name;
        EXPECT_EQ(info.rowCount, 2) << c.name;
        EXPECT_EQ(info.width, 2.0f) << c.name;
        EXPECT_EQ(info.bitDepth, c.encoding.bitDepth) << c.name;
        // The decoded buffer is read through a bare pointer here, so the length comes from the
        // expected row: 12 bytes for the three-channel rows, 16 for the four-channel ones.
        EXPECT_EQ(std::vector<uint8_t>(pixels.get(), pixels.get() + c.pixels.size()), c.pixels) << c.name;
    }
}

// A 1 x 1 RGBA file whose header says another size, with the header's checksum redone so
// that only the size is wrong.
std::vector<uint8_t> WithHeaderSize(uint32_t width, uint32_t height)
{
    const uint8_t pixel[4] = {1, 2, 3, 4};
    std::vector<uint8_t> file = EncodePngImage(pixel, 1, 1, PngEncoding{});
    // Signature 8, length 4, "IHDR" 4, then width and height big-endian.
    for (int i = 0; i < 4; ++i) {
        // The most significant byte goes first: a width of 100000, 0x000186A0, is written as 00 01
        // 86 A0.
        file[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        file[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    // A chunk's checksum covers its type and its data but not its length field: 4 + 13 = 17 bytes
    // from offset 12. It is stored right behind them, at 12 + 17 = 29. Left stale, it would make
    // the file fail for its checksum and the size check would go untested.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, file.data() + 12, 17));
    for (int i = 0; i < 4; ++i)
        file[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return file;
}

TEST(DecodePngImage, BrokenFilesFailAndLeaveTheOutputsAlone)
{
    const uint8_t pixel[4] = {1, 2, 3, 4};
    const std::vector<uint8_t> good = EncodePngImage(pixel, 1, 1, PngEncoding{});
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The rows fail at different depths. Seven bytes are less than the 8-byte signature, and
    // twenty are enough for one but hold the wrong bytes. Cutting 20 bytes removes the 12-byte
    // IEND chunk and 8 bytes of the chunk before it. The last three have an intact header with a
    // size over the limit, up to 0x7FFFFFFF, the largest side PNG allows.
    const Case cases[] = {
        {"empty", {}},
        {"short", std::vector<uint8_t>(good.begin(), good.begin() + 7)},
        {"no signature", std::vector<uint8_t>(20, 'x')},
        {"cut", std::vector<uint8_t>(good.begin(), good.end() - 20)},
        {"100000 wide", WithHeaderSize(100000, 1)},
        {"4097 high", WithHeaderSize(1, 4097)},
        {"huge both", WithHeaderSize(0x7FFFFFFF, 0x7FFFFFFF)},
    };
    for (const Case& c : cases) {
        // Marker values: a buffer whose address is remembered and a channel count of 9 that no
        // decode gives. If a failing call reset or replaced either output, the comparisons below
        // would show it.
        SharedBytes pixels(new uint8_t[1]{42});
        const uint8_t* before = pixels.get();
        PngImageInfo info;
        info.channels = 9;
        EXPECT_FALSE(DecodePngImage(c.bytes.data(), c.bytes.size(), pixels, info)) << c.name;
        EXPECT_EQ(pixels.get(), before) << c.name;
        EXPECT_EQ(info.channels, 9) << c.name;
    }
}

TEST(DecodePngImage, SidesOverFourThousandAndNinetySixAreRefused)
{
    struct Case
    {
        uint32_t width;
        uint32_t height;
        bool decodes;
    };
    // Both sides of the limit: 4096 is still accepted and 4097 is refused, for the width and for
    // the height separately. One pixel in the other direction keeps the buffers near 4 KB.
    for (const Case& c : {Case{4096, 1, true}, Case{4097, 1, false}, Case{1, 4097, false}}) {
        // Colour type 0 at 8 bits needs one byte a pixel, so the sample count is simply width
        // times height.
        const std::vector<uint8_t> grey(size_t(c.width) * c.height, 7);
        const std::vector<uint8_t> file = EncodePngImage(grey.data(), c.width, c.height, PngEncoding{0, 8, {}, {}});
        SharedBytes pixels;
        PngImageInfo info;
        EXPECT_EQ(DecodePngImage(file.data(), file.size(), pixels, info), c.decodes) << c.width << "x" << c.height;
    }
}

// Every failure of the encoder is an empty result, whether libpng refuses the header at once or
// only after the signature and the header are written.
TEST(EncodePngImage, WhatCannotBeEncodedGivesNoBytes)
{
    struct Case
    {
        const char* name;
        uint32_t width;
        uint32_t height;
        PngEncoding encoding;
    };
    // The rows break rules of the PNG format: depths are 1, 2, 4, 8 or 16, RGB takes 8 or 16 only,
    // and there is no colour type 5. A palette image needs entries, and no more than its depth can
    // index: one bit reaches two, while nine bytes make three. Neither side may be zero.
    const Case cases[] = {
        {"depth 3", 2, 2, {6, 3, {}, {}}},
        {"depth 0", 2, 2, {0, 0, {}, {}}},
        {"RGB at 1 bit", 2, 2, {2, 1, {}, {}}},
        {"colour type 5", 2, 2, {5, 8, {}, {}}},
        {"palette without entries", 2, 2, {3, 8, {}, {}}},
        {"three entries at 1 bit", 2, 2, {3, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}}},
        {"no rows", 2, 0, {6, 8, {}, {}}},
        {"no columns", 0, 2, {6, 8, {}, {}}},
    };
    // More than the rows can ask for: 2 x 2 RGBA at 8 bits takes 16 bytes.
    const std::vector<uint8_t> samples(64, 1);
    for (const Case& c : cases)
        EXPECT_TRUE(EncodePngImage(samples.data(), c.width, c.height, c.encoding).empty()) << c.name;
    // The same encoder still writes a good file afterwards.
    const std::vector<uint8_t> good = EncodePngImage(samples.data(), 2, 2, PngEncoding{});
    SharedBytes pixels;
    PngImageInfo info;
    EXPECT_TRUE(DecodePngImage(good.data(), good.size(), pixels, info));
}

TEST(PremultiplyPixels, ColourTimesAlphaPlusOneOver256)
{
    struct Case
    {
        uint8_t in[4];
        uint8_t out[4];
    };
    // Each colour becomes c * (a + 1) / 256, rounded down, and alpha stays as it is. With alpha
    // 128, 255 gives 255 * 129 / 256 = 128 and 128 gives 64. Alpha 255 multiplies by 256 / 256 and
    // so changes nothing; with alpha 1, 30 * 2 / 256 falls to 0.
    const Case cases[] = {
        {{255, 128, 0, 128}, {128, 64, 0, 128}},
        {{200, 200, 200, 0}, {0, 0, 0, 0}},
        {{10, 20, 30, 1}, {0, 0, 0, 1}},
        {{17, 99, 250, 255}, {17, 99, 250, 255}},
    };
    for (const Case& c : cases) {
        // The function works in place, so the pixel is a copy and the table row stays intact for
        // the message.
        uint8_t pixel[4];
        std::memcpy(pixel, c.in, 4);
        PremultiplyPixels(pixel, 1);
        EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4), std::vector<uint8_t>(c.out, c.out + 4))
            << int(c.in[0]) << "," << int(c.in[3]);
    }
}

TEST(ParseNameOptions, TheLastBracketsHoldTheTrimmedOptions)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> options;
    };
    // A bracket pair earlier in the path is ignored, and a closing bracket before the opening one
    // counts as no options. Empty brackets give none, but a trailing comma does add an empty
    // option.
    const Case cases[] = {
        {"glow[nonpremul]", {"nonpremul"}},
        {"glow[ nonpremul ]", {"nonpremul"}},
        {"a[x]/glow[one, two ,three]", {"one", "two", "three"}},
        {"glow]x[", {}},
        {"glow[]", {}},
        {"glow", {}},
        {"glow[a,]", {"a", ""}},
    };
    for (const Case& c : cases) {
        // The entry already in the list must survive: options are appended behind it, hence the
        // size plus one and the index i + 1 below. The return value counts the new ones alone.
        std::vector<Variant> options{Variant(std::string("kept"))};
        EXPECT_EQ(ParseNameOptions(c.name, options), static_cast<int32_t>(c.options.size())) << c.name;
        ASSERT_EQ(options.size(), c.options.size() + 1) << c.name;
        for (size_t i = 0; i < c.options.size(); ++i)
            EXPECT_EQ(options[i + 1].ToString(), c.options[i]) << c.name;
    }
}

// Loads without a window: the CPU side of the load (decode, size, premultiplication).
class LoadTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        root_ = fs::temp_directory_path() / ("qrn_png_test_" + std::to_string(getpid()));
        fs::create_directories(root_);
    }
    // The file layer lists the content when it starts, so files are written first.
    void Start() { FileHandler::Initialize(root_.string()); }
    // The file layer is shut down before the directory it was started on is removed. Removing it
    // also gives the next test in this process, which uses the same path, an empty start.
    void TearDown() override
    {
        FileHandler::Shutdown();
        fs::remove_all(root_);
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // The stream is a temporary, closed at the end of the statement, so the bytes are in the
        // file before Start can list it.
        std::ofstream(root_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    fs::path root_;
};

TEST_F(LoadTextureTest, MissingCutAndOversizedFilesGiveTheTransparentPlaceholder)
{
    const uint8_t pixels[16] = {};
    const std::vector<uint8_t> good = EncodePngImage(pixels, 2, 2, PngEncoding{});
    // Sixteen bytes are the 12-byte IEND chunk and the 4-byte checksum of the chunk before it. The
    // header stays whole, so the file looks usable until its image data is read.
    Write("cut.png", std::vector<uint8_t>(good.begin(), good.end() - 16));
    Write("wide.png", WithHeaderSize(100000, 1));
    Write("tall.png", WithHeaderSize(1, kMaxPngSide + 1));
    Start();
    LogHandler log;
    std::vector<std::string> warnings;
    // The format prints its first argument and nothing else. The checks below rely on that, as
    // they expect the file name at position 0 of the line.
    log.AddListener(
        boost::format("%1%"), [&warnings](const std::string& line, LogHandler::LevelType) { warnings.push_back(line); },
        0, LogHandler::LevelWarning);
    for (const char* name : {"missing", "cut", "wide", "tall"}) {
        // The placeholder is 16 x 16 with four channels and keeps the requested name. Its GL name
        // stays 0, as no GL texture is made without a window.
        std::shared_ptr<PhysicalTexture> t = LoadPhysicalTexture(TextureSampling{}, name, 1.0f);
        EXPECT_EQ(t->name, name);
        EXPECT_EQ(t->width, 16.0f) << name;
        EXPECT_EQ(t->textureWidth, 16) << name;
        EXPECT_EQ(t->uScale, 1.0f / 16.0f) << name;
        EXPECT_EQ(t->channels, 4) << name;
        EXPECT_EQ(t->glName, 0u) << name;
    }
    // A file that is there but cannot be used is named; a missing one is left to the caller.
    ASSERT_EQ(warnings.size(), 3u);
    // In the order of the loads, without "missing". The size check above has to stop the test on a
    // mismatch, since the loop indexes this array by the number of warnings.
    const char* named[] = {"cut.png", "wide.png", "tall.png"};
    for (size_t i = 0; i < warnings.size(); ++i) {
        EXPECT_EQ(warnings[i].find(named[i]), 0u) << warnings[i];
        EXPECT_NE(warnings[i].find("4096 pixels"), std::string::npos) << warnings[i];
    }
}

TEST_F(LoadTextureTest, SizeScaleAndTheNonpremulOption)
{
    const uint8_t pixel[4] = {255, 128, 0, 128};
    const std::vector<uint8_t> file = EncodePngImage(pixel, 1, 1, PngEncoding{});
    Write("glow.png", file);
    Write("glow[nonpremul].png", file);
    Start();
    // The scale enlarges the size the texture reports, not its storage: one pixel at scale 2 gives
    // width 2 and textureWidth 1. uScale follows the reported width, 1 / 2 = 0.5, so coordinates
    // in scaled units still reach 1 at the edge.
    std::shared_ptr<PhysicalTexture> scaled = LoadPhysicalTexture(TextureSampling{}, "glow", 2.0f);
    EXPECT_EQ(scaled->width, 2.0f);
    EXPECT_EQ(scaled->textureWidth, 1);
    EXPECT_EQ(scaled->uScale, 0.5f);
    const TextureSampling nearest{0, 0, 1, 1, 0.0f, 3.0f};
    // The brackets are part of the file's name on disk and stay in the texture's name. The
    // sampling passed in must arrive unchanged in the texture; its first and last values are the
    // ones read back.
    std::shared_ptr<PhysicalTexture> raw = LoadPhysicalTexture(nearest, "glow[nonpremul]", 1.0f);
    EXPECT_EQ(raw->name, "glow[nonpremul]");
    EXPECT_EQ(raw->sampling.filter, 0);
    EXPECT_EQ(raw->sampling.maxLod, 3.0f);
}

} // namespace
} // namespace qrn
