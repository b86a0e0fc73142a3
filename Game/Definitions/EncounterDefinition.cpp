/*
 * Turns an encounter's XML into a definition and answers lookups on it. Read takes the simple
 * values through the kFields table, then handles by hand what needs parsing: mission type,
 * evacuation mode, alarm steps, reinforcement tiers, objective groups and generator settings. The
 * record may already hold values from a template, so most parts are touched only when their
 * element is present. ResolveEncounterReplacement works across definitions, following replacements
 * that completed quests unlock.
 */
#include "Game/Definitions/EncounterDefinition.h"

#include <cstring>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/Xml.h"
#include "Framework/Code/Common/Core/FieldTable.h"
#include "Game/Definitions/XmlReaders.h"

namespace qrn {

// The macro passes the class name as text to the catalogue lookup, so the class and its catalogue
// line must be renamed together.
QRN_DEFINE_DEFINITION_TABLE(EncounterDefinition)

namespace {

using E = EncounterDefinition;

const KeywordValue kMissionTypes[] = {{"none", MissionType_None}, {"tolva", MissionType_Tolva}, {"bar", MissionType_Bar}};

// Read indexes this array with the current EvacMode, so the words must stay in the order of the
// enum's values.
const char* const kEvacModeWords[] = {"farthest", "deepest", "random"};

// Element names of the alarm steps, in the order they are matched.
const KeywordValue kAlarmSteps[] = {
    {"Reinforcements", AlarmEventType_Reinforcements}, {"SelfDestruct", AlarmEventType_SelfDestruct},
    {"WakeTurrets", AlarmEventType_WakeTurrets},       {"Timer", AlarmEventType_Timer},
    {"Stop", AlarmEventType_Stop},                     {"WaitForAlarm", AlarmEventType_WaitForAlarm},
};

// Each row ties a child element, plus an attribute where the second column is not null, to the
// member that receives it. Evac appears here for Amount only; its Mode needs word parsing and is
// read separately.
const DefinitionField<E> kFields[] = {
    {"Bundle", nullptr, &E::Bundle},
    {"LocalizedNameId", nullptr, &E::LocalizedNameId},
    {"LocalizedDescId", nullptr, &E::LocalizedDescId},
    {"Faction", nullptr, &E::Faction},
    {"SpaceCharacter", nullptr, &E::SpaceCharacter},
    {"QuestReplacement", nullptr, &E::QuestReplacement},
    {"QuestReplacement", "Encounter", &E::QuestReplacementEncounter},
    {"AchievementUnlocked", nullptr, &E::AchievementUnlocked},
    {"ReputationAchievementCounter", nullptr, &E::ReputationAchievementCounter},
    {"Evac", "Amount", &E::EvacAmount},
    {"ExpReward", "Base", &E::ExpRewardBase},
    {"ExpReward", "Loot", &E::ExpRewardLoot},
    {"IsChallenge", nullptr, &E::IsChallenge},
    {"GenerationWeight", nullptr, &E::GenerationWeight},
    {"SpawnGroup", nullptr, &E::SpawnGroup},
    {"CharacterLimit", nullptr, &E::CharacterLimit},
    {"Persistent", nullptr, &E::Persistent},
    {"SkipsTutorial", nullptr, &E::SkipsTutorial},
    {"CanRestart", nullptr, &E::CanRestart},
    {"DockedFromStart", nullptr, &E::DockedFromStart},
    {"DisableStartBark", nullptr, &E::DisableStartBark},
    {"TurretsActive", nullptr, &E::TurretsActive},
    {"Alarm", "Active", &E::AlarmActive},
    {"Alarm", "ManualSpawnTrigger", &E::ManualSpawnTrigger},
    {"Music", "Tension", &E::MusicTension},
    {"Music", "Combat", &E::MusicCombat},
    {"Music", "CrossfadeDistance", &E::CrossfadeDistance},
    {"StartConversation", nullptr, &E::StartConversation},
    {"EndConversation", nullptr, &E::EndConversation},
};

// An empty word is farthest, an unknown one deepest.
EvacMode ParseEvacMode(const std::string& word) {
  if (word.empty() || word == "farthest") return EvacMode_Farthest;
  if (word == "random") return EvacMode_Random;
  return EvacMode_Deepest;
}

// Replaces the whole list with the steps in document order, because their sequence is part of the
// data.
void ReadAlarm(const pugi::xml_node& alarm, std::vector<AlarmEvent>& events) {
  events.clear();
  for (const pugi::xml_node step : alarm.children()) {
    if (step.type() != pugi::node_element) continue;
    const int32_t kind = ParseKeyword(step.name(), kAlarmSteps, -1);
    // Element names outside kAlarmSteps are skipped without an error.
    if (kind < 0) continue;
    AlarmEvent& event = events.emplace_back();
    event.Type = static_cast<AlarmEventType>(kind);
    // Of the six kinds, only reinforcements and timers read a Value: a tier for the one, a time
    // for the other.
    if (kind == AlarmEventType_Reinforcements) event.Value = XmlReadAttributeIntRequired(step, "Tier");
    if (kind == AlarmEventType_Timer) event.Value = XmlReadAttributeIntRequired(step, "Time");
    event.Label = XmlReadAttributeTextOr(step, "Label", "");
  }
}

// Rebuilds the tiers in document order. Copying from the previous tier chains: if the first has
// two entries and the next two have no children, all three end with the same two. The first tier
// has nothing before it, so it is read even when childless.
void ReadReinforcements(const pugi::xml_node& element, std::vector<ReinforcementTier>& tiers) {
  tiers.clear();
  for (const pugi::xml_node tierElement : element.children("Tier")) {
    ReinforcementTier& tier = tiers.emplace_back();
    tier.Tier = XmlReadAttributeIntRequired(tierElement, "Tier");
    // Tier must be read first, since it is the default for DisplayTier.
    tier.DisplayTier = XmlReadAttributeInt(tierElement, "DisplayTier", tier.Tier);
    tier.Doors = XmlReadAttributeInt(tierElement, "Doors", 1);
    tier.StartUnits = XmlReadAttributeFloatRequired(tierElement, "StartUnits");
    tier.RoundUnits = XmlReadAttributeFloatRequired(tierElement, "RoundUnits");
    tier.SpecificPriority = XmlReadAttributeInt(tierElement, "SpecificPriority", 2147483647);
    const std::string position = XmlReadAttributeWord(tierElement, "Position", "random");
    // A word other than nearest or farthest falls back to random.
    tier.Position = position == "nearest"    ? ReinforcementPosition_Nearest
                    : position == "farthest" ? ReinforcementPosition_Farthest
                                             : ReinforcementPosition_Random;
    // A tier written without children repeats the entries of the tier before it.
    if (tierElement.first_child() || tiers.size() == 1)
      PatchEntry::ReadList(tierElement, tier.Entries);
    else
      tier.Entries = tiers[tiers.size() - 2].Entries;
  }
}

// Flattens the groups into one list in which each objective carries its zero-based group number.
void ReadObjectives(const pugi::xml_node& element, std::vector<EncounterObjective>& objectives) {
  objectives.clear();
  int32_t group = 0;
  for (const pugi::xml_node groupElement : element.children("Group")) {
    for (const pugi::xml_node objective : groupElement.children("Objective")) {
      objectives.push_back(
          {mapped_const_string_ref::Intern(XmlGetAttributeRequired(objective, "Name").value()), group});
    }
    // Empty groups count too: groups of two, zero and one objectives give the numbers 0, 0 and 2.
    ++group;
  }
}

}  // namespace

// Text that matches no keyword gives MissionType_None.
MissionType ParseMissionType(const char* text) {
  return static_cast<MissionType>(ParseKeyword(text, kMissionTypes, MissionType_None));
}

void EncounterDefinition::Read(pugi::xml_node element) {
  ReadFields<E>(element, *this, kFields);
  if (const pugi::xml_node type = element.child("MissionType")) MissionType = ParseMissionType(type.child_value());
  // The mode already held is passed as the default word, so an Evac element without Mode keeps it.
  if (const pugi::xml_node evac = element.child("Evac"))
    EvacMode = ParseEvacMode(XmlReadAttributeWord(evac, "Mode", kEvacModeWords[EvacMode]));
  // A present Alarm, Reinforcements or MissionObjectives element replaces its list entirely; an
  // absent one leaves the list already held.
  if (const pugi::xml_node alarm = element.child("Alarm")) ReadAlarm(alarm, AlarmEvents);
  if (const pugi::xml_node reinforcements = element.child("Reinforcements"))
    ReadReinforcements(reinforcements, Reinforcements);
  if (const pugi::xml_node objectives = element.child("MissionObjectives"))
    ReadObjectives(objectives, MissionObjectives);
  XmlReadNameList(element, "MasterLoot", "Loot", MasterLoot);
  XmlReadNameList(element, "Recruits", "Name", Recruits);
  if (const pugi::xml_node generator = element.child("GeneratorDefinition")) {
    // Set before reading as well, so the reader's errors can name the encounter.
    GeneratorDefinition.Name = Name.str();
    LevelGenerationSettings::Read(generator, GeneratorDefinition);
    // Repeated so that the encounter's name stands whatever the reader did to this field.
    GeneratorDefinition.Name = Name.str();
  }
  // Both are set even when absent: a template's corner and place do not carry over.
  SpaceMapUIOffset = ParseAnchorCorner(XmlChildText(element, "SpaceMapUIOffset"));
  if (const pugi::xml_node shared = element.child("SharedLocationName"))
    SharedLocationName = mapped_const_string_ref::Intern(shared.child_value());
  else
    SharedLocationName = Name;
}

// The first tier with this number wins. An unknown number gives a shared empty tier that lives
// until the program ends, so callers need no null check, but should hold other results no longer
// than the definition.
const ReinforcementTier& EncounterDefinition::GetReinforcements(int32_t tier) const {
  for (const ReinforcementTier& candidate : Reinforcements)
    if (candidate.Tier == tier) return candidate;
  static const ReinforcementTier empty;
  return empty;
}

const EncounterDefinition& EncounterDefinition::Get(std::string_view name) {
  return TableOf<EncounterDefinition>().Get(name);
}

std::shared_ptr<const EncounterDefinition> EncounterDefinition::GetShared(std::string_view name) {
  return TableOf<EncounterDefinition>().GetShared(name);
}

// Follows the chain of replacements while their quests are complete. If A gives way to B after one
// quest and B to C after another, completing only the first returns B and sets changed to true.
// isQuestCompleted must hold a callable.
mapped_const_string_ref ResolveEncounterReplacement(mapped_const_string_ref name,
                                                    const std::function<bool(const char* quest)>& isQuestCompleted,
                                                    bool* changed) {
  // Bounds the walk when definitions replace each other in a circle. With A and B pointing at each
  // other and both quests done, ten steps end back at A, and changed is false.
  constexpr int kMaxReplacements = 10;
  mapped_const_string_ref current = name;
  for (int step = 0; step < kMaxReplacements; ++step) {
    const EncounterDefinition* encounter = TableOf<EncounterDefinition>().Find(current);
    if (encounter == nullptr || encounter->QuestReplacement.empty() ||
        !isQuestCompleted(encounter->QuestReplacement.c_str()))
      break;
    // The new name is not looked up until the next step; if no definition has it, the walk ends
    // there and the name is still returned.
    current = encounter->QuestReplacementEncounter;
  }
  if (changed != nullptr) *changed = current != name;
  return current;
}

}  // namespace qrn
