#pragma once
// Easing properties of game script nodes: a text read by name and parsed.
#include "Framework/Code/Common/Core/Easing.h"

namespace qrn {

class PropertyMap;

// A name ParseEasingType does not know gives Zero; a missing name gives the default.
EasingType ReadEasingProperty(const PropertyMap& properties, const char* name, const char* defaultName);

} // namespace qrn
