#pragma once
// The battle member that keeps the ships' zones: the tiles around a zone object that the crew
// must reach, for zone objectives and evacuation points. It shows a banner when the whole crew
// stands in an objective zone and, at the end of the player's turn, reports reached zones.
#include <cstdint>
#include <string>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/World/Entity.h"
#include "Game/World/TileMapZone.h"

namespace qrn {

class GameObject;
class Simulator;
class World;

// The reachable-tile searches a zone tries in turn, narrow to wide: cost limit (tiles) and link mask.
struct ZoneSearch
{
    float costLimit;
    std::int32_t linkMask;
};
inline constexpr ZoneSearch kZoneSearches[] = {{3.0f, 231}, {3.0f, 199}, {4.0f, 198}, {5.0f, 132}};
// Physics categories that make a zone tile taken.
inline constexpr std::uint32_t kZoneTileBlockMask = 192;
// The free tiles a zone wants without a running encounter.
inline constexpr std::int32_t kDefaultZoneCharacterLimit = 4;
// The banner shown when the whole crew stands in an objective zone.
inline constexpr const char* kZoneBanner = "banner_zone";

class MarkerSimulator
{
public:
    MarkerSimulator(Simulator& simulator, World& world);
    MarkerSimulator(const MarkerSimulator&) = delete;
    MarkerSimulator& operator=(const MarkerSimulator&) = delete;

    // Banners, then the zone check the end of the player's turn asked for.
    void Update();
    // Appends a zone around the object to its ship's zone list; nothing when the ship is gone.
    void CreateZone(ZoneType type, const std::string& name, const GameObject& zoneObject);
    // Removes the first zone owned by the object.
    void RemoveZone(Entity::ID zoneObject);
    // The "objective_zone" object of that name on any ship; null when none.
    GameObject* FindZoneObject(const std::string& name) const;
    // The owner of the first evacuation zone holding the tile; 0 when none.
    std::int32_t FindZoneAtTile(const iVector2& tile) const;
    bool HasZone(Entity::ID zoneObject) const;
    // True without crew; false while a live crew member walks or stands outside the zone.
    bool IsCrewInZone(const TileMapZone& zone) const;

private:
    // The free tiles (nothing of the block mask on them) among the zone's tiles.
    std::int32_t CountFreeTiles(const TileMapZone& zone) const;

    Simulator* simulator_;
    World* world_;
};

} // namespace qrn
