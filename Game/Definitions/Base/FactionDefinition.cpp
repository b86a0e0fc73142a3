/*
 * Fills a faction's presentation and evacuation settings from its XML element, with one table row
 * tying each member to its place in the data.
 */
#include "Game/Definitions/Base/FactionDefinition.h"

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(FactionDefinition)

namespace {

using F = FactionDefinition;

// Rows with two names pick an attribute of a child element, so Evac supplies Patchset, Patch and
// Hull. A new member must get a row here, or Read leaves it at its default.
const FieldRow<F> kFields[] = {
    Field<&F::LocalizedNameId>("LocalizedNameId"),
    Field<&F::Icon>("Icon"),
    Field<&F::IconFade>("Icon", "Fade"),
    Field<&F::HealthTextureEmpty>("HealthTexture", "Empty"),
    Field<&F::HealthTextureFilled>("HealthTexture", "Filled"),
    Field<&F::HealthTextColor>("HealthTextColor"),
    Field<&F::EvacPatchset>("Evac", "Patchset"),
    Field<&F::EvacPatch>("Evac", "Patch"),
    Field<&F::EvacHull>("Evac", "Hull"),
    Field<&F::ConversationBackground>("Conversation", "Background"),
    Field<&F::ConversationPointer>("Conversation", "Pointer"),
    Field<&F::ConversationTextColor>("Conversation", "TextColor"),
    Field<&F::ConversationNameColor>("Conversation", "NameColor"),
    Field<&F::ConversationReadMoreColor>("Conversation", "ReadMoreColor"),
};

} // namespace

void FactionDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
}

} // namespace qrn
