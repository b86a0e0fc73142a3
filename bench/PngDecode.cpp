// Decoding a 1024 x 1024 RGBA texture file with DecodePngImage and premultiplying it, as
// the texture loader does, against libpng's simplified API reading the same bytes.
#include <benchmark/benchmark.h>

#include <png.h>

#include <cstdlib>
#include <vector>

#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/PngImage.h"

namespace {

constexpr std::uint32_t kSide = 1024;

// Smooth gradients with some noise: compresses like painted art, not like a flat fill.
const std::vector<std::uint8_t>& File()
{
    // Built on the first call and kept, so both benchmarks read the same bytes and the encoding
    // runs once.
    static const std::vector<std::uint8_t> file = [] {
        std::vector<std::uint8_t> rgba(std::size_t(kSide) * kSide * 4);
        std::uint32_t seed = 12345;
        for (std::uint32_t y = 0; y < kSide; ++y)
            for (std::uint32_t x = 0; x < kSide; ++x) {
                // Unsigned overflow wraps, so the fixed seed gives the same noise, and the same
                // pixels, on every run.
                seed = seed * 1664525u + 1013904223u;
                std::uint8_t* p = &rgba[(std::size_t(y) * kSide + x) * 4];
                // The top three bits add 0 to 7, and the cast wraps at 256: x = 1020 with noise 7
                // gives 262, stored as 6.
                p[0] = static_cast<std::uint8_t>(x / 4 + (seed >> 29));
                p[1] = static_cast<std::uint8_t>(y / 4);
                p[2] = static_cast<std::uint8_t>((x + y) / 8);
                // Alpha falls from 255 in the top rows to 128 at y = 1023, so premultiplying meets
                // many alpha values.
                p[3] = static_cast<std::uint8_t>(255 - y / 8);
            }
        return qrn::EncodePngImage(rgba.data(), kSide, kSide, qrn::PngEncoding{});
    }();
    return file;
}

void BM_DecodePngImageAndPremultiply(benchmark::State& state)
{
    // Fetched before the loop to keep the encoding out of the timing.
    const std::vector<std::uint8_t>& file = File();
    for (auto _ : state) {
        qrn::SharedBytes pixels;
        qrn::PngImageInfo info;
        if (!qrn::DecodePngImage(file.data(), file.size(), pixels, info))
            std::abort();
        qrn::PremultiplyPixels(pixels.get(), std::size_t(info.rowWidth) * info.rowCount);
        benchmark::DoNotOptimize(pixels.get());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_DecodePngImageAndPremultiply)->Unit(benchmark::kMillisecond);

void BM_LibpngSimplifiedRead(benchmark::State& state)
{
    const std::vector<std::uint8_t>& file = File();
    std::vector<std::uint8_t> pixels(std::size_t(kSide) * kSide * 4);
    for (auto _ : state) {
        // Zeroed anew for each read, since libpng wants the opaque pointer null and the version
        // set before it begins.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
            std::abort();
        // Must follow the begin call, which writes the file's own format here; this replaces it
        // with 8-bit RGBA.
        image.format = PNG_FORMAT_RGBA;
        // A row stride of 0 means tightly packed rows, matching the buffer's 4 bytes a pixel.
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            std::abort();
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_LibpngSimplifiedRead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
