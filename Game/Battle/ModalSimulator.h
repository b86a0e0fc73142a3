#pragma once
// The modal question a conversation may end with: a popup built from a modal definition, whose
// answer (checked against the reply's requirements) goes to the caller. Never stepped.
#include <cstdint>
#include <functional>
#include <string>

#include "Framework/Code/Common/Core/Event.h"

namespace qrn {

class ModalDefinition;
class Simulator;
class World;

class ModalSimulator
{
public:
    // The buttons of a question whose data names fewer than two replies.
    static constexpr const char* kDefaultYes = "yes";
    static constexpr const char* kDefaultNo = "no";

    ModalSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    ModalSimulator(const ModalSimulator&) = delete;
    ModalSimulator& operator=(const ModalSimulator&) = delete;

    // The definition must exist. Nothing shows without a popup queue.
    void Show(const std::string& modal, std::function<void(std::int32_t)> answer);
    // An answer whose "Money" requirement the campaign cannot pay becomes -1; the effects of the
    // answer it then is ("Money" added, "Loot" granted) apply before the caller hears it.
    void OnAnswer(std::int32_t answer);
    // The modal waiting for its answer; empty when none.
    const std::string& GetOpenModal() const { return open_; }

private:
    void ApplyEffects(const ModalDefinition& definition, std::int32_t answer);

    Simulator* simulator_; // not owned
    World* world_;         // not owned
    EventConnection connection_;
    std::function<void(std::int32_t)> answer_;
    std::string open_;
};

} // namespace qrn
