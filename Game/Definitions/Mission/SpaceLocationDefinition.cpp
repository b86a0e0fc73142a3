/*
 * Fills a space location from its XML element. The static table pairs child element names with
 * members, and Read applies it after one reset.
 */
#include "Game/Definitions/Mission/SpaceLocationDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(SpaceLocationDefinition)

namespace {

using S = SpaceLocationDefinition;

const FieldRow<S> kFields[] = {
    Field<&S::SpaceCharacter>("SpaceCharacter"),
    Field<&S::Bundle>("Bundle"),
    Field<&S::LockedLocalizedNameId>("LockedLocalizedNameId"),
    Field<&S::LockedLocalizedDescId>("LockedLocalizedDescId"),
    Field<&S::LocalizedNameId>("LocalizedNameId"),
    Field<&S::LocalizedDescId>("LocalizedDescId"),
    Field<&S::UnlockConversation>("UnlockConversation"),
    Field<&S::SpaceMapUIOffset>("SpaceMapUIOffset"),
};

} // namespace

void SpaceLocationDefinition::Read(pugi::xml_node element)
{
    // Set even when absent: a template's corner does not carry over.
    SpaceMapUIOffset = AnchorCorner::BottomRight;
    // This must follow the reset above: done first, a corner written in the element would be
    // overwritten with BottomRight.
    ReadFields(element, *this, kFields);
}

} // namespace qrn
