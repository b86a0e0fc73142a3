#pragma once
// What an objective's line reads in the briefing, the pause menu and the HUD list: its localized
// description followed by its progress.
#include <cstdint>
#include <string>

namespace qrn {

class MissionObjectiveDefinition;

// The progress and count an objective shows.
struct ObjectiveCounts
{
    std::int32_t progress = 0;
    std::int32_t count = 0;

    bool operator==(const ObjectiveCounts&) const = default;
};

// " (progress/count)" above a count of 1, " (progress)" for a count of 0 with some progress, else
// nothing.
std::string ObjectiveSuffix(std::int32_t progress, std::int32_t count);
// The key's localized text (the key itself when the table lacks it) followed by the suffix.
std::string ObjectiveText(const std::string& descriptionKey, std::int32_t progress, std::int32_t count);
// A countdown objective shows what is left as a lone number; any other shows its values as they are.
ObjectiveCounts ShownObjectiveCounts(const MissionObjectiveDefinition* definition, std::int32_t progress,
                                     std::int32_t count);

} // namespace qrn
