#include "Framework/Code/Common/UI/FrameworkConstants.h"

#include "Framework/Code/Common/Core/FieldTable.h"

#include <pugixml.hpp>

namespace qrn {

namespace {

using F = FrameworkConstants;

const FieldRow<F> kFields[] = {
    Field<&F::MouseTapMaximumDistance>("MouseTapMaximumDistance"),
    Field<&F::MouseSlideDistance>("MouseSlideDistance"),
    Field<&F::TapTimeLimit>("TapTimeLimit"),
    Field<&F::DoubleTapTimeLimit>("DoubleTapTimeLimit"),
};

} // namespace

void FrameworkConstants::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
}

DefinitionTable<FrameworkConstants>& FrameworkConstants::Table()
{
    static DefinitionTable<FrameworkConstants> table("FrameworkConstants", "Settings", "Name",
                                                     "Definitions/framework_constants.xml", 0);
    return table;
}

DefinitionTableBase& FrameworkConstantsTable()
{
    return FrameworkConstants::Table();
}

PointerThresholds GetPointerThresholds()
{
    // A bundle may ship no "default" entry; the pointer then works with the built-in limits.
    const FrameworkConstants* constants = FrameworkConstants::Table().Find("default");
    if (constants == nullptr)
        return PointerThresholds{};
    return PointerThresholds{constants->MouseTapMaximumDistance, constants->MouseSlideDistance, constants->TapTimeLimit,
                             constants->DoubleTapTimeLimit};
}

} // namespace qrn
