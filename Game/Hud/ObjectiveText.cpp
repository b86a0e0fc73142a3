/*
 * Turns an objective's description key and numbers into the text of its line. A countdown's
 * numbers go through ShownObjectiveCounts first, since the suffix picks its form from the count
 * alone.
 */
#include "Game/Hud/ObjectiveText.h"

#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"

namespace qrn {

std::string ObjectiveSuffix(std::int32_t progress, std::int32_t count)
{
    if (count > 1)
        return " (" + std::to_string(progress) + "/" + std::to_string(count) + ")";
    if (count == 0 && progress > 0)
        return " (" + std::to_string(progress) + ")";
    return std::string();
}

std::string ObjectiveText(const std::string& descriptionKey, std::int32_t progress, std::int32_t count)
{
    const LocalizationHandler* localization = LocalizationHandler::GetInstance();
    std::string text = localization != nullptr && localization->HasString(descriptionKey)
                           ? localization->GetString(descriptionKey)
                           : descriptionKey;
    return text + ObjectiveSuffix(progress, count);
}

ObjectiveCounts ShownObjectiveCounts(const MissionObjectiveDefinition* definition, std::int32_t progress,
                                     std::int32_t count)
{
    // A count of 0 selects the lone-number suffix: 3 of 10 becomes {7, 0} and reads " (7)", while
    // 10 of 10 becomes {0, 0} and gets no suffix.
    if (definition != nullptr && definition->MissionItem.Countdown)
        return {count - progress, 0};
    return {progress, count};
}

} // namespace qrn
