// Reading every member of a ~50 MB archive of deflated files through the
// file layer, against plain zlib inflate of the same members.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Framework/Code/Common/Services/Files/ZipFile.h"
#include "Framework/Code/Common/Services/Files/ZipFileSource.h"
#include "Tools/Packer/Lib/ImpakWriter.h"

namespace {

// 400 members of 163840 bytes unpack to 65536000 bytes; at about 75 % that leaves some 49 MB of
// archive.
constexpr int kMembers = 400;
constexpr std::size_t kMemberSize = 160 * 1024;

// Writes the archive into a temporary folder of its own and reads its directory back, so both
// benchmarks go over the same entries of the same file.
struct Fixture
{
    std::string folder;
    std::string path;
    std::shared_ptr<qrn::ZipFile> zip = std::make_shared<qrn::ZipFile>();
    std::vector<qrn::ZipEntry> entries;
    std::uint64_t unpackedBytes = 0;

    Fixture()
    {
        // mkdtemp replaces the six X in place with a unique suffix, which is why it gets the
        // string's writable buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "qrn_bench_impak_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folder = pattern;
        path = folder + "/bench.impak";
        // Text-like bytes over a small alphabet: deflate gets them to ~75 %.
        std::mt19937 random(42);
        qrn::Packer::ImpakWriter writer;
        std::vector<std::uint8_t> data(kMemberSize);
        for (int i = 0; i < kMembers; ++i) {
            // 64 equally likely values carry 6 bits in each 8-bit byte, hence the 75 %. The fixed
            // seed repeats the same bytes in every run.
            for (std::uint8_t& b : data)
                b = static_cast<std::uint8_t>('0' + random() % 64);
            writer.AddMember("data/file" + std::to_string(i) + ".bin", data.data(), data.size(), true);
        }
        const std::vector<std::uint8_t> archive = writer.Finish();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the directory is read from the same path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
        if (!zip->ReadCentralDirectory(entries, std::make_shared<qrn::ZipFileSourceFopen>(path)))
            std::abort();
        for (const qrn::ZipEntry& e : entries)
            unpackedBytes += e.uncompressedSize;
    }
    ~Fixture()
    {
        // The error_code overload reports a failed removal instead of throwing, which would end
        // the program from inside a destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// Built on the first call, which both benchmarks make ahead of their timed loop, and removed at
// program exit.
Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_ImpakReadAllMembers(benchmark::State& state)
{
    Fixture& f = GetFixture();
    for (auto _ : state) {
        for (const qrn::ZipEntry& entry : f.entries) {
            // Starts empty for each member, whereas the raw benchmark keeps its buffers between
            // members.
            qrn::SharedBytes out;
            if (!qrn::ZipFile::ReadEntry(entry, *f.zip, out))
                state.SkipWithError("read failed");
            benchmark::DoNotOptimize(out.get());
        }
    }
    // Counts unpacked bytes, as the raw benchmark does, so the two rates compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.unpackedBytes));
}
BENCHMARK(BM_ImpakReadAllMembers)->Unit(benchmark::kMillisecond);

// The floor: positioned read of each member's bytes and one raw inflate into
// a buffer that is reused.
void BM_RawZlibInflate(benchmark::State& state)
{
    Fixture& f = GetFixture();
    const int fd = ::open(f.path.c_str(), O_RDONLY);
    std::vector<std::uint8_t> packed;
    std::vector<std::uint8_t> unpacked;
    for (auto _ : state) {
        for (const qrn::ZipEntry& entry : f.entries) {
            packed.resize(entry.compressedSize);
            if (::pread(fd, packed.data(), packed.size(), entry.dataOffset) != static_cast<ssize_t>(packed.size())) {
                state.SkipWithError("pread failed");
            }
            unpacked.resize(entry.uncompressedSize);
            z_stream stream;
            // Zeroed allocator fields make zlib use its default allocation functions; inflateInit2
            // reads them, so this must come first.
            std::memset(&stream, 0, sizeof stream);
            // Negative window bits select raw deflate, the form zip members are stored in, with no
            // zlib header or checksum to check.
            inflateInit2(&stream, -MAX_WBITS);
            stream.next_in = packed.data();
            stream.avail_in = static_cast<uInt>(packed.size());
            stream.next_out = unpacked.data();
            stream.avail_out = static_cast<uInt>(unpacked.size());
            // The output buffer has the member's full size, so one call can finish the stream; any
            // result but Z_STREAM_END means that it did not.
            if (inflate(&stream, Z_FINISH) != Z_STREAM_END)
                state.SkipWithError("inflate failed");
            inflateEnd(&stream);
            benchmark::DoNotOptimize(unpacked.data());
        }
    }
    ::close(fd);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.unpackedBytes));
}
BENCHMARK(BM_RawZlibInflate)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
