/*
 * Fills a bundle from its XML element: the icon from a child, the popup texts from attributes of
 * IntroPopup.
 */
#include "Game/Definitions/BundleDefinition.h"

#include "Game/Definitions/XmlReaders.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(BundleDefinition)

void BundleDefinition::Read(pugi::xml_node element) {
  ReadChildName(element, "Icon", Icon);
  ReadAttributeName(element.child("IntroPopup"), "Title", IntroPopupTitle);
  ReadAttributeName(element.child("IntroPopup"), "Text", IntroPopupText);
}

}  // namespace qrn
