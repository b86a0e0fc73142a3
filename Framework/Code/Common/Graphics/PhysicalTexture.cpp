/*
 * Decodes PNG pictures into OpenGL textures, creates textures from pixels handed over directly,
 * and deletes them again. A loaded picture is decoded on the calling thread, multiplied by its
 * alpha unless its name opts out, and uploaded on the main thread, at once or through the
 * main-thread queue. Each such upload queues a further task that draws the texture once if the
 * driver does not report it as resident. A glName of 0 marks an object without a GL texture, and
 * its sizes and scales can still be read.
 */
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"

#include <GL/glew.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/GLEntryPoints.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Framework/Code/Common/Services/WorkQueue.h"

namespace qrn {

namespace {

// The one option a texture name can carry.
constexpr const char* kNoPremultiplyOption = "nonpremul";

// Tests the entry points when the deletion runs, not when the destructor posts it; while they are
// not loaded it does nothing.
void DeleteGLTexture(uint32_t name)
{
    if (GLEntryPointsLoaded())
        glDeleteTextures(1, &name);
}

// Text of nothing but white space gives an empty string. The casts are needed because std::isspace
// is undefined for negative char values.
std::string Trimmed(const std::string& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

struct DynamicLayout
{
    int32_t channels;
    GLenum type;
};

DynamicLayout LayoutOfFormat(int32_t format)
{
    switch (format) {
    case 2:
        return {4, GL_UNSIGNED_SHORT_4_4_4_4};
    case 3:
        return {4, GL_UNSIGNED_SHORT_5_5_5_1};
    case 4:
        return {3, GL_UNSIGNED_SHORT_5_6_5};
    case 5:
        return {1, GL_UNSIGNED_BYTE};
    default:
        return {4, GL_UNSIGNED_BYTE};
    }
}

// Rows of widths whose bytes are not a multiple of four are sent byte-aligned.
void SetUnpackAlignment(int32_t width, int32_t bytesPerPixel)
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, (width * bytesPerPixel) % 4 != 0 ? 1 : 4);
}

} // namespace

// Filter and mipmaps together pick the minifying filter: filter 1 with mipmaps 2 gives
// GL_LINEAR_MIPMAP_LINEAR. Values outside the listed pairs keep GL_NEAREST.
void ApplyTextureSampling(const TextureSampling& sampling)
{
    GLint minFilter = GL_NEAREST;
    const bool linear = sampling.filter == 1;
    if (sampling.mipmaps == 0 && (sampling.filter == 0 || linear))
        minFilter = linear ? GL_LINEAR : GL_NEAREST;
    else if (sampling.mipmaps == 1 && (sampling.filter == 0 || linear))
        minFilter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (sampling.mipmaps == 2 && (sampling.filter == 0 || linear))
        minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, sampling.wrapU != 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, sampling.wrapV != 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE);
}

PhysicalTexture::~PhysicalTexture()
{
    if (glName == 0)
        return;
    // The name is copied because a posted deletion runs after this object is gone.
    const uint32_t texture = glName;
    if (IsMainThread())
        DeleteGLTexture(texture);
    else
        PostToMainThread([texture] { DeleteGLTexture(texture); });
    glName = 0;
}

// Takes the size and channel count from the object's fields, so these must be set first. Without
// GL entry points glName stays 0, and the destructor then has nothing to delete.
void PhysicalTexture::Upload(const SharedBytes& pixels, const TextureSampling& uploadSampling)
{
    if (!GLEntryPointsLoaded())
        return;
    glGenTextures(1, &glName);
    glBindTexture(GL_TEXTURE_2D, glName);
    ApplyTextureSampling(uploadSampling);
    // Level limit and bias matter only when there are smaller levels. Mipmap generation has to be
    // switched on before glTexImage2D, because it is the upload of level 0 that makes GL derive
    // the others.
    if (uploadSampling.mipmaps != 0) {
        if (uploadSampling.maxLod != std::numeric_limits<float>::infinity())
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, uploadSampling.maxLod);
        if (uploadSampling.lodBias != 0.0f)
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, uploadSampling.lodBias);
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, 1);
    }
    GLenum format = GL_RGBA;
    GLint internalFormat = GL_RGBA;
    if (channels == 1) {
        // GL_INTENSITY repeats the one stored value in red, green, blue and alpha, so such a
        // picture also acts as its own alpha.
        format = GL_RED;
        internalFormat = GL_INTENSITY;
    } else if (channels == 3) {
        format = GL_RGB;
        internalFormat = GL_RGB;
    }
    // The packed type reads a pixel as a 32-bit word with red in the lowest byte and alpha in the
    // highest, the same layout PremultiplyPixels works on.
    const GLenum type = channels == 4 ? GL_UNSIGNED_INT_8_8_8_8_REV : GL_UNSIGNED_BYTE;
    SetUnpackAlignment(textureWidth, channels);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, textureWidth, textureHeight, 0, format, type, pixels.get());
    // The queued check holds a weak pointer, so it does not keep the texture alive; if the last
    // holder lets go first, the check does nothing.
    std::weak_ptr<PhysicalTexture> self = weak_from_this();
    PostToMainThread([self] {
        if (std::shared_ptr<PhysicalTexture> texture = self.lock())
            texture->EnsureResident();
    });
}

// Draws only when GL reports the texture as not resident. shared_from_this needs a shared owner,
// which the task queued by Upload holds during the call.
void PhysicalTexture::EnsureResident()
{
    if (!GLEntryPointsLoaded() || glName == 0)
        return;
    glBindTexture(GL_TEXTURE_2D, glName);
    GLint resident = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_RESIDENT, &resident);
    if (resident != 0)
        return;
    // Made once and kept to the end of the process; the context outlives every draw.
    static QuadBatch* batch = new QuadBatch(1);
    batch->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha), nullptr);
    batch->Add(Texture::FromPhysical(shared_from_this()), fpVector2(0.0f, 0.0f), PackedColor::White());
    batch->Flush();
}

// Fills in sizes and scales before any GL call, so without GL entry points the caller still gets
// an object, with glName 0. A size of 256 by 128 gives the scales 1/256 and 1/128.
std::shared_ptr<DynamicTexture> DynamicTexture::Create(int32_t format, iVector2 size,
                                                       const TextureSampling& textureSampling, const void* pixels,
                                                       TexelOrder order)
{
    auto texture = std::make_shared<DynamicTexture>();
    texture->name = "$dynamic";
    texture->width = static_cast<float>(size.x);
    texture->height = static_cast<float>(size.y);
    texture->textureWidth = size.x;
    texture->textureHeight = size.y;
    texture->uScale = 1.0f / texture->width;
    texture->vScale = 1.0f / texture->height;
    const DynamicLayout layout = LayoutOfFormat(format);
    texture->channels = layout.channels;
    texture->format = format;
    texture->sampling = textureSampling;
    if (!GLEntryPointsLoaded())
        return texture;
    glGenTextures(1, &texture->glName);
    glBindTexture(GL_TEXTURE_2D, texture->glName);
    ApplyTextureSampling(textureSampling);
    GLint internalFormat = GL_RGBA;
    GLenum dataFormat = GL_RGBA;
    if (layout.channels == 1) {
        internalFormat = GL_INTENSITY;
        dataFormat = GL_LUMINANCE;
    } else if (layout.channels == 3) {
        internalFormat = GL_RGB;
        dataFormat = GL_RGB;
    } else if (layout.type == GL_UNSIGNED_BYTE && order == TexelOrder::BlueFirst) {
        // The driver picks its storage after the layout of the pixels handed over.
        dataFormat = GL_BGRA;
    }
    // Packed 16-bit formats are two bytes a pixel whatever their channel count.
    const int32_t bytesPerPixel = layout.type == GL_UNSIGNED_BYTE ? layout.channels : 2;
    // A 16-bit texture 3 pixels wide has rows of 6 bytes and gets alignment 1; with alignment 4 GL
    // would look for the second row at byte 8.
    SetUnpackAlignment(size.x, bytesPerPixel);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, size.x, size.y, 0, dataFormat, layout.type, pixels);
    return texture;
}

Texture Texture::FromPhysical(const std::shared_ptr<PhysicalTexture>& physical)
{
    Texture texture;
    texture.physical = physical;
    if (physical) {
        texture.rect = fpRect{0.0f, 0.0f, physical->width, physical->height};
        texture.name = mapped_const_string_ref::InternString(physical->name);
    }
    return texture;
}

// Searches from the end, so only the last brackets count: "a[x]b[nonpremul, y]" appends
// "nonpremul" and "y" and returns 2. Missing, reversed or empty brackets append nothing and return
// 0.
int32_t ParseNameOptions(const std::string& name, std::vector<Variant>& options)
{
    const size_t open = name.rfind('[');
    const size_t close = name.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open || close == open + 1)
        return 0;
    const std::string inside = name.substr(open + 1, close - open - 1);
    int32_t count = 0;
    size_t start = 0;
    while (true) {
        const size_t comma = inside.find(',', start);
        options.emplace_back(
            Trimmed(inside.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        ++count;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return count;
}

// With alpha 128 a channel of 255 becomes 255 * 129 >> 8 = 128; with alpha 255 the factor is 256,
// so colours stay exact. No result exceeds 255, so the channels join without spilling into each
// other.
void PremultiplyPixels(uint8_t* pixels, size_t pixelCount)
{
    for (size_t i = 0; i < pixelCount; ++i) {
        uint32_t word = 0;
        std::memcpy(&word, pixels + i * 4, 4);
        const uint32_t a = word >> 24;
        if (a == 0) {
            word = 0;
        } else {
            const uint32_t r = ((word & 0xFFu) * (a + 1)) >> 8;
            const uint32_t g = (((word >> 8) & 0xFFu) * (a + 1)) >> 8;
            const uint32_t b = (((word >> 16) & 0xFFu) * (a + 1)) >> 8;
            word = r | (g << 8) | (b << 16) | (a << 24);
        }
        std::memcpy(pixels + i * 4, &word, 4);
    }
}

std::shared_ptr<PhysicalTexture> LoadPhysicalTexture(const TextureSampling& textureSampling, const std::string& name,
                                                     float scale)
{
    bool premultiply = true;
    std::vector<Variant> options;
    // The brackets stay part of the file name: "a[nonpremul]" is read from "a[nonpremul].png".
    ParseNameOptions(name, options);
    for (const Variant& option : options)
        if (option.ToString() == kNoPremultiplyOption)
            premultiply = false;

    auto texture = std::make_shared<PhysicalTexture>();
    texture->name = name;
    texture->width = static_cast<float>(kPlaceholderTextureSide);
    texture->height = static_cast<float>(kPlaceholderTextureSide);
    texture->textureWidth = kPlaceholderTextureSide;
    texture->textureHeight = kPlaceholderTextureSide;
    texture->channels = 4;
    texture->format = 0;
    texture->sampling = textureSampling;

    SharedBytes pixels;
    PngImageInfo info;
    if (DecodePngImage(name + ".png", pixels, info) && pixels) {
        texture->width = info.width;
        texture->height = info.height;
        texture->textureWidth = info.rowWidth;
        texture->textureHeight = info.rowCount;
        texture->channels = info.channels;
    } else {
        // A missing file is the caller's to notice; one that is there and cannot be read would
        // otherwise only show as a picture that never appears.
        if (FileHandler::FileExists(FileHandler::ContentRoot, name + ".png"))
            LogLine(LogCategory::Graphics, LogHandler::LevelWarning,
                    name + ".png: not a PNG that can be read, or a side longer than " + std::to_string(kMaxPngSide) +
                        " pixels; a blank texture stands in");
        const size_t bytes = size_t(kPlaceholderTextureSide) * kPlaceholderTextureSide * 4;
        pixels = SharedBytes(new uint8_t[bytes]);
        std::memset(pixels.get(), 0, bytes);
    }
    texture->uScale = 1.0f / static_cast<float>(texture->textureWidth);
    texture->vScale = 1.0f / static_cast<float>(texture->textureHeight);
    // Pixels of one or three channels have no alpha and take fewer than the four bytes
    // PremultiplyPixels steps by, so they must not go through it.
    if (premultiply && texture->channels == 4)
        PremultiplyPixels(pixels.get(), size_t(texture->textureWidth) * size_t(texture->textureHeight));
    // Size and coordinate scale change in opposite directions, so width * uScale stays 1: a
    // 64-pixel picture at scale 2 has width 128 and uScale 1/128. textureWidth keeps the stored
    // 64, which the upload needs.
    texture->width *= scale;
    texture->height *= scale;
    texture->uScale /= scale;
    texture->vScale /= scale;

    if (IsMainThread()) {
        texture->Upload(pixels, textureSampling);
    } else {
        // The task holds the texture and its pixels, so both last until the upload even if the
        // caller drops the texture at once.
        PostToMainThread([texture, pixels, textureSampling] { texture->Upload(pixels, textureSampling); });
    }
    return texture;
}

} // namespace qrn
