/*
 * Fills a TrailDefinition from its XML element. Read passes the element and the kFields table to
 * ReadFields, so the table alone decides which child or attribute lands in which member. A new
 * setting needs a member in the class and a row here.
 */
#include "Game/Definitions/Base/TrailDefinition.h"

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(TrailDefinition)

namespace {

using T = TrailDefinition;

// One name means the child element of that name, and a second name means an attribute on it.
// Width, DeltaMin and DeltaMax therefore come from a single Width element.
const FieldRow<T> kFields[] = {
    Field<&T::Texture>("Texture"),
    Field<&T::Environment>("Environment"),
    Field<&T::SegmentSpacing>("SegmentSpacing"),
    Field<&T::LifeTime>("LifeTime"),
    Field<&T::Color>("Color"),
    Field<&T::FadeInTime>("FadeIn", "Time"),
    Field<&T::FadeOutTime>("FadeOut", "Time"),
    Field<&T::Width>("Width"),
    Field<&T::WidthDeltaMin>("Width", "DeltaMin"),
    Field<&T::WidthDeltaMax>("Width", "DeltaMax"),
    Field<&T::VelocityMin>("Velocity", "Min"),
    Field<&T::VelocityMax>("Velocity", "Max"),
    Field<&T::UMin>("U", "Min"),
    Field<&T::UMax>("U", "Max"),
    Field<&T::UScale>("U", "Scale"),
    Field<&T::UDelta>("U", "Delta"),
    Field<&T::UFromDistance>("U", "FromDistance"),
    Field<&T::UDeltaFromSpeed>("U", "DeltaFromSpeed"),
    Field<&T::UClamp>("U", "Clamp"),
    Field<&T::IsLight>("IsLight"),
    Field<&T::RenderPriority>("RenderPriority"),
    // Any other name is alpha.
    Field<&T::BlendMode>("BlendMode").Otherwise(BlendMode::Alpha),
};

} // namespace

void TrailDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
}

} // namespace qrn
