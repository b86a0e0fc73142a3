/*
 * Parses one XML element into an EventAction, driven by a table instead of code per event.
 * ParseEventAction finds the row in kKinds whose name equals the element's, sets the type, and
 * hands each listed parameter to ReadParameter, which stores it in one of the action's few general
 * members. The meaning of number, integer and the three texts therefore depends on the type. A new
 * event with ordinary parameters needs only an EventType value and a row.
 */
#include "Game/Definitions/EventAction.h"

#include <cstring>
#include <string>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/Definitions/XmlReaders.h"

namespace qrn {
namespace {

// Says which member of the action receives a value. Quick also lands in integer, so a row must not
// use both Quick and Integer, nor any one field twice, or the later value overwrites the earlier.
enum class Field { Number, Integer, Quick, Text1, Text2, Text3 };

struct Parameter {
  const char* attribute;
  Field field;
  bool required;
  float defaultValue;  // of an optional number
};

// A row holds at most four parameters. Reading stops at the first null attribute, and slots left
// out of an initializer are null too, so kNone is needed only as a visible end. SpawnObject fills
// all four and has no end marker.
struct Kind {
  const char* name;
  EventType type;
  Parameter parameters[4];
};

constexpr Parameter kNone{nullptr, Field::Number, false, 0.0f};
constexpr Parameter Text(const char* attribute, Field field) { return {attribute, field, true, 0.0f}; }
// The default is a float even for integer fields; ReadParameter casts it, so it should be a whole
// number there.
constexpr Parameter Optional(const char* attribute, Field field, float value) {
  return {attribute, field, false, value};
}
constexpr Parameter kDelay = Optional("Delay", Field::Number, 0.0f);
// The zero is not used: the Quick case always falls back to false.
constexpr Parameter kQuick = Optional("Quick", Field::Quick, 0.0f);

// Matched in this order, whole names, with case.
const Kind kKinds[] = {
    {"SpawnReinforcements", EventType::SpawnReinforcements,
     {{"Value", Field::Number, true, 0.0f}, Optional("Tier", Field::Integer, 1.0f), Optional("Mode", Field::Text1, 0.0f), kNone}},
    {"TriggerAlarm", EventType::TriggerAlarm, {kNone}},
    {"StopAlarm", EventType::StopAlarm, {kNone}},
    {"EndGame", EventType::EndGame, {kNone}},
    {"StartConversation", EventType::StartConversation, {Text("Name", Field::Text1), kNone}},
    {"PlaySound", EventType::PlaySound, {Text("Name", Field::Text1), kNone}},
    {"ShowMessage", EventType::ShowMessage,
     {Text("Title", Field::Text1), Text("Message", Field::Text2), Text("Reply", Field::Text3), kNone}},
    {"ShowBanner", EventType::ShowBanner,
     {Text("Banner", Field::Text1), Text("Header", Field::Text2), Text("Text", Field::Text3), kNone}},
    {"RestartEncounter", EventType::RestartEncounter, {kNone}},
    {"OverrideMusic", EventType::OverrideMusic, {Text("Name", Field::Text1), kNone}},
    {"SpawnActor", EventType::SpawnActor, {Text("Name", Field::Text1), Text("Position", Field::Text2), kNone}},
    {"SpawnObject", EventType::SpawnObject,
     {Text("Name", Field::Text1), Text("Position", Field::Text2), Text("Effect", Field::Text3), kDelay}},
    {"SpawnEffect", EventType::SpawnEffect, {Text("Name", Field::Text1), Text("Position", Field::Text2), kDelay, kNone}},
    {"SpawnInlineEffect", EventType::SpawnInlineEffect,
     {Text("Name", Field::Text1), Text("Position", Field::Text2), kDelay, kNone}},
    {"SpawnChildObjects", EventType::SpawnChildObjects, {Text("Actor", Field::Text1), kNone}},
    {"RemoveObject", EventType::RemoveObject, {Text("Actor", Field::Text1), Text("Effect", Field::Text2), kDelay, kNone}},
    {"KillAll", EventType::KillAll, {kNone}},
    {"Activate", EventType::Activate, {Text("Name", Field::Text1), kDelay, kQuick, kNone}},
    {"Disable", EventType::Disable, {Text("Name", Field::Text1), kDelay, kQuick, kNone}},
    {"DisableObject", EventType::DisableObject, {Text("Name", Field::Text1), kDelay, kQuick, kNone}},
    {"ActivateTurrets", EventType::ActivateTurrets, {kNone}},
    {"DisableAction", EventType::DisableAction, {Text("Actor", Field::Text1), Text("Action", Field::Text2), kNone}},
    {"EnableAction", EventType::EnableAction, {Text("Actor", Field::Text1), Text("Action", Field::Text2), kNone}},
    {"SetCooldown", EventType::SetCooldown,
     {Text("Actor", Field::Text1), Text("Action", Field::Text2), Optional("Cooldown", Field::Integer, 0.0f), kNone}},
    {"Teleport", EventType::Teleport, {Text("Actor", Field::Text1), Text("Action", Field::Text2), kNone}},
    {"CompleteObjective", EventType::CompleteObjective, {Text("Name", Field::Text1), kNone}},
    {"SetCustomData", EventType::SetCustomData,
     {Text("Actor", Field::Text1), Text("Data", Field::Text2), Text("Value", Field::Text3), kNone}},
    {"SetAlarmLevel", EventType::SetAlarmLevel, {Text("Label", Field::Text1), kNone}},
    {"SetAlarmTimer", EventType::SetAlarmTimer, {Optional("Timer", Field::Integer, 1.0f), kNone}},
    {"ChangeAlarmTimer", EventType::ChangeAlarmTimer, {Optional("Change", Field::Integer, 1.0f), kNone}},
    {"UnlockAll", EventType::UnlockAll, {kNone}},
    {"AimAtClosest", EventType::AimAtClosest, {Text("Actor", Field::Text1), kNone}},
    {"Wait", EventType::Wait, {Optional("Time", Field::Number, 0.0f), kNone}},
    {"ResetFoW", EventType::ResetFoW, {kNone}},
};

// Anything other than Text1 or Text2 yields text3, so call this only with text fields.
mapped_const_string_ref& TextField(EventAction& action, Field field) {
  if (field == Field::Text1) return action.text1;
  if (field == Field::Text2) return action.text2;
  return action.text3;
}

void ReadParameter(EventAction& action, const pugi::xml_node& element, const Parameter& parameter) {
  switch (parameter.field) {
    case Field::Number:
      action.number = parameter.required
                          ? XmlReadAttributeFloatRequired(element, parameter.attribute)
                          : XmlReadAttributeFloat(element, parameter.attribute, parameter.defaultValue);
      break;
    case Field::Integer:
      // The required flag is not consulted for integers; every Integer row in the table is
      // optional.
      action.integer =
          XmlReadAttributeInt(element, parameter.attribute, static_cast<int32_t>(parameter.defaultValue));
      break;
    case Field::Quick:
      // Stored as 0 or 1. An Activate element with Quick true and no Delay ends with number 0 and
      // integer 1.
      action.integer = XmlReadAttributeBool(element, parameter.attribute, false) ? 1 : 0;
      break;
    default: {
      mapped_const_string_ref& text = TextField(action, parameter.field);
      if (parameter.required) {
        text = mapped_const_string_ref::Intern(XmlReadAttributeText(element, parameter.attribute));
      } else {
        // Among the rows, only Mode of SpawnReinforcements is an optional text and comes this way.
        ReadAttributeName(element, parameter.attribute, text);
      }
    }
  }
}

}  // namespace

// Members that the matched row does not mention keep what the caller's action held, so pass a
// fresh one unless that is wanted. A SetCooldown element with Actor and Action but no Cooldown
// sets text1 and text2, and integer to 0.
void ParseEventAction(EventAction& action, const pugi::xml_node& element) {
  action.instant = XmlReadAttributeBool(element, "Instant", false);
  const char* name = element.name();
  for (const Kind& kind : kKinds) {
    if (std::strcmp(kind.name, name) != 0) continue;
    action.type = kind.type;
    for (const Parameter& parameter : kind.parameters) {
      // Must come before the read, since the end marker has no attribute name to look up.
      if (parameter.attribute == nullptr) break;
      ReadParameter(action, element, parameter);
    }
    return;
  }
  // Reached only when no row matched. By then instant has been written, while type and the
  // parameters are untouched.
  ThrowAssertReleaseError(std::string("Unknown event type: ") + name);
}

}  // namespace qrn
