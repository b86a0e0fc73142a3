/*
 * Decodes the input as a PNG and, if that works, touches each pixel the reported size promises, so
 * a buffer shorter than that size shows as a bad access.
 */
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "fuzz/Targets/FuzzEnvironment.h"
#include "fuzz/Targets/FuzzTargets.h"

namespace qrn::fuzz {

FuzzOutcome FuzzPng(const std::uint8_t* data, std::size_t size)
{
    const SharedBytes input = ExactCopy(data, size);
    SharedBytes pixels;
    PngImageInfo info;
    if (!DecodePngImage(input.get(), size, pixels, info))
        return FuzzOutcome::Refused;
    // The texture loader's next step reads and writes every pixel, as the upload would.
    const std::size_t count = std::size_t(info.rowWidth) * std::size_t(info.rowCount);
    if (info.channels == 4) {
        PremultiplyPixels(pixels.get(), count);
    } else {
        // Volatile keeps these reads from being optimised away. Three channels at 2 by 2 pixels
        // read 12 bytes.
        volatile std::uint8_t sink = 0;
        for (std::size_t i = 0; i < count * std::size_t(info.channels); ++i)
            sink = sink ^ pixels[i];
    }
    return FuzzOutcome::Accepted;
}

} // namespace qrn::fuzz
