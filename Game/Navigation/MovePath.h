#pragma once
// A path request and its result: a unit's planned route, a search's answer.
#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/World/Graph.h"

namespace qrn {

// What a search is asked: the fields a search copies from the request into its result.
struct PathRequest
{
    iVector2 start; // world tiles
    iVector2 goal;  // world tiles; the tree search ignores it
    float costBudget = 0.0f;
    std::uint32_t blockedKinds = 0; // links and nodes with any of these kind bits are not used
    std::int32_t jumpHeight = 0;    // the largest rise in rows a jump-up link may have

    // All fields equal: a search of this request gives the same answer.
    bool operator==(const PathRequest& other) const = default;
};

// One step of a path: the node a link leads to, and two words the unit's movement keeps there
// (a door on the way and its id); searches leave them zero.
struct PathPoint
{
    GraphNode* node = nullptr;
    std::int32_t kind = 0;
    std::int32_t value = 0;
};

struct MovePath : PathRequest
{
    std::int32_t animationLock = 0; // the unit's movement keeps it here; clearing zeroes it
    // From the goal back towards the start; points run parallel to links.
    std::vector<LinkHandle> links;
    std::vector<PathPoint> points;
    float cost = 0.0f;

    // Empties both lists and zeroes the request, the animation lock and the cost.
    void Clear();
    void SetRequest(const PathRequest& request) { static_cast<PathRequest&>(*this) = request; }
    const PathRequest& GetRequest() const { return *this; }
    bool IsEmpty() const { return links.empty(); }
    // Drops the step nearest the start (the last link and point) and recounts the cost.
    void PopStep();
    // Some link of the path is a drop.
    bool HasDropLink() const;
};

// Link costs and path building shared by the searches, the path tree and the unit's movement.
namespace Path {

// (to - from) in world tiles, each component clamped to -1..1.
iVector2 GetLinkDirection(const Link& link);
// Ladders cost 1 to 3 by their length in rows; otherwise 1 for movers that may not fly (the air
// bit blocked) and the distance in tiles, rows counting half, for those that may.
float GetLinkCost(const Link& link, const PathRequest& path);
// The sum of the link costs in list order, rounded to single precision at every addition.
void UpdateCost(MovePath& path);
// Appends the link's handle, a point for its target and its cost.
void AppendLink(MovePath& path, const Link& link);
// The same for a link known by its handle, which must resolve.
void AppendLink(MovePath& path, const LinkHandle& handle);

} // namespace Path

} // namespace qrn
