/*
 * Checks what textures, pooled vertex buffers and render targets look like to GL once they are
 * made, by querying GL state and reading texels back. Pictures are encoded to PNG, written as
 * content and loaded by name, so the decoder, premultiplication and upload are exercised together.
 * Two tests depend on deferred work: a texture loaded or released on a worker reaches GL at the
 * next MainThreadQueue::Pump, and a released vertex buffer can be handed out again after
 * VertexBufferPool::Recycle.
 */
#include <GL/glew.h>

#include <thread>

#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/RenderTarget.h"
#include "Framework/Code/Common/Graphics/VertexBufferPool.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "tests/Framework/Engine/LogCapture.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"

namespace qrn::gltest {
namespace {

// Nearest filtering without mipmaps, clamped to the edge, as the first row of SamplingParameters
// shows.
const TextureSampling kNearestClamp{0, 0, 0, 0, 0.0f, std::numeric_limits<float>::infinity()};

// The texture's level 0 read back as RGBA bytes.
std::vector<uint8_t> ReadBack(const PhysicalTexture& texture)
{
    // Sized by the texture's own dimensions, since glGetTexImage writes the entire level. The
    // texture stays bound afterwards.
    std::vector<uint8_t> rgba(size_t(texture.textureWidth) * texture.textureHeight * 4);
    glBindTexture(GL_TEXTURE_2D, texture.glName);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

GLint InternalFormat(const PhysicalTexture& texture)
{
    GLint format = 0;
    glBindTexture(GL_TEXTURE_2D, texture.glName);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    return format;
}

class TextureUploadTest : public GLTest
{};

// Written by EncodePngImage, 2 x 1 pixels, loaded with premultiplication.
TEST_F(TextureUploadTest, PngColourTypesUploadAsOneThreeOrFourChannels)
{
    struct Case
    {
        const char* name;
        PngEncoding encoding;
        // One byte per sample, also below 8 bits; 16 bit samples take two, the high byte first.
        std::vector<uint8_t> samples;
        int32_t channels;
        // A driver may report the unsized format that was asked for or the sized one it chose, so
        // either is accepted.
        std::vector<GLint> internalFormats;
        std::vector<uint8_t> firstTwoRgba;
    };
    // Colours are multiplied by alpha / 255 on loading: in "rgba16" red 255 at alpha 128 gives 128
    // and green 128 gives 64, in "greyalpha" 200 at 128 gives 100. In "grey4" a sample spans 0 to
    // 15, so 5 becomes 5 * 17 = 85. A pixel equal to the transparent colour, such as 9, 9, 9,
    // becomes all zero, and its picture takes four channels instead of three or one.
    const Case cases[] = {
        {"rgba16",
         {6, 16, {}, {}},
         {0xFF, 0x01, 0x80, 0x02, 0x00, 0x03, 0x80, 0x04, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF},
         4,
         {GL_RGBA, GL_RGBA8},
         {128, 64, 0, 128, 0, 0, 0, 255}},
        // Read back, an intensity texture gives its value as red.
        {"grey4", {0, 4, {}, {}}, {15, 5}, 1, {GL_INTENSITY, GL_INTENSITY8}, {255, 0, 0, 255, 85, 0, 0, 255}},
        {"greyalpha",
         {4, 8, {}, {}},
         {200, 128, 100, 255},
         4,
         {GL_RGBA, GL_RGBA8},
         {100, 100, 100, 128, 100, 100, 100, 255}},
        {"palette",
         {3, 8, {255, 0, 0, 0, 0, 255}, {255, 128}},
         {0, 1},
         4,
         {GL_RGBA, GL_RGBA8},
         {255, 0, 0, 255, 0, 0, 128, 128}},
        {"rgbtrns",
         {2, 8, {}, {9, 9, 9}},
         {9, 9, 9, 200, 100, 50},
         4,
         {GL_RGBA, GL_RGBA8},
         {0, 0, 0, 0, 200, 100, 50, 255}},
        {"greytrns", {0, 8, {}, {7}}, {7, 70}, 4, {GL_RGBA, GL_RGBA8}, {0, 0, 0, 0, 70, 70, 70, 255}},
        {"rgb", {2, 8, {}, {}}, {1, 2, 3, 4, 5, 6}, 3, {GL_RGB, GL_RGB8}, {1, 2, 3, 255, 4, 5, 6, 255}},
    };
    for (const Case& c : cases) {
        // The file carries the extension, the name given to the loader does not.
        WriteContent(std::string("Tests/") + c.name + ".png", EncodePngImage(c.samples.data(), 2, 1, c.encoding));
        const std::shared_ptr<PhysicalTexture> t =
            LoadPhysicalTexture(kNearestClamp, std::string("Tests/") + c.name, 1.0f);
        EXPECT_EQ(t->channels, c.channels) << c.name;
        // The queries below need a real texture, so a zero name ends the test.
        ASSERT_NE(t->glName, 0u) << c.name;
        const GLint format = InternalFormat(*t);
        EXPECT_TRUE(format == c.internalFormats[0] || format == c.internalFormats[1]) << c.name << " " << format;
        const std::vector<uint8_t> rgba = ReadBack(*t);
        EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.begin() + 8), c.firstTwoRgba) << c.name;
    }
}

TEST_F(TextureUploadTest, RowsOfOddByteWidthsAreSentByteAligned)
{
    // Three RGB pixels make rows of 9 bytes, which need an alignment of 1; four make 12, which an
    // alignment of 4 fits.
    for (const int width : {3, 4}) {
        std::vector<uint8_t> rgb(size_t(width) * 2 * 3);
        // At most 23 * 5 = 115, so each byte is distinct and a shifted row shows up.
        for (size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = static_cast<uint8_t>(i * 5);
        const std::string name = "Tests/rgb" + std::to_string(width);
        WriteContent(name + ".png", EncodePngImage(rgb.data(), width, 2, PngEncoding{2, 8, {}, {}}));
        // A wrong alignment left on purpose. If the loader kept it, GL would look for the second
        // row at byte 16 and find 80, instead of 45 at byte 9 or 60 at byte 12.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
        const std::shared_ptr<PhysicalTexture> t = LoadPhysicalTexture(kNearestClamp, name, 1.0f);
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, width == 3 ? 1 : 4) << width;
        const std::vector<uint8_t> rgba = ReadBack(*t);
        // The first pixel of the second row.
        EXPECT_EQ(rgba[size_t(width) * 4], rgb[size_t(width) * 3]) << width;
    }
}

TEST_F(TextureUploadTest, DynamicTexturesSetTheirOwnUnpackAlignment)
{
    const uint8_t grey[6] = {10, 20, 30, 40, 50, 60};
    // The rows are 3 bytes long; with this alignment still in force GL would look for the second
    // one at byte 8, beyond the six given.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    const std::shared_ptr<DynamicTexture> t = DynamicTexture::Create(5, iVector2(3, 2), kNearestClamp, grey);
    EXPECT_EQ(t->channels, 1);
    EXPECT_EQ(t->name, "$dynamic");
    const std::vector<uint8_t> rgba = ReadBack(*t);
    // A single channel comes back in red, the first of each four bytes.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rgba[i * 4], grey[i]) << i;

    struct Case
    {
        int32_t format;
        int32_t channels;
    };
    for (const Case& c : {Case{0, 4}, Case{2, 4}, Case{3, 4}, Case{4, 3}, Case{5, 1}, Case{7, 4}}) {
        // Null pixels create the texture without initial contents; its size, scale and channels
        // are set all the same.
        const std::shared_ptr<DynamicTexture> made =
            DynamicTexture::Create(c.format, iVector2(4, 4), kNearestClamp, nullptr);
        EXPECT_EQ(made->channels, c.channels) << c.format;
        EXPECT_EQ(made->format, c.format);
        // One texel of a texture 4 wide is 1 / 4 of its u range.
        EXPECT_EQ(made->uScale, 0.25f);
        EXPECT_NE(made->glName, 0u);
    }
}

TEST_F(TextureUploadTest, SamplingParameters)
{
    struct Case
    {
        TextureSampling sampling;
        GLint minFilter;
        GLint magFilter;
        GLint wrapS;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The first number picks nearest or linear, the second the mipmap filter and the third repeat
    // or clamp. An out of range 5 falls back to nearest.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, inf}, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE},
        {{1, 0, 1, 0, 0, inf}, GL_LINEAR, GL_LINEAR, GL_REPEAT},
        {{1, 1, 0, 0, 0, inf}, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_CLAMP_TO_EDGE},
        {{0, 2, 0, 0, 0, inf}, GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE},
        {{5, 0, 0, 0, 0, inf}, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE},
    };
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    for (const Case& c : cases) {
        // Works on the bound texture. All rows share one texture, so each call must overwrite what
        // the last one left: the third row has to turn GL_REPEAT back into clamping.
        ApplyTextureSampling(c.sampling);
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
        EXPECT_EQ(value, c.minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
        EXPECT_EQ(value, c.magFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
        EXPECT_EQ(value, c.wrapS);
    }
    glDeleteTextures(1, &name);
}

TEST_F(TextureUploadTest, WorkerLoadsUploadAndDeleteAtTheNextPump)
{
    // The queues must exist before a worker has anything to post to the main thread.
    CreateWorkQueues();
    const uint8_t pixel[4] = {1, 2, 3, 255};
    WriteContent("Tests/worker.png", EncodePngImage(pixel, 1, 1, PngEncoding{}));
    std::shared_ptr<PhysicalTexture> loaded;
    // Joining at once makes it certain that the load is over and its result visible here, with no
    // pump in between.
    std::thread([&] { loaded = LoadPhysicalTexture(kNearestClamp, "Tests/worker", 1.0f); }).join();
    // The worker has decoded the picture but made no GL texture; the upload waits for the pump.
    EXPECT_EQ(loaded->glName, 0u);
    MainThreadQueue::Pump();
    const GLuint name = loaded->glName;
    ASSERT_NE(name, 0u);
    EXPECT_TRUE(glIsTexture(name));

    // The pointer is moved into the thread so that the last reference goes away there and not on
    // the main thread.
    std::thread([held = std::move(loaded)]() mutable { held.reset(); }).join();
    EXPECT_TRUE(glIsTexture(name)); // the worker only posted the deletion
    MainThreadQueue::Pump();
    EXPECT_FALSE(glIsTexture(name));
    DestroyWorkQueues();
}

TEST_F(TextureUploadTest, PoolHandsOutBuffersByPowerOfTwoClass)
{
    // Brings buffers released by earlier tests back to the free lists, so that the count below
    // includes them.
    VertexBufferPool::Recycle();
    auto storage = [](const VertexBufferEntry& e) {
        GLint size = 0;
        glBindBuffer(GL_ARRAY_BUFFER, e.buffer);
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return size;
    };
    // Counted once up front, because the loop lowers it: each Acquire takes a free buffer, and
    // Release leaves it pending, not free.
    const size_t freeBefore = VertexBufferPool::GetFreeCount(2);
    for (size_t i = 0; i < freeBefore; ++i) // start from an empty class 2
        VertexBufferPool::Release(VertexBufferPool::Acquire(300));
    // A quad takes 96 bytes; 288 is rounded up to the next power of two, 512, which is class 2.
    const VertexBufferEntry first = VertexBufferPool::Acquire(288); // 3 quads
    EXPECT_EQ(first.size, 512u);
    EXPECT_EQ(storage(first), 512);
    VertexBufferPool::Release(first);
    const VertexBufferEntry second = VertexBufferPool::Acquire(288); // same frame: a buffer of its own
    EXPECT_NE(second.buffer, first.buffer);
    VertexBufferPool::Release(second);
    EXPECT_EQ(VertexBufferPool::GetFreeCount(2), 0u);
    // Both buffers become free, in the order of their release.
    VertexBufferPool::Recycle();
    EXPECT_EQ(VertexBufferPool::GetPendingCount(), 0u);
    const VertexBufferEntry five = VertexBufferPool::Acquire(480); // 5 quads: the one returned last
    EXPECT_EQ(five.buffer, second.buffer);
    VertexBufferPool::Release(five);
}

TEST_F(TextureUploadTest, IncompleteRenderTargetsAreLoggedWhereTheyAreMade)
{
    testing::LogCapture log;
    // A texture without pixels cannot be drawn into.
    std::unique_ptr<RenderTarget> target = RenderTarget::Create(0, kNearestClamp, 0, 32);
    EXPECT_NE(target->status, static_cast<uint32_t>(GL_FRAMEBUFFER_COMPLETE));
    // Asserted, since the next check reads the first line.
    ASSERT_EQ(log.Lines().size(), 1u);
    // A search limited to position 0 tests for a prefix; the status code after it may differ
    // between drivers.
    EXPECT_EQ(log.Lines()[0].rfind("Graphics: Render target 0x32 (format 0) is incomplete: status 0x", 0), 0u)
        << log.Lines()[0];
    std::unique_ptr<RenderTarget> good = RenderTarget::Create(0, kNearestClamp, 1024, 512);
    // Still the one line from before: a complete target logs nothing.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(good->GetSize(), iVector2(1024, 512));
    EXPECT_EQ(good->GetRect(), fpRect(0, 0, 1024, 512));
    GLint drawBuffer = 0;
    good->Bind(true);
    glGetIntegerv(GL_DRAW_BUFFER0, &drawBuffer);
    EXPECT_EQ(drawBuffer, GL_COLOR_ATTACHMENT0);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 1024, 512}));
    // The name is copied because the target is gone when it is checked.
    const uint32_t framebuffer = good->framebuffer;
    // This reference keeps the texture alive after its target, while the framebuffer goes with the
    // target.
    const Texture kept = good->GetTexture();
    good.reset();
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_TRUE(glIsTexture(kept.physical->glName));
    // Leaves the first screen view bound in place of the target that was just destroyed.
    ScreenView::Bind(GetScreenViews()[0]);
}

} // namespace
} // namespace qrn::gltest
