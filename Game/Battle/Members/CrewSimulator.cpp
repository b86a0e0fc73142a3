/*
 * Brings actors that are already in the world into the crew and finds the tiles where they belong
 * on the player's ship. An actor is matched by the name of its definition, and the same name leads
 * through the persona to a station and from there to a player start of the ship. Crew membership
 * itself is kept in the world's list of ids.
 */
#include "Game/Battle/Members/CrewSimulator.h"

#include <algorithm>

#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/World/Actor.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

void CrewSimulator::AddCrewMember(const std::string& name, bool, bool)
{
    // Only the first actor with a matching definition name is taken, and nothing is spawned:
    // without a match the call has no effect. The two flags are ignored.
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (unit->GetActorDefinition().Name != name.c_str())
            continue;
        unit->faction = mapped_const_string_ref::Intern(world_->playerFactionName.c_str());
        unit->alerted = true;
        const std::int32_t crewId = static_cast<std::int32_t>(unit->id.value);
        // Adding the same member twice refreshes faction and alert state but must not list the id
        // twice, since other code walks this list member by member.
        if (std::find(world_->crewIds.begin(), world_->crewIds.end(), crewId) == world_->crewIds.end())
            world_->crewIds.push_back(crewId);
        return;
    }
}

void CrewSimulator::Recruit(const std::string& name)
{
    AddCrewMember(name, false, false);
}

std::optional<iVector2> CrewSimulator::FindStationTile(const std::string& station, const Actor& unit,
                                                       bool placing) const
{
    Entity* found = world_->registry.Find(world_->playerShipId);
    if (found == nullptr || found->type != EntityType::TileMap)
        return std::nullopt;
    const TileMap& ship = static_cast<const TileMap&>(*found);
    for (const PlayerStart& start : ship.PlayerStarts) {
        if (start.CrewName != station)
            continue;
        // When placing, the first start of the station is taken whoever stands there. Otherwise
        // occupied starts are passed over: with two starts and an actor on the first, the second
        // is returned.
        if (!placing) {
            const GameObject* there = simulator_->GetTacticsController().GetActorAtTile(start.Tile, &unit, false);
            if (there != nullptr)
                continue;
        }
        return start.Tile;
    }
    return std::nullopt;
}

iVector2 CrewSimulator::FindCrewPosition(const std::string& name, const Actor& unit, bool placing) const
{
    if (const PersonaDefinition* persona = TableOf<PersonaDefinition>().Find(name);
        persona != nullptr && !persona->Station.empty()) {
        if (std::optional<iVector2> tile = FindStationTile(persona->Station.str(), unit, placing))
            return *tile;
    }
    // Reached without a persona, without a station or when no start is available, so the caller
    // gets a tile in each case.
    return TileOfPoint(simulator_->GetPlayerStartPosition(), unit.pivot);
}

void CrewSimulator::SendToStation(Actor& unit)
{
    // Asks in placing mode, so the walk goes to the station's first tile even if someone is
    // standing on it.
    const iVector2 tile = FindCrewPosition(unit.GetActorDefinition().Name.str(), unit, true);
    simulator_->GetTacticsController().OrderWalkTo(unit, tile, true);
}

bool CrewSimulator::HasLiveCrew() const
{
    // Ids that no longer lead to an actor do not count, and an empty crew list gives false.
    return std::any_of(world_->crewIds.begin(), world_->crewIds.end(), [this](std::int32_t id) {
        const Actor* unit = world_->registry.GetActor(Entity::ID(static_cast<std::uint32_t>(id)));
        return unit != nullptr && unit->destroyState == 0;
    });
}

} // namespace qrn
