// Skipping movement: while the player holds "skip", every path is walked to its end in one frame,
// unless a door on the way would open where the player's view begins or ends.
#include <algorithm>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr const char* kSkipInput = "skip";
// A door marker this close ahead keeps every unit from skipping.
constexpr std::size_t kDoorLookAhead = 4;

} // namespace

bool LocomotionSimulator::IsSkipAllowed() const
{
    const bool tactics = !hooks_.sessionMode || hooks_.sessionMode() == 0;
    return tactics && world_->inputFreeze == 0 && hooks_.skipMovementEnabled && hooks_.skipMovementEnabled();
}

void LocomotionSimulator::NoteSkipPress(UserInput& input)
{
    if (IsSkipAllowed() && input.IsPressed(kSkipInput))
        skipHeld_ = true;
}

bool LocomotionSimulator::HandleSkipInput(UserInput& input)
{
    skipping_ = false;
    if (!IsSkipAllowed())
        return false;
    const bool pressed = input.IsPressed(kSkipInput);
    const bool down = input.IsDown(kSkipInput);
    if (!pressed && !down) {
        skipHeld_ = false;
        return false;
    }
    if (!pressed && !skipHeld_)
        return false;
    skipHeld_ = true;
    if (!CanSkipMovement())
        return false;
    if (input.ConsumePressed(kSkipInput))
        world_->PlaySound(mapped_const_string_ref::Intern("menu_ok"), 1.0f, 1.0f);
    skipping_ = true;
    return true;
}

bool LocomotionSimulator::CanSkipMovement() const
{
    bool anyPath = false;
    for (const auto& [id, unit] : world_->registry.Actors()) {
        const std::vector<PathPoint>& points = unit->locomotion.path.points;
        const std::size_t ahead = std::min(points.size(), kDoorLookAhead);
        for (std::size_t i = 0; i < ahead; ++i) {
            if (points[points.size() - 1 - i].kind == kDoorMarker)
                return false;
        }
        anyPath = anyPath || unit->locomotion.HasPath();
    }
    return anyPath;
}

} // namespace qrn
