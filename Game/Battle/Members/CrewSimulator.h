#pragma once
// The crew roster on the battle side: a unit joins the crew on the map (the player's faction,
// alerted, its id in the World's crew list) and is sent to its station aboard the player's ship.
#include <optional>
#include <string>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class Actor;
class Simulator;
class World;

class CrewSimulator
{
public:
    CrewSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    CrewSimulator(const CrewSimulator&) = delete;
    CrewSimulator& operator=(const CrewSimulator&) = delete;

    void Update() {}
    // The first unit of the World's actor list with that definition name joins the crew; nothing
    // when the map has none.
    void AddCrewMember(const std::string& name, bool skipUnseen, bool force);
    void Recruit(const std::string& name);
    // Any id of the World's crew list names a unit that is not being destroyed.
    bool HasLiveCrew() const;

    // The tile of the first player-ship start whose crew name is the station; unless placing, a
    // start another unit stands on is passed over. None without a player ship or such a start.
    std::optional<iVector2> FindStationTile(const std::string& station, const Actor& unit, bool placing) const;
    // The station of the named persona when it has one, else the tile of the level's player start.
    iVector2 FindCrewPosition(const std::string& name, const Actor& unit, bool placing) const;
    // A forced walk to the unit's station, taken or not.
    void SendToStation(Actor& unit);

private:
    Simulator* simulator_;
    World* world_;
};

} // namespace qrn
