/*
 * Loads tutorial indicators and popup texts from XML and answers lookups on them. Indicators are
 * grouped in sets by input device; GetIndicatorsForAction picks one set and returns its entries
 * for a given name. Popups are simple records reached through their table.
 */
#include "Game/Definitions/TutorialDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/Xml.h"
#include "Framework/Code/Common/Core/FieldTable.h"
#include "Game/Definitions/XmlReaders.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(TutorialDefinition)
QRN_DEFINE_DEFINITION_TABLE(TutorialPopupDefinition)

namespace {

// The numbers are cast straight to DeviceKind, so they must agree with that enum.
const KeywordValue kDeviceKinds[] = {
    {"mouse_and_keyboard", 1}, {"gamepad_generic", 2},     {"gamepad_nds", 3},
    {"gamepad_wii", 4},        {"gamepad_nx_joycon", 5},   {"gamepad_snes", 6},
    {"gamepad_xbox", 7},       {"gamepad_playstation", 8}, {"gamepad_playstation_vita", 9},
    {"touchscreen", 10},
};

}  // namespace

DeviceKind ParseDeviceKind(const char* text) {
  // DeviceKindNone is the fallback passed for text outside the table.
  return static_cast<DeviceKind>(ParseKeyword(text, kDeviceKinds, DeviceKindNone));
}

void TutorialDefinition::Read(pugi::xml_node element) {
  // Sets add to a template's.
  for (const pugi::xml_node setElement : element.children("Indicators")) {
    TutorialIndicatorSet& set = Indicators.emplace_back();
    set.InputFlavor = ParseDeviceKind(XmlReadAttributeTextOr(setElement, "InputFlavor", ""));
    for (const pugi::xml_node hint : setElement.children("Indicator")) {
      TutorialIndicatorInfo& info = set.Indicators.emplace_back();
      // Action and Text must be present, or the read throws; Filter and HighlightAbility may be
      // missing.
      info.Action = XmlGetAttributeRequired(hint, "Action").value();
      info.Text = XmlGetAttributeRequired(hint, "Text").value();
      info.Filter = XmlReadAttributeTextOr(hint, "Filter", "");
      info.HighlightAbility = XmlReadAttributeTextOr(hint, "HighlightAbility", "");
      ReadAttributeFloat(hint, "Life", info.Life);
      ReadAttributeBool(hint, "TextOnTarget", info.TextOnTarget);
      ReadAttributeVector2(hint, "Offset", info.Offset);
      // Copied into the entry so that it still carries its device after GetIndicatorsForAction
      // returns it without its set.
      info.InputFlavor = set.InputFlavor;
    }
  }
}

std::vector<TutorialIndicatorInfo> TutorialDefinition::GetIndicatorsForAction(std::string_view name,
                                                                              DeviceKind flavor) const {
  std::vector<TutorialIndicatorInfo> hints;
  if (Indicators.empty()) return hints;
  // The first set is the default. A lone set is used for any device, without comparing its flavor.
  // With sets for touchscreen and mouse_and_keyboard, a gamepad_snes request gets whichever of
  // them comes first.
  const TutorialIndicatorSet* chosen = &Indicators.front();
  if (Indicators.size() > 1) {
    for (const TutorialIndicatorSet& set : Indicators) {
      if (set.InputFlavor == flavor) {
        chosen = &set;
        break;
      }
    }
  }
  // The name is compared with Filter, not with Action.
  for (const TutorialIndicatorInfo& info : chosen->Indicators)
    if (info.Filter == name) hints.push_back(info);
  return hints;
}

void TutorialPopupDefinition::Read(pugi::xml_node element) {
  ReadField(element, "HeaderId", nullptr, HeaderId);
  ReadField(element, "DescriptionId", nullptr, DescriptionId);
}

const TutorialPopupDefinition& TutorialPopupDefinition::Get(std::string_view name) {
  return TableOf<TutorialPopupDefinition>().Get(name);
}

const TutorialPopupDefinition* TutorialPopupDefinition::Find(std::string_view name) {
  return TableOf<TutorialPopupDefinition>().Find(name);
}

}  // namespace qrn
