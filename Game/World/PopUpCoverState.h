#pragma once
// What a pop-up cover keeps in its `GameObject::objectState`; every other object stays at 0, which
// reads as raised, so shots meet it as before.
#include <cstdint>

namespace qrn {

enum class PopUpCoverState : std::int32_t
{
    // Up while a unit stands beside it.
    Raised = 0,
    // Down while a unit walks towards a tile beside it.
    Approached = 1,
    // Down with nobody beside it.
    Alone = 2,
    // Down under a unit that stands on it or walks to it.
    Occupied = 3,
};

} // namespace qrn
