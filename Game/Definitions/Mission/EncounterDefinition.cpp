/*
 * Reads one encounter from XML and answers two later questions about encounters: which
 * reinforcements belong to a tier, and which encounter stands in for another. Read runs the main
 * field table first, then corrects the crew limit, and then reads the alarm, reinforcements,
 * objectives, loot, recruits and level generator. Alarm steps, tiers and objectives each replace
 * the earlier list when their element is present and keep it when it is absent.
 */
#include "Game/Definitions/Mission/EncounterDefinition.h"

#include <limits>
#include <optional>
#include <string>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/ContentWarning.h"
#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(EncounterDefinition)

namespace {

using E = EncounterDefinition;

// The doors a reinforcement tier uses unless it names a number.
constexpr int32_t kDefaultReinforcementDoors = 1;
// The priority of a tier that gives none: after every tier that does.
constexpr int32_t kNoSpecificPriority = std::numeric_limits<int32_t>::max();

// An empty word is farthest, an unknown one deepest.
EvacMode ParseEvacMode(const char* word)
{
    // Without this test the empty word, which the vocabulary does not contain, would get the
    // fallback Deepest.
    if (*word == '\0')
        return EvacMode::Farthest;
    return ParseWord<EvacMode>(word, EvacMode::Deepest);
}

const FieldRow<E> kFields[] = {
    Field<&E::Bundle>("Bundle"),
    Field<&E::LocalizedNameId>("LocalizedNameId"),
    Field<&E::LocalizedDescId>("LocalizedDescId"),
    Field<&E::Faction>("Faction"),
    Field<&E::SpaceCharacter>("SpaceCharacter"),
    Field<&E::QuestReplacement>("QuestReplacement"),
    Field<&E::QuestReplacementEncounter>("QuestReplacement", "Encounter"),
    Field<&E::AchievementUnlocked>("AchievementUnlocked"),
    Field<&E::ReputationAchievementCounter>("ReputationAchievementCounter"),
    Field<&E::EvacAmount>("Evac", "Amount"),
    Field<&E::ExpRewardBase>("ExpReward", "Base"),
    Field<&E::ExpRewardLoot>("ExpReward", "Loot"),
    Field<&E::IsChallenge>("IsChallenge"),
    Field<&E::GenerationWeight>("GenerationWeight"),
    Field<&E::SpawnGroup>("SpawnGroup"),
    Field<&E::CharacterLimit>("CharacterLimit"),
    Field<&E::Persistent>("Persistent"),
    Field<&E::SkipsTutorial>("SkipsTutorial"),
    Field<&E::CanRestart>("CanRestart"),
    Field<&E::DockedFromStart>("DockedFromStart"),
    Field<&E::DisableStartBark>("DisableStartBark"),
    Field<&E::TurretsActive>("TurretsActive"),
    Field<&E::AlarmActive>("Alarm", "Active"),
    Field<&E::ManualSpawnTrigger>("Alarm", "ManualSpawnTrigger"),
    Field<&E::MusicTension>("Music", "Tension"),
    Field<&E::MusicCombat>("Music", "Combat"),
    Field<&E::CrossfadeDistance>("Music", "CrossfadeDistance"),
    Field<&E::StartConversation>("StartConversation"),
    Field<&E::EndConversation>("EndConversation"),
    Field<&E::MissionType>("MissionType"),
    Field<&E::EvacMode, ParseEvacMode>("Evac", "Mode").OneWord(),
};

const FieldRow<E> kListFields[] = {
    List<&E::MasterLoot>("MasterLoot", "Loot"),
    List<&E::Recruits>("Recruits", "Name"),
};

// Tier itself is missing from these rows because ReadReinforcements reads it beforehand, as the
// starting value of DisplayTier.
const FieldRow<ReinforcementTier> kTierFields[] = {
    Field<&ReinforcementTier::DisplayTier>(nullptr, "DisplayTier"),
    Field<&ReinforcementTier::Doors>(nullptr, "Doors"),
    Field<&ReinforcementTier::StartUnits>(nullptr, "StartUnits").Required(),
    Field<&ReinforcementTier::RoundUnits>(nullptr, "RoundUnits").Required(),
    Field<&ReinforcementTier::SpecificPriority>(nullptr, "SpecificPriority"),
    Field<&ReinforcementTier::Position>(nullptr, "Position").OneWord(),
};

void ReadAlarm(const pugi::xml_node& alarm, std::vector<AlarmEvent>& events)
{
    // An Alarm element that carries only attributes also gets here, so it drops the steps the
    // record had before.
    events.clear();
    for (const pugi::xml_node step : alarm.children()) {
        if (step.type() != pugi::node_element)
            continue;
        const std::optional<AlarmEventType> kind = FindWord<AlarmEventType>(step.name());
        // An element whose name is no alarm step adds no event, and reading goes on with the next
        // one.
        if (!kind)
            continue;
        AlarmEvent& event = events.emplace_back();
        event.Type = *kind;
        // Value means a tier or a time depending on the type, and both must be given. The other
        // types keep the Value of 0.
        if (*kind == AlarmEventType::Reinforcements)
            event.Value = RequiredField<int32_t>(step, nullptr, "Tier");
        if (*kind == AlarmEventType::Timer)
            event.Value = RequiredField<int32_t>(step, nullptr, "Time");
        ReadField(step, nullptr, "Label", event.Label);
    }
}

void ReadReinforcements(const pugi::xml_node& element, std::vector<ReinforcementTier>& tiers)
{
    tiers.clear();
    for (const pugi::xml_node tierElement : element.children("Tier")) {
        // The new tier is now the last element, so the one before it is at size() - 2. If tiers 1,
        // 2 and 3 are listed and only 1 has children, 2 copies from 1 and 3 copies from 2, so all
        // three end up with the same entries.
        ReinforcementTier& tier = tiers.emplace_back();
        tier.Tier = RequiredField<int32_t>(tierElement, nullptr, "Tier");
        // The starting values go in before ReadFields, which puts the given attributes over them:
        // Tier 3 is displayed as 3, but as 5 when DisplayTier is 5.
        tier.DisplayTier = tier.Tier;
        // ReinforcementTier starts with 0 doors and priority 0, so both need their reading
        // defaults set here.
        tier.Doors = kDefaultReinforcementDoors;
        tier.SpecificPriority = kNoSpecificPriority;
        ReadFields(tierElement, tier, kTierFields);
        // A tier written without children repeats the entries of the tier before it.
        if (tierElement.first_child() || tiers.size() == 1)
            PatchEntry::ReadList(tierElement, tier.Entries);
        else
            tier.Entries = tiers[tiers.size() - 2].Entries;
    }
}

void ReadObjectives(const pugi::xml_node& element, std::vector<EncounterObjective>& objectives)
{
    objectives.clear();
    int32_t group = 0;
    for (const pugi::xml_node groupElement : element.children("Group")) {
        for (const pugi::xml_node objective : groupElement.children("Objective")) {
            objectives.push_back({RequiredField<mapped_const_string_ref>(objective, nullptr, "Name"), group});
        }
        // Also advances after a Group without objectives. With three groups of which the second is
        // empty, the objectives get the numbers 0 and 2.
        ++group;
    }
}

} // namespace

MissionType ParseMissionType(const char* text)
{
    return ParseWord<MissionType>(text);
}

void EncounterDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
    // The crew choice has at least one place and no more than a mission offers.
    if (CharacterLimit < 1) {
        // The warning is built before the correction so that it shows the number from the data: a
        // limit of 0 is reported as 0 and then becomes 1.
        WarnContent("CharacterLimit " + std::to_string(CharacterLimit) + " admits no crew; 1 is used");
        CharacterLimit = 1;
    } else if (CharacterLimit > kMaxCharacterLimit) {
        WarnContent("CharacterLimit " + std::to_string(CharacterLimit) + " is more crew places than the " +
                    std::to_string(kMaxCharacterLimit) + " a mission offers; " + std::to_string(kMaxCharacterLimit) +
                    " is used");
        // With the maximum of 32, a limit of 40 becomes 32 while 32 itself passes unchanged.
        CharacterLimit = kMaxCharacterLimit;
    }
    // The main table has already read this element's Active and ManualSpawnTrigger attributes;
    // only its steps are left.
    if (const pugi::xml_node alarm = element.child("Alarm"))
        ReadAlarm(alarm, AlarmEvents);
    if (const pugi::xml_node reinforcements = element.child("Reinforcements"))
        ReadReinforcements(reinforcements, Reinforcements);
    if (const pugi::xml_node objectives = element.child("MissionObjectives"))
        ReadObjectives(objectives, MissionObjectives);
    ReadFields(element, *this, kListFields);
    if (const pugi::xml_node generator = element.child("GeneratorDefinition")) {
        // Set before reading as well, so the reader's errors can name the encounter.
        GeneratorDefinition.Name = Name.str();
        LevelGenerationSettings::Read(generator, GeneratorDefinition);
        GeneratorDefinition.Name = Name.str();
    }
    // Both are set even when absent: a template's corner and place do not carry over.
    SpaceMapUIOffset = AnchorCorner::BottomRight;
    ReadField(element, "SpaceMapUIOffset", nullptr, SpaceMapUIOffset);
    // The encounter's own name goes in first, so without a SharedLocationName element it remains
    // the key.
    SharedLocationName = Name;
    ReadField(element, "SharedLocationName", nullptr, SharedLocationName);
}

// Returns a reference into Reinforcements, which holds only as long as that list is not changed.
// When several tiers have the same key, the later ones are never returned.
const ReinforcementTier& EncounterDefinition::GetReinforcements(int32_t tier) const
{
    for (const ReinforcementTier& candidate : Reinforcements)
        if (candidate.Tier == tier)
            return candidate;
    // Static, so the returned reference stays valid after the call. Its entry list is empty as
    // well.
    static const ReinforcementTier empty;
    return empty;
}

mapped_const_string_ref ResolveEncounterReplacement(mapped_const_string_ref name,
                                                    const std::function<bool(const char* quest)>& isQuestCompleted,
                                                    bool* changed)
{
    // If A is replaced by B and B by C, and both quests are completed, the loop takes two steps
    // and returns C. If only the first quest is completed, it stops at B.
    constexpr int kMaxReplacements = 10;
    mapped_const_string_ref current = name;
    for (int step = 0; step < kMaxReplacements; ++step) {
        const EncounterDefinition* encounter = TableOf<EncounterDefinition>().Find(current);
        // An unknown name ends the search but is still the result, so callers can get a name that
        // the table does not hold.
        if (encounter == nullptr || encounter->QuestReplacement.empty() ||
            !isQuestCompleted(encounter->QuestReplacement.c_str()))
            break;
        current = encounter->QuestReplacementEncounter;
    }
    // Compares names and does not count steps. In a cycle from A to B and back, with both quests
    // completed, ten steps end at A again and this reports no change.
    if (changed != nullptr)
        *changed = current != name;
    return current;
}

} // namespace qrn
