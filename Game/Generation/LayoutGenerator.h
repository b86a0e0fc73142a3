#pragma once
// Places the rooms of a randomly built ship on a grid of blocks, portal to portal: a start room, the
// player ship's footprint, a main route with instance rooms, connectors, annexes, side connections
// and fillers. Every random number comes from the generator it is given, in a fixed order.
#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Definitions/Mission/LevelGenerationSettings.h"
#include "Game/Generation/PlacedRoom.h"
#include "Game/World/RoomInfo.h"

namespace qrn {

class Random;

class LayoutGenerator
{
public:
    static constexpr std::int32_t kEmpty = -1;
    static constexpr std::int32_t kReserved = PlacedRoom::kPlayerShipIndex;
    // A route, connector or annex loop gives up after this many failed attempts.
    static constexpr std::int32_t kMaxFailures = 10;

    LayoutGenerator(const LevelGenerationSettings& settings, Random& random);

    // Fills rooms with the placed rooms in placement order; throws when the start room does not fit.
    void Generate(std::vector<PlacedRoom>& rooms);

    const CellRect& Inner() const { return inner_; }
    const CellRect& Outer() const { return outer_; }
    // The grid cell: kEmpty, kReserved or a room index; kEmpty outside the grid.
    std::int32_t CellAt(std::int32_t x, std::int32_t y) const;

private:
    bool MakeCandidate(mapped_const_string_ref name, RoomType type, PlacedRoom& candidate);
    bool Fits(const RoomTemplate& templ, std::int32_t x, std::int32_t y, const CellRect& rect) const;
    void MarkRoom(std::int32_t value, const RoomTemplate& templ, std::int32_t x, std::int32_t y);
    void MarkReserved(const CellRect& rect);
    void CollectPlacements(const PlacedRoom& candidate, std::int32_t minNeighbours, bool useInner, std::size_t limit,
                           std::vector<RoomPlacement>& out) const;
    bool Attach(PlacedRoom& candidate, std::int32_t minNeighbours, bool useInner);
    void Commit(PlacedRoom& candidate, const RoomPlacement& placement);
    bool PlaceStart(PlacedRoom& candidate);
    bool PlaceRouteRoom(mapped_const_string_ref name);
    bool PlaceInstance(const InstanceRoom& entry, std::int32_t maxParents, std::int32_t maxScore, bool ignoreDepth);
    float ScoreInstance(const InstanceRoom& entry, const PlacedRoom& candidate, const RoomPlacement& placement) const;
    bool PlaceConnector(mapped_const_string_ref name);
    std::int32_t CountNeighbours(const PlacedRoom& candidate, std::int32_t x, std::int32_t y) const;
    bool PlaceAnnex(mapped_const_string_ref name);
    void AddSideConnections(std::size_t roomIndex, float chance);
    bool PlaceFiller(std::int32_t x, std::int32_t y);

    bool Inside(std::int32_t x, std::int32_t y) const;
    bool IsRoomCell(std::int32_t x, std::int32_t y) const;
    // The room across the portal's edge from a room at (x, y); null when there is none.
    PlacedRoom* RoomAcross(const RoomTemplatePortal& portal, std::int32_t x, std::int32_t y);
    const PlacedRoom* RoomAcross(const RoomTemplatePortal& portal, std::int32_t x, std::int32_t y) const;

    const LevelGenerationSettings& settings_;
    Random& random_;
    CellRect inner_;
    CellRect outer_;
    std::vector<std::int32_t> grid_;
    std::vector<PlacedRoom>* rooms_ = nullptr;
};

} // namespace qrn
