/*
 * Reads a camera shake from the attributes of one element; without an Interpolation attribute,
 * info keeps the easing it already has.
 */
#include "Game/Definitions/CameraShakeInfo.h"

#include "Game/Definitions/XmlReaders.h"

namespace qrn {

void ReadCameraShakeInfo(const pugi::xml_node& element, CameraShakeInfo& info) {
  ReadAttributeFloat(element, "Distance", info.Distance);
  ReadAttributeFloat(element, "Time", info.Time);
  const pugi::xml_attribute interpolation = element.attribute("Interpolation");
  if (interpolation) info.Interpolation = ParseEasingType(interpolation.value());
}

}  // namespace qrn
