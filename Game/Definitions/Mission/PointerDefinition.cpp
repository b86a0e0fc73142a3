/*
 * Reads a pointer's look and motion in a single pass over one field table. Values with no element
 * or attribute keep what the definition already holds, which is a template's value or the default
 * from the class.
 */
#include "Game/Definitions/Mission/PointerDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(PointerDefinition)

namespace {

using P = PointerDefinition;

// Bounce settings come from three elements: BounceAmount belongs to Arrow, ScaleBounceSpeed to
// Scale, and the remaining ones to Bounce. Similar names are therefore not interchangeable in the
// data.
const FieldRow<P> kFields[] = {
    Field<&P::Arrow>("Arrow"),
    Field<&P::BounceAmount>("Arrow", "BounceAmount"),
    Field<&P::Crosshair>("Crosshair"),
    Field<&P::CrosshairOffset>("Crosshair", "Offset"),
    Field<&P::Minimap>("Minimap"),
    Field<&P::Sound>("Sound"),
    Field<&P::ScaleStart>("Scale", "Start"),
    Field<&P::ScaleDownSpeed>("Scale", "DownSpeed"),
    Field<&P::ScaleBounceSpeed>("Scale", "BounceSpeed"),
    Field<&P::ScaleMin>("Scale", "Min"),
    Field<&P::ScaleHeight>("Scale", "Height"),
    Field<&P::BounceHeight>("Bounce", "Height"),
    Field<&P::BounceScale>("Bounce", "Scale"),
    Field<&P::BounceSpeed>("Bounce", "Speed"),
    Field<&P::ViewportInflation>("ViewportInflation"),
    Field<&P::Priority>("Priority"),
};

} // namespace

void PointerDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
}

} // namespace qrn
