/*
 * Turns PNG data into rows of 8-bit samples, and samples into PNG data, in memory through libpng.
 * Decoding checks the signature, reads the header, sets the conversions that leave 1, 3 or 4 bytes
 * a pixel, then reads the rows into one buffer. Encoding packs the samples into rows and passes
 * them on in one request. libpng reports errors by a long jump, so the functions that read or
 * write through it each set their own jump target and turn a jump into false. Buffers and vectors
 * live in their callers, where they are released normally.
 */
#include "Framework/Code/Common/Graphics/PngImage.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "Framework/Code/Common/Services/Files/FileHandler.h"

namespace qrn {

namespace {

constexpr size_t kSignatureBytes = 8;

// A position in encoded bytes it does not own. offset never exceeds size, which the subtraction in
// ReadFromCursor relies on; failed stays set once a read has run over.
struct ReadCursor
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t offset = 0;
    bool failed = false;
};

// Comparing the length with what is left cannot overflow, as offset + length could. png_error does
// not return, so nothing is copied after a failure.
void ReadFromCursor(png_structp png, png_bytep out, png_size_t length)
{
    auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
    if (cursor->failed || length > cursor->size - cursor->offset) {
        cursor->failed = true;
        png_error(png, "read past the end of the data");
    }
    std::memcpy(out, cursor->data + cursor->offset, length);
    cursor->offset += length;
}

// libpng's own handlers print to stderr; texture files fail quietly into the placeholder.
void QuietWarning(png_structp, png_const_charp) {}
// Jumps to the latest setjmp made for this png object, whose function must still be running.
// libpng requires that an error handler never returns.
void FailWithLongjmp(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

struct WriteBuffer
{
    std::vector<uint8_t> bytes;
};

void WriteToBuffer(png_structp png, png_bytep data, png_size_t length)
{
    auto* buffer = static_cast<WriteBuffer*>(png_get_io_ptr(png));
    buffer->bytes.insert(buffer->bytes.end(), data, data + length);
}

// Given null instead, libpng would use its own flush, which takes the io pointer for a FILE.
void FlushNothing(png_structp) {}

int32_t SamplesPerPixel(int32_t colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// Width, height and bit depth are the file's; channels and rowBytes describe the rows after
// conversion. A 1-bit grey picture keeps bitDepth 1 but decodes to one byte a pixel.
struct DecodedLayout
{
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int32_t channels = 0;
    uint64_t rowBytes = 0;
};

// Reads the header and sets the transformations. Every libpng failure comes back through
// setjmp, so nothing with a destructor lives in this frame.
bool ReadLayout(png_structp png, png_infop info, ReadCursor& cursor, DecodedLayout& layout)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &cursor, &ReadFromCursor);
    // Must come before png_read_info, which is where libpng applies the limits.
    png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
    png_read_info(png, info);
    int colorType = 0;
    png_get_IHDR(png, info, &layout.width, &layout.height, &layout.bitDepth, &colorType, nullptr, nullptr, nullptr);
    if (layout.width == 0 || layout.height == 0 || layout.width > kMaxPngSide || layout.height > kMaxPngSide)
        return false;

    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    // Below 8 bits PNG allows only grey and palette pictures, so the second branch meets palettes.
    if (layout.bitDepth < 8) {
        if (colorType == PNG_COLOR_TYPE_GRAY)
            png_set_expand_gray_1_2_4_to_8(png);
        else
            png_set_palette_to_rgb(png);
    }
    // Adds an alpha channel: RGB and expanded palettes go from 3 to 4, grey from 1 to 2 and then
    // to 4 through the grey conversion below.
    if (hasTransparency)
        png_set_tRNS_to_alpha(png);
    if (layout.bitDepth == 16)
        png_set_strip_16(png);
    // Uploads take 1, 3 or 4 bytes a pixel: grey with an alpha of any kind becomes RGBA.
    if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA || (colorType == PNG_COLOR_TYPE_GRAY && hasTransparency))
        png_set_gray_to_rgb(png);
    // Brings info up to date with the requested conversions, so it must follow the last of them
    // and precede the reading of channels and row bytes.
    png_read_update_info(png, info);
    // The buffer follows what the decoder will write, not what the colour type suggests.
    layout.channels = png_get_channels(png, info);
    layout.rowBytes = png_get_rowbytes(png, info);
    return true;
}

// Needs a jump target of its own, since the one in ReadLayout went stale when that function
// returned. png_read_end goes on to the file's last chunk, so data cut off after the pixels fails
// too.
bool ReadRows(png_structp png, png_infop endInfo, png_bytep* rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, endInfo);
    return true;
}

// Makes one buffer without gaps between rows: 10 by 4 RGB pixels take 30 bytes a row, 120 in all,
// and row 3 starts at byte 90. The outputs are written only after every row was read. A failed
// allocation throws to DecodePngImage.
bool DecodeWithLibpng(png_structp png, png_infop info, png_infop endInfo, ReadCursor& cursor, SharedBytes& pixels,
                      PngImageInfo& out)
{
    DecodedLayout layout;
    if (!ReadLayout(png, info, cursor, layout))
        return false;
    // A row of exactly width times channels means one byte a sample, which the buffer's users
    // count on.
    if ((layout.channels != 1 && layout.channels != 3 && layout.channels != 4) ||
        layout.rowBytes != uint64_t(layout.width) * uint64_t(layout.channels))
        return false;
    SharedBytes buffer(new uint8_t[layout.rowBytes * uint64_t(layout.height)]);
    std::vector<png_bytep> rows(layout.height);
    for (png_uint_32 y = 0; y < layout.height; ++y)
        rows[y] = buffer.get() + layout.rowBytes * y;
    if (!ReadRows(png, endInfo, rows.data()))
        return false;
    out.width = static_cast<float>(layout.width);
    out.height = static_cast<float>(layout.height);
    out.rowWidth = static_cast<int32_t>(layout.width);
    out.rowCount = static_cast<int32_t>(layout.height);
    out.channels = layout.channels;
    out.bitDepth = layout.bitDepth;
    pixels = std::move(buffer);
    return true;
}

// What WriteImage hands libpng, prepared before it starts.
struct EncodeRequest
{
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    const png_color* palette = nullptr;
    int paletteSize = 0;
    const png_byte* paletteAlpha = nullptr;
    int paletteAlphaSize = 0;
    const png_color_16* transparentColor = nullptr; // null: no grey or RGB transparency
    png_bytepp rows = nullptr;
};

// Writes the whole file into the buffer. Every libpng failure comes back through setjmp, so
// nothing with a destructor lives in this frame and nothing set after setjmp is read after it.
bool WriteImage(png_structp png, png_infop info, WriteBuffer& buffer, const EncodeRequest& request)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &buffer, &WriteToBuffer, &FlushNothing);
    png_set_IHDR(png, info, request.width, request.height, request.bitDepth, request.colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette must be set before its alpha values, and both before png_write_info, which
    // writes these chunks ahead of the pixels.
    if (request.paletteSize > 0)
        png_set_PLTE(png, info, request.palette, request.paletteSize);
    if (request.paletteAlphaSize > 0)
        png_set_tRNS(png, info, request.paletteAlpha, request.paletteAlphaSize, nullptr);
    else if (request.transparentColor != nullptr)
        png_set_tRNS(png, info, nullptr, 0, request.transparentColor);
    png_write_info(png, info);
    png_write_image(png, request.rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

// Leaves pixels and info as they were when it fails. Once the read structure exists, control
// always reaches the destroy call at the end, also after a failed allocation.
bool DecodePngImage(const uint8_t* data, size_t size, SharedBytes& pixels, PngImageInfo& info)
{
    if (data == nullptr || size < kSignatureBytes || png_sig_cmp(data, 0, kSignatureBytes) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &FailWithLongjmp, &QuietWarning);
    if (png == nullptr)
        return false;
    png_infop imageInfo = png_create_info_struct(png);
    png_infop endInfo = imageInfo != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    if (endInfo != nullptr) {
        ReadCursor cursor{data, size, 0, false};
        SharedBytes decoded;
        PngImageInfo decodedInfo;
        try {
            ok = DecodeWithLibpng(png, imageInfo, endInfo, cursor, decoded, decodedInfo);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        if (ok) {
            pixels = std::move(decoded);
            info = decodedInfo;
        }
    }
    png_destroy_read_struct(&png, imageInfo != nullptr ? &imageInfo : nullptr, endInfo != nullptr ? &endInfo : nullptr);
    return ok;
}

bool DecodePngImage(const std::string& path, SharedBytes& pixels, PngImageInfo& info)
{
    SharedBytes file;
    const size_t size = FileHandler::ReadFile(path, file, FileHandler::ContentRoot, false);
    if (size == 0)
        return false;
    return DecodePngImage(file.get(), size, pixels, info);
}

// Samples of up to 8 bits come one to a byte without gaps. Rows of 16-bit samples are copied as
// they are, so they must already be in PNG's order, high byte first. A failure in libpng gives an
// empty vector.
std::vector<uint8_t> EncodePngImage(const uint8_t* samples, uint32_t width, uint32_t height,
                                    const PngEncoding& encoding)
{
    // Other depths cannot be packed (and libpng refuses them).
    if (encoding.bitDepth != 1 && encoding.bitDepth != 2 && encoding.bitDepth != 4 && encoding.bitDepth != 8 &&
        encoding.bitDepth != 16)
        return {};
    const int32_t perPixel = SamplesPerPixel(encoding.colorType);
    const uint64_t bitsPerRow = uint64_t(width) * uint64_t(perPixel) * uint64_t(encoding.bitDepth);
    // Rounds up to whole bytes: 10 samples of 1 bit need 2 bytes, and the unused bits stay 0.
    const size_t rowBytes = static_cast<size_t>((bitsPerRow + 7) / 8);
    std::vector<std::vector<uint8_t>> packed(height, std::vector<uint8_t>(rowBytes, 0));
    // Pack the samples as the file stores them: below 8 bits several to a byte, high bits
    // first; 16-bit samples arrive packed already.
    for (uint32_t y = 0; y < height; ++y) {
        if (encoding.bitDepth == 16) {
            std::memcpy(packed[y].data(), samples + y * rowBytes, rowBytes);
            continue;
        }
        const uint8_t* row = samples + uint64_t(y) * width * perPixel;
        for (uint64_t i = 0; i < uint64_t(width) * perPixel; ++i) {
            // Sample 5 at 2 bits starts at bit 10, so it goes to byte 1 with shift 8 - 2 - 2 = 4.
            // The mask keeps a sample that is too large out of its neighbours.
            const uint64_t bit = i * encoding.bitDepth;
            const int shift = 8 - encoding.bitDepth - static_cast<int>(bit % 8);
            packed[y][bit / 8] |= static_cast<uint8_t>((row[i] & ((1u << encoding.bitDepth) - 1)) << shift);
        }
    }
    std::vector<png_bytep> rows(height);
    for (uint32_t y = 0; y < height; ++y)
        rows[y] = packed[y].data();
    std::vector<png_color> palette(encoding.palette.size() / 3);
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = png_color{encoding.palette[i * 3], encoding.palette[i * 3 + 1], encoding.palette[i * 3 + 2]};
    // For a palette picture the transparency values are one alpha per entry; otherwise one value
    // is a grey, and three are a red, green and blue, that is to be transparent.
    std::vector<png_byte> paletteAlpha;
    png_color_16 transparentColor{};
    if (encoding.colorType == PNG_COLOR_TYPE_PALETTE)
        for (uint16_t alpha : encoding.transparency)
            paletteAlpha.push_back(static_cast<png_byte>(alpha));
    else if (encoding.transparency.size() == 1)
        transparentColor.gray = encoding.transparency[0];
    else if (encoding.transparency.size() == 3) {
        transparentColor.red = encoding.transparency[0];
        transparentColor.green = encoding.transparency[1];
        transparentColor.blue = encoding.transparency[2];
    }

    // libpng's structures are made once the rows are packed, so a failing allocation above leaks
    // none of them.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &FailWithLongjmp, &QuietWarning);
    if (png == nullptr)
        return {};
    png_infop info = png_create_info_struct(png);
    WriteBuffer buffer;
    EncodeRequest request;
    request.width = width;
    request.height = height;
    request.bitDepth = encoding.bitDepth;
    request.colorType = encoding.colorType;
    request.palette = palette.data();
    request.paletteSize = static_cast<int>(palette.size());
    request.paletteAlpha = paletteAlpha.data();
    request.paletteAlphaSize = static_cast<int>(paletteAlpha.size());
    request.transparentColor = paletteAlpha.empty() && !encoding.transparency.empty() ? &transparentColor : nullptr;
    request.rows = rows.data();
    const bool ok = info != nullptr && WriteImage(png, info, buffer, request);
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    // After a failure the buffer may hold the start of a file, so its bytes are dropped.
    return ok ? std::move(buffer.bytes) : std::vector<uint8_t>{};
}

} // namespace qrn
