/*
 * Keeps the addresses of a simulator and a world without owning them, so forward declarations are
 * enough here; copying and assignment are ruled out.
 */
#pragma once
// Recruiting availability questions; never stepped.
namespace qrn {

class Simulator;
class World;

class AvailabilitySimulator
{
public:
    AvailabilitySimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    AvailabilitySimulator(const AvailabilitySimulator&) = delete;
    AvailabilitySimulator& operator=(const AvailabilitySimulator&) = delete;

private:
    [[maybe_unused]] Simulator* simulator_;
    [[maybe_unused]] World* world_;
};

} // namespace qrn
