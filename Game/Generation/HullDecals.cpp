/*
 * Decorates the outer walls of a ship with decals, highest priority first. Each wall segment with
 * enough free room in front becomes a spot; for every priority the ship's own decals are tried on
 * each spot, one of those that fit is drawn by weight, and the spot is replaced by the pieces left
 * beside it. Those pieces stay in the shared list, so the same and lower priorities can fill them.
 * Placed decals collect in the visual's back and front lists, which are also searched for
 * collisions. The order of spots, definitions and random draws decides the result, so changing any
 * of them changes the hull for a given random state.
 */
#include "Game/Generation/HullDecals.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <unordered_map>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Game/Generation/HullGenerator.h"
#include "Game/World/Entity.h"
#include "Game/World/TileMap.h"

namespace qrn {

namespace {

// A segment with less free room than this in front of it takes no decal.
constexpr float kMinClearance = 120.0f;
// Stands in for an endless ray when ClearanceFrom looks for a wall ahead.
constexpr float kRayLength = 1000000.0f;
// Moves the clearance probes off the wall and inwards from the segment's ends, so that they do not
// start on the line they are tested against.
constexpr float kNudge = 0.01f;
// Clearance when nothing lies ahead. As the greatest float it passes every minimum and loses to
// any real distance in std::min.
constexpr float kNoCrossing = std::numeric_limits<float>::max();
// A piece left over beside a decal must be longer than this to take another.
constexpr float kMinPieceLength = 60.0f;
// How far the dot product of two unit directions may be from 1 while they still count as the same.
constexpr float kSameDirectionTolerance = 0.00001f;
// The exit: how far from the exit cell's side the wall stays bare.
constexpr float kExitHalfWidth = 120.0f;
constexpr float kExitHalfHeight = 720.0f;
constexpr float kExitAxisTolerance = 0.01f;
constexpr float kExitRaise = 90.0f;

// Handing out the pointer itself lets Get fill it and ResetForTests empty it.
std::unique_ptr<HullDecalTable>& SharedTable()
{
    static std::unique_ptr<HullDecalTable> table;
    return table;
}

// Free room in front of a point on the line: the distance along the outward normal to the line, or
// to the nearest point of the line when the point lies inside it.
float ClearanceFrom(const Polyline& line, const fpVector2& from, const fpVector2& outward)
{
    // A probe from FindDecalSpots starts about 0.014 units from a segment's end, so when it falls
    // inside the line this distance is at most that, and the spot is dropped for want of
    // clearance.
    if (line.Contains(from))
        return (line.ClosestPoint(from) - from).Length();
    fpVector2 hit;
    if (!line.IntersectSegment(from, from + outward * kRayLength, hit))
        return kNoCrossing;
    return (hit - from).Length();
}

HullDirection DirectionOf(const fpVector2& outward)
{
    // Octants from +x, turning towards +y (downwards on screen).
    static const HullDirection kOctants[8] = {HullDirection::E, HullDirection::SE, HullDirection::S, HullDirection::SW,
                                              HullDirection::W, HullDirection::NW, HullDirection::N, HullDirection::NE};
    // The remainder folds the last half octant back to E: 350 degrees / 45 = 7.8 rounds to 8 and
    // becomes 0. Straight up, (0, -1), is 270 degrees, index 6, N. The angle must not be negative
    // here, or the index would fall before the table.
    const float degrees = WrapAngle(std::atan2(outward.y, outward.x)) * (180.0f / kPi);
    return kOctants[static_cast<std::int32_t>(std::lround(degrees / 45.0f)) % 8];
}

float DistanceToRect(const fpVector2& p, const fpRect& r)
{
    // On each axis at most one difference is positive, and only when the point lies beyond that
    // side, so a point inside or on the edge has distance 0.
    const float dx = std::max({r.x - p.x, 0.0f, p.x - r.Right()});
    const float dy = std::max({r.y - p.y, 0.0f, p.y - r.Bottom()});
    return std::sqrt(dx * dx + dy * dy);
}

// The environment of the room nearest to the point, passing over "default" rooms.
std::string EnvironmentAt(const TileMap& tileMap, const fpVector2& p)
{
    if (tileMap.Rooms.empty())
        return std::string();
    const RoomInfo* best = nullptr;
    float bestDistance = 0.0f;
    for (const RoomInfo& room : tileMap.Rooms) {
        if (room.Environment == "default")
            continue;
        const fpRect rect(static_cast<float>(room.Cells.x) * kTileWidthUnits,
                          static_cast<float>(room.Cells.y) * kTileHeightUnits,
                          static_cast<float>(room.Cells.width) * kTileWidthUnits,
                          static_cast<float>(room.Cells.height) * kTileHeightUnits);
        const float distance = DistanceToRect(p, rect);
        // The strict comparison keeps the earlier room on a tie, for example when the point lies
        // inside two rooms and both distances are 0.
        if (best == nullptr || distance < bestDistance) {
            best = &room;
            bestDistance = distance;
        }
    }
    // When all rooms are "default" none is picked, and the first room's environment, again
    // "default", is returned.
    return best != nullptr ? best->Environment : tileMap.Rooms.front().Environment;
}

// The wall beside the exit cell, on the side the exit faces, stays bare.
class ExitArea
{
public:
    explicit ExitArea(const TileMap& tileMap)
    {
        const iVector2 exit = tileMap.ExitTile;
        const std::int32_t width = tileMap.HasActiveLayer() ? tileMap.GetActiveLayer().Width : 0;
        // The exit faces the nearer side of the layer: with a width of 100 an exit at x 60 faces
        // right, since 100 < 120, while one at x 50 faces left.
        side_ = width < 2 * exit.x ? 1.0f : -1.0f;
        // The centre lies on the edge of the exit cell that faces outwards, 90 units above the
        // cell's top.
        centre_ = {static_cast<float>(exit.x) * kTileWidthUnits + kTileWidthUnits / 2.0f +
                       kTileWidthUnits / 2.0f * side_,
                   static_cast<float>(exit.y) * kTileHeightUnits - kExitRaise};
    }

    // Only walls whose normal points straight to the exit's side count, so roofs, floors and
    // slopes are not covered. The spot's middle is what is tested, so pieces left by SplitSpot are
    // judged afresh by their own middles.
    bool Covers(const DecalSpot& spot) const
    {
        const fpVector2 middle = (spot.start + spot.end) * 0.5f;
        return std::fabs(spot.normal.x - side_) <= kExitAxisTolerance &&
               std::fabs(spot.normal.y) <= kExitAxisTolerance && std::fabs(middle.x - centre_.x) <= kExitHalfWidth &&
               std::fabs(middle.y - centre_.y) <= kExitHalfHeight;
    }

private:
    float side_ = 1.0f;
    fpVector2 centre_;
};

// Compares addresses, not contents, so both lists must point at the same definition objects.
bool Contains(const std::vector<const HullDecalDefinition*>& list, const HullDecalDefinition* definition)
{
    return std::find(list.begin(), list.end(), definition) != list.end();
}

// Rectangles that merely touch do not overlap, so decals may sit edge to edge: 0 to 10 and 10 to
// 20 are fine.
bool Overlaps(const fpRect& a, const fpRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool CollidesWithPlaced(const fpRect& bounds, const std::vector<HullDecal>& placed)
{
    // A placed decal that ignores collisions blocks nobody. BuildCandidate skips this search for a
    // candidate that ignores them, so the flag works both ways.
    return std::any_of(placed.begin(), placed.end(), [&bounds](const HullDecal& decal) {
        return !decal.definition->IgnoreCollision && Overlaps(bounds, decal.collisionBounds);
    });
}

// Bounds of the local rectangle low-high placed by translation, rotation and uniform scale.
fpRect PlacedBounds(const fpVector2& low, const fpVector2& high, const fpVector2& position, float rotation, float scale)
{
    Polyline placement;
    placement.position = position;
    placement.scale = {scale, scale};
    placement.angle = rotation;
    // Rotation can make any corner the outermost, so all four are placed. The result is an upright
    // box and larger than a slanted decal: a square of 100 turned by 45 degrees gives about 141 a
    // side.
    const fpVector2 corners[4] = {placement.ToWorld({high.x, low.y}), placement.ToWorld(low), placement.ToWorld(high),
                                  placement.ToWorld({low.x, high.y})};
    return BoundsOfCorners(corners);
}

// What BuildCandidate needs to judge one definition on one spot. It holds references, so the list
// of spots must not change while a context is in use.
struct PlacementContext
{
    const DecalSpot& spot;
    // Where the cell at the spot's middle lies within the hull, tested against the definition's
    // horizontal and vertical ranges.
    fpVector2 fractions;
    std::int32_t placed = 0; // of the definition so far
    TextureHandler& textures;
    Random& random;
    const HullVisual& visual;
};

// The definition's decal on the spot, or false when it does not fit there. Draws from the random
// state in the fixed order: scale, rotation, position.
bool BuildCandidate(const HullDecalDefinition& d, const PlacementContext& context, DecalCandidate& out)
{
    // The tests up to the first size check come before any random draw, so a definition refused
    // there leaves the random state untouched. Moving a draw above them would change all later
    // results.
    const DecalSpot& spot = context.spot;
    const fpVector2 fractions = context.fractions;
    if (fractions.x < d.HorizontalRangeMin || fractions.x > d.HorizontalRangeMax || fractions.y < d.VerticalRangeMin ||
        fractions.y > d.VerticalRangeMax)
        return false;
    if (!d.Environment.empty() && spot.environment != d.Environment.c_str())
        return false;
    // A MaxAllowed of 0 or less sets no limit.
    if (d.MaxAllowed > 0 && context.placed >= d.MaxAllowed)
        return false;
    // Hugging refers to an end of the whole wall. Leftover pieces have a generation of 2 or more
    // and may end at another decal, so such definitions take only uncut segments.
    if (d.HugDirection != HullDirection::None && spot.generation != 1)
        return false;
    const Texture texture = d.Texture.empty() ? Texture{} : context.textures.GetTexture(d.Texture.c_str());
    if (!texture.physical)
        return false;
    const float w = texture.rect.width;
    const float h = texture.rect.height;

    const float length = (spot.end - spot.start).Length();
    const float clearance = spot.clearance;
    // The texture's width points away from the wall and its height runs along it, so collision x
    // goes with h and is held against the length, and collision y goes with w and is held against
    // the clearance. Bounds from 0.25 to 0.75 on a height of 200 take 100 units of wall at scale
    // 1.
    const float bx = (d.CollisionBoundsMax.x - d.CollisionBoundsMin.x) * h;
    const float by = w * (d.CollisionBoundsMax.y - d.CollisionBoundsMin.y);
    // An empty collision side would make every scale divide by zero.
    if (bx == 0.0f || by == 0.0f)
        return false;
    // If even the smallest scale is too long or too tall, nothing is drawn.
    if (d.ScaleMin * bx > length || d.ScaleMin * by > clearance)
        return false;
    const float f = d.FillEdge ? d.ScaleMax : context.random.NextRange(d.ScaleMin, d.ScaleMax);
    // The wanted scale is cut to what fits both ways. With bx 100, length 150, by 50, clearance 60
    // and f 2 the limits are 1.5 and 1.2, so the scale becomes 1.2.
    const float scale = std::min(std::min(bx * f, length) / bx, std::min(by * f, clearance) / by);
    // Rounding in the cut, or a ScaleMax below ScaleMin, can leave the scale under the minimum.
    if (d.ScaleMin * bx > scale * bx || d.ScaleMin * by > scale * by)
        return false;

    const float turn = context.random.NextRange(d.RotationMin, d.RotationMax) * (kPi / 180.0f);
    // A turn of 0 makes the decal point straight out from the wall.
    const float rotation = WrapAngle(std::atan2(spot.normal.y, spot.normal.x) + turn);
    const float extent = h * scale;
    const fpVector2 along = fpVector2::Direction(spot.start, spot.end);
    // The origin may slide only as far as the collision box stays within the spot. With Origin.x
    // 0.5, bounds 0 to 1, an extent of 80 and a length of 200 it runs from 40 to 160.
    const fpVector2 rangeStart = spot.start + along * ((d.Origin.x - d.CollisionBoundsMin.x) * extent);
    const fpVector2 rangeEnd = spot.end - along * ((d.CollisionBoundsMax.x - d.Origin.x) * extent);
    float t = 0.0f;
    // Hugging pins t to one end of the range and uses no draw. The bits are tested in the order N,
    // S, W, E and the first one set decides; with none of them set the position is random.
    const HullDirection hug = d.HugDirection;
    if ((hug & HullDirection::N) != HullDirection::None)
        t = along.y > 0.0f ? 1.0f : 0.0f;
    else if ((hug & HullDirection::S) != HullDirection::None)
        t = along.y > 0.0f ? 0.0f : 1.0f;
    else if ((hug & HullDirection::W) != HullDirection::None)
        t = along.x > 0.0f ? 0.0f : 1.0f;
    else if ((hug & HullDirection::E) != HullDirection::None)
        t = along.x > 0.0f ? 1.0f : 0.0f;
    else
        t = context.random.NextFloat();
    const fpVector2 position =
        rangeStart + fpVector2::Direction(rangeStart, rangeEnd) * (t * (rangeEnd - rangeStart).Length());

    HullDecal& decal = out.decal;
    decal.definition = &d;
    decal.texture = texture;
    decal.position = position;
    decal.rotation = rotation;
    decal.scaleX = decal.scaleY = scale;
    decal.color = d.Color;
    // The axes swap here as they do for the collision bounds: Origin.y scales the width and
    // Origin.x the height.
    decal.originOffset = {d.Origin.y * w, d.Origin.x * h};
    // Local coordinates start at the decal's origin, so the texture's corner lies at minus the
    // offset. Visual bounds take in the whole texture, collision bounds only the part the
    // definition names.
    const fpVector2 low = -decal.originOffset;
    decal.visualBounds = PlacedBounds(low, low + fpVector2(w, h), position, rotation, scale);
    decal.collisionBounds = PlacedBounds(low + fpVector2(d.CollisionBoundsMin.y * w, d.CollisionBoundsMin.x * h),
                                         low + fpVector2(d.CollisionBoundsMax.y * w, d.CollisionBoundsMax.x * h),
                                         position, rotation, scale);
    // Front and back decals block each other, so both lists are searched. A candidate refused here
    // has already spent its random draws.
    if (!d.IgnoreCollision && (CollidesWithPlaced(decal.collisionBounds, context.visual.backDecals) ||
                               CollidesWithPlaced(decal.collisionBounds, context.visual.frontDecals)))
        return false;
    out.extent = extent;
    out.rangeStart = rangeStart;
    out.rangeEnd = rangeEnd;
    // Each earlier use makes a decal rarer: candidates placed 0 and 3 times weigh 1 and 0.25, so
    // the first is drawn four times out of five.
    out.weight = 1.0f / static_cast<float>(context.placed + 1);
    return true;
}

// Weighted draw; when rounding leaves the running sum short of the draw, the first candidate.
const DecalCandidate& DrawCandidate(const std::vector<DecalCandidate>& candidates, Random& random)
{
    // The list must hold at least one candidate, because the fallback takes the front;
    // PlaceHullDecals checks this first.
    float total = 0.0f;
    for (const DecalCandidate& candidate : candidates)
        total += candidate.weight;
    const float r = random.NextFloat() * total;
    float sum = 0.0f;
    for (const DecalCandidate& candidate : candidates) {
        sum += candidate.weight;
        // With weights 1, 0.5 and 0.25 the total is 1.75; a draw of 0.8 gives r = 1.4, which the
        // running sum passes at the second candidate with 1.5.
        if (sum >= r)
            return candidate;
    }
    return candidates.front();
}

// Replaces the spot at index with what is left on either side of the placed decal.
void SplitSpot(std::vector<DecalSpot>& spots, std::size_t index, const DecalCandidate& placed)
{
    // Copied because the erase below destroys the original, which both pieces are made from.
    const DecalSpot spot = spots[index];
    spots.erase(spots.begin() + static_cast<std::ptrdiff_t>(index));
    const HullDecalDefinition& d = *placed.decal.definition;
    const fpVector2 along = fpVector2::Direction(spot.start, spot.end);
    const fpVector2 p = placed.decal.position;
    // The pieces end where the collision box begins. On a spot of length 400 with the origin at
    // 200, Origin.x 0.5, bounds 0.25 to 0.75 and an extent of 80, the box covers 180 to 220,
    // leaving 0 to 180 and 220 to 400.
    const fpVector2 pieces[2][2] = {
        {spot.start, p + along * ((d.CollisionBoundsMin.x - d.Origin.x) * placed.extent)},
        {p + along * ((d.CollisionBoundsMax.x - d.Origin.x) * placed.extent), spot.end},
    };
    for (const auto& piece : pieces) {
        // If the box reaches past an end of the spot, that piece runs backwards and its dot
        // product is near -1. It is dropped even when its length alone would pass.
        if ((piece[1] - piece[0]).Length() <= kMinPieceLength ||
            std::fabs(fpVector2::Direction(piece[0], piece[1]).Dot(along) - 1.0f) > kSameDirectionTolerance)
            continue;
        // Normal, direction, environment and clearance are inherited from the spot and not worked
        // out again for the piece.
        DecalSpot left = spot;
        left.start = piece[0];
        left.end = piece[1];
        left.generation = spot.generation + 1;
        // Added at the end, so the loop in PlaceHullDecals still reaches the piece within the same
        // priority.
        spots.push_back(left);
    }
}

std::int32_t Truncate(float v)
{
    return static_cast<std::int32_t>(std::trunc(v));
}

} // namespace

fpRect BoundsOfCorners(const fpVector2 (&corners)[4])
{
    // Only the points are set and the angle passed is 0, so the corners must already be in the
    // space the bounds are wanted in.
    Polyline quad;
    quad.points.assign(std::begin(corners), std::end(corners));
    return GetRotatedBounds(quad, 0.0f);
}

HullDecalTable::HullDecalTable(const DefinitionTable<HullDecalDefinition>& definitions)
{
    // The lists keep pointers into the definitions, which must therefore outlive this table. They
    // also keep the definitions' order, which fixes the order of random draws later.
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        const HullDecalDefinition& d = definitions.At(i);
        // A definition that allows several directions goes into the list of each.
        for (int bit = 0; bit < 8; ++bit) {
            if ((ToNumber(d.AllowedDirections) & (1 << bit)) != 0)
                byDirection_[bit].push_back(&d);
        }
        byPriority_[d.Priority].push_back(&d);
    }
    // The map is sorted by priority, so walking it backwards puts the greatest first.
    for (auto it = byPriority_.rbegin(); it != byPriority_.rend(); ++it)
        priorities_.push_back(it->first);
}

const HullDecalTable& HullDecalTable::Get()
{
    // Built on the first call from the definitions as they stand then; later calls return the same
    // table.
    std::unique_ptr<HullDecalTable>& table = SharedTable();
    if (!table)
        table = std::make_unique<HullDecalTable>(TableOf<HullDecalDefinition>());
    return *table;
}

// The next Get builds a new table. References obtained from an earlier Get are dead after this.
void HullDecalTable::ResetForTests()
{
    SharedTable().reset();
}

// Expects exactly one direction bit; none or a combination matches no list and gives the empty
// one.
const std::vector<const HullDecalDefinition*>& HullDecalTable::WithDirection(HullDirection bit) const
{
    // Static, so the returned reference stays valid after the call.
    static const std::vector<const HullDecalDefinition*> kNone;
    for (int i = 0; i < 8; ++i) {
        if (ToNumber(bit) == (1 << i))
            return byDirection_[i];
    }
    return kNone;
}

const std::vector<const HullDecalDefinition*>& HullDecalTable::WithPriority(std::int32_t priority) const
{
    static const std::vector<const HullDecalDefinition*> kNone;
    // Looked up with find because the method is const and an unknown priority must not add an
    // entry.
    const auto it = byPriority_.find(priority);
    return it == byPriority_.end() ? kNone : it->second;
}

std::vector<DecalSpot> FindDecalSpots(const TileMap& tileMap, const std::vector<Polyline>& regions)
{
    std::vector<DecalSpot> spots;
    for (const Polyline& line : regions) {
        // A line of n points gives n - 1 segments, so the closing side is seen only if the first
        // point is repeated at the end. Writing i + 1 on the left keeps an empty line from
        // wrapping below zero.
        for (std::size_t i = 0; i + 1 < line.points.size(); ++i) {
            const fpVector2 a = line.ToWorld(line.points[i]);
            const fpVector2 b = line.ToWorld(line.points[i + 1]);
            // The normal at i belongs to the segment from point i to i + 1, and is turned round to
            // face away from the hull.
            const fpVector2 outward = -line.normals[i];
            const fpVector2 along = fpVector2::Direction(a, b);
            // Both ends are probed and the tighter one counts: 300 at one end and 100 at the other
            // give 100, which is too little for a spot.
            const float clearance = std::min(ClearanceFrom(line, a + outward * kNudge + along * kNudge, outward),
                                             ClearanceFrom(line, b + outward * kNudge - along * kNudge, outward));
            if (clearance <= kMinClearance)
                continue;
            DecalSpot spot;
            spot.start = a;
            spot.end = b;
            spot.normal = outward;
            spot.direction = DirectionOf(outward);
            spot.environment = EnvironmentAt(tileMap, (a + b) * 0.5f);
            // Marks an uncut segment, the only kind that takes hugging decals.
            spot.generation = 1;
            spot.clearance = clearance;
            spots.push_back(std::move(spot));
        }
    }
    return spots;
}

void PlaceHullDecals(const TileMap& tileMap, const std::vector<Polyline>& regions, HullVisual& visual,
                     TextureHandler& textures, const HullCellFractions& fractions, Random& random)
{
    if (tileMap.Hull == nullptr || tileMap.Hull->Decals.empty())
        return;
    const HullDecalTable& table = HullDecalTable::Get();
    const ExitArea exit(tileMap);
    std::vector<DecalSpot> spots = FindDecalSpots(tileMap, regions);
    // Counts over the whole hull, for MaxAllowed and for the weights.
    std::unordered_map<const HullDecalDefinition*, std::int32_t> placed;
    std::vector<DecalCandidate> candidates;
    for (const std::int32_t priority : table.Priorities()) {
        std::vector<const HullDecalDefinition*> kept;
        for (const HullDecalDefinition* d : table.WithPriority(priority)) {
            // The table holds the decals of all hulls, so only those this ship lists are kept, in
            // the table's order.
            if (Contains(tileMap.Hull->Decals, d))
                kept.push_back(d);
        }
        if (kept.empty())
            continue;
        // No increment here: after a placement SplitSpot has erased the spot at i, so i already
        // names the next one. It moves on only when the spot is covered by the exit or nothing
        // fits.
        for (std::size_t i = 0; i < spots.size();) {
            const DecalSpot& spot = spots[i];
            if (exit.Covers(spot)) {
                ++i;
                continue;
            }
            const fpVector2 middle = (spot.start + spot.end) * 0.5f;
            const fpVector2 uv =
                fractions.At(Truncate(middle.x / kTileWidthUnits), Truncate(middle.y / kTileHeightUnits));
            const std::vector<const HullDecalDefinition*>& facing = table.WithDirection(spot.direction);
            candidates.clear();
            for (const HullDecalDefinition* d : kept) {
                if (!Contains(facing, d))
                    continue;
                // The index operator starts a definition at 0 the first time it is asked for.
                const PlacementContext context{spot, uv, placed[d], textures, random, visual};
                DecalCandidate candidate;
                if (BuildCandidate(*d, context, candidate))
                    candidates.push_back(std::move(candidate));
            }
            if (candidates.empty()) {
                ++i;
                continue;
            }
            const DecalCandidate& chosen = DrawCandidate(candidates, random);
            (chosen.decal.definition->SortBack ? visual.backDecals : visual.frontDecals).push_back(chosen.decal);
            ++placed[chosen.decal.definition];
            // Must come last, because it changes the list that the spot reference points into.
            SplitSpot(spots, i, chosen);
        }
    }
}

} // namespace qrn
