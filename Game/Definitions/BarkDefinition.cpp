/*
 * Reads a bark's chance, delay and priority from XML, and offers one shared instance with default
 * values.
 */
#include "Game/Definitions/BarkDefinition.h"

#include "Game/Definitions/XmlReaders.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(BarkDefinition)

void BarkDefinition::Read(pugi::xml_node element) {
  ReadChildFloat(element, "Probability", Probability);
  ReadChildFloat(element, "Delay", Delay);
  ReadChildInt(element, "Priority", Priority);
}

// Built on the first call and valid until exit.
const BarkDefinition& BarkDefinition::Default() {
  static const BarkDefinition instance;
  return instance;
}

}  // namespace qrn
