/*
 * Finishes on its first update and, when a support port is present, applies the taunt modifier
 * once with both ranges from the definition, 0 if absent.
 */
#include "Game/Actions/ActionTaunt.h"

#include "Game/Actions/SupportActionPort.h"

namespace qrn {

void ActionTaunt::UpdatePerform(float /*dt*/, ActionStep& step)
{
    step.done = true;
    if (step.support == nullptr)
        return;
    const PropertyMap& properties = GetDefinition().Properties;
    step.support->ApplyModifierInRadius(*step.unit, kTauntModifier, false, properties.GetFloat("Range", 0.0f),
                                        properties.GetFloat("LosRange", 0.0f));
}

} // namespace qrn
