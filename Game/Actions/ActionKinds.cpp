/*
 * Plain shots take their damage straight from the definition, ignoring the step.
 */
#include "Game/Actions/ActionKinds.h"

namespace qrn {

DamageInfo ActionFreeFire::GetDamage(ActionStep& /*step*/)
{
    return GetDefinition().Damage;
}

} // namespace qrn
