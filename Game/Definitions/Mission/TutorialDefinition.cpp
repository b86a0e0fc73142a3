/*
 * Reads tutorial hints and popup texts from XML and picks the hints that fit an input device.
 * TutorialDefinition::Read builds sets of hints, each set carrying one device kind.
 * GetIndicatorsForAction asks GetIndicatorSet for a set and then filters its hints by name.
 */
#include "Game/Definitions/Mission/TutorialDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(TutorialDefinition)
QRN_DEFINE_DEFINITION_TABLE(TutorialPopupDefinition)

namespace {

// A null first name makes the entry read an attribute of the element itself instead of a child.
const FieldRow<TutorialIndicatorSet> kSetFields[] = {
    Field<&TutorialIndicatorSet::InputFlavor>(nullptr, "InputFlavor"),
};

const FieldRow<TutorialIndicatorInfo> kIndicatorFields[] = {
    Field<&TutorialIndicatorInfo::Action>(nullptr, "Action").Required(),
    Field<&TutorialIndicatorInfo::Text>(nullptr, "Text").Required(),
    Field<&TutorialIndicatorInfo::Filter>(nullptr, "Filter"),
    Field<&TutorialIndicatorInfo::HighlightAbility>(nullptr, "HighlightAbility"),
    Field<&TutorialIndicatorInfo::Life>(nullptr, "Life"),
    Field<&TutorialIndicatorInfo::TextOnTarget>(nullptr, "TextOnTarget"),
    Field<&TutorialIndicatorInfo::Offset>(nullptr, "Offset"),
};

const FieldRow<TutorialPopupDefinition> kPopupFields[] = {
    Field<&TutorialPopupDefinition::HeaderId>("HeaderId"),
    Field<&TutorialPopupDefinition::DescriptionId>("DescriptionId"),
};

} // namespace

void TutorialDefinition::Read(pugi::xml_node element)
{
    // Sets add to a template's.
    for (const pugi::xml_node setElement : element.children("Indicators")) {
        TutorialIndicatorSet& set = Indicators.emplace_back();
        ReadFields(setElement, set, kSetFields);
        for (const pugi::xml_node hint : setElement.children("Indicator")) {
            TutorialIndicatorInfo& info = set.Indicators.emplace_back();
            ReadFields(hint, info, kIndicatorFields);
            // Copied from the set, which is why the set's own attribute is read first: hints are
            // handed out as copies without their set.
            info.InputFlavor = set.InputFlavor;
        }
    }
}

// The result points into Indicators and is valid only while that vector does not grow.
const TutorialIndicatorSet* TutorialDefinition::GetIndicatorSet(DeviceKind flavor) const
{
    if (Indicators.empty())
        return nullptr;
    if (Indicators.size() > 1) {
        for (const TutorialIndicatorSet& set : Indicators) {
            if (set.InputFlavor == flavor)
                return &set;
        }
    }
    // With sets for kinds A and B, asking for C ends here and gives the A set.
    return &Indicators.front();
}

std::vector<TutorialIndicatorInfo> TutorialDefinition::GetIndicatorsForAction(std::string_view name,
                                                                              DeviceKind flavor) const
{
    std::vector<TutorialIndicatorInfo> hints;
    const TutorialIndicatorSet* chosen = GetIndicatorSet(flavor);
    if (chosen == nullptr)
        return hints;
    // When the chosen set has no match, the other sets are not searched and the result stays
    // empty.
    for (const TutorialIndicatorInfo& info : chosen->Indicators)
        if (info.Filter == name)
            hints.push_back(info);
    return hints;
}

void TutorialPopupDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kPopupFields);
}

} // namespace qrn
