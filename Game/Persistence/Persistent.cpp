/*
 * Turns stored experience points into levels and perks, and writes and reads the campaign progress
 * as one byte stream. The stream carries no field names, so each Read has to take the values in
 * exactly the order its Write puts them. Version numbers stand in front of the blocks, and the
 * body version decides how the granted groups and the deck generator are read. The crew map is
 * topped up from the persona definitions both at construction and after its records are read, so
 * the definitions have to be loaded first.
 */
#include "Game/Persistence/Persistent.h"

#include <algorithm>
#include <cstring>

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/Definitions/Base/ExperienceDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"

namespace qrn {

// A category without an entry counts as 0 points, and asking for it adds none.
int32_t ExperienceState::GetExperience(const ExperienceState& record, const std::string& category)
{
    auto found = record.Experience.find(category);
    return found == record.Experience.end() ? 0 : found->second;
}

int32_t ExperienceState::GetLevelFor(const ExperienceState& record, const std::string& category, int32_t points)
{
    const PersonaLevelCategory* levels =
        record.Persona == nullptr ? nullptr : record.Persona->FindLevelCategory(category);
    if (levels == nullptr)
        return 0;
    // The count is passed to the lookup and also caps its result: with 3 levels, a result of 5
    // comes back as 3.
    const auto levelCount = static_cast<int32_t>(levels->Levels.size());
    // Thresholds beyond the persona's levels (older saves, changed data) never give a level it lacks.
    return std::min(ExperienceDefinition::Get(levels->Type.c_str()).GetLevel(points, levelCount), levelCount);
}

int32_t ExperienceState::GetLevel(const ExperienceState& record, const std::string& category)
{
    return GetLevelFor(record, category, GetExperience(record, category));
}

int32_t ExperienceState::GetMaxExperience(const ExperienceState& record, const std::string& category)
{
    const PersonaLevelCategory* levels =
        record.Persona == nullptr ? nullptr : record.Persona->FindLevelCategory(category);
    if (levels == nullptr || levels->Levels.empty())
        return 0;
    const std::vector<int32_t>& thresholds = ExperienceDefinition::Get(levels->Type.c_str()).Amounts;
    if (thresholds.empty())
        return 0;
    const std::size_t n = levels->Levels.size();
    // With 3 levels and 5 thresholds this is thresholds[3]; with only 3 thresholds the index would
    // be past the end, so the last one is used.
    return n < thresholds.size() ? thresholds[n] : thresholds.back();
}

// Appends to the list without clearing it or dropping repeats, so a caller can gather the perks of
// several records.
void ExperienceState::CollectPerks(const ExperienceState& record, std::vector<mapped_const_string_ref>& perks)
{
    if (record.Persona == nullptr)
        return;
    for (const PersonaLevelCategory& category : record.Persona->LevelCategories) {
        const std::string type = category.Type.c_str();
        const int32_t reached = GetLevelFor(record, type, GetExperience(record, type));
        // A reached level of 2 takes entries 0 and 1. GetLevelFor finds the category again by its
        // type name, so the second bound keeps the index inside this category's own list.
        for (int32_t level = 0; level < reached && level < static_cast<int32_t>(category.Levels.size()); ++level) {
            const mapped_const_string_ref& perk = category.Levels[static_cast<std::size_t>(level)].Perk;
            if (!perk.empty())
                perks.push_back(perk);
        }
    }
}

void ExperienceState::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteMap(Experience, [](OutputArchive& ar, const std::string& category, int32_t points) {
        ar.WriteString(category);
        ar.WriteRaw4(points);
    });
    // A pointer means nothing in a later run, so the persona is saved by name and Read looks the
    // definition up again.
    archive.WriteString(Persona == nullptr ? std::string() : std::string(Persona->Name.c_str()));
}

void ExperienceState::Read(InputArchive& archive)
{
    uint32_t version = 0;
    archive.ReadVersion(version);
    // The smallest entry is 5 bytes: 1 for an empty key and 4 for the points.
    archive.ReadMap(Experience, 5, [](InputArchive& ar) {
        std::pair<std::string, int32_t> points;
        points.first = ar.ReadString();
        ar.ReadRaw4(points.second);
        return points;
    });
    const std::string persona = archive.ReadString();
    Persona = PersonaDefinition::Find(persona);
    archive.Check(Persona != nullptr, "Invalid persona definition");
}

void EncounterProgress::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteRaw4Set(ShopIndicesBought);
    archive.WriteBool(Started);
    archive.WriteBool(Completed);
    // Earned goes before available, the reverse of the order in which the members are declared;
    // Read does the same.
    archive.WriteRaw4(ReputationEarned);
    archive.WriteRaw4(ReputationAvailable);
}

void EncounterProgress::Read(InputArchive& archive)
{
    uint32_t version = 0;
    archive.ReadVersion(version);
    archive.ReadRaw4Set(ShopIndicesBought);
    Started = archive.ReadBool();
    Completed = archive.ReadBool();
    archive.ReadRaw4(ReputationEarned);
    archive.ReadRaw4(ReputationAvailable);
}

void Stash::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteRaw4(Money);
    // The count is written separately here, while ReadStringArray takes it from the stream itself.
    archive.WriteVarUInt(static_cast<uint32_t>(QuestLoot.size()));
    archive.WriteStringArray(QuestLoot.size(), QuestLoot.data());
}

void Stash::Read(InputArchive& archive)
{
    uint32_t version = 0;
    archive.ReadVersion(version);
    archive.ReadRaw4(Money);
    archive.ReadStringArray(QuestLoot);
}

void LegacyRandomizer::ReadState(InputArchive& archive)
{
    // All 12 bytes have to be consumed, or the field after the generator would be read from the
    // wrong place. The words sit at offsets 4 and 8.
    uint8_t image[12];
    archive.ReadBytes(12, image);
    std::memcpy(&Word0, image + 4, 4);
    std::memcpy(&Word1, image + 8, 4);
}

Persistent::Persistent()
{
    // The quest log fills itself in its own constructor; the crew map is a plain map and has to be
    // filled here.
    AddMissingExperienceStates(Crew);
}

// Gives each defined persona a record. The records point into the definition table, so its entries
// have to stay in place as long as the records are used.
void Persistent::AddMissingExperienceStates(CrewRecords& records)
{
    const DefinitionTable<PersonaDefinition>& table = TableOf<PersonaDefinition>();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const PersonaDefinition& persona = table.At(i);
        // Indexing creates the record when the name is missing. A record that already has its
        // persona is left alone, points included.
        ExperienceState& record = records[persona.Name.c_str()];
        if (record.Persona == nullptr)
            record.Persona = &persona;
    }
}

namespace {

// Consumes the version number that Persistent::Write puts in front of a block as a 0; the value is
// not used.
void ReadBlockMarker(InputArchive& archive)
{
    uint32_t version = 0;
    archive.ReadVersion(version);
}

void WriteCrewRecords(OutputArchive& archive, const Persistent::CrewRecords& records)
{
    archive.WriteMap(records, [](OutputArchive& ar, const std::string& name, const ExperienceState& record) {
        ar.WriteString(name);
        record.Write(ar);
    });
}

void ReadCrewRecords(InputArchive& archive, Persistent::CrewRecords& records)
{
    // Smallest record: empty key, version, empty map and empty persona name.
    archive.ReadMap(records, 4, [](InputArchive& ar) {
        std::pair<std::string, ExperienceState> entry;
        entry.first = ar.ReadString();
        entry.second.Read(ar);
        return entry;
    });
}

void WriteEncounters(OutputArchive& archive, const std::unordered_map<std::string, EncounterProgress>& encounters)
{
    archive.WriteMap(encounters, [](OutputArchive& ar, const std::string& name, const EncounterProgress& progress) {
        ar.WriteString(name);
        progress.Write(ar);
    });
}

void ReadEncounters(InputArchive& archive, std::unordered_map<std::string, EncounterProgress>& encounters)
{
    // The smallest entry is 13 bytes: empty key, version and empty set at 1 each, two flags at 1
    // each, and two numbers at 4 each.
    archive.ReadMap(encounters, 13, [](InputArchive& ar) {
        std::pair<std::string, EncounterProgress> entry;
        entry.first = ar.ReadString();
        entry.second.Read(ar);
        return entry;
    });
}

} // namespace

void Persistent::Write(OutputArchive& archive) const
{
    // The summary has to stay first, because the profile scan reads it alone from the head of the
    // file.
    Summary.Write(archive);
    // Covers everything after the summary. A change to the layout below needs a new number and a
    // branch on it in Read.
    archive.WriteVarUInt(kBodyVersion);

    archive.WriteVarUInt(0);
    WriteCrewRecords(archive, Crew);
    Quests.Write(archive);

    archive.WriteVarUInt(0);
    WriteEncounters(archive, Encounters);
    Stash.Write(archive);
    Inventory.Write(archive);

    archive.WriteVarUInt(0);
    archive.WriteStringSet(ShownTips);
    archive.WriteVarUInt(0);
    archive.WriteStringSet(ShownTutorialPopups);
    archive.WriteVarUInt(0);
    PickupDecks.Write(archive);
    archive.WriteVarUInt(0);
    LootDecks.Write(archive);

    archive.WriteString(CurrentTerritory);
    archive.WriteRaw4(CurrentNode);
    archive.WriteInternedStringSet(PlayedCutscenes);
    archive.WriteInternedStringSet(SeenConversations);
    archive.WriteInternedStringSet(GrantedGroups);
    archive.WriteMap(UnlockedGates,
                     [](OutputArchive& ar, const std::string& territory, const std::vector<int32_t>& nodes) {
                         ar.WriteString(territory);
                         ar.WriteRaw4Array(nodes);
                     });
    archive.WriteCString(PendingConversation.c_str());
    // Writes both words in one call; Read takes them back as two separate words, w before z.
    archive.WriteRaw8(DeckRandom.w, DeckRandom.z);
    archive.WriteBool(TutorialsOff);
}

void Persistent::Read(InputArchive& archive)
{
    Summary.Read(archive);
    uint32_t body = kBodyVersion;
    archive.ReadVersion(body);

    ReadBlockMarker(archive);
    ReadCrewRecords(archive, Crew);
    // Personas defined since the save was written have no record in it, so they are added here.
    AddMissingExperienceStates(Crew);
    Quests.Read(archive);

    ReadBlockMarker(archive);
    ReadEncounters(archive, Encounters);
    Stash.Read(archive);
    Inventory.Read(archive);

    ReadBlockMarker(archive);
    archive.ReadStringSet(ShownTips);
    ReadBlockMarker(archive);
    archive.ReadStringSet(ShownTutorialPopups);
    ReadBlockMarker(archive);
    PickupDecks.Read(archive);
    ReadBlockMarker(archive);
    LootDecks.Read(archive);

    CurrentTerritory = archive.ReadString();
    archive.ReadRaw4(CurrentNode);
    archive.ReadInternedStringSet(PlayedCutscenes);
    archive.ReadInternedStringSet(SeenConversations);
    // A version 0 body goes straight from the conversations to the gates, so reading a set here
    // would eat the gates' bytes.
    if (body >= 1)
        archive.ReadInternedStringSet(GrantedGroups);
    // The smallest entry is an empty territory name and an empty node list, 1 byte each.
    archive.ReadMap(UnlockedGates, 2, [](InputArchive& ar) {
        std::pair<std::string, std::vector<int32_t>> entry;
        entry.first = ar.ReadString();
        ar.ReadRaw4Array(entry.second);
        return entry;
    });
    PendingConversation = archive.ReadInternedString();
    // Version 2 stores the two words alone, 8 bytes; older bodies hold the 12-byte image. Either
    // way the words are set in place, since both deck stores were built on this same generator.
    if (body >= 2) {
        archive.ReadRaw4(DeckRandom.w);
        archive.ReadRaw4(DeckRandom.z);
    } else {
        LegacyRandomizer legacy;
        legacy.ReadState(archive);
        DeckRandom.w = legacy.Word0;
        DeckRandom.z = legacy.Word1;
    }
    TutorialsOff = archive.ReadBool();
}

} // namespace qrn
