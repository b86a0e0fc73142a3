#pragma once
// Typed event actions of definition event lists: one element per action, the
// element name giving the kind.
#include <cstdint>

#include "Framework/Code/Common/Core/StringPool.h"

namespace pugi {
class xml_node;
}

namespace qrn {

enum class EventType : int32_t {
  SpawnReinforcements = 0,
  TriggerAlarm = 1,
  StopAlarm = 2,
  EndGame = 3,
  StartConversation = 4,
  PlaySound = 5,
  ShowMessage = 6,
  ShowBanner = 7,
  RestartEncounter = 8,
  OverrideMusic = 9,
  SpawnActor = 10,
  SpawnObject = 11,
  SpawnEffect = 12,
  SpawnChildObjects = 13,
  RemoveObject = 14,
  KillAll = 15,
  Activate = 16,
  ActivateTurrets = 17,
  DisableAction = 18,
  EnableAction = 19,
  SetCooldown = 20,
  Teleport = 21,
  CompleteObjective = 22,
  SetCustomData = 23,
  SetAlarmLevel = 24,
  SetAlarmTimer = 25,
  ChangeAlarmTimer = 26,
  UnlockAll = 27,
  AimAtClosest = 28,
  Disable = 29,
  Wait = 30,
  ResetFoW = 31,
  DisableObject = 32,
  SpawnInlineEffect = 33,
};

struct EventAction {
  EventType type = EventType::SpawnReinforcements;
  float number = 0.0f;   // Value, Delay or Time, by kind
  int32_t integer = 0;   // Tier, Quick, Cooldown, Timer or Change, by kind
  mapped_const_string_ref text1;
  mapped_const_string_ref text2;
  mapped_const_string_ref text3;
  bool instant = false;
};

// Fills an action (appended with default fields) from its element. Throws
// AssertReleaseError "Unknown event type: <name>" for an unknown element name
// and the missing-attribute error for an absent required attribute.
void ParseEventAction(EventAction& action, const pugi::xml_node& element);

}  // namespace qrn
