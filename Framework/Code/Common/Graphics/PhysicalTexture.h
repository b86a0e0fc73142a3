#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Services/Files/SharedBytes.h"

namespace qrn {

// How a texture is sampled; copied by value.
struct TextureSampling
{
    int32_t filter = 1;  // 0 nearest, 1 linear
    int32_t mipmaps = 0; // 0 none, 1 nearest level, 2 blend between levels
    int32_t wrapU = 0;   // 0 clamp to edge, else repeat
    int32_t wrapV = 0;
    float lodBias = 0.0f;                                  // 0: not set
    float maxLod = std::numeric_limits<float>::infinity(); // +infinity: not set
};

// Sets the sampling parameters of the texture bound to GL_TEXTURE_2D.
void ApplyTextureSampling(const TextureSampling& sampling);

// One OpenGL texture object and what it takes to address it. Always held through shared
// pointers; the last holder deletes the GL texture on the main thread (a holder on another
// thread posts the deletion to the main-thread queue).
class PhysicalTexture : public std::enable_shared_from_this<PhysicalTexture>
{
public:
    PhysicalTexture() = default;
    virtual ~PhysicalTexture();
    PhysicalTexture(const PhysicalTexture&) = delete;
    PhysicalTexture& operator=(const PhysicalTexture&) = delete;

    // Creates the GL texture and sends the pixels; main thread only.
    void Upload(const SharedBytes& pixels, const TextureSampling& sampling);
    // Draws a texture the driver keeps out of video memory once, so it comes in.
    void EnsureResident();

    std::string name;
    float width = 0.0f;
    float height = 0.0f;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    float uScale = 0.0f;
    float vScale = 0.0f;
    uint32_t glName = 0;
    int32_t channels = 0;
    int32_t format = 0;
    TextureSampling sampling;
};

// A texture whose pixels are given, or drawn later (render targets). Named "$dynamic".
// How the texels of a texture of four 8-bit channels lie in memory. Drawing and sampling see
// the same colours either way; software renderers draw into and read blue-first textures on
// their fast paths, so off-screen targets redrawn every frame use that order.
enum class TexelOrder : int32_t
{
    RedFirst = 0,
    BlueFirst = 1,
};

class DynamicTexture : public PhysicalTexture
{
public:
    // Format codes: 2 RGBA 4444, 3 RGBA 5551, 4 RGB 565, 5 one byte; any other four bytes.
    // Pixels may be null (contents undefined until drawn into), else they are in the texel
    // order, which only four-byte formats heed. Main thread only.
    static std::shared_ptr<DynamicTexture> Create(int32_t format, iVector2 size, const TextureSampling& sampling,
                                                  const void* pixels, TexelOrder order = TexelOrder::RedFirst);
};

// Value handle on a whole physical texture or a rectangle of one (in the texture's size
// units); without a physical texture it means "no such texture".
struct Texture
{
    std::shared_ptr<PhysicalTexture> physical;
    fpRect rect{};
    mapped_const_string_ref name;

    static Texture FromPhysical(const std::shared_ptr<PhysicalTexture>& physical);
};

// Appends the comma-separated options in the name's last square brackets, trimmed, and
// returns how many it found.
int32_t ParseNameOptions(const std::string& name, std::vector<Variant>& options);

// Premultiplies RGBA pixels in place: alpha 0 clears the pixel, else each colour channel
// becomes c * (a + 1) >> 8.
void PremultiplyPixels(uint8_t* pixels, size_t pixelCount);

// Side of the transparent placeholder that stands in for a file that does not decode.
constexpr int32_t kPlaceholderTextureSide = 16;

// Loads "<name>.png" (the option "nonpremul" in brackets keeps the colours as stored).
// Never fails: a missing or broken file gives the transparent placeholder. Off the main
// thread the upload is posted to the main-thread queue and glName stays 0 until it ran.
std::shared_ptr<PhysicalTexture> LoadPhysicalTexture(const TextureSampling& sampling, const std::string& name,
                                                     float scale);

} // namespace qrn
