/*
 * Loads a space location from XML: one table covers the names, ids and conversation, and the map
 * corner is handled apart because it is overwritten even when its element is absent.
 */
#include "Game/Definitions/SpaceLocationDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"
#include "Game/Definitions/XmlReaders.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(SpaceLocationDefinition)

namespace {

using S = SpaceLocationDefinition;

// SpaceMapUIOffset has no row here; its text goes through ParseAnchorCorner in Read.
const DefinitionField<S> kFields[] = {
    {"SpaceCharacter", nullptr, &S::SpaceCharacter},
    {"Bundle", nullptr, &S::Bundle},
    {"LockedLocalizedNameId", nullptr, &S::LockedLocalizedNameId},
    {"LockedLocalizedDescId", nullptr, &S::LockedLocalizedDescId},
    {"LocalizedNameId", nullptr, &S::LocalizedNameId},
    {"LocalizedDescId", nullptr, &S::LocalizedDescId},
    {"UnlockConversation", nullptr, &S::UnlockConversation},
};

}  // namespace

void SpaceLocationDefinition::Read(pugi::xml_node element) {
  ReadFields<S>(element, *this, kFields);
  // Set even when absent: a template's corner does not carry over.
  SpaceMapUIOffset = ParseAnchorCorner(XmlChildText(element, "SpaceMapUIOffset"));
}

}  // namespace qrn
