/*
 * Builds the support actions' texts and carries out heals: HealUnit caps the amount through
 * MissingHitPoints, changes the unit, then shows the result through the optional port.
 */
#include "Game/Actions/SupportText.h"

#include <algorithm>

#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Game/Actions/SupportActionPort.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/World/Actor.h"

namespace qrn {

std::string SupportRefusalText(const char* key)
{
    const LocalizationHandler* localization = LocalizationHandler::GetInstance();
    if (localization == nullptr || !localization->HasString(key))
        return {};
    return localization->GetString(key);
}

std::string HealText(std::int32_t amount)
{
    return "+ " + std::to_string(amount);
}

std::int32_t MissingHitPoints(const Actor& unit)
{
    // A unit above its definition's hit points lacks 0, so a heal cannot lower it.
    return std::max(0, unit.GetActorDefinition().HitPoints - unit.hitPoints);
}

std::int32_t HealUnit(Actor& unit, std::int32_t amount, const std::string& effect, const std::string& bone,
                      SupportActionPort* support)
{
    // With 7 of 10 hit points, a heal of 5 becomes 3; a full unit or a negative amount ends below
    // with nothing shown.
    amount = std::min(amount, MissingHitPoints(unit));
    if (amount <= 0)
        return 0;
    unit.hitPoints += amount;
    // Without a port the heal still counts; just the text and effect are skipped.
    if (support != nullptr) {
        support->ShowWorldText(unit, kHealTextStyle, HealText(amount));
        if (!effect.empty())
            support->SpawnAttachedEffect(unit, effect, bone);
    }
    return amount;
}

} // namespace qrn
