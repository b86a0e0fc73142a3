/*
 * Turns a text property into an easing; both fallbacks, missing and unknown name, differ.
 */
#include "Game/Script/ScriptNodeProperties.h"

#include "Framework/Code/Common/Core/PropertyMap.h"

namespace qrn {

EasingType ReadEasingProperty(const PropertyMap& properties, const char* name, const char* defaultName)
{
    return ParseEasingType(properties.GetString(name, defaultName));
}

} // namespace qrn
