/*
 * Turns the various add calls into textured quads and draws them with as few texture changes as
 * their order allows. Each add fills a QuadDescription for the virtual AddQuad; a derived batch
 * then calls PlaceQuad, which transforms the corners, picks a slot and extends or opens a texture
 * run. DrawQueued uploads the queued quads, issues an indexed draw for each run that holds quads,
 * and empties the batch. count and runs tie the two halves together: a run starts at the count it
 * was opened with.
 */
#include "Framework/Code/Common/Graphics/TextureBatch.h"

#include <GL/glew.h>

#include <cmath>

#include "Framework/Code/Common/Graphics/GLEntryPoints.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"
#include "Framework/Code/Common/Graphics/VertexBufferPool.h"
#include "Framework/Code/Common/Services/LogHandler.h"

namespace qrn {

namespace {

constexpr uint32_t kIndicesPerQuad = 6;
constexpr uint32_t kIndexBytesPerQuad = kIndicesPerQuad * sizeof(uint16_t);
constexpr uint32_t kWhite = 0xFFFFFFFFu;

} // namespace

// Scales first, then rotates, then moves. At a quarter turn with scale (2, 3), the local point (1,
// 0) lands 2 units along y from the position. Entries not written here keep what Matrix4's default
// constructor gives.
Matrix4 RotatedScaledMatrix(const fpVector2& position, float angle, const fpVector2& scale, float depth)
{
    float c = 1.0f;
    float s = 0.0f;
    if (angle != 0.0f) {
        c = std::cos(angle);
        s = std::sin(angle);
    }
    Matrix4 m;
    m.m[0] = c * scale.x;
    m.m[1] = s * scale.x;
    m.m[4] = -s * scale.y;
    m.m[5] = c * scale.y;
    m.m[12] = position.x;
    m.m[13] = position.y;
    m.m[14] = depth;
    return m;
}

float SnapToWholeUnit(float value)
{
    // 2.5 gives 3 and -2.5 gives -3, where floor(value + 0.5) alone would give -2.
    return value > 0.0f ? std::floor(value + 0.5f) : std::ceil(value - 0.5f);
}

// One slot more than the capacity: the spare at index capacity takes quads that no longer fit, so
// writers need no bounds test of their own.
TextureBatchBase::TextureBatchBase(uint32_t quadCapacity) : arraySize(quadCapacity + 1), capacity(quadCapacity) {}

TextureBatchBase::~TextureBatchBase()
{
    if (indexBuffer != 0 && GLEntryPointsLoaded())
        glDeleteBuffers(1, &indexBuffer);
}

void TextureBatchBase::AddTransformed(const Texture& texture, const Matrix4& matrix, const fpRect& source,
                                      const PackedColor& color, const PackedColor&, const fpVector2& origin,
                                      uint32_t flags)
{
    AddQuad(QuadDescription{matrix, source, origin, &texture, color, flags});
}

void TextureBatchBase::AddRotatedScaled(const Texture& texture, const fpVector2& position, const fpRect& source,
                                        const PackedColor& color, const PackedColor&, float angle,
                                        const fpVector2& origin, const fpVector2& scale, uint32_t flags, float depth)
{
    AddQuad(
        QuadDescription{RotatedScaledMatrix(position, angle, scale, depth), source, origin, &texture, color, flags});
}

void TextureBatchBase::AddRotated(const Texture& texture, const fpVector2& position, const PackedColor& color,
                                  const PackedColor&, float angle, const fpVector2& origin, const fpVector2& scale,
                                  uint32_t flags, float depth)
{
    AddQuad(QuadDescription{RotatedScaledMatrix(position, angle, scale, depth), texture.rect, origin, &texture, color,
                            flags});
}

// The description holds the texture's address, so a caller that keeps it must keep the texture
// alive too.
QuadDescription TextureBatchBase::DescribeAdd(const Texture& texture, const fpVector2& position,
                                              const PackedColor& color) const
{
    return QuadDescription{Matrix4::Translation(position.x, position.y, defaultDepth),
                           texture.rect,
                           fpVector2(0.0f, 0.0f),
                           &texture,
                           color,
                           0};
}

void TextureBatchBase::Add(const Texture& texture, const fpVector2& position, const PackedColor& color)
{
    AddQuad(DescribeAdd(texture, position, color));
}

void TextureBatchBase::AddWithAngle(const Texture& texture, const fpVector2& position, float angle)
{
    AddQuad(QuadDescription{RotatedScaledMatrix(position, angle, fpVector2(1.0f, 1.0f), defaultDepth), texture.rect,
                            fpVector2(0.0f, 0.0f), &texture, PackedColor(kWhite), 0});
}

void TextureBatchBase::AddWhite(const Texture& texture, const fpVector2& position)
{
    Add(texture, position, PackedColor(kWhite));
}

// The pivot becomes the quad's origin and is subtracted before scaling. With pivot (8, 8) and
// scale 2, the first corner lies 16 units before the position on both axes, and the pivot itself
// lands on the position.
QuadDescription TextureBatchBase::DescribeScaled(const Texture& texture, const fpVector2& scale,
                                                 const fpVector2& position, const PackedColor& color,
                                                 const fpVector2& pivot) const
{
    return QuadDescription{
        RotatedScaledMatrix(position, 0.0f, scale, defaultDepth), texture.rect, pivot, &texture, color, 0};
}

void TextureBatchBase::AddScaled(const Texture& texture, const fpVector2& scale, const fpVector2& position,
                                 const PackedColor& color, const fpVector2& pivot)
{
    AddQuad(DescribeScaled(texture, scale, position, color, pivot));
}

bool TextureBatchBase::PlaceQuad(const QuadDescription& d, PlacedQuad& placed)
{
    PhysicalTexture* physical = d.texture != nullptr ? d.texture->physical.get() : nullptr;
    if (physical == nullptr) {
        const std::string name = d.texture != nullptr ? d.texture->name.str() : std::string();
        // insert reports true only for a name not seen before, so a quad skipped on every frame
        // logs once.
        if (loggedMissing_.insert(name).second)
            LogLine(LogCategory::Graphics, LogHandler::LevelWarning,
                    "Quad skipped: texture \"" + name + "\" has no image");
        return false;
    }
    const float w = d.source.width;
    const float h = d.source.height;
    const float ox = d.origin.x;
    const float oy = d.origin.y;
    // The order must match the u and v order in WriteQuad and the indices in BuildIndexBuffer. For
    // a 16 by 8 source with origin (8, 4) the corners run from (-8, -4) to (8, 4).
    const fpVector3 local[4] = {{-ox, -oy, 0.0f}, {-ox, h - oy, 0.0f}, {w - ox, -oy, 0.0f}, {w - ox, h - oy, 0.0f}};
    // The quad's own matrix applies first, the batch's transform after it. Code that sets
    // transform must set transformIsIdentity to match, or the transform is ignored here.
    const Matrix4 m = transformIsIdentity ? d.matrix : transform * d.matrix;
    for (int i = 0; i < 4; ++i) {
        // Matrix4::TransformPoint's sums in its order, here where the compiler can keep the
        // matrix in registers across the corners: every quad drawn passes this loop.
        const fpVector3& q = local[i];
        fpVector3 p{q.x * m.m[0] + q.y * m.m[4] + q.z * m.m[8] + m.m[12],
                    q.x * m.m[1] + q.y * m.m[5] + q.z * m.m[9] + m.m[13],
                    q.x * m.m[2] + q.y * m.m[6] + q.z * m.m[10] + m.m[14]};
        // Each corner is rounded by itself after the transform, so a size can change by a unit;
        // depth is left as it is.
        if (d.flags & kQuadSnap) {
            p.x = SnapToWholeUnit(p.x);
            p.y = SnapToWholeUnit(p.y);
        }
        placed.corners[i] = p;
    }
    // SetTexture has to come before count goes up: a new run starts at count, and would otherwise
    // miss its first quad. A full batch opens no run, so the spare slot stays out of every draw.
    if (count < capacity) {
        SetTexture(physical);
        placed.slot = count++;
    } else {
        placed.slot = capacity;
    }
    // With a uScale of 1/256, a source at x 64 and 32 wide spans u from 0.25 to 0.375. Mirroring
    // swaps the two ends and leaves the corners alone.
    placed.uLeft = d.source.x * physical->uScale;
    placed.uRight = placed.uLeft + d.source.width * physical->uScale;
    placed.vTop = d.source.y * physical->vScale;
    placed.vBottom = placed.vTop + d.source.height * physical->vScale;
    if (d.flags & kQuadMirrorU)
        std::swap(placed.uLeft, placed.uRight);
    if (d.flags & kQuadMirrorV)
        std::swap(placed.vTop, placed.vBottom);
    return true;
}

void TextureBatchBase::OpenRun(PhysicalTexture* texture)
{
    // Runs are told apart by GL name (SetTexture's test): a texture added again after another
    // opens a new run. Textures not uploaded (no GL) all have name 0 and are told apart by address.
    currentTexture = texture->glName;
    runs.push_back(TextureRun{count, texture});
}

void TextureBatchBase::BuildIndexBuffer()
{
    std::vector<uint16_t> indices(size_t(arraySize) * kIndicesPerQuad);
    for (uint32_t i = 0; i < arraySize; ++i) {
        // Indices are 16 bits wide, so b + 3 fits only while arraySize is at most 16384. Quad 1
        // gets 4, 5, 6 and 7, 6, 5: two triangles sharing the edge between vertices 5 and 6.
        const uint16_t b = static_cast<uint16_t>(i * 4);
        const uint16_t quad[kIndicesPerQuad] = {
            b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 3), uint16_t(b + 2), uint16_t(b + 1)};
        std::copy(quad, quad + kIndicesPerQuad, indices.begin() + i * kIndicesPerQuad);
    }
    indexBufferSize = arraySize * kIndexBytesPerQuad;
    if (!GLEntryPointsLoaded())
        return;
    glGenBuffers(1, &indexBuffer);
    // Filled through the array target, which leaves the element array binding as it was.
    glBindBuffer(GL_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ARRAY_BUFFER, indexBufferSize, indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TextureBatchBase::DisableArrays(OGLTextureEffect& effect)
{
    // A negative location means the shader has no such attribute, and GL would raise an error for
    // that index.
    if (effect.GetPositionLocation() >= 0)
        glDisableVertexAttribArray(effect.GetPositionLocation());
    if (effect.GetColorLocation() >= 0)
        glDisableVertexAttribArray(effect.GetColorLocation());
    if (effect.GetTexCoordLocation() >= 0)
        glDisableVertexAttribArray(effect.GetTexCoordLocation());
}

void TextureBatchBase::DrawQueued(const void* quadArray, size_t bytesPerQuad, OGLTextureEffect* effect)
{
    active = false;
    ++flushCount;
    if (count > 0) {
        // A closing entry, so that each run's length is the next start minus its own: runs at 0
        // and 5 with a count of 8 give draws of 5 and 3. The loops stop before it, so its null
        // texture is never bound.
        runs.push_back(TextureRun{count, nullptr});
        lastFlushDraws.clear();
        for (size_t i = 0; i + 1 < runs.size(); ++i) {
            const uint32_t n = runs[i + 1].firstQuad - runs[i].firstQuad;
            // SetTexture is public and can open a run that no quad follows; such a run isn't
            // counted or drawn.
            if (n != 0)
                lastFlushDraws.push_back(n);
        }
        // Counted before the GL test, so the numbers are also right where GL isn't loaded.
        drawCount += lastFlushDraws.size();
        if (GLEntryPointsLoaded() && effect != nullptr) {
            const size_t bytes = count * bytesPerQuad;
            VertexBufferEntry entry = VertexBufferPool::Acquire(bytes);
            glBindBuffer(GL_ARRAY_BUFFER, entry.buffer);
            // The pool may hand out a buffer smaller than asked for. It is then given new storage
            // and its new size noted, so the pool gets the true size back on release.
            if (bytes > entry.size) {
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), quadArray, GL_DYNAMIC_DRAW);
                entry.size = static_cast<uint32_t>(bytes);
            } else {
                glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), quadArray);
            }
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            // The draws below pass byte offsets, not pointers, so an index buffer has to be bound
            // by the time this returns.
            SetupState(*effect, entry);
            for (size_t i = 0; i + 1 < runs.size(); ++i) {
                effect->BindTexture(runs[i].texture);
                const uint32_t n = runs[i + 1].firstQuad - runs[i].firstQuad;
                if (n != 0)
                    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * kIndicesPerQuad), GL_UNSIGNED_SHORT,
                                   reinterpret_cast<const void*>(uintptr_t(runs[i].firstQuad) * kIndexBytesPerQuad));
            }
            DisableArrays(*effect);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            VertexBufferPool::Release(entry);
        }
    }
    // currentTexture keeps its old value, but with runs empty SetTexture opens a run for the next
    // quad even when its texture is the same.
    runs.clear();
    count = 0;
}

} // namespace qrn
