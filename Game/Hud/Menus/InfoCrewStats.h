#pragma once
// What the crew information panel shows of a member of the campaign's crew: the composed
// definition's hit points and movement, the ranged and melee figures with the weapon and the
// utilities the member carries, and the member's standing in the upgrade levels.
#include <optional>
#include <string>

#include "Game/Hud/Menus/InfoPanelCrew.h"

namespace qrn {

class Persistent;
struct ExperienceState;

// Null when the member's definition cannot be composed (the name is no actor).
std::optional<CrewStats> ComposeCrewStats(const Persistent& campaign, const std::string& name,
                                          const ExperienceState& record);

} // namespace qrn
