/*
 * Reads a shake from attributes of the element passed in, so the owning definition can set its own
 * defaults in the record before the call.
 */
#include "Game/Definitions/Base/CameraShakeInfo.h"

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

namespace {

const FieldRow<CameraShakeInfo> kFields[] = {
    Field<&CameraShakeInfo::Distance>(nullptr, "Distance"),
    Field<&CameraShakeInfo::Time>(nullptr, "Time"),
    Field<&CameraShakeInfo::Interpolation>(nullptr, "Interpolation").Otherwise(EasingType::Zero),
};

} // namespace

void ReadCameraShakeInfo(const pugi::xml_node& element, CameraShakeInfo& info)
{
    ReadFields(element, info, kFields);
}

} // namespace qrn
