#pragma once
// A room of a generated layout: its template, where it lies on the block grid, what it hangs on and
// which of its portals are joined.
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "Game/Definitions/Battle/RoomTemplate.h"

namespace qrn {

// Kept in the rooms built from the layout.
enum class RoomType : std::int32_t
{
    MainRoute = 0,
    Connector = 1,
    Annex = 2,
    Instance = 3,
    Filler = 4,
    PlayerShip = 5,
};

struct PlacedRoom
{
    // The index of the player ship's footprint, which is never in the room list; on the grid it reads
    // as a reserved block.
    static constexpr std::int32_t kPlayerShipIndex = std::numeric_limits<std::int32_t>::max();

    std::int32_t index = 0;
    std::int32_t parent = -1;
    std::int32_t depth = 0;
    const RoomTemplate* templ = nullptr;
    RoomType type = RoomType::MainRoute;
    std::vector<const RoomTemplatePortal*> portalOrder;
    std::set<PortalMask> connected;
    PortalMask usedMask = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;

    void MarkPortalUsed(PortalMask id)
    {
        usedMask |= id;
        connected.insert(id);
    }
    bool IsFree(const RoomTemplatePortal& portal) const { return (portal.Mask & usedMask) == 0; }
};

// A candidate position of a room: its origin block and the two portals that meet there.
struct RoomPlacement
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    PortalMask childPortal = 0;
    PortalMask parentPortal = 0;
    std::int32_t parentIndex = -1;
};

} // namespace qrn
