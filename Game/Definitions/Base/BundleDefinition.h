/*
 * Declares the record for a bundle's icon and popup, filled by Read, and its definition table; the
 * three references start empty and stay so if the XML omits them.
 */
#pragma once
#include <cstdint>
#include <string>

#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// A content bundle's icon and introduction popup.
class BundleDefinition : public DefinitionBase_AutoDecl<BundleDefinition>, public DefinitionLookup<BundleDefinition>
{
public:
    mapped_const_string_ref Icon;
    mapped_const_string_ref IntroPopupTitle;
    mapped_const_string_ref IntroPopupText;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(BundleDefinition);

} // namespace qrn
