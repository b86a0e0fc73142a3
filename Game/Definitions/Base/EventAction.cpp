/*
 * Turns an XML element into an EventAction by means of a table. ParseEventAction maps the element
 * name to an EventType, finds that type's row in kKinds and hands its parameters one by one to
 * ReadParameter. A parameter says which attribute to read, which slot of the action receives it
 * and what happens when it is absent. The slots are shared between kinds, so their meaning depends
 * on the action's type.
 */
#include "Game/Definitions/Base/EventAction.h"

#include <optional>
#include <string>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {
namespace {

// Selects the slot of EventAction that receives an attribute and how its text is converted.
enum class Field
{
    Number,
    Integer,
    // A bool attribute kept in the integer slot as 0 or 1, so one kind cannot use both Quick and
    // Integer.
    Quick,
    Text1,
    Text2,
    Text3
};

struct Parameter
{
    const char* attribute;
    Field field;
    // Consulted for Number and the text slots; Integer and Quick are read as optional regardless.
    bool required;
    // Also converted to int32_t for Integer; Quick and the text slots do not use it.
    float defaultValue; // of an optional number
};

struct Kind
{
    EventType type;
    // At most four, ended early by a null attribute. SpawnObject uses all four and so has no end
    // marker.
    Parameter parameters[4];
};

// End marker of a parameter list, recognised by its null attribute.
constexpr Parameter kNone{nullptr, Field::Number, false, 0.0f};
constexpr Parameter Text(const char* attribute, Field field)
{
    return {attribute, field, true, 0.0f};
}
constexpr Parameter Optional(const char* attribute, Field field, float value)
{
    return {attribute, field, false, value};
}
constexpr Parameter kDelay = Optional("Delay", Field::Number, 0.0f);
constexpr Parameter kQuick = Optional("Quick", Field::Quick, 0.0f);

// Rows are found by type, so their order is free, but each EventType needs one. Within a row no
// two parameters may share a slot, or the later one would overwrite the earlier. SetCooldown, for
// example, puts Actor in text1, Action in text2 and Cooldown in integer.
const Kind kKinds[] = {
    {EventType::SpawnReinforcements,
     {{"Value", Field::Number, true, 0.0f},
      Optional("Tier", Field::Integer, 1.0f),
      Optional("Mode", Field::Text1, 0.0f),
      kNone}},
    {EventType::TriggerAlarm, {kNone}},
    {EventType::StopAlarm, {kNone}},
    {EventType::EndGame, {kNone}},
    {EventType::StartConversation, {Text("Name", Field::Text1), kNone}},
    {EventType::PlaySound, {Text("Name", Field::Text1), kNone}},
    {EventType::ShowMessage,
     {Text("Title", Field::Text1), Text("Message", Field::Text2), Text("Reply", Field::Text3), kNone}},
    {EventType::ShowBanner,
     {Text("Banner", Field::Text1), Text("Header", Field::Text2), Text("Text", Field::Text3), kNone}},
    {EventType::RestartEncounter, {kNone}},
    {EventType::OverrideMusic, {Text("Name", Field::Text1), kNone}},
    {EventType::SpawnActor, {Text("Name", Field::Text1), Text("Position", Field::Text2), kNone}},
    {EventType::SpawnObject,
     {Text("Name", Field::Text1), Text("Position", Field::Text2), Text("Effect", Field::Text3), kDelay}},
    {EventType::SpawnEffect, {Text("Name", Field::Text1), Text("Position", Field::Text2), kDelay, kNone}},
    {EventType::SpawnInlineEffect, {Text("Name", Field::Text1), Text("Position", Field::Text2), kDelay, kNone}},
    {EventType::SpawnChildObjects, {Text("Actor", Field::Text1), kNone}},
    {EventType::RemoveObject, {Text("Actor", Field::Text1), Text("Effect", Field::Text2), kDelay, kNone}},
    {EventType::KillAll, {kNone}},
    {EventType::Activate, {Text("Name", Field::Text1), kDelay, kQuick, kNone}},
    {EventType::Disable, {Text("Name", Field::Text1), kDelay, kQuick, kNone}},
    {EventType::DisableObject, {Text("Name", Field::Text1), kDelay, kQuick, kNone}},
    {EventType::ActivateTurrets, {kNone}},
    {EventType::DisableAction, {Text("Actor", Field::Text1), Text("Action", Field::Text2), kNone}},
    {EventType::EnableAction, {Text("Actor", Field::Text1), Text("Action", Field::Text2), kNone}},
    {EventType::SetCooldown,
     {Text("Actor", Field::Text1), Text("Action", Field::Text2), Optional("Cooldown", Field::Integer, 0.0f), kNone}},
    {EventType::Teleport, {Text("Actor", Field::Text1), Text("Action", Field::Text2), kNone}},
    {EventType::CompleteObjective, {Text("Name", Field::Text1), kNone}},
    {EventType::SetCustomData,
     {Text("Actor", Field::Text1), Text("Data", Field::Text2), Text("Value", Field::Text3), kNone}},
    {EventType::SetAlarmLevel, {Text("Label", Field::Text1), kNone}},
    {EventType::SetAlarmTimer, {Optional("Timer", Field::Integer, 1.0f), kNone}},
    {EventType::ChangeAlarmTimer, {Optional("Change", Field::Integer, 1.0f), kNone}},
    {EventType::UnlockAll, {kNone}},
    {EventType::AimAtClosest, {Text("Actor", Field::Text1), kNone}},
    {EventType::Wait, {Optional("Time", Field::Number, 0.0f), kNone}},
    {EventType::ResetFoW, {kNone}},
};

mapped_const_string_ref& TextField(EventAction& action, Field field)
{
    if (field == Field::Text1)
        return action.text1;
    if (field == Field::Text2)
        return action.text2;
    // Reached for Text3; callers pass text slots only.
    return action.text3;
}

void ReadParameter(EventAction& action, const pugi::xml_node& element, const Parameter& parameter)
{
    switch (parameter.field) {
    case Field::Number:
        if (parameter.required) {
            action.number = RequiredField<float>(element, nullptr, parameter.attribute);
        } else {
            // The default goes in first, so an absent attribute leaves it in place.
            action.number = parameter.defaultValue;
            ReadField(element, nullptr, parameter.attribute, action.number);
        }
        break;
    case Field::Integer:
        action.integer = static_cast<int32_t>(parameter.defaultValue);
        ReadField(element, nullptr, parameter.attribute, action.integer);
        break;
    case Field::Quick: {
        bool quick = false;
        ReadField(element, nullptr, parameter.attribute, quick);
        action.integer = quick ? 1 : 0;
        break;
    }
    // Text1, Text2 and Text3 share this branch.
    default: {
        mapped_const_string_ref& text = TextField(action, parameter.field);
        if (parameter.required) {
            text = RequiredField<mapped_const_string_ref>(element, nullptr, parameter.attribute);
        } else {
            // There is no default text: when Mode is absent, the slot keeps what the action
            // already held.
            ReadField(element, nullptr, parameter.attribute, text);
        }
    }
    }
}

} // namespace

void ParseEventAction(EventAction& action, const pugi::xml_node& element)
{
    // Read before the kind is known because Instant applies to every kind. An action whose parsing
    // throws may therefore be partly filled.
    action.instant = false;
    ReadField(element, nullptr, "Instant", action.instant);
    const char* name = element.name();
    const std::optional<EventType> type = FindWord<EventType>(name);
    if (!type)
        ThrowAssertReleaseError(std::string("Unknown event type: ") + name);
    // A type without a row would leave the loop with action.type unchanged and no error.
    for (const Kind& kind : kKinds) {
        if (kind.type != *type)
            continue;
        action.type = kind.type;
        for (const Parameter& parameter : kind.parameters) {
            // Slots the row does not mention are left alone, which is why the action should arrive
            // with default fields.
            if (parameter.attribute == nullptr)
                break;
            ReadParameter(action, element, parameter);
        }
        return;
    }
}

} // namespace qrn
