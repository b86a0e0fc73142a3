/*
 * Loads a pointer definition from XML through one field table, which Read hands to ReadFields.
 */
#include "Game/Definitions/PointerDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(PointerDefinition)

namespace {

using P = PointerDefinition;

// A row gives the child element, an optional attribute, and the member. With no attribute the
// element's text is used, so the Arrow element supplies both Arrow and BounceAmount. Height occurs
// under Scale and under Bounce, so the element name decides the member.
const DefinitionField<P> kFields[] = {
    {"Arrow", nullptr, &P::Arrow},
    {"Arrow", "BounceAmount", &P::BounceAmount},
    {"Crosshair", nullptr, &P::Crosshair},
    {"Crosshair", "Offset", &P::CrosshairOffset},
    {"Minimap", nullptr, &P::Minimap},
    {"Sound", nullptr, &P::Sound},
    {"Scale", "Start", &P::ScaleStart},
    {"Scale", "DownSpeed", &P::ScaleDownSpeed},
    {"Scale", "BounceSpeed", &P::ScaleBounceSpeed},
    {"Scale", "Min", &P::ScaleMin},
    {"Scale", "Height", &P::ScaleHeight},
    {"Bounce", "Height", &P::BounceHeight},
    {"Bounce", "Scale", &P::BounceScale},
    {"Bounce", "Speed", &P::BounceSpeed},
    {"ViewportInflation", nullptr, &P::ViewportInflation},
    {"Priority", nullptr, &P::Priority},
};

}  // namespace

void PointerDefinition::Read(pugi::xml_node element) { ReadFields<P>(element, *this, kFields); }

}  // namespace qrn
