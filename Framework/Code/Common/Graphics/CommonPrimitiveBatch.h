#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"

namespace qrn {

// 16 bytes, handed to GL as stored; colours are premultiplied.
struct PrimitiveVertex
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    PackedColor color;
};
static_assert(sizeof(PrimitiveVertex) == 16);

enum class PrimitiveKind : int32_t
{
    Points = 0,
    Lines = 1,
    Triangles = 2,
};

// Covers the vertices from first up to the next command's first (the last: to the end).
struct PrimitiveCommand
{
    PrimitiveKind kind = PrimitiveKind::Points;
    int32_t first = 0;
};

// Records coloured vertices and the commands that say which runs of them are points,
// lines or triangles; a flush draws them.
class CommonPrimitiveBatch
{
public:
    // Largest whole radius a circle's segment count follows; larger circles look the same.
    static constexpr int32_t kMaxCircleRadius = 1 << 20;

    virtual ~CommonPrimitiveBatch() = default;
    virtual void Flush() = 0;

    // Starts a pass: empties the lists (keeping their storage).
    void Begin(int32_t blend, const Matrix4& transform);

    // Raw appenders: they open no command; the caller opens one of the matching kind.
    void OpenCommand(PrimitiveKind kind);
    void AddLine(const fpVector3& from, PackedColor fromColor, const fpVector3& to, PackedColor toColor);
    void AddTriangle(const fpVector3& p0, const fpVector3& p1, const fpVector3& p2, PackedColor c0, PackedColor c1,
                     PackedColor c2);

    void AddPoint(const fpVector3& point, PackedColor color);
    void AddLine2D(const fpRect& segment, PackedColor color); // (x0, y0, x1, y1)
    void AddRectOutline(const fpRect& rect, PackedColor color);
    void AddBoxOutline(const fpVector3& halfExtents, const fpVector3& centre, PackedColor color);
    void AddSphereOutline(const fpVector3& centre, float radius, PackedColor color);
    void AddFilledRect(const fpRect& rect, PackedColor color);
    void AddFilledCircle(const fpVector3& circle, PackedColor color); // (x, y, radius)
    void AddFilledBox(const fpVector3& halfExtents, const fpVector3& centre, PackedColor color);
    void AddFilledSphere(const fpVector3& centre, float radius, PackedColor color);

    // Fan segments of a circle of that radius: 3 more for every doubling.
    static int32_t CircleSegments(float radius);

    std::vector<PrimitiveVertex> vertices;
    std::vector<PrimitiveCommand> commands;
    Matrix4 transform;
    bool begun = false;
    int32_t blendMode = 1;
    ViewProjection viewProjection;

private:
    void Push(const fpVector3& p, PackedColor color);
};

} // namespace qrn
