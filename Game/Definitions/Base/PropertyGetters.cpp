/*
 * Looks up an entry by name and converts it to the requested type. The caller's default is used
 * only when Find returns null, so a present entry's converted value is returned even when it is
 * empty or zero.
 */
#include "Game/Definitions/Base/PropertyGetters.h"

namespace qrn {

bool GetBool(const PropertyMap& map, const char* name, bool defaultValue)
{
    const Variant* value = map.Find(name);
    return value != nullptr ? value->ToBool() : defaultValue;
}

std::string GetString(const PropertyMap& map, const char* name, const std::string& defaultValue)
{
    const Variant* value = map.Find(name);
    return value != nullptr ? value->ToString() : defaultValue;
}

float GetFloat(const PropertyMap& map, const char* name, float defaultValue)
{
    const Variant* value = map.Find(name);
    return value != nullptr ? value->ToFloat() : defaultValue;
}

} // namespace qrn
