#pragma once

#include <cstdint>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Input/UserInput.h"

namespace qrn {

// Tuning of the engine's own behaviour from "Definitions/framework_constants.xml".
class FrameworkConstants : public DefinitionBase_AutoDecl<FrameworkConstants>
{
public:
    void Read(pugi::xml_node element) override;

    static DefinitionTable<FrameworkConstants>& Table();

    int32_t MouseTapMaximumDistance = 10;
    int32_t MouseSlideDistance = 20;
    float TapTimeLimit = 2.0f / 3.0f;
    float DoubleTapTimeLimit = 2.0f / 3.0f;
};

// For the definition catalogue.
DefinitionTableBase& FrameworkConstantsTable();

// The pointer limits of the entry "default"; the built-in ones when the content has none.
PointerThresholds GetPointerThresholds();

} // namespace qrn
