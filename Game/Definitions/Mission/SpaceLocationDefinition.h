/*
 * Declares a plain record whose members are public and are filled from one XML element by Read.
 */
#pragma once
// What the space map shows for the map node of that name.
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Game/Definitions/Base/AnchorCorner.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

class SpaceLocationDefinition : public DefinitionBase_AutoDecl<SpaceLocationDefinition>
{
public:
    mapped_const_string_ref SpaceCharacter;
    mapped_const_string_ref Bundle;
    mapped_const_string_ref LockedLocalizedNameId;
    mapped_const_string_ref LockedLocalizedDescId;
    mapped_const_string_ref LocalizedNameId;
    mapped_const_string_ref LocalizedDescId;
    mapped_const_string_ref UnlockConversation;
    // Read assigns this same corner before it looks at the element, so the initializer only shows
    // on an instance that has not been read.
    AnchorCorner SpaceMapUIOffset = AnchorCorner::BottomRight;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(SpaceLocationDefinition);

} // namespace qrn
