/*
 * Builds a band of quads along a polyline, one body quad per segment plus a cap at each end that
 * is not joined to a neighbour. The loop works out where each segment's two side edges end and
 * carries those corners into the next segment, so joined pieces share an edge without a gap.
 * Corners are computed from unit directions and halfWidth, and texture coordinates come from the
 * picture's rectangle.
 */
#include "Framework/Code/Common/Graphics/LineStrip.h"

#include <cmath>

namespace qrn {

namespace {

// Segments meeting at a cosine above this continue without a mitre.
constexpr float kMitreCosine = 0.97f;

using BatchQuad = Quad<CommonBatchVertexFormat>;

// Left and right edge, top row and middle row of the picture in texture coordinates. With a
// rectangle at y 0, height 32 and a vScale of 1/64, vTop is 0 and vMid is 0.25.
struct StripCoordinates
{
    float u0, u1, vTop, vMid;
};

float Cross(const fpVector2& a, const fpVector2& b)
{
    return a.x * b.y - a.y * b.x;
}

fpVector2 Position(const LinePoint& p)
{
    return fpVector2(p.x, p.y);
}

// Steps from r at right angles to the unit direction u. For u = (1, 0) and a half width of 2, side
// A lies at y - 2 and side B at y + 2.
fpVector2 SideA(const fpVector2& r, const fpVector2& u, float halfWidth)
{
    return fpVector2(r.x + u.y * halfWidth, r.y - u.x * halfWidth);
}

fpVector2 SideB(const fpVector2& r, const fpVector2& u, float halfWidth)
{
    return fpVector2(r.x - u.y * halfWidth, r.y + u.x * halfWidth);
}

CommonBatchVertexFormat Vertex(const fpVector2& p, float depth, PackedColor color, float u, float v)
{
    return CommonBatchVertexFormat{p.x, p.y, depth, color.value, u, v};
}

// A cap reaching from the edge (a, b) by the offset: its far side takes the texture's top row.
BatchQuad Cap(const fpVector2& a, const fpVector2& b, const fpVector2& offset, PackedColor color, float depth,
              const StripCoordinates& tc)
{
    return BatchQuad{{Vertex(a, depth, color, tc.u0, tc.vMid), Vertex(a + offset, depth, color, tc.u0, tc.vTop),
                      Vertex(b, depth, color, tc.u1, tc.vMid), Vertex(b + offset, depth, color, tc.u1, tc.vTop)}};
}

// Where the side line through point along direction meets the side line through from along
// next; the point itself when that is not a number.
fpVector2 Mitre(const fpVector2& from, const fpVector2& direction, const fpVector2& point, const fpVector2& next)
{
    // Parallel lines make the divisor zero, and the finite check below catches the result.
    const float s = Cross(from - point, direction) / Cross(next, direction);
    const fpVector2 meet = point + next * s;
    return std::isfinite(meet.x) && std::isfinite(meet.y) ? meet : point;
}

} // namespace

void DrawLineStrip(GenericBatch<CommonBatchVertexFormat>& batch, const Texture& texture,
                   const std::vector<LinePoint>& points, float halfWidth, float depth)
{
    const size_t n = points.size();
    PhysicalTexture* physical = texture.physical.get();
    if (n < 2 || physical == nullptr)
        return;
    const fpRect& r = texture.rect;
    const float vBottom = (r.y + r.height) * physical->vScale;
    const StripCoordinates tc{r.x * physical->uScale, (r.x + r.width) * physical->uScale, r.y * physical->vScale,
                              (r.y * physical->vScale + vBottom) * 0.5f};

    // Corners where the current segment begins. They are valid on entry only when the segment is
    // joined to the one before; otherwise the start cap sets them afresh.
    fpVector2 startA;
    fpVector2 startB;
    for (size_t i = 1; i < n; ++i) {
        const fpVector2 p = Position(points[i - 1]);
        const fpVector2 q = Position(points[i]);
        const PackedColor cp = points[i - 1].color;
        const PackedColor cq = points[i].color;
        const fpVector2 d = q - p;
        const float length = d.Length();
        // Two equal points give a zero direction, so the quads collapse to no area instead of
        // dividing by zero.
        const fpVector2 u = length > 0.0f ? d / length : fpVector2();

        // A positive dot product means a turn below 90 degrees. This is the same product the
        // previous pass used for joinedAfter, so both passes agree on whether the corner is
        // shared.
        const bool joinedBefore = i > 1 && (p - Position(points[i - 2])).Dot(d) > 0.0f;
        const bool joinedAfter = i + 1 < n && (Position(points[i + 1]) - q).Dot(d) > 0.0f;

        // At most a start cap, an end cap and the body.
        BatchQuad quads[3];
        size_t written = 0;
        if (!joinedBefore) {
            startA = SideA(p, u, halfWidth);
            startB = SideB(p, u, halfWidth);
            quads[written++] = Cap(startA, startB, u * -halfWidth, cp, depth, tc);
        }

        fpVector2 endA;
        fpVector2 endB;
        if (joinedAfter) {
            const fpVector2 next = Position(points[i + 1]) - q;
            const float nextLength = next.Length();
            // Neither length can be zero here, since a zero vector would have failed the dot
            // product test.
            const fpVector2 un = next / nextLength;
            endA = SideA(q, un, halfWidth);
            endB = SideB(q, un, halfWidth);
            // For points (0,0), (10,0), (20,10) and a half width of 2 the cosine is about 0.707,
            // so the corner is mitred: side A moves from (11.41, -1.41) to (10.83, -2), back on
            // the first segment's side line. Above the limit the next segment's square edge is
            // used as it is.
            if (next.Dot(d) / (nextLength * length) <= kMitreCosine) {
                endA = Mitre(SideA(p, u, halfWidth), d, endA, next);
                endB = Mitre(SideB(p, u, halfWidth), d, endB, next);
            }
        } else {
            endA = SideA(q, u, halfWidth);
            endB = SideB(q, u, halfWidth);
            quads[written++] = Cap(endA, endB, u * halfWidth, cq, depth, tc);
        }

        quads[written++] =
            BatchQuad{{Vertex(startA, depth, cp, tc.u0, tc.vMid), Vertex(endA, depth, cq, tc.u0, tc.vMid),
                       Vertex(startB, depth, cp, tc.u1, tc.vMid), Vertex(endB, depth, cq, tc.u1, tc.vMid)}};
        batch.AddPlaced(physical, quads, written);
        startA = endA;
        startB = endB;
    }
}

} // namespace qrn
