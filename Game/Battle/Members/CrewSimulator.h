#pragma once
// The crew roster on the battle side. For now a unit joins the crew on the map: the player's
// faction, alerted, and its id in the World's crew list; stations and recruiting arrive later.
#include <string>

namespace qrn {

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

private:
    [[maybe_unused]] Simulator* simulator_;
    World* world_;
};

} // namespace qrn
