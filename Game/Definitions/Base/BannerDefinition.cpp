/*
 * Reads a banner from XML through a table that ties child elements to members.
 */
#include "Game/Definitions/Base/BannerDefinition.h"

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(BannerDefinition)

namespace {

using B = BannerDefinition;

// Read only walks this table, so a new member needs a row here to be loaded.
const FieldRow<B> kFields[] = {
    Field<&B::Sprite>("Sprite").NonEmpty(),
    Field<&B::Channel>("Channel").NonEmpty(),
    Field<&B::Sound>("Sound").NonEmpty(),
    Field<&B::ParticleEffect>("ParticleEffect").NonEmpty(),
    Field<&B::Life>("Life"),
};

} // namespace

void BannerDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
}

} // namespace qrn
