#pragma once
// Whether a character can be recruited now; the battle member keeps no state of its own.
namespace qrn {

class Actor;
class Simulator;
class World;
struct ExperienceState;

class AvailabilitySimulator
{
public:
    AvailabilitySimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    AvailabilitySimulator(const AvailabilitySimulator&) = delete;
    AvailabilitySimulator& operator=(const AvailabilitySimulator&) = delete;

    // The persona is recruitable, not in the crew roster yet, and its recruit quest (if any) is
    // completed. False without a persona or a campaign.
    bool IsDefinitionAvailable(const ExperienceState& record) const;
    // The unit has a crew record and that record is available.
    bool IsAvailableForActor(const Actor& unit) const;

private:
    [[maybe_unused]] Simulator* simulator_;
    World* world_;
};

} // namespace qrn
