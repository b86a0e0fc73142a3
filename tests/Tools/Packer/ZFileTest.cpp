/*
 * Checks the .z format, a four-byte unpacked size followed by a zlib stream, in both directions.
 * PackZFile output has to unpack to the same bytes, while ZFile and ZlibStream put together files
 * whose size and stream disagree. InflateZFile must refuse those and leave its output arguments as
 * they were.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Framework/Code/Common/Services/Files/ZipFile.h"
#include "Tools/Packer/Lib/ZFileWriter.h"
#include "tests/Framework/Engine/Files/FilesTestSupport.h"

namespace qrn {
namespace {

using testing::TextBytes;

// All 256 values occur, so deflate finds nothing to shrink and the packed form is longer than the
// input.
std::vector<std::uint8_t> RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

// A ".z" file with any stated size over any stream.
std::vector<std::uint8_t> ZFile(std::uint32_t statedSize, const std::vector<std::uint8_t>& stream)
{
    // The size goes in low byte first: 300 becomes 44, 1, 0, 0.
    std::vector<std::uint8_t> out(4);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(statedSize >> (8 * i));
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

std::vector<std::uint8_t> ZlibStream(const std::vector<std::uint8_t>& data)
{
    // compressBound gives the worst-case length, so the buffer is large enough; compress then sets
    // size to the length used, and the resize cuts off the rest. Empty input gets a non-null
    // pointer with length 0.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> out(size);
    compress(out.data(), &size, data.empty() ? reinterpret_cast<const Bytef*>("") : data.data(),
             static_cast<uLong>(data.size()));
    out.resize(size);
    return out;
}

TEST(ZFile, PackedFilesUnpackToTheirBytes)
{
    const std::vector<std::vector<std::uint8_t>> inputs = {{},
                                                           TextBytes("a"),
                                                           TextBytes(std::string(100000, 'x')),
                                                           RandomBytes(300000, 7),
                                                           TextBytes("<Actions>\n</Actions>\n")};
    for (const auto& input : inputs) {
        const std::vector<std::uint8_t> packed = Packer::PackZFile(input.data(), input.size());
        SharedBytes out;
        // Starts at a value that matches no input, so the empty file also shows that size is
        // really written.
        std::size_t size = 12345;
        ASSERT_TRUE(InflateZFile(out, size, packed.data(), packed.size())) << input.size();
        ASSERT_EQ(size, input.size());
        EXPECT_EQ(std::string(out.get(), out.get() + size), std::string(input.begin(), input.end()));
    }
}

TEST(ZFile, DamagedFilesAreRefusedAndChangeNothing)
{
    const std::vector<std::uint8_t> data = TextBytes(std::string(5000, 'q') + "tail");
    const std::vector<std::uint8_t> stream = ZlibStream(data);
    std::vector<std::uint8_t> flipped = stream;
    flipped[flipped.size() / 2] ^= 0x55;
    // A zlib stream ends in a four-byte checksum, so this cut removes only part of that: the data
    // may unpack in full, yet the stream never reaches its end.
    std::vector<std::uint8_t> truncated(stream.begin(), stream.end() - 3);

    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> file;
    };
    // The limit is exclusive, as a stated size equal to kMaxUnpackedSize is refused. Deflate
    // expands at most about 1032 to 1, so the dozen bytes of the tiny stream cannot give
    // 200000000. The data is 5004 bytes long, so stated sizes of 5005 and 5003 are each wrong by
    // one.
    const std::vector<Case> cases = {
        {"eight bytes", std::vector<std::uint8_t>(8, 0)},
        {"empty", {}},
        {"stated size at the limit", ZFile(kMaxUnpackedSize, stream)},
        {"stated size far over the limit", ZFile(0xFFFFFFFFu, stream)},
        {"stated size beyond any deflate ratio", ZFile(200000000, ZlibStream(TextBytes("tiny")))},
        {"stream shorter than stated", ZFile(static_cast<std::uint32_t>(data.size() + 1), stream)},
        {"stream longer than stated", ZFile(static_cast<std::uint32_t>(data.size() - 1), stream)},
        {"damaged stream", ZFile(static_cast<std::uint32_t>(data.size()), flipped)},
        {"truncated stream", ZFile(static_cast<std::uint32_t>(data.size()), truncated)},
        {"no stream at all", ZFile(4, TextBytes("garbage!!"))},
    };
    for (const Case& c : cases) {
        // out and size start with recognisable values, so a refusal that had already replaced the
        // buffer or stored a size would be noticed.
        SharedBytes out = std::make_shared<std::uint8_t[]>(1);
        const std::uint8_t* before = out.get();
        std::size_t size = 77;
        EXPECT_FALSE(InflateZFile(out, size, c.file.data(), c.file.size())) << c.what;
        EXPECT_EQ(out.get(), before) << c.what;
        EXPECT_EQ(size, 77u) << c.what;
    }
}

// The null pointer means the size has to be checked before any data is read.
TEST(ZFile, WriterRefusesWhatTheReaderWould)
{
    EXPECT_THROW(Packer::PackZFile(nullptr, kMaxUnpackedSize), std::runtime_error);
}

} // namespace
} // namespace qrn
