/*
 * Turns an objective's XML element into its type, flags, mission item and event lists. Read takes
 * the type first, then the table fields, then the item and finally the events. Simple values keep
 * what the object held when their child is missing, while a present event list replaces the old
 * one. The keyword table serves both directions, from word to type and from type to word.
 */
#include "Game/Definitions/MissionObjectiveDefinition.h"

#include <algorithm>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"
#include "Game/Definitions/XmlReaders.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(MissionObjectiveDefinition)

namespace {

using M = MissionObjectiveDefinition;

// Indexed by value.
const KeywordValue kObjectiveTypes[] = {
    {"kill", ObjectiveType_Kill},         {"kill_any", ObjectiveType_KillAny},
    {"collect", ObjectiveType_Collect},   {"collect_any", ObjectiveType_CollectAny},
    {"script", ObjectiveType_Script},     {"activate", ObjectiveType_Activate},
    {"speak", ObjectiveType_Speak},       {"wait", ObjectiveType_Wait},
    {"zone", ObjectiveType_Zone},         {"evacuate", ObjectiveType_Evacuate},
    {"evacuate_auto", ObjectiveType_EvacuateAuto}, {"group", ObjectiveType_Group},
};

const DefinitionField<M> kFields[] = {
    {"Target", nullptr, &M::Target},
    {"String", nullptr, &M::String},
    {"Description", nullptr, &M::Description},
    {"Pointer", nullptr, &M::Pointer},
    {"Count", nullptr, &M::Count},
    {"CanBlockUndock", nullptr, &M::CanBlockUndock},
    {"PointerVisibleThroughFOW", nullptr, &M::PointerVisibleThroughFOW},
    {"LockedRoom", nullptr, &M::LockedRoom},
    {"DisableOpenDoors", nullptr, &M::DisableOpenDoors},
    {"DoorIcon", nullptr, &M::DoorIcon},
    {"Hidden", nullptr, &M::Hidden},
    {"Hidden", "Reveal", &M::Reveal},
    {"SkipCameraFocus", nullptr, &M::SkipCameraFocus},
    {"Reputation", nullptr, &M::Reputation},
    {"ExpReward", nullptr, &M::ExpReward},
};

// A present child sets the text, an empty one included.
void ReadChildText(const pugi::xml_node& element, const char* child, std::string& field) {
  if (const pugi::xml_node node = element.child(child)) field = node.child_value();
}

void ReadEvents(const pugi::xml_node& element, std::vector<EventAction>& events) {
  for (const pugi::xml_node child : element.children()) {
    // Comments and stray text between the elements are nodes too and would otherwise be parsed as
    // events.
    if (child.type() != pugi::node_element) continue;
    ParseEventAction(events.emplace_back(), child);
  }
}

void ReadMissionItem(const pugi::xml_node& element, MissionItem& item) {
  ReadChildText(element, "Name", item.Name);
  ReadChildText(element, "Icon", item.Icon);
  ReadChildText(element, "Requires", item.Requires);
  ReadChildInt(element, "Difficulty", item.Difficulty);
  ReadChildBool(element, "Hidden", item.Hidden);
  ReadChildBool(element, "Countdown", item.Countdown);
  // Groups are added to those the item already has, and a missing ExclusionGroups child simply
  // gives nothing to loop over.
  for (const pugi::xml_node group : element.child("ExclusionGroups").children("Group"))
    item.ExclusionGroups.insert(group.child_value());
}

}  // namespace

// A word outside the table yields KillAny.
ObjectiveType ParseObjectiveType(const char* text) {
  return static_cast<ObjectiveType>(ParseKeyword(text, kObjectiveTypes, ObjectiveType_KillAny));
}

const char* GetObjectiveTypeName(int32_t type) {
  // Keeps the index within the table, 0 to 11 for its twelve entries, since the argument is a
  // plain integer.
  if (type < 0 || type >= static_cast<int32_t>(std::size(kObjectiveTypes))) return "";
  return kObjectiveTypes[type].Word;
}

void MissionObjectiveDefinition::Read(pugi::xml_node element) {
  const pugi::xml_node type = element.child("Type");
  // Without a Type child the current type is turned into its word and parsed back, so it stays:
  // index 2 gives collect, which parses to Collect again.
  Type = ParseObjectiveType(type ? type.child_value() : GetObjectiveTypeName(Type));
  ReadFields<M>(element, *this, kFields);

  // The item starts with the objective's own name even if a template named it otherwise. This has
  // to come before ReadMissionItem, where a Name child may replace it.
  MissionItem.Name = Name.str();
  if (const pugi::xml_node item = element.child("MissionItem")) ReadMissionItem(item, MissionItem);

  if (const pugi::xml_node progress = element.child("OnProgressEvents")) {
    OnProgress.clear();
    // Every element from the first OnProgress on is a stage, whatever its name.
    for (pugi::xml_node stage = progress.child("OnProgress"); stage; stage = stage.next_sibling()) {
      if (stage.type() != pugi::node_element) continue;
      ObjectiveProgressEvents& events = OnProgress.emplace_back();
      events.Count = XmlReadAttributeInt(stage, "Count", -1);
      ReadEvents(stage, events.Events);
    }
    // Orders stages by rising Count: 5, none and 2 become -1, 2 and 5, since a stage without Count
    // gets -1. Equal counts keep their document order.
    std::stable_sort(OnProgress.begin(), OnProgress.end(),
                     [](const ObjectiveProgressEvents& a, const ObjectiveProgressEvents& b) { return a.Count < b.Count; });
  }
  if (const pugi::xml_node complete = element.child("OnComplete")) {
    OnComplete.clear();
    ReadEvents(complete, OnComplete);
  }
}

const MissionObjectiveDefinition* MissionObjectiveDefinition::Find(std::string_view name) {
  return TableOf<MissionObjectiveDefinition>().Find(name);
}

}  // namespace qrn
