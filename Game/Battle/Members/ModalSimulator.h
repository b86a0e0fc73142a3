#pragma once
// The modal question popups that conversations end with; never stepped.
namespace qrn {

class Simulator;
class World;

class ModalSimulator
{
public:
    ModalSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    ModalSimulator(const ModalSimulator&) = delete;
    ModalSimulator& operator=(const ModalSimulator&) = delete;

private:
    [[maybe_unused]] Simulator* simulator_;
    [[maybe_unused]] World* world_;
};

} // namespace qrn
