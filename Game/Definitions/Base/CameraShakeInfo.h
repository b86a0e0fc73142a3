#pragma once
#include "Framework/Code/Common/Core/Easing.h"

namespace pugi {
class xml_node;
}

namespace qrn {

// A camera shake; its defaults belong to the definition that holds it.
struct CameraShakeInfo
{
    float Distance = 0.0f;
    float Time = 0.0f;
    EasingType Interpolation = EasingType::Linear;
};

// Updates the record from the attributes Distance, Time and Interpolation;
// absent ones keep their values.
void ReadCameraShakeInfo(const pugi::xml_node& element, CameraShakeInfo& info);

} // namespace qrn
