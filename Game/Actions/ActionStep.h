#pragma once
// The record handed to every operation of a unit's action: who runs it, and the three answers the
// action gives back. Built on the stack for each call, all answers clear.
#include <cstdint>

namespace qrn {

class Actor;
class Simulator;
class World;

struct ActionStep
{
    Simulator* simulator = nullptr;
    World* world = nullptr;
    Actor* unit = nullptr;
    // The action gives up: it is deselected.
    bool cancel = false;
    // The action has finished its current phase (confirmed, or performed).
    bool done = false;
    // After performing, the action stays selected for another use.
    bool staySelected = false;
};

// What an action's availability test sees of the battle: the unit and its surroundings.
struct ActionContext
{
    Simulator* simulator = nullptr;
    World* world = nullptr;
    Actor* unit = nullptr;
};

} // namespace qrn
