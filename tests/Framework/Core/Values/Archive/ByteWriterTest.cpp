/*
 * Sends one record through a shared field list, first into a byte vector and then back out, so
 * that writer and reader are held to the same layout. The exact bytes are compared before reading,
 * because a round trip alone would also pass if both sides made the same mistake. A second test
 * pins the largest text length and entry count, and the errors raised just beyond them.
 */
#include "Framework/Code/Common/Core/ByteWriter.h"
#include "Framework/Code/Common/Core/ByteReader.h"

#include "tests/Support/XmlText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qrn {
namespace byte_writer_test {

using test::ErrorOf;

struct Record
{
    uint8_t small = 0;
    uint16_t medium = 0;
    uint32_t large = 0;
    int32_t negative = 0;
    float real = 0.0f;
    std::string text;
};

// One field list for both directions, as the file formats write theirs.
template <class Io, class R>
void TransferRecord(Io& io, R& record)
{
    io.Field(record.small);
    io.Field(record.medium);
    // The two fields above take 1 + 2 = 3 bytes, so one zero byte goes in here and the 32-bit
    // field starts at offset 4.
    io.Pad();
    io.Field(record.large);
    io.Field(record.negative);
    io.Field(record.real);
    io.Field(record.text);
}

TEST(ByteWriterTest, OneFieldListWritesLittleEndianAndReadsBack)
{
    const Record written{0x12, 0x3456, 0x789abcde, -2, 1.5f, "hi"};
    std::vector<uint8_t> bytes;
    ByteWriter writer(bytes, "Invalid test file t: ");
    ByteFieldWriter out{writer};
    TransferRecord(out, written);
    // The 0x00 after 0x34 is the padding. -2 becomes fe ff ff ff, 1.5f is 0x3fc00000, and the text
    // is a 16-bit length of 2 followed by its characters with no terminator.
    const std::vector<uint8_t> expected = {0x12, 0x56, 0x34, 0x00, 0xde, 0xbc, 0x9a, 0x78, 0xfe, 0xff,
                                           0xff, 0xff, 0x00, 0x00, 0xc0, 0x3f, 0x02, 0x00, 'h',  'i'};
    EXPECT_EQ(bytes, expected);

    ByteReader reader(bytes.data(), bytes.size());
    ByteFieldReader in{reader};
    Record read;
    TransferRecord(in, read);
    EXPECT_FALSE(reader.Failed());
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_EQ(read.small, written.small);
    EXPECT_EQ(read.medium, written.medium);
    EXPECT_EQ(read.large, written.large);
    EXPECT_EQ(read.negative, written.negative);
    EXPECT_EQ(read.real, written.real);
    EXPECT_EQ(read.text, written.text);
}

TEST(ByteWriterTest, TextsAndCountsBeyondSixteenBitsAreRefusedWithThePrefix)
{
    std::vector<uint8_t> bytes;
    ByteWriter writer(bytes, "Invalid test file t: ");
    writer.Write(std::string(65535, 'a'));
    writer.WriteCount(65535, "the table");
    EXPECT_EQ(bytes.size(), 2u + 65535u + 2u);
    // The message quotes just the first 32 characters, so a huge text can't flood the error.
    EXPECT_EQ(ErrorOf([&] { writer.Write(std::string(65536, 'b')); }),
              "Invalid test file t: text '" + std::string(32, 'b') + "...' is longer than 65535 bytes");
    EXPECT_EQ(ErrorOf([&] { writer.WriteCount(65536, "the table"); }),
              "Invalid test file t: the table has more than 65535 entries");
    // A refused field writes nothing.
    EXPECT_EQ(bytes.size(), 2u + 65535u + 2u);
}

} // namespace byte_writer_test
} // namespace qrn
