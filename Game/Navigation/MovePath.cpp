/*
 * Edits a path at its back end and keeps its cost in line with its links. PopStep adds the total
 * up afresh, while AppendLink only adds the new link's share. Prices depend on the path's
 * blockedKinds, so changing those later calls for UpdateCost.
 */
#include "Game/Navigation/MovePath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Game/Navigation/LinkKind.h"

namespace qrn {

namespace {

// Rows a ladder link may climb per cost step, and the most a ladder link costs.
constexpr std::int32_t kLadderRowsPerCost = 5;
constexpr std::int32_t kLadderMaxCost = 3;

} // namespace

void MovePath::Clear()
{
    SetRequest({});
    animationLock = 0;
    links.clear();
    points.clear();
    cost = 0.0f;
}

void MovePath::PopStep()
{
    if (!links.empty())
        links.pop_back();
    if (!points.empty())
        points.pop_back();
    Path::UpdateCost(*this);
}

bool MovePath::HasDropLink() const
{
    return std::any_of(links.begin(), links.end(), [](const LinkHandle& handle) {
        const Link* link = handle.Get();
        return link != nullptr && link->type == TypeNumber(LinkType::Drop);
    });
}

namespace Path {

iVector2 GetLinkDirection(const Link& link)
{
    return {std::clamp(link.to->tileX - link.from->tileX, -1, 1), std::clamp(link.to->tileY - link.from->tileY, -1, 1)};
}

float GetLinkCost(const Link& link, const PathRequest& path)
{
    if (link.type == TypeNumber(LinkType::Ladder)) {
        // One to five rows cost 1, six to ten cost 2, eleven or more cost 3.
        const std::int32_t rows = std::abs(link.from->tileY - link.to->tileY);
        return static_cast<float>(std::clamp((rows - 1) / kLadderRowsPerCost + 1, 1, kLadderMaxCost));
    }
    // With air links blocked, every link but a ladder costs a flat 1.
    if ((path.blockedKinds & KindBits(LinkKind::Air)) != 0)
        return 1.0f;
    const float dx = static_cast<float>(link.to->tileX - link.from->tileX);
    // Height counts half: 3 columns and 8 rows give sqrt(9 + 16) = 5.
    const float dy = static_cast<float>(link.to->tileY - link.from->tileY) * 0.5f;
    return std::sqrt(dx * dx + dy * dy);
}

void UpdateCost(MovePath& path)
{
    float cost = 0.0f;
    for (const LinkHandle& handle : path.links) {
        // A handle that no longer resolves adds nothing.
        if (const Link* link = handle.Get())
            cost += GetLinkCost(*link, path);
    }
    path.cost = cost;
}

void AppendLink(MovePath& path, const LinkHandle& handle)
{
    // The handle must resolve; it is not checked here.
    const Link& link = *handle.Get();
    path.links.push_back(handle);
    path.points.push_back({link.to, 0, 0});
    path.cost += GetLinkCost(link, path);
}

void AppendLink(MovePath& path, const Link& link)
{
    AppendLink(path, Graph::GetLinkHandle(link));
}

} // namespace Path

} // namespace qrn
