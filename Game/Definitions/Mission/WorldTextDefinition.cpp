/*
 * Reads the settings of a floating text from XML through a single field table. Read changes only
 * what the element states, so other members keep the values they had, such as the constructor's
 * font.
 */
#include "Game/Definitions/Mission/WorldTextDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(WorldTextDefinition)

namespace {

using W = WorldTextDefinition;

const FieldRow<W> kFields[] = {
    Field<&W::Font>("Font"),
    Field<&W::TextStringId>("TextStringId"),
    Field<&W::Icon>("Icon"),
    Field<&W::AttachToEntity>("AttachToEntity"),
    Field<&W::IconCenter>("Icon", "Center"),
    Field<&W::Velocity>("Velocity"),
    Field<&W::Color>("Color"),
    Field<&W::Scale>("Scale"),
    Field<&W::ScaleStart>("Scale", "Start"),
    Field<&W::ScaleTime>("Scale", "Time"),
    Field<&W::Fade>("Fade"),
    Field<&W::FadeDelay>("Fade", "Delay"),
    Field<&W::PopTime>("PopTime"),
    Field<&W::SpawnDelay>("SpawnDelay"),
    Field<&W::IgnoreWhenOver>("SpawnDelay", "IgnoreWhenOver"),
    Field<&W::Offset>("Offset"),
    Field<&W::PushApartDistance>("PushApartDistance"),
};

} // namespace

WorldTextDefinition::WorldTextDefinition() : Font(mapped_const_string_ref::InternLiteral("ingame_small")) {}

void WorldTextDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
}

} // namespace qrn
