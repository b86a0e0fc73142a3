/*
 * Reads a bundle's icon from a child element and its popup title and text from attributes of the
 * IntroPopup child, using one field table.
 */
#include "Game/Definitions/Base/BundleDefinition.h"

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(BundleDefinition)

namespace {

const FieldRow<BundleDefinition> kFields[] = {
    Field<&BundleDefinition::Icon>("Icon"),
    Field<&BundleDefinition::IntroPopupTitle>("IntroPopup", "Title"),
    Field<&BundleDefinition::IntroPopupText>("IntroPopup", "Text"),
};

} // namespace

void BundleDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
}

} // namespace qrn
