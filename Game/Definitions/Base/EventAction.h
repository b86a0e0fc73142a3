/*
 * Defines one flat record that can hold any kind of event action. The type tells which of the
 * shared slots (one float, one integer and three texts) carry data and what they mean, so code
 * must look at type before using them. Adding a kind takes a row in the word list here and a
 * matching row in the parser's parameter table.
 */
#pragma once
// Typed event actions of definition event lists: one element per action, the
// element name giving the kind.
#include <cstdint>

#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Core/Vocabulary.h"

namespace pugi {
// A forward declaration is enough because the element is only passed by reference, which keeps the
// pugixml header out of this one.
class xml_node;
}

namespace qrn {

// The kinds of event action, by element name.
#define QRN_EVENT_TYPE_WORDS(X)                                                                                        \
    X(SpawnReinforcements, 0, "SpawnReinforcements")                                                                   \
    X(TriggerAlarm, 1, "TriggerAlarm")                                                                                 \
    X(StopAlarm, 2, "StopAlarm")                                                                                       \
    X(EndGame, 3, "EndGame")                                                                                           \
    X(StartConversation, 4, "StartConversation")                                                                       \
    X(PlaySound, 5, "PlaySound")                                                                                       \
    X(ShowMessage, 6, "ShowMessage")                                                                                   \
    X(ShowBanner, 7, "ShowBanner")                                                                                     \
    X(RestartEncounter, 8, "RestartEncounter")                                                                         \
    X(OverrideMusic, 9, "OverrideMusic")                                                                               \
    X(SpawnActor, 10, "SpawnActor")                                                                                    \
    X(SpawnObject, 11, "SpawnObject")                                                                                  \
    X(SpawnEffect, 12, "SpawnEffect")                                                                                  \
    X(SpawnChildObjects, 13, "SpawnChildObjects")                                                                      \
    X(RemoveObject, 14, "RemoveObject")                                                                                \
    X(KillAll, 15, "KillAll")                                                                                          \
    X(Activate, 16, "Activate")                                                                                        \
    X(ActivateTurrets, 17, "ActivateTurrets")                                                                          \
    X(DisableAction, 18, "DisableAction")                                                                              \
    X(EnableAction, 19, "EnableAction")                                                                                \
    X(SetCooldown, 20, "SetCooldown")                                                                                  \
    X(Teleport, 21, "Teleport")                                                                                        \
    X(CompleteObjective, 22, "CompleteObjective")                                                                      \
    X(SetCustomData, 23, "SetCustomData")                                                                              \
    X(SetAlarmLevel, 24, "SetAlarmLevel")                                                                              \
    X(SetAlarmTimer, 25, "SetAlarmTimer")                                                                              \
    X(ChangeAlarmTimer, 26, "ChangeAlarmTimer")                                                                        \
    X(UnlockAll, 27, "UnlockAll")                                                                                      \
    X(AimAtClosest, 28, "AimAtClosest")                                                                                \
    X(Disable, 29, "Disable")                                                                                          \
    X(Wait, 30, "Wait")                                                                                                \
    X(ResetFoW, 31, "ResetFoW")                                                                                        \
    X(DisableObject, 32, "DisableObject")                                                                              \
    X(SpawnInlineEffect, 33, "SpawnInlineEffect")
// Numbers run from 0 to 33 and must stay unique. They follow no grouping: Disable is 29 although
// Activate is 16, so ranges of values carry no meaning.
QRN_VOCABULARY(EventType, int32_t, QRN_EVENT_TYPE_WORDS)

struct EventAction
{
    // SpawnReinforcements has the value 0, so a default action looks like that kind until it is
    // parsed.
    EventType type = EventType::SpawnReinforcements;
    // Value is required for SpawnReinforcements, while Delay and Time fall back to 0. Kinds with
    // none of these leave the slot as it was.
    float number = 0.0f; // Value, Delay or Time, by kind
    // Tier, Timer and Change fall back to 1 when absent, Cooldown to 0. Quick is stored as 1 for
    // true and 0 for false or absent.
    int32_t integer = 0; // Tier, Quick, Cooldown, Timer or Change, by kind
    // Name, Actor, Title, Banner, Label or Mode, by kind. Mode is the one optional text; the
    // others must be present in the element.
    mapped_const_string_ref text1;
    // Message, Header, Position, Action or Data, and Effect for RemoveObject.
    mapped_const_string_ref text2;
    // Reply, Text or Value, and Effect for SpawnObject. Effect thus sits in text2 or text3
    // depending on the kind, so a reader cannot fetch it without checking type.
    mapped_const_string_ref text3;
    // Read from the Instant attribute for every kind; false when absent.
    bool instant = false;
};

// Fills an action (appended with default fields) from its element. Throws
// AssertReleaseError "Unknown event type: <name>" for an unknown element name
// and the missing-attribute error for an absent required attribute.
void ParseEventAction(EventAction& action, const pugi::xml_node& element);

} // namespace qrn
