#pragma once
// Tutorial hints grouped by input device kind, and one-time tutorial popups.
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

struct TutorialIndicatorInfo
{
    std::string Action;
    std::string Text;
    std::string Filter; // the situation the hint belongs to
    std::string HighlightAbility;
    float Life = 0.0f;
    fpVector2 Offset{0.0f, 0.0f};
    DeviceKind InputFlavor = DeviceKind::None;
    bool TextOnTarget = false;
};

struct TutorialIndicatorSet
{
    DeviceKind InputFlavor = DeviceKind::None;
    std::vector<TutorialIndicatorInfo> Indicators;
};

class TutorialDefinition : public DefinitionBase_AutoDecl<TutorialDefinition>
{
public:
    std::vector<TutorialIndicatorSet> Indicators;

    void Read(pugi::xml_node element) override;

    // The set for that device kind (the only set, else the first of that kind, else the first); null
    // without sets.
    const TutorialIndicatorSet* GetIndicatorSet(DeviceKind flavor) const;
    // Copies of the hints of the set for that device kind (the only set, else
    // the first of that kind, else the first) whose Filter is exactly name.
    std::vector<TutorialIndicatorInfo> GetIndicatorsForAction(std::string_view name, DeviceKind flavor) const;
};

class TutorialPopupDefinition : public DefinitionBase_AutoDecl<TutorialPopupDefinition>,
                                public DefinitionLookup<TutorialPopupDefinition>
{
public:
    mapped_const_string_ref HeaderId; // localization keys
    mapped_const_string_ref DescriptionId;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(TutorialDefinition);
QRN_DECLARE_DEFINITION_TABLE(TutorialPopupDefinition);

} // namespace qrn
