// Textured quads a frame through the shared batch's AddRotatedScaled and Flush, against a
// raw loop that writes the same 96-byte quads into one array and draws them with one
// glBufferData and one glDrawElements. Quads are one pixel, so the time is the
// submission's, not the rasteriser's. Needs a display: run it under Xvfb.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"
#include "Framework/Code/Common/Graphics/VertexBufferPool.h"
#include "bench/GlWindow.h"

namespace {

// Equal to the smaller quad count of the runs, so that one fits a single batch, while 10000 quads
// take four batches of 2047 and one of 1812.
constexpr std::uint32_t kSharedCapacity = 2047;

// The window is declared first because members are built in order and destroyed in reverse: the
// batch and textures need its GL context for their whole life.
struct Context
{
    qrn::bench::GlWindow window{"quads", 1280, 720};
    std::unique_ptr<qrn::QuadBatch> batch;
    qrn::Texture textures[2];

    Context()
    {
        batch = std::make_unique<qrn::QuadBatch>(kSharedCapacity);
        // The projected area has the window's size, so one unit is one pixel.
        qrn::ViewProjection::SetOrthographic(qrn::fpRect(0, 0, 1280, 720), batch->viewProjection,
                                             qrn::Matrix4::Identity(), -1024, 1024, true);
        // Both textures get the same opaque white pixels, so alternating them changes the bindings
        // but not the picture.
        const std::vector<std::uint8_t> pixels(64 * 64 * 4, 255);
        for (qrn::Texture& t : textures)
            t = qrn::Texture::FromPhysical(
                qrn::DynamicTexture::Create(0, qrn::iVector2(64, 64), qrn::TextureSampling{}, pixels.data()));
    }
};

// Created on the first call and shared by all runs, so counters in the batch carry over from one
// run to the next.
Context& Gl()
{
    static Context context;
    return context;
}

// Fills rows of 1200 positions and starts again after 700 rows, which keeps quads inside the
// window: i = 2500 gives (100, 2).
qrn::fpVector2 PositionOf(std::int64_t i)
{
    return qrn::fpVector2(static_cast<float>(i % 1200), static_cast<float>((i / 1200) % 700));
}

// Argument 0 is the number of quads; argument 1 is 1 to switch texture at every quad, 0 to use one
// texture throughout.
void BM_QuadBatch(benchmark::State& state)
{
    Context& c = Gl();
    const std::int64_t quads = state.range(0);
    const bool alternate = state.range(1) != 0;
    const std::uint64_t drawsBefore = c.batch->drawCount;
    for (auto _ : state) {
        qrn::VertexBufferPool::Recycle();
        c.batch->Begin(qrn::Matrix4::Identity(), qrn::ToNumber(qrn::BlendMode::Alpha));
        for (std::int64_t i = 0; i < quads; ++i) {
            // Checked before the add, so a full batch is sent and begun again before the next quad
            // needs room.
            if (c.batch->count == c.batch->capacity) {
                c.batch->Flush();
                c.batch->Begin(qrn::Matrix4::Identity(), qrn::ToNumber(qrn::BlendMode::Alpha));
            }
            c.batch->AddRotatedScaled(c.textures[alternate ? i & 1 : 0], PositionOf(i), qrn::fpRect(0, 0, 1, 1),
                                      qrn::PackedColor::White(), qrn::PackedColor::White(), 0.5f,
                                      qrn::fpVector2(0.5f, 0.5f), qrn::fpVector2(1, 1), 0, 0.0f);
        }
        // Sends the quads left since the last full batch. glFinish then waits for the GL to
        // complete them, so no work slips into the next iteration.
        c.batch->Flush();
        glFinish();
    }
    // The shared draw counter is never reset here, so the difference from the start is averaged
    // over the iterations.
    state.counters["draws"] = static_cast<double>(c.batch->drawCount - drawsBefore) / state.iterations();
    state.SetItemsProcessed(state.iterations() * quads);
}
BENCHMARK(BM_QuadBatch)->ArgsProduct({{2047, 10000}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The same corners, colour and texture coordinates, written straight into one array.
void BM_RawQuadLoop(benchmark::State& state)
{
    Context& c = Gl();
    const std::int64_t quads = state.range(0);
    std::vector<qrn::Quad<qrn::CommonBatchVertexFormat>> array(static_cast<std::size_t>(quads));
    std::vector<std::uint16_t> indices(static_cast<std::size_t>(quads) * 6);
    for (std::int64_t i = 0; i < quads; ++i) {
        // Indices are 16 bits, which limits one draw to 16384 quads; 10000 quads end at index
        // 39999.
        const auto b = static_cast<std::uint16_t>(i * 4);
        // Two triangles sharing the edge between corners 1 and 2, ordered so that both have the
        // same winding.
        const std::uint16_t quad[6] = {b,
                                       std::uint16_t(b + 1),
                                       std::uint16_t(b + 2),
                                       std::uint16_t(b + 3),
                                       std::uint16_t(b + 2),
                                       std::uint16_t(b + 1)};
        std::copy(quad, quad + 6, indices.begin() + i * 6);
    }
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    // The indices depend only on the quad count, so they are uploaded once, outside the timing.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    qrn::OGLTextureEffect& effect = *c.batch->defaultEffect;
    const qrn::PhysicalTexture& texture = *c.textures[0].physical;
    for (auto _ : state) {
        const float angle = 0.5f;
        const float cs = std::cos(angle);
        const float sn = std::sin(angle);
        for (std::int64_t i = 0; i < quads; ++i) {
            const qrn::fpVector2 p = PositionOf(i);
            const float local[4][2] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}};
            const float uv[4][2] = {{0, 0}, {0, texture.vScale}, {texture.uScale, 0}, {texture.uScale, texture.vScale}};
            qrn::Quad<qrn::CommonBatchVertexFormat>& q = array[static_cast<std::size_t>(i)];
            for (int v = 0; v < 4; ++v) {
                // Turns the corner about the quad's centre, then moves it: for quad 0, corner
                // (-0.5, -0.5) lands at about (-0.20, -0.68).
                q.v[v].x = cs * local[v][0] - sn * local[v][1] + p.x;
                q.v[v].y = sn * local[v][0] + cs * local[v][1] + p.y;
                q.v[v].z = 0.0f;
                q.v[v].color = 0xFFFFFFFFu;
                q.v[v].u = uv[v][0];
                q.v[v].v = uv[v][1];
            }
        }
        qrn::ApplyBlendMode(qrn::ToNumber(qrn::BlendMode::Alpha));
        effect.SetMatrices(&c.batch->viewProjection.projection);
        effect.Apply();
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        // Replaces the whole store each frame, 96 bytes a quad, so the driver need not wait for a
        // draw still using the old one.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(array.size() * sizeof(array[0])), array.data(),
                     GL_DYNAMIC_DRAW);
        // The pointers take the buffer bound to GL_ARRAY_BUFFER at the call, so it must be bound
        // first. A vertex is 24 bytes: position at 0, colour at 12, texture coordinates at 16.
        glVertexAttribPointer(effect.GetPositionLocation(), 3, GL_FLOAT, GL_FALSE, 24, nullptr);
        // GL_TRUE normalises the colour bytes, so 255 reaches the shader as 1.0.
        glVertexAttribPointer(effect.GetColorLocation(), 4, GL_UNSIGNED_BYTE, GL_TRUE, 24,
                              reinterpret_cast<const void*>(12));
        glVertexAttribPointer(effect.GetTexCoordLocation(), 2, GL_FLOAT, GL_FALSE, 24,
                              reinterpret_cast<const void*>(16));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        effect.BindTexture(&texture);
        // The null pointer is an offset into the bound index buffer, which must stay bound until
        // after this call.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_SHORT, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glFinish();
    }
    // The context outlives this run, so the buffers would otherwise stay allocated during later
    // ones.
    glDeleteBuffers(2, buffers);
    state.SetItemsProcessed(state.iterations() * quads);
}
BENCHMARK(BM_RawQuadLoop)->Arg(2047)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
