#pragma once
// Typed getters of a PropertyMap beside its own GetInt: a present entry is
// converted whatever its set flag; an absent one gives the caller's default.
#include <string>

#include "Framework/Code/Common/Core/PropertyMap.h"

namespace qrn {

bool GetBool(const PropertyMap& map, const char* name, bool defaultValue);
std::string GetString(const PropertyMap& map, const char* name, const std::string& defaultValue);
// A text that is no number gives 0, not the default.
float GetFloat(const PropertyMap& map, const char* name, float defaultValue);

} // namespace qrn
