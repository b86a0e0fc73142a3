/*
 * Turns a tile map's active layer into the textured border of a hull and into the outer lines its
 * decals are placed on. Cells are classed into a grid, the grid is traced into outlines, and each
 * outline is laid with quads for caps, strips, corners and diagonal steps. The quad passes also
 * mark the outline's points; later passes read those marks to add points and build the outer line,
 * so the order of the passes is fixed. Normals are derived from the points, so the metrics are
 * updated after points are reversed or inserted and before normals are read. Throughout, y grows
 * downwards, the enclosed area lies on the right of the walking direction and normals point into
 * it.
 */
#include "Game/Generation/HullGenerator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Definitions/Battle/HullDefinition.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/World/CellWord.h"
#include "Game/World/Entity.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"
#include "Game/World/Tileset.h"

namespace qrn {

namespace {

// A segment this short is a one-row step, drawn with a diagonal piece.
constexpr float kStepLength = 60.0f;
// Floats near 60 are about 0.000004 apart, so a length one or two rounding steps above kStepLength
// still counts as a step.
constexpr float kLengthTolerance = 0.00001f;
constexpr float kAngleTolerance = 0.00001f;
// Border tiles overlap by at least this; the first and last strips leave it to the end caps.
constexpr float kTileOverlap = 55.0f;
// Taken off the start of the first strip and the end of the last one, only when the hull has an
// end texture.
constexpr float kEndAllowance = 55.0f;
// Border tiles overhang each end of their segment by this.
constexpr float kStripOverhang = 30.0f;
// How far strips, caps and corners sit inside the outline, and the outer line inside the border's
// outer edge.
constexpr float kBorderInset = 5.0f;
// Subtracted from the border tile's height. A tile 100 high starts 5 inside the outline and ends
// 95 outside it; the outer line then runs at 90.
constexpr float kOuterLineInset = 10.0f;
// How far the caps reach past the two ends of the outline.
constexpr float kCapBackOffset = 10.0f;
constexpr float kCornerInShift = 20.0f;
// The two diagonal shifts are applied in full on their own axis, by the sign of the diagonal, not
// scaled by its length there.
constexpr float kDiagonalShiftX = 35.0f;
constexpr float kDiagonalShiftY = 20.0f;
// Outer-line points pushed out along the corner diagonal, beyond the border's own offset.
constexpr float kStepCornerReach = 50.0f;
// With an outer offset of 90, an inner corner's point lies 117 out along the diagonal and a step's
// point 140.
constexpr float kInnerCornerReach = 27.0f;
// Limits of the outer line's cleaning.
constexpr float kSamePointTolerance = 0.00001f;
// Compared with the cosine between two unit directions, so a bend of up to about 8 degrees is
// treated as straight.
constexpr float kStraightTolerance = 0.01f;
// A step neighbour this short keeps the outer line from taking its regular point.
constexpr float kShortSegment = 120.0f;

// Texture slots, in the order they are named on the hull definition.
enum Slot : int
{
    // The values index HullTextures::slots, and kSlotCount gives its size, so it has to stay last
    // and the others contiguous.
    kBorder = 0,
    kBorderEnd = 1,
    kCornerIn = 2,
    kCornerOut = 3,
    kDiagonalSwNe = 4,
    kDiagonalSeNw = 5,
    kSlotCount = 6,
};

// Tells which piece covers an outline point. None is also the mark of a bend that got no piece,
// such as an outer bend beside a step, so it doesn't mean that the line is straight there.
enum class CornerMark : std::int32_t
{
    None = 0,
    Inner = 1,
    Outer = 2,
    Step = 3,
};

struct HullTextures
{
    Texture slots[kSlotCount];
    // The end texture is optional; without it no caps are drawn and the strips run the full length
    // of the outline.
    bool hasEnd = false;

    float Width(Slot slot) const { return slots[slot].rect.width; }
    float Height(Slot slot) const { return slots[slot].rect.height; }
};

// marks[i] belongs to line.points[i], so both must grow together. The line's normals go by
// segment: normals[i] is for points i to i + 1.
struct Region
{
    Polyline line;
    std::vector<CornerMark> marks;
};

// At point e between s and q: the unit diagonal pointing away from the enclosed area, its angle in
// [0, 2pi) and the turn angle in (-pi, pi], +pi/2 at an outer corner.
struct Corner
{
    fpVector2 diagonal;
    float diagonalAngle = 0.0f;
    float turn = 0.0f;
};

// The difference of the two unit directions, turned by 90 degrees, points outwards only because
// the area is on the right. Walking (0,0), (100,0), (100,100) gives toS (-1,0) and toQ (0,1), so
// the diagonal is about (0.71,-0.71) at 315 degrees, and the turn is 180 - 90 = 90 degrees: an
// outer corner.
Corner CornerAt(const fpVector2& s, const fpVector2& e, const fpVector2& q)
{
    const fpVector2 toS = fpVector2::Direction(e, s);
    const fpVector2 toQ = fpVector2::Direction(e, q);
    const fpVector2 b = (toS - toQ).Normalized();
    Corner corner;
    corner.diagonal = fpVector2(-b.y, b.x);
    corner.diagonalAngle = WrapAngle(std::atan2(corner.diagonal.y, corner.diagonal.x));
    float turn = std::atan2(toS.y, toS.x) - std::atan2(toQ.y, toQ.x);
    // The difference of two atan2 results can leave the range. Walking east and then north gives
    // 180 - (-90) = 270 degrees, which is folded to -90, an inner corner.
    while (turn <= -kPi)
        turn += kTwoPi;
    while (turn > kPi)
        turn -= kTwoPi;
    corner.turn = turn;
    return corner;
}

// Compares without wrapping, so 0 and 360 degrees would not match; the angles asked for here all
// lie away from that seam.
bool IsAngle(float radians, float degrees)
{
    return std::fabs(radians - degrees * (kPi / 180.0f)) < kAngleTolerance;
}

bool IsStepLength(float length)
{
    return length <= kStepLength || std::fabs(length - kStepLength) < kLengthTolerance;
}

float Sign(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

// uv holds the left, top, right and bottom edges, and mirroring swaps the two edges of an axis.
// The scales turn texture pixels into texture coordinates. The texture's physical pointer is read
// unchecked, so only loaded textures may get here.
void SetUv(HullQuad& quad, bool mirrorU, bool mirrorV)
{
    const Texture& t = quad.texture;
    const float x = t.rect.x, y = t.rect.y, w = t.rect.width, h = t.rect.height;
    const float mu = mirrorU ? 1.0f : 0.0f;
    const float mv = mirrorV ? 1.0f : 0.0f;
    quad.uv[0] = (x + w * mu) * t.physical->uScale;
    quad.uv[1] = (y + h * mv) * t.physical->vScale;
    quad.uv[2] = (x + w * (1.0f - mu)) * t.physical->uScale;
    quad.uv[3] = (y + h * (1.0f - mv)) * t.physical->vScale;
}

// The texture's full size as an axis-aligned piece with its top left corner at (left, top).
HullQuad AxisQuad(const Texture& texture, float left, float top, bool mirrorU, bool mirrorV)
{
    HullQuad quad;
    quad.texture = texture;
    const float right = left + texture.rect.width;
    const float bottom = top + texture.rect.height;
    // Corner order is top right, top left, bottom right, bottom left. DirectedQuad fills the same
    // order, turned so that its direction counts as up.
    quad.corners[0] = {right, top};
    quad.corners[1] = {left, top};
    quad.corners[2] = {right, bottom};
    quad.corners[3] = {left, bottom};
    SetUv(quad, mirrorU, mirrorV);
    quad.bounds = BoundsOfCorners(quad.corners);
    return quad;
}

// The texture laid from p with its height along direction and its width across it (the width
// runs along the outline when direction points outwards).
HullQuad DirectedQuad(const Texture& texture, const fpVector2& p, const fpVector2& direction, bool mirrorU)
{
    HullQuad quad;
    quad.texture = texture;
    // For an outward direction of (0,-1), on a top edge, this is (1,0), which is the walking
    // direction there.
    const fpVector2 across(-direction.y, direction.x);
    const fpVector2 w = across * texture.rect.width;
    const fpVector2 h = direction * texture.rect.height;
    quad.corners[3] = p;
    quad.corners[2] = p + w;
    quad.corners[0] = p + w + h;
    quad.corners[1] = p + h;
    SetUv(quad, mirrorU, true);
    quad.bounds = BoundsOfCorners(quad.corners);
    return quad;
}

// The piece is put in the quadrant the diagonal points to, touching e, and then moved back over
// the outline. For e at (0,0), a diagonal up and to the right and a texture of 100 by 80, left is
// 0 - 35 = -35 and top is -80 + 20 = -60.
HullQuad DiagonalPiece(const HullTextures& textures, const fpVector2& e, const Corner& corner)
{
    const fpVector2 c = corner.diagonal;
    const Slot slot =
        IsAngle(corner.diagonalAngle, 135.0f) || IsAngle(corner.diagonalAngle, 315.0f) ? kDiagonalSwNe : kDiagonalSeNw;
    const float w = textures.Width(slot);
    const float h = textures.Height(slot);
    const float left = (c.x > 0.0f ? e.x : e.x - w) - kDiagonalShiftX * Sign(c.x);
    const float top = (c.y < 0.0f ? e.y - h : e.y) - kDiagonalShiftY * Sign(c.y);
    return AxisQuad(textures.slots[slot], left, top, c.x > 0.0f, c.y < 0.0f);
}

// End caps, then per segment its diagonal step piece and its strip of border tiles.
void BorderPass(Region& region, const HullTextures& textures, std::vector<HullQuad>& quads)
{
    const std::vector<fpVector2>& p = region.line.points;
    const std::vector<fpVector2>& normals = region.line.normals;
    const std::size_t n = p.size();
    if (n < 2)
        return;
    if (textures.hasEnd) {
        const fpVector2 d0 = fpVector2::Direction(p[0], p[1]);
        const fpVector2 dn = fpVector2::Direction(p[n - 2], p[n - 1]);
        const fpVector2& n0 = normals.front();
        const fpVector2& nn = normals.back();
        // The first cap starts 10 before the outline and runs forwards. The last one is set back
        // by its own width less 10, so that it ends 10 past the outline, and is mirrored to match.
        quads.push_back(
            DirectedQuad(textures.slots[kBorderEnd], p[0] + n0 * kBorderInset - d0 * kCapBackOffset, -n0, false));
        quads.push_back(DirectedQuad(textures.slots[kBorderEnd],
                                     p[n - 1] + nn * kBorderInset + dn * (kCapBackOffset - textures.Width(kBorderEnd)),
                                     -nn, true));
    }
    const float bw = textures.Width(kBorder);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const fpVector2 d = fpVector2::Direction(p[i], p[i + 1]);
        const fpVector2& normal = normals[i];
        const fpVector2 s = i == 0 && textures.hasEnd ? p[i] + d * kEndAllowance : p[i];
        const fpVector2& e = p[i + 1];
        if (i + 2 < n) {
            const Corner corner = CornerAt(p[i], e, p[i + 2]);
            // One short neighbour is enough to make a step. Outer bends are left out, so a step
            // gets its diagonal piece at the inner bend only.
            if ((IsStepLength((e - s).Length()) || IsStepLength((p[i + 2] - e).Length())) &&
                !IsAngle(corner.turn, 90.0f)) {
                region.marks[i + 1] = CornerMark::Step;
                quads.push_back(DiagonalPiece(textures, e, corner));
            }
        }
        // The added 60 has to equal two overhangs of 30, so kStepLength and kStripOverhang are
        // tied together here. With caps, the last segment also gives up its end allowance; if it
        // is the first one too, s has already moved and both ends are shortened.
        const float length = (e - s).Length() + kStepLength - (i + 2 == n && textures.hasEnd ? kEndAllowance : 0.0f);
        // Not even one tile fits, so the segment gets no strip.
        if (bw > length)
            continue;
        // Rounding up keeps the overlap at 55 or more. For a tile 120 wide and a segment of 240,
        // length is 300, 180 / 65 rounds up to 3 and step is 60: four tiles start at -30, 30, 90
        // and 150, and the last ends at 270, the 30 overhang. The divisor is positive because
        // LoadHullTextures refuses tiles of 55 or less.
        const std::int32_t count = static_cast<std::int32_t>(std::ceil((length - bw) / (bw - kTileOverlap)));
        // A count of 0 means that one tile fits exactly; the test avoids dividing by it.
        const float step = count == 0 ? 0.0f : (length - bw) / static_cast<float>(count);
        for (std::int32_t k = 0; k <= count; ++k) {
            const fpVector2 at = s + normal * kBorderInset + d * (static_cast<float>(k) * step - kStripOverhang);
            quads.push_back(DirectedQuad(textures.slots[kBorder], at, -normal, false));
        }
    }
}

// Outer corners are appended; inner corners go to the front so they are drawn first.
void CornerPass(Region& region, const HullTextures& textures, std::vector<HullQuad>& quads)
{
    const std::vector<fpVector2>& p = region.line.points;
    for (std::size_t i = 1; i + 1 < p.size(); ++i) {
        const fpVector2& s = p[i - 1];
        const fpVector2& e = p[i];
        const fpVector2& q = p[i + 1];
        // Bends next to a step are left to the diagonal piece of BorderPass, and their marks stay
        // as they are.
        if (IsStepLength((s - e).Length()) || IsStepLength((q - e).Length()))
            continue;
        const Corner corner = CornerAt(s, e, q);
        const float a = corner.diagonalAngle;
        const fpVector2 c = corner.diagonal;
        if (IsAngle(corner.turn, 90.0f)) {
            region.marks[i] = CornerMark::Outer;
            const float w = textures.Width(kCornerOut);
            const float h = textures.Height(kCornerOut);
            // The piece is centred on the diagonal, half its size out from the corner less the
            // inset. The unmirrored picture is the one for a corner pointing up and right, 315
            // degrees.
            const fpVector2 centre(e.x + (w / 2.0f - kBorderInset) * c.x, e.y + (h / 2.0f - kBorderInset) * c.y);
            quads.push_back(AxisQuad(textures.slots[kCornerOut], centre.x - w / 2.0f, centre.y - h / 2.0f,
                                     !(IsAngle(a, 45.0f) || IsAngle(a, 315.0f)),
                                     !(IsAngle(a, 225.0f) || IsAngle(a, 315.0f))));
        } else if (IsAngle(corner.turn, -90.0f)) {
            region.marks[i] = CornerMark::Inner;
            const float w = textures.Width(kCornerIn);
            const float h = textures.Height(kCornerIn);
            const bool right = IsAngle(a, 45.0f) || IsAngle(a, 315.0f);
            const bool up = IsAngle(a, 225.0f) || IsAngle(a, 315.0f);
            // The piece lies in the outside quadrant of the corner and is pulled back towards the
            // area. Here the unmirrored picture is the one for a diagonal pointing down and left,
            // 135 degrees.
            const fpVector2 shift = c * -kCornerInShift;
            // The quads are shared by all regions, so this also puts the piece before those of
            // regions already done.
            quads.insert(quads.begin(), AxisQuad(textures.slots[kCornerIn], (right ? e.x : e.x - w) + shift.x,
                                                 (up ? e.y - h : e.y) + shift.y, right, up));
        }
    }
}

// Keeps marks in step with points but leaves the normals out of date; UpdateMetrics has to run
// before they are used again.
void InsertPoint(Region& region, std::size_t at, const fpVector2& point)
{
    region.line.points.insert(region.line.points.begin() + static_cast<std::ptrdiff_t>(at), point);
    region.marks.insert(region.marks.begin() + static_cast<std::ptrdiff_t>(at), CornerMark::None);
}

// Points r before and after each inner corner, where the corner piece ends.
void InsetInnerCorners(Region& region, float r)
{
    std::vector<fpVector2>& p = region.line.points;
    for (std::size_t i = 1; i + 1 < p.size(); ++i) {
        if (region.marks[i] != CornerMark::Inner)
            continue;
        // Copies, since the insertions below may move the vector's storage.
        const fpVector2 e = p[i];
        const fpVector2 s = p[i - 1];
        const fpVector2 q = p[i + 1];
        // Both sides need room or neither gets a point. The distance is to the nearest point,
        // which may come from the corner before: with r = 80 and corners 150 apart, the first
        // takes 80 and the second, left with 70, gets none.
        if ((s - e).Length() < r || (q - e).Length() < r)
            continue;
        // The later point goes in first, so that index i still names the corner for the second
        // insertion.
        InsertPoint(region, i + 1, e + fpVector2::Direction(e, q) * r);
        InsertPoint(region, i, e + fpVector2::Direction(e, s) * r);
        // The corner is now at i + 1 and its later point at i + 2; the loop's own increment then
        // moves on to the next old point.
        i += 2;
    }
}

// Points r before and after each step, where the diagonal piece ends.
void InsetDiagonalSteps(Region& region, float r)
{
    std::vector<fpVector2>& p = region.line.points;
    for (std::size_t i = 1; i + 1 < p.size(); ++i) {
        if (region.marks[i] != CornerMark::Step)
            continue;
        const fpVector2 e = p[i];
        // Unlike at inner corners, each side is decided alone, so a step can get a point on its
        // long side only.
        if ((p[i - 1] - e).Length() > r) {
            InsertPoint(region, i, e + fpVector2::Direction(e, p[i - 1]) * r);
            // Puts i back on the step, which the insertion moved up by one.
            ++i;
        }
        if ((p[i + 1] - e).Length() > r) {
            InsertPoint(region, i + 1, e + fpVector2::Direction(e, p[i + 1]) * r);
            ++i;
        }
    }
}

// Drops repeated points and points on a straight run; the ends stay.
void CleanOuterLine(std::vector<fpVector2>& line)
{
    // After an erase i stays, so the next point is compared with the same kept neighbour; that
    // clears whole runs of points.
    for (std::size_t i = 1; i + 1 < line.size();) {
        const fpVector2& before = line[i - 1];
        const fpVector2& point = line[i];
        const bool same = std::fabs(point.x - before.x) <= kSamePointTolerance &&
                          std::fabs(point.y - before.y) <= kSamePointTolerance;
        const float straight = fpVector2::Direction(before, point).Dot(fpVector2::Direction(point, line[i + 1]));
        if (same || std::fabs(straight - 1.0f) <= kStraightTolerance)
            line.erase(line.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

// The outline moved outwards by q, where the border's outer edge runs.
std::vector<fpVector2> OuterLine(const Region& region, float q)
{
    const std::vector<fpVector2>& p = region.line.points;
    const std::vector<fpVector2>& normals = region.line.normals;
    std::vector<fpVector2> out;
    for (std::size_t j = 1; j < p.size(); ++j) {
        const fpVector2& normal = normals[j - 1];
        const CornerMark m0 = region.marks[j - 1];
        const CornerMark m1 = region.marks[j];
        // Near a step the regular point at the unmarked end of a short segment is left out, and
        // the step's own point stands for it. For a step 60 long, only the point on the diagonal
        // remains.
        const bool shortSegment = (p[j] - p[j - 1]).Length() <= kShortSegment;
        // A marked start was already emitted as the end of the segment before. An unmarked point
        // is emitted by both its segments, and on a straight run the copies coincide and are
        // cleaned away below.
        if (m0 == CornerMark::None && !(m1 == CornerMark::Step && shortSegment))
            out.push_back(p[j - 1] - normal * q);
        if (m1 == CornerMark::None) {
            if (!(m0 == CornerMark::Step && shortSegment))
                out.push_back(p[j] - normal * q);
            continue;
        }
        // The last point has no following one to take a corner from.
        if (j + 1 == p.size())
            continue;
        const fpVector2 c = CornerAt(p[j - 1], p[j], p[j + 1]).diagonal;
        switch (m1) {
        case CornerMark::Step:
            out.push_back(p[j] + c * (kStepCornerReach + q));
            break;
        case CornerMark::Inner:
            out.push_back(p[j] + c * (kInnerCornerReach + q));
            break;
        case CornerMark::Outer:
            // Two points cut the corner instead of one at its tip. With q = 90 and a corner at
            // (100,0), walked east and then south, they are (100,-90) and (190,0).
            out.push_back(p[j] - fpVector2::Direction(p[j], p[j + 1]) * q);
            out.push_back(p[j] - fpVector2::Direction(p[j], p[j - 1]) * q);
            break;
        case CornerMark::None:
            break;
        }
    }
    CleanOuterLine(out);
    return out;
}

float CellFraction(std::int32_t offset, std::int32_t span)
{
    // Measures to the middle of the cell. With used columns 10 to 14 the span is 4: column 10
    // gives 0.125, column 12 gives 0.625, and column 14 gives 1.125, clamped to 1.
    const float at = static_cast<float>(offset) + 0.5f;
    // A single used row or column would divide by zero; that cell and those after it give 1, those
    // before it 0.
    if (span == 0)
        return at > 0.0f ? 1.0f : 0.0f;
    return std::clamp(at / static_cast<float>(span), 0.0f, 1.0f);
}

TileSpecial SpecialOf(const TileMapLayer& layer, std::uint32_t word)
{
    // The word carries flags besides the tile index, so it is masked first. A missing tileset or
    // an index past its end counts as no special tile.
    const std::uint32_t index = word & cell::kTileIndexMask;
    if (!layer.TileSet || index >= layer.TileSet->Tiles.size())
        return TileSpecial::None;
    return layer.TileSet->Tiles[index].Special;
}

// Streaming drops trailing zeros, so 54.5 is logged as 54.5, where std::to_string would print
// 54.500000.
std::string FormatNumber(float value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// A texture the handler has no picture for counts as missing, and so does an empty name.
Texture LoadHullTexture(TextureHandler& handler, mapped_const_string_ref name)
{
    if (name.empty())
        return Texture{};
    return handler.GetTexture(name.c_str());
}

bool LoadHullTextures(const HullDefinition& hull, TextureHandler& handler, HullTextures& textures)
{
    textures.slots[kBorderEnd] = LoadHullTexture(handler, hull.BorderEndTexture);
    // The end texture only sets a flag, while any of the textures below that is missing stops the
    // whole hull.
    textures.hasEnd = textures.slots[kBorderEnd].physical != nullptr;
    const std::pair<Slot, mapped_const_string_ref> required[] = {
        {kBorder, hull.BorderTexture},
        {kCornerIn, hull.CornerInTexture},
        {kCornerOut, hull.CornerOutTexture},
        {kDiagonalSwNe, hull.Diagonal_SW_NE_Texture},
        {kDiagonalSeNw, hull.Diagonal_SE_NW_Texture},
    };
    for (const auto& [slot, name] : required) {
        textures.slots[slot] = LoadHullTexture(handler, name);
        if (!textures.slots[slot].physical)
            return false;
    }
    // Tiles advance by their width less the overlap: a narrower texture never covers a strip.
    if (textures.Width(kBorder) <= kTileOverlap) {
        LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
                std::string("Hulls: ") + FindCatalogueEntry("HullDefinition").file + " hull '" + hull.Name.c_str() +
                    "': BorderTexture '" + hull.BorderTexture.c_str() + "' is " +
                    FormatNumber(textures.Width(kBorder)) + " wide, not more than " +
                    std::to_string(static_cast<int>(kTileOverlap)) + "; no hull is built");
        return false;
    }
    return true;
}

} // namespace

fpVector2 HullCellFractions::At(std::int32_t x, std::int32_t y) const
{
    // Off the grid both axes snap to 0 or 1 and no cell is read: on a grid 10 by 10, At(-1, 3)
    // gives (0, 1).
    if (x < 0 || y < 0 || x >= width || y >= height)
        return {x < 0 ? 0.0f : 1.0f, y < 0 ? 0.0f : 1.0f};
    return cells[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
}

OutlineGrid HullGenerator::BuildGrid(const TileMapLayer& layer, HullCellFractions& fractions)
{
    const std::int32_t width = layer.Width;
    const std::int32_t height = layer.Height;
    std::int32_t minX = std::numeric_limits<std::int32_t>::max(), minY = minX;
    std::int32_t maxX = std::numeric_limits<std::int32_t>::min(), maxY = maxX;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            if (layer.GetCell(x, y) & cell::kOutside)
                continue;
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
    }
    // With no inside cell the limits still hold their starting extremes, and subtracting those
    // would overflow.
    if (minX > maxX)
        minX = minY = maxX = maxY = 0;

    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    fractions.width = width;
    fractions.height = height;
    fractions.cells.assign(count, fpVector2());
    OutlineGrid grid;
    grid.width = width;
    grid.height = height;
    grid.cellWidth = kTileWidthUnits;
    grid.cellHeight = kTileHeightUnits;
    grid.outsideValue = 0;
    grid.cells.assign(count, 0);
    // Unseen open space: an exterior cell the player has not revealed.
    const auto open = [&layer](std::int32_t x, std::int32_t y) {
        // An exterior cell that has been revealed is not open, so it can help to enclose a
        // neighbour.
        return (layer.GetCell(x, y) & (cell::kOutside | cell::kRevealed)) == cell::kOutside;
    };
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const std::size_t at = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width;
            fractions.cells[at] = {CellFraction(x - minX, maxX - minX), CellFraction(y - minY, maxY - minY)};
            const std::uint32_t word = layer.GetCell(x, y);
            // The edge tests come first so that the neighbour lookups stay on the grid. An
            // enclosed cell becomes 1 whatever it is itself, even a hole or an exterior cell, so a
            // single gap closed on four sides does not get an outline of its own.
            const bool enclosed = x > 0 && y > 0 && x + 1 < width && y + 1 < height && !open(x - 1, y) &&
                                  !open(x + 1, y) && !open(x, y - 1) && !open(x, y + 1);
            if (enclosed)
                grid.cells[at] = 1;
            else if (SpecialOf(layer, word) == TileSpecial::Hole)
                grid.cells[at] = 2;
            else
                grid.cells[at] = (word & cell::kOutside) ? 0 : 1;
        }
    }
    return grid;
}

bool HullGenerator::BuildShape(const TileMap& tileMap, HullVisual& visual, TextureHandler& textures,
                               std::vector<Polyline>& regions, HullCellFractions& fractions)
{
    // Cleared before the first return, so a failed build leaves no quads or decals from an earlier
    // one.
    visual.backDecals.clear();
    visual.frontDecals.clear();
    visual.quads.clear();
    regions.clear();
    if (tileMap.Hull == nullptr || !tileMap.HasActiveLayer())
        return false;

    const OutlineGrid grid = BuildGrid(tileMap.GetActiveLayer(), fractions);
    std::vector<std::vector<fpVector2>> outlines;
    TraceGridOutlines(outlines, grid);
    if (outlines.empty())
        return false;
    std::vector<Region> shapes(outlines.size());
    for (std::size_t i = 0; i < outlines.size(); ++i) {
        Region& region = shapes[i];
        region.line.points = std::move(outlines[i]);
        // Holes are traced the other way round; every region keeps its area on the right.
        if (PolygonSignedArea(region.line.points) < 0.0f)
            std::reverse(region.line.points.begin(), region.line.points.end());
        // Has to follow the reversal, because the side the normals point to depends on the walking
        // direction.
        region.line.UpdateMetrics();
    }

    HullTextures loaded;
    if (!LoadHullTextures(*tileMap.Hull, textures, loaded))
        return false;

    // The larger side is used because the piece lies along both segments of the corner, whichever
    // way it is mirrored.
    const float cornerInReach = std::max(loaded.Width(kCornerIn), loaded.Height(kCornerIn));
    const float outerOffset = loaded.Height(kBorder) - kOuterLineInset;
    for (Region& region : shapes) {
        region.marks.assign(region.line.points.size(), CornerMark::None);
        // Both quad passes need the traced segments at full length, so they run before points are
        // inserted; the insets in turn need the marks these passes set.
        BorderPass(region, loaded, visual.quads);
        CornerPass(region, loaded, visual.quads);
        InsetInnerCorners(region, cornerInReach);
        InsetDiagonalSteps(region, loaded.Height(kDiagonalSwNe));
        // OuterLine reads one normal per segment, including the segments the new points have
        // split. The update after it is for the replaced points.
        region.line.UpdateMetrics();
        region.line.points = OuterLine(region, outerOffset);
        region.line.UpdateMetrics();
        regions.push_back(std::move(region.line));
    }
    return true;
}

bool HullGenerator::Generate(TileMap& tileMap, HullVisual& visual, TextureHandler& textures, Random& random)
{
    std::vector<Polyline> regions;
    HullCellFractions fractions;
    // A failed shape returns before the random state is touched. Once the shape stands, the result
    // is true however many decals find a place.
    if (!BuildShape(tileMap, visual, textures, regions, fractions))
        return false;
    PlaceHullDecals(tileMap, regions, visual, textures, fractions, random);
    return true;
}

} // namespace qrn
