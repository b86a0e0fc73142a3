/*
 * Builds archives with ImpakWriter and checks that ZipFile gives the members back byte for byte,
 * or refuses what has been damaged. A test may patch header fields with Put16 and Put32, at
 * offsets found through EndRecord and FirstCentral, before it hands the bytes to Mount through a
 * memory, disk or sparse source. Mount reads the directory into entries, and ReadMember then
 * unpacks one of them by index. Some damage has to stop the mount and some only the read of one
 * member, and the tests pin down which.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Framework/Code/Common/Services/Files/ZipFile.h"
#include "Framework/Code/Common/Services/Files/ZipFileSource.h"
#include "Tools/Packer/Lib/ImpakWriter.h"
#include "tests/Framework/Engine/Files/FilesTestSupport.h"

namespace qrn {
namespace {

using testing::TextBytes;

using Bytes = std::vector<std::uint8_t>;

// Only 16 values occur, so a byte carries about four bits and deflate can roughly halve the data.
// The standard fixes the output of mt19937, so a seed gives the same bytes on every platform.
Bytes CompressibleBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (std::uint8_t& b : bytes)
        b = static_cast<std::uint8_t>(random() % 16); // compressible
    return bytes;
}

// The source gets its own copy, so a test may go on patching its vector. An empty vector skips
// memcpy, which must not be given a null pointer even for zero bytes.
std::shared_ptr<ZipFileSource> MemorySource(const Bytes& archive)
{
    auto bytes = std::make_shared_for_overwrite<std::uint8_t[]>(archive.size());
    if (!archive.empty())
        std::memcpy(bytes.get(), archive.data(), archive.size());
    return std::make_shared<ZipFileSourceMemory>("test.impak", bytes, archive.size());
}

// The entries point back at the ZipFile through their archive field, so the two are kept together.
struct Mounted
{
    std::shared_ptr<ZipFile> zip = std::make_shared<ZipFile>();
    std::vector<ZipEntry> entries;
    bool ok = false;
};

Mounted Mount(std::shared_ptr<ZipFileSource> source)
{
    Mounted m;
    m.ok = m.zip->ReadCentralDirectory(m.entries, std::move(source));
    return m;
}

// A failed read becomes a marker text, so one string comparison covers both outcomes. The index is
// not checked and must be below entries.size().
std::string ReadMember(Mounted& m, std::size_t i)
{
    SharedBytes out;
    if (!ZipFile::ReadEntry(m.entries[i], *m.zip, out))
        return "<failed>";
    return std::string(reinterpret_cast<const char*>(out.get()), m.entries[i].uncompressedSize);
}

// Field offsets of the end record and of the first central record.
void Put16(Bytes& b, std::size_t at, std::uint32_t v)
{
    // Low byte first: 0x1234 is stored as 0x34, 0x12. The cast drops the bits above.
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}
std::uint32_t Get32(const Bytes& b, std::size_t at)
{
    // Bytes promote to int, and 0x80 << 24 does not fit a signed 32-bit int, so the top byte is
    // made unsigned first.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
// Holds only for an archive without a comment, and needs at least 22 bytes or the subtraction
// wraps round. Growing the vector moves the result.
std::size_t EndRecord(const Bytes& b)
{
    return b.size() - 22;
}
// Follows the directory offset stored in the end record, so it must be called before a test
// overwrites that field or moves the end record.
std::size_t FirstCentral(const Bytes& b)
{
    return Get32(b, EndRecord(b) + 16);
}

// The damage cases count on this layout: the stored member's local header is at offset 0, and its
// central record, with a 12-character name, comes before the deflated member's.
Bytes TwoMemberArchive()
{
    Packer::ImpakWriter writer;
    const Bytes stored = TextBytes("stored member");
    const Bytes deflated = TextBytes(std::string(3000, 'd'));
    writer.AddMember("a/stored.txt", stored.data(), stored.size(), false);
    writer.AddMember("b/deflated.txt", deflated.data(), deflated.size(), true);
    return writer.Finish();
}

// Both sources must give the same results. The folder is an entry of its own, so five members make
// six entries and their indexes start at 1.
TEST(ImpakRead, StoredAndDeflatedMembersOverBothSources)
{
    Packer::ImpakWriter writer;
    const Bytes big = CompressibleBytes(200000, 3);
    const Bytes text = TextBytes("hello archive");
    writer.AddFolder("img");
    writer.AddMember("img/stored.bin", big.data(), big.size(), false);
    writer.AddMember("img/deflated.bin", big.data(), big.size(), true);
    writer.AddMember("text.txt", text.data(), text.size(), true);
    writer.AddMember("empty_stored", nullptr, 0, false);
    writer.AddMember("empty_deflated", nullptr, 0, true);
    const Bytes archive = writer.Finish();

    testing::TempFolder temp;
    testing::WriteBytes(temp / "a.impak", archive);
    for (bool fromDisk : {false, true}) {
        Mounted m =
            Mount(fromDisk ? std::shared_ptr<ZipFileSource>(std::make_shared<ZipFileSourceFopen>(temp / "a.impak"))
                           : MemorySource(archive));
        ASSERT_TRUE(m.ok);
        ASSERT_EQ(m.entries.size(), 6u);
        EXPECT_EQ(m.entries[0].name, "img/");
        EXPECT_EQ(m.entries[1].name, "img/stored.bin");
        EXPECT_FALSE(m.entries[1].deflated);
        EXPECT_TRUE(m.entries[2].deflated);
        EXPECT_LT(m.entries[2].compressedSize, m.entries[2].uncompressedSize);
        EXPECT_EQ(ReadMember(m, 1), std::string(big.begin(), big.end()));
        EXPECT_EQ(ReadMember(m, 2), std::string(big.begin(), big.end()));
        EXPECT_EQ(ReadMember(m, 3), "hello archive");
        EXPECT_EQ(ReadMember(m, 4), "");
        EXPECT_EQ(ReadMember(m, 5), "");
        for (const ZipEntry& e : m.entries)
            EXPECT_EQ(e.archive, m.zip.get());
    }
}

// With a dataOffset of -1, ReadEntry has to find the data through the local header. GetDataOffset
// must arrive at the same offset that mounting stored.
TEST(ImpakRead, RecordsWithoutDataOffsetAreLocatedOnRead)
{
    Mounted m = Mount(MemorySource(TwoMemberArchive()));
    ASSERT_TRUE(m.ok);
    ZipEntry record = m.entries[1];
    const std::int64_t mounted = record.dataOffset;
    record.dataOffset = -1;
    SharedBytes out;
    ASSERT_TRUE(ZipFile::ReadEntry(record, *m.zip, out));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.get()), record.uncompressedSize), std::string(3000, 'd'));
    ASSERT_TRUE(ZipFile::GetDataOffset(*m.zip, record));
    EXPECT_EQ(record.dataOffset, mounted);
    // GetDataOffset has filled this in, so it is cleared again to make the read depend on the
    // header offset. That offset becomes 1048576, far past the end of this small archive.
    record.dataOffset = -1;
    record.localHeaderOffset = 1u << 20;
    EXPECT_FALSE(ZipFile::ReadEntry(record, *m.zip, out));
}

TEST(ImpakRead, EmptyArchiveMountsWithNoMembers)
{
    Mounted m = Mount(MemorySource(Packer::ImpakWriter().Finish()));
    EXPECT_TRUE(m.ok);
    EXPECT_TRUE(m.entries.empty());
}

// Damage to the record of one member refuses the whole archive, the other member included.
TEST(ImpakRead, RefusesWholeArchivesItCannotTrust)
{
    struct Case
    {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    // A plain + 24 is the unpacked size of the stored member, and 46 + 12 + 24 that of the
    // deflated one. Two cases set the latter: 280000000 is for the size limit, 250000000 for the
    // ratio, since the few bytes that 3000 equal letters pack into cannot inflate that far.
    const std::vector<Case> cases = {
        {"archive comment",
         [](Bytes& b) {
             // Written before the byte is appended, because EndRecord counts back from the end and
             // would be off by one afterwards.
             Put16(b, EndRecord(b) + 20, 1);
             b.push_back('c');
         }},
        {"not an end record", [](Bytes& b) { b[EndRecord(b)] ^= 1; }},
        {"second disk", [](Bytes& b) { Put16(b, EndRecord(b) + 4, 1); }},
        {"directory on disk 2", [](Bytes& b) { Put16(b, EndRecord(b) + 6, 2); }},
        {"ZIP64 version needed", [](Bytes& b) { Put16(b, FirstCentral(b) + 6, 45); }},
        {"method 12", [](Bytes& b) { Put16(b, FirstCentral(b) + 10, 12); }},
        {"encrypted member", [](Bytes& b) { Put16(b, FirstCentral(b) + 8, 1); }},
        {"bad central signature", [](Bytes& b) { b[FirstCentral(b)] ^= 1; }},
        {"more records than the directory holds", [](Bytes& b) { Put16(b, EndRecord(b) + 8, 0xFFFF); }},
        {"directory offset past the end", [](Bytes& b) { Put32(b, EndRecord(b) + 16, 0xFFFFFFF0u); }},
        {"directory offset inside the end record",
         [](Bytes& b) { Put32(b, EndRecord(b) + 16, static_cast<std::uint32_t>(EndRecord(b) + 4)); }},
        {"truncated central directory",
         [](Bytes& b) {
             // The end record is saved and put back after the cut, so it is still found at the
             // end, but the directory size it states is now 20 bytes too large.
             const std::size_t end = EndRecord(b);
             Bytes tail(b.begin() + end, b.end());
             b.resize(end - 20); // cut into the last record
             b.insert(b.end(), tail.begin(), tail.end());
         }},
        {"name runs past the directory", [](Bytes& b) { Put16(b, FirstCentral(b) + 28, 0xFFFF); }},
        {"local header past the end", [](Bytes& b) { Put32(b, FirstCentral(b) + 42, 0x7FFFFFF0u); }},
        {"local header offset with the sign bit", [](Bytes& b) { Put32(b, FirstCentral(b) + 42, 0x80000000u); }},
        {"data past the end",
         [](Bytes& b) {
             // Both sizes change together, since a stored member whose sizes differ would be
             // refused for that instead.
             Put32(b, FirstCentral(b) + 20, 100000);
             Put32(b, FirstCentral(b) + 24, 100000);
         }},
        {"hostile sizes",
         [](Bytes& b) {
             Put32(b, FirstCentral(b) + 20, 0xFFFFFFFFu);
             Put32(b, FirstCentral(b) + 24, 0xFFFFFFFFu);
         }},
        {"unpacked size over the limit", [](Bytes& b) { Put32(b, FirstCentral(b) + 46 + 12 + 24, 280000000u); }},
        {"stored sizes differ", [](Bytes& b) { Put32(b, FirstCentral(b) + 24, 5); }},
        {"deflate ratio impossible", [](Bytes& b) { Put32(b, FirstCentral(b) + 46 + 12 + 24, 250000000u); }},
        {"local name length runs past the end",
         [](Bytes& b) {
             // These are the name and extra lengths in the first local header. At 65535 each they
             // put the data at 30 + 131070 = 131100, past the end, while the central record is
             // unchanged.
             Put16(b, 26, 0xFFFF);
             Put16(b, 28, 0xFFFF);
         }},
    };
    // The stored member is first; its central record is 46 + 12 bytes long.
    for (const Case& c : cases) {
        // A new archive per case, mounted once before the damage, shows that the damage alone
        // causes the refusal.
        Bytes archive = TwoMemberArchive();
        ASSERT_TRUE(Mount(MemorySource(archive)).ok);
        c.damage(archive);
        EXPECT_FALSE(Mount(MemorySource(archive)).ok) << c.what;
    }
}

TEST(ImpakRead, TinyArchivesAreRefusedWithoutReadingOutside)
{
    for (std::size_t size : {0u, 1u, 10u, 21u}) {
        EXPECT_FALSE(Mount(MemorySource(Bytes(size, 0x50))).ok) << size;
    }
    // Exactly an end record that points its directory before itself.
    Bytes endOnly = Packer::ImpakWriter().Finish();
    // The count now claims one record, but the file is nothing more than the 22-byte end record,
    // so there is no room for it.
    Put16(endOnly, 8, 1);
    EXPECT_FALSE(Mount(MemorySource(endOnly)).ok);
}

// The shortened size still lies within the archive, so mounting succeeds, and the missing end
// shows only when the stream is unpacked. The other member must stay readable.
TEST(ImpakRead, DeflatedMemberWhoseStreamEndsEarlyFails)
{
    Bytes archive = TwoMemberArchive();
    // Shorten the deflated member's recorded data by one byte.
    const std::size_t second = FirstCentral(archive) + 46 + 12;
    Put32(archive, second + 20, Get32(archive, second + 20) - 1);
    Mounted m = Mount(MemorySource(archive));
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(ReadMember(m, 0), "stored member");
    EXPECT_EQ(ReadMember(m, 1), "<failed>");
}

// A large archive that is mostly a hole: only the given pieces hold bytes.
// It notes the longest single read.
class SparseSource final : public ZipFileSource
{
public:
    SparseSource(std::uint64_t size, std::vector<std::pair<std::uint64_t, Bytes>> pieces) : pieces_(std::move(pieces))
    {
        name_ = "sparse.impak";
        size_ = size;
    }
    bool Open() override { return true; }
    bool ReadAt(std::uint64_t offset, void* destination, std::size_t length) override
    {
        // Noted before the range check, so that an oversized request counts even when it is
        // refused.
        longestRead = std::max<std::uint64_t>(longestRead, length);
        // Compared by subtraction because offset + length could wrap; size_ - offset is reached
        // only when offset is at most size_.
        if (offset > size_ || length > size_ - offset)
            return false;
        auto* out = static_cast<std::uint8_t*>(destination);
        std::memset(out, 0, length);
        // Only the overlap of a piece with the requested range is copied; the rest stays zero.
        // Where pieces overlap, the later one wins.
        for (const auto& [at, bytes] : pieces_) {
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                if (at + i >= offset && at + i < offset + length)
                    out[at + i - offset] = bytes[i];
            }
        }
        return true;
    }

    std::uint64_t longestRead = 0;

private:
    std::vector<std::pair<std::uint64_t, Bytes>> pieces_;
};

// The end record merely claims a directory size, and a huge claim must not cause a huge read. What
// is measured is the longest single ReadAt.
TEST(ImpakRead, ForgedEndRecordNeverReadsMoreThanItsDirectory)
{
    // One real member: its local header and data, its central record, the end record.
    const Bytes real = TwoMemberArchive();
    const std::size_t central = FirstCentral(real);
    const Bytes firstRecord(real.begin() + central, real.begin() + central + 46 + 12);
    constexpr std::uint64_t kSize = 64ull << 20;
    const std::uint64_t endAt = kSize - 22;
    // The bytes left at zero mean disk 0 and no comment, so the reader has no cause to refuse the
    // record for those.
    auto endRecord = [](std::uint32_t count, std::uint32_t size, std::uint32_t offset) {
        Bytes end(22, 0);
        Put32(end, 0, 0x06054B50);
        Put16(end, 8, count);
        Put16(end, 10, count);
        Put32(end, 12, size);
        Put32(end, 16, offset);
        return end;
    };
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::uint64_t, Bytes>> pieces;
        std::uint64_t longestAllowed;
        // False leaves the outcome of the mount open; then only the read length is checked.
        bool refused;
    };
    // 58 is the stated directory size. 46 + 3 * 0xFFFF is one record whose name, extra field and
    // comment all have the greatest length. 22 allows the end record alone: a directory reaching
    // one byte into it must be refused before it is read.
    const Case cases[] = {
        // Offset 0 of a large file: the first signature is wrong, nothing more is read.
        {"offset 0, true size", {{endAt, endRecord(1, 58, 0)}}, 58, true},
        // Offset and size both forged to span the whole file: one record needs at most 196651 bytes.
        {"offset 0, size of the whole file",
         {{0, firstRecord}, {endAt, endRecord(1, static_cast<std::uint32_t>(endAt), 0)}},
         46 + 3 * 0xFFFF,
         false},
        {"size past the end record",
         {{0, firstRecord}, {endAt, endRecord(1, static_cast<std::uint32_t>(endAt) + 1, 0)}},
         22,
         true},
    };
    for (const Case& c : cases) {
        auto source = std::make_shared<SparseSource>(kSize, c.pieces);
        Mounted m = Mount(source);
        if (c.refused) {
            EXPECT_FALSE(m.ok) << c.what;
        }
        EXPECT_LE(source->longestRead, c.longestAllowed) << c.what;
    }

    // The same directory where it belongs mounts, reading exactly its stated size.
    Bytes archive = real;
    // The directory takes at least 46 + 12 + 46 + 14 = 118 bytes, more than the end record's 22,
    // so equality below means it is read in one piece and nothing longer is.
    const std::uint32_t statedSize = Get32(archive, EndRecord(archive) + 12);
    auto source =
        std::make_shared<SparseSource>(archive.size(), std::vector<std::pair<std::uint64_t, Bytes>>{{0, archive}});
    Mounted m = Mount(source);
    ASSERT_TRUE(m.ok);
    ASSERT_EQ(m.entries.size(), 2u);
    EXPECT_EQ(m.entries[1].name, "b/deflated.txt");
    EXPECT_EQ(source->longestRead, statedSize);
    // A stated size that cuts into the last record is refused.
    Put32(archive, EndRecord(archive) + 12, statedSize - 1);
    EXPECT_FALSE(Mount(MemorySource(archive)).ok);
}

// A path that exists is not enough: a folder is refused just as a missing file is.
TEST(ImpakRead, MissingFileIsRefused)
{
    testing::TempFolder temp;
    EXPECT_FALSE(Mount(std::make_shared<ZipFileSourceFopen>(temp / "none.impak")).ok);
    std::filesystem::create_directories(temp / "folder.impak");
    EXPECT_FALSE(Mount(std::make_shared<ZipFileSourceFopen>(temp / "folder.impak")).ok);
}

// The threads share one ZipFile and the test takes no lock, so ReadEntry itself must keep
// concurrent reads apart. Thread t starts at member t, so the threads tend to want different
// offsets, and a mix-up would show as wrong bytes.
TEST(ImpakRead, ThreadsShareOneArchiveFile)
{
    Packer::ImpakWriter writer;
    std::vector<Bytes> contents;
    for (int i = 0; i < 16; ++i) {
        contents.push_back(CompressibleBytes(20000 + i * 97, 100 + i));
        writer.AddMember("m" + std::to_string(i), contents.back().data(), contents.back().size(), i % 2 == 0);
    }
    testing::TempFolder temp;
    testing::WriteBytes(temp / "shared.impak", writer.Finish());
    Mounted m = Mount(std::make_shared<ZipFileSourceFopen>(temp / "shared.impak"));
    ASSERT_TRUE(m.ok);
    // One slot per thread needs no lock; the slots are read only after the joins.
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The loop changes t while threads run, so it is captured by value. Everything else is
        // captured by reference and outlives the joins.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                for (std::size_t i = 0; i < contents.size(); ++i) {
                    const std::string got = ReadMember(m, (i + t) % contents.size());
                    const Bytes& want = contents[(i + t) % contents.size()];
                    if (got != std::string(want.begin(), want.end()))
                        ++mismatches[t];
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

} // namespace
} // namespace qrn
