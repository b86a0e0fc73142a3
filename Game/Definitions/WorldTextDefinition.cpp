/*
 * Loads a world text definition from XML through one field table. The constructor supplies a font,
 * so a new record has one before Read runs.
 */
#include "Game/Definitions/WorldTextDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(WorldTextDefinition)

namespace {

using W = WorldTextDefinition;

// Icon, Scale, Fade and SpawnDelay each give one value through their text and more through
// attributes; the Scale element, for example, fills Scale, ScaleStart and ScaleTime.
const DefinitionField<W> kFields[] = {
    {"Font", nullptr, &W::Font},
    {"TextStringId", nullptr, &W::TextStringId},
    {"Icon", nullptr, &W::Icon},
    {"AttachToEntity", nullptr, &W::AttachToEntity},
    {"Icon", "Center", &W::IconCenter},
    {"Velocity", nullptr, &W::Velocity},
    {"Color", nullptr, &W::Color},
    {"Scale", nullptr, &W::Scale},
    {"Scale", "Start", &W::ScaleStart},
    {"Scale", "Time", &W::ScaleTime},
    {"Fade", nullptr, &W::Fade},
    {"Fade", "Delay", &W::FadeDelay},
    {"PopTime", nullptr, &W::PopTime},
    {"SpawnDelay", nullptr, &W::SpawnDelay},
    {"SpawnDelay", "IgnoreWhenOver", &W::IgnoreWhenOver},
    {"Offset", nullptr, &W::Offset},
    {"PushApartDistance", nullptr, &W::PushApartDistance},
};

}  // namespace

WorldTextDefinition::WorldTextDefinition() : Font(mapped_const_string_ref::InternLiteral("ingame_small")) {}

void WorldTextDefinition::Read(pugi::xml_node element) { ReadFields<W>(element, *this, kFields); }

}  // namespace qrn
