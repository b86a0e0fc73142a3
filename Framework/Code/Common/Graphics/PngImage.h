#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Services/Files/SharedBytes.h"

namespace qrn {

// What DecodePngImage read: the size as floats and as the pixel buffer's layout, bytes per
// pixel after the decoder's expansions (1, 3 or 4), and the bit depth stored in the file.
struct PngImageInfo
{
    float width = 0.0f;
    float height = 0.0f;
    int32_t rowWidth = 0;
    int32_t rowCount = 0;
    int32_t channels = 0;
    int32_t bitDepth = 0;
};

// Longest side a texture file may have; larger images are refused before any allocation.
constexpr uint32_t kMaxPngSide = 4096;

// Decodes a PNG of the content root into 8-bit rows, top to bottom, with no gap between
// rows: grey stays one byte, palette and RGB become RGB, anything with alpha or a
// transparency chunk becomes RGBA. On failure returns false and leaves both outputs alone.
bool DecodePngImage(const std::string& path, SharedBytes& pixels, PngImageInfo& info);
// The same from bytes in memory.
bool DecodePngImage(const uint8_t* data, size_t size, SharedBytes& pixels, PngImageInfo& info);

// How EncodePngImage stores an image.
struct PngEncoding
{
    int32_t colorType = 6; // PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    int32_t bitDepth = 8;  // 1, 2, 4, 8 or 16 as the colour type allows
    // Palette entries (RGB triples) for colour type 3.
    std::vector<uint8_t> palette;
    // The transparency chunk: palette alphas for type 3, one 16-bit grey (type 0) or three
    // 16-bit RGB values (type 2); empty for none.
    std::vector<uint16_t> transparency;
};

// Writes a PNG into bytes. Samples are given one value per channel of the colour type, as
// bytes for depths up to 8 (palette indices for type 3) and as 16-bit values packed
// big-endian for depth 16, rows without gaps. Returns an empty vector when libpng refuses.
std::vector<uint8_t> EncodePngImage(const uint8_t* samples, uint32_t width, uint32_t height,
                                    const PngEncoding& encoding);

} // namespace qrn
