#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"

namespace qrn {

class OGLTextureEffect;
struct VertexBufferEntry;

struct CommonBatchVertexFormat
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(CommonBatchVertexFormat) == 24);

struct LightOverlayVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
    uint8_t color2[4];
};
static_assert(sizeof(LightOverlayVertex) == 28);

// Four vertices: local corners (-ox, -oy), (-ox, h - oy), (w - ox, -oy), (w - ox, h - oy).
// Plain data: assignment copies the four vertices word for word.
template <class Vertex>
struct Quad
{
    Vertex v[4];
};
static_assert(std::is_trivially_copyable_v<Quad<CommonBatchVertexFormat>>);
static_assert(sizeof(Quad<CommonBatchVertexFormat>) == 24 * sizeof(uint32_t));

enum QuadFlags : uint32_t
{
    kQuadMirrorU = 1,
    kQuadMirrorV = 2,
    kQuadSnap = 4, // transformed x and y rounded to whole units
};

// Everything about one quad; every add ends in one of these.
struct QuadDescription
{
    Matrix4 matrix;
    fpRect source;
    fpVector2 origin;
    const Texture* texture = nullptr;
    PackedColor color;
    uint32_t flags = 0;
};

struct TextureRun
{
    uint32_t firstQuad = 0;
    PhysicalTexture* texture = nullptr;
};

// What drawing code adds quads to. Positions, origins and scales are two floats, source
// rectangles in the texture's size units, angles in radians; the second colour is
// accepted and not used.
class ITextureBatch
{
public:
    virtual ~ITextureBatch() = default;
    virtual void AddTransformed(const Texture& texture, const Matrix4& matrix, const fpRect& source,
                                const PackedColor& color, const PackedColor& color2, const fpVector2& origin,
                                uint32_t flags) = 0;
    virtual void AddRotatedScaled(const Texture& texture, const fpVector2& position, const fpRect& source,
                                  const PackedColor& color, const PackedColor& color2, float angle,
                                  const fpVector2& origin, const fpVector2& scale, uint32_t flags, float depth) = 0;
    virtual void AddRotated(const Texture& texture, const fpVector2& position, const PackedColor& color,
                            const PackedColor& color2, float angle, const fpVector2& origin, const fpVector2& scale,
                            uint32_t flags, float depth) = 0;
    virtual void Add(const Texture& texture, const fpVector2& position, const PackedColor& color) = 0;
    virtual void AddWithAngle(const Texture& texture, const fpVector2& position, float angle) = 0;
    virtual void AddWhite(const Texture& texture, const fpVector2& position) = 0;
    // The texture's rectangle scaled by (sx, sy) about the pivot (in pixels), which lands on
    // the position; at the batch's current depth, no flags.
    virtual void AddScaled(const Texture& texture, const fpVector2& scale, const fpVector2& position,
                           const PackedColor& color, const fpVector2& pivot) = 0;
};

// The matrix of the rotated and scaled adds: columns (c sx, s sx), (-s sy, c sy), z, (x, y, d).
Matrix4 RotatedScaledMatrix(const fpVector2& position, float angle, const fpVector2& scale, float depth);
// Halves away from zero.
float SnapToWholeUnit(float value);

// The state and draw logic every quad batch shares; GenericBatch adds the vertex array.
class TextureBatchBase : public ITextureBatch
{
public:
    explicit TextureBatchBase(uint32_t quadCapacity);
    ~TextureBatchBase() override;

    void AddTransformed(const Texture& texture, const Matrix4& matrix, const fpRect& source, const PackedColor& color,
                        const PackedColor& color2, const fpVector2& origin, uint32_t flags) final;
    void AddRotatedScaled(const Texture& texture, const fpVector2& position, const fpRect& source,
                          const PackedColor& color, const PackedColor& color2, float angle, const fpVector2& origin,
                          const fpVector2& scale, uint32_t flags, float depth) final;
    void AddRotated(const Texture& texture, const fpVector2& position, const PackedColor& color,
                    const PackedColor& color2, float angle, const fpVector2& origin, const fpVector2& scale,
                    uint32_t flags, float depth) final;
    void Add(const Texture& texture, const fpVector2& position, const PackedColor& color) final;
    void AddWithAngle(const Texture& texture, const fpVector2& position, float angle) final;
    void AddWhite(const Texture& texture, const fpVector2& position) final;
    void AddScaled(const Texture& texture, const fpVector2& scale, const fpVector2& position, const PackedColor& color,
                   const fpVector2& pivot) final;

    virtual void AddQuad(const QuadDescription& description) = 0;
    // The descriptions Add and AddScaled hand AddQuad, for a caller that keeps the placed quad.
    QuadDescription DescribeAdd(const Texture& texture, const fpVector2& position, const PackedColor& color) const;
    QuadDescription DescribeScaled(const Texture& texture, const fpVector2& scale, const fpVector2& position,
                                   const PackedColor& color, const fpVector2& pivot) const;
    // Opens a texture run when the texture's GL texture is not the current one. The test is
    // inline: most quads go on in the run of the one before.
    void SetTexture(PhysicalTexture* texture)
    {
        if (!runs.empty() && texture->glName == currentTexture &&
            (currentTexture != 0 || runs.back().texture == texture))
            return;
        OpenRun(texture);
    }
    bool IsFull() const { return count >= capacity; }

    ViewProjection viewProjection;
    Matrix4 transform;
    uint32_t count = 0;
    uint32_t arraySize = 0;
    uint32_t capacity = 0;
    std::vector<TextureRun> runs;
    uint32_t currentTexture = 0;
    bool active = false;
    bool transformIsIdentity = true;
    float defaultDepth = 0.0f;
    uint32_t indexBuffer = 0;
    uint32_t indexBufferSize = 0;
    int32_t blendMode = 1;

    // Draw calls issued since construction, and the quads of each draw of the last flush
    // that drew anything.
    uint64_t drawCount = 0;
    std::vector<uint32_t> lastFlushDraws;
    // Flushes since construction, empty ones included.
    uint64_t flushCount = 0;

protected:
    struct PlacedQuad
    {
        fpVector3 corners[4];
        float uLeft, uRight, vTop, vBottom;
        uint32_t slot; // index into the quad array; capacity is the spare slot
    };
    // Transforms the corners and texture coordinates and picks the slot (opening a texture
    // run). False when the quad has no physical texture: it is skipped, logged once per name.
    bool PlaceQuad(const QuadDescription& description, PlacedQuad& placed);
    // The run SetTexture opens for a texture other than the current one.
    void OpenRun(PhysicalTexture* texture);
    void BuildIndexBuffer();
    // Uploads count quads of the array and draws the runs through the effect; the state
    // hooks set and restore the batch's own GL state. Empties the batch.
    void DrawQueued(const void* quadArray, size_t bytesPerQuad, OGLTextureEffect* effect);
    virtual void SetupState(OGLTextureEffect& effect, const VertexBufferEntry& entry) = 0;
    virtual void DisableArrays(OGLTextureEffect& effect);

private:
    std::unordered_set<std::string> loggedMissing_;
};

// A batch over one vertex type: the array of capacity quads and the spare one.
template <class Vertex>
class GenericBatch : public TextureBatchBase
{
public:
    explicit GenericBatch(uint32_t quadCapacity) : TextureBatchBase(quadCapacity), vertices(quadCapacity + 1) {}

    void AddQuad(const QuadDescription& description) override
    {
        uint32_t slot = 0;
        WriteQuad(description, slot);
    }

    // Adds quads this batch placed before with the same transform, as they were, all of one
    // texture; past the capacity they go to the spare slot as placed ones do.
    void AddPlaced(PhysicalTexture* texture, const Quad<Vertex>* quads, size_t quadCount)
    {
        if (quadCount == 0)
            return;
        size_t copied = 0;
        if (count < capacity) {
            copied = std::min<size_t>(quadCount, capacity - count);
            SetTexture(texture);
            std::copy_n(quads, copied, vertices.begin() + count);
            count += static_cast<uint32_t>(copied);
        }
        if (copied < quadCount)
            vertices[capacity] = quads[quadCount - 1];
    }

    // Prepared quads copied as they are. QuadLike is any four-vertex record laid out as a Quad.
    // One quad when a slot is free (false when full, nothing written).
    template <class QuadLike>
    bool AddQuadCopy(const QuadLike& quad, PhysicalTexture* texture)
    {
        static_assert(sizeof(QuadLike) == sizeof(Quad<Vertex>) && std::is_trivially_copyable_v<QuadLike>);
        if (count >= capacity || texture == nullptr)
            return false;
        SetTexture(texture);
        // One quad of known size: copied in place, without a call.
        std::memcpy(static_cast<void*>(vertices.data() + count), &quad, sizeof(Quad<Vertex>));
        ++count;
        return true;
    }
    // As many of the quads as there are free slots; returns how many were copied.
    template <class QuadLike>
    size_t AddQuadRange(const QuadLike* quads, size_t quadCount, PhysicalTexture* texture)
    {
        static_assert(sizeof(QuadLike) == sizeof(Quad<Vertex>) && std::is_trivially_copyable_v<QuadLike>);
        const size_t n = std::min<size_t>(quadCount, capacity - std::min(count, capacity));
        if (n == 0 || texture == nullptr)
            return 0;
        SetTexture(texture);
        std::memcpy(static_cast<void*>(vertices.data() + count), quads, n * sizeof(Quad<Vertex>));
        count += static_cast<uint32_t>(n);
        return n;
    }
    // The next slot to write, under the texture; the spare slot (never drawn) when full.
    Quad<Vertex>& NextQuad(PhysicalTexture* texture)
    {
        if (count >= capacity || texture == nullptr)
            return vertices[capacity];
        SetTexture(texture);
        return vertices[count++];
    }
    // The next slot to write, under the texture; a full batch is drawn first and filling goes on
    // with the same transform, blend and effect, so nothing is lost. The spare slot only without
    // a texture.
    Quad<Vertex>& NextQuadFlushing(PhysicalTexture* texture)
    {
        if (count >= capacity && texture != nullptr)
            FlushKeepingState();
        return NextQuad(texture);
    }
    // Draws and empties the batch, keeping its transform, blend and effect for further quads.
    virtual void FlushKeepingState() = 0;

    std::vector<Quad<Vertex>> vertices;

protected:
    // Writes the quad into its slot (the spare one when full); false when it was skipped.
    bool WriteQuad(const QuadDescription& description, uint32_t& slot)
    {
        PlacedQuad placed;
        if (!PlaceQuad(description, placed))
            return false;
        Quad<Vertex>& quad = vertices[placed.slot];
        const float us[4] = {placed.uLeft, placed.uLeft, placed.uRight, placed.uRight};
        const float vs[4] = {placed.vTop, placed.vBottom, placed.vTop, placed.vBottom};
        for (int i = 0; i < 4; ++i) {
            Vertex& v = quad.v[i];
            v.x = placed.corners[i].x;
            v.y = placed.corners[i].y;
            v.z = placed.corners[i].z;
            v.color = description.color.value;
            v.u = us[i];
            v.v = vs[i];
        }
        slot = placed.slot;
        return true;
    }
};

} // namespace qrn
