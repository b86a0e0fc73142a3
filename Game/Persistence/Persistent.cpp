#include "Game/Persistence/Persistent.h"

#include <cstring>

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/Definitions/ExperienceDefinition.h"
#include "Game/Definitions/PersonaDefinition.h"

namespace qrn {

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
    const auto levelCount = static_cast<int32_t>(levels->Levels.size());
    return ExperienceDefinition::Get(levels->Type.c_str()).GetLevel(points, levelCount);
}

void ExperienceState::CollectPerks(const ExperienceState& record, std::vector<mapped_const_string_ref>& perks)
{
    if (record.Persona == nullptr)
        return;
    for (const PersonaLevelCategory& category : record.Persona->LevelCategories) {
        const std::string type = category.Type.c_str();
        const int32_t reached = GetLevelFor(record, type, GetExperience(record, type));
        for (int32_t level = 0; level < reached && level < static_cast<int32_t>(category.Levels.size()); ++level) {
            const mapped_const_string_ref& perk = category.Levels[static_cast<std::size_t>(level)].Perk;
            if (!perk.empty())
                perks.push_back(perk);
        }
    }
}

void LegacyRandomizer::ReadState(InputArchive& archive)
{
    uint8_t image[12];
    archive.ReadBytes(12, image);
    std::memcpy(&Word0, image + 4, 4);
    std::memcpy(&Word1, image + 8, 4);
}

Persistent::Persistent()
{
    AddMissingExperienceStates(Crew);
}

void Persistent::AddMissingExperienceStates(CrewRecords& records)
{
    const DefinitionTable<PersonaDefinition>& table = TableOf<PersonaDefinition>();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const PersonaDefinition& persona = table.At(i);
        ExperienceState& record = records[persona.Name.c_str()];
        if (record.Persona == nullptr)
            record.Persona = &persona;
    }
}

namespace {

void ReadBlockMarker(InputArchive& archive)
{
    uint32_t version = 0;
    archive.ReadVersion(version);
}

void WriteCrewRecords(OutputArchive& archive, const Persistent::CrewRecords& records)
{
    archive.WriteMap(records, [](OutputArchive& ar, const std::string& name, const ExperienceState& record) {
        ar.WriteString(name);
        ar.WriteVarUInt(0);
        ar.WriteMap(record.Experience, [](OutputArchive& a, const std::string& category, int32_t points) {
            a.WriteString(category);
            a.WriteRaw4(points);
        });
        ar.WriteString(record.Persona == nullptr ? std::string() : std::string(record.Persona->Name.c_str()));
    });
}

void ReadCrewRecords(InputArchive& archive, Persistent::CrewRecords& records)
{
    // Smallest record: empty key, version, empty map and empty persona name.
    archive.ReadMap(records, 4, [](InputArchive& ar) {
        std::pair<std::string, ExperienceState> entry;
        entry.first = ar.ReadString();
        uint32_t version = 0;
        ar.ReadVersion(version);
        ar.ReadMap(entry.second.Experience, 5, [](InputArchive& a) {
            std::pair<std::string, int32_t> points;
            points.first = a.ReadString();
            a.ReadRaw4(points.second);
            return points;
        });
        const std::string persona = ar.ReadString();
        entry.second.Persona = PersonaDefinition::Find(persona);
        ar.Check(entry.second.Persona != nullptr, "Invalid persona definition");
        return entry;
    });
}

void WriteEncounters(OutputArchive& archive, const std::unordered_map<std::string, EncounterProgress>& encounters)
{
    archive.WriteMap(encounters, [](OutputArchive& ar, const std::string& name, const EncounterProgress& progress) {
        ar.WriteString(name);
        ar.WriteVarUInt(0);
        ar.WriteRaw4Set(progress.ShopIndicesBought);
        ar.WriteBool(progress.Started);
        ar.WriteBool(progress.Completed);
        ar.WriteRaw4(progress.ReputationEarned);
        ar.WriteRaw4(progress.ReputationAvailable);
    });
}

void ReadEncounters(InputArchive& archive, std::unordered_map<std::string, EncounterProgress>& encounters)
{
    archive.ReadMap(encounters, 13, [](InputArchive& ar) {
        std::pair<std::string, EncounterProgress> entry;
        entry.first = ar.ReadString();
        uint32_t version = 0;
        ar.ReadVersion(version);
        ar.ReadRaw4Set(entry.second.ShopIndicesBought);
        entry.second.Started = ar.ReadBool();
        entry.second.Completed = ar.ReadBool();
        ar.ReadRaw4(entry.second.ReputationEarned);
        ar.ReadRaw4(entry.second.ReputationAvailable);
        return entry;
    });
}

void WriteStash(OutputArchive& archive, const Stash& stash)
{
    archive.WriteVarUInt(0);
    archive.WriteRaw4(stash.Money);
    archive.WriteVarUInt(static_cast<uint32_t>(stash.QuestLoot.size()));
    archive.WriteStringArray(stash.QuestLoot.size(), stash.QuestLoot.data());
}

void ReadStash(InputArchive& archive, Stash& stash)
{
    uint32_t version = 0;
    archive.ReadVersion(version);
    archive.ReadRaw4(stash.Money);
    archive.ReadStringArray(stash.QuestLoot);
}

}  // namespace

void Persistent::Write(OutputArchive& archive, const Persistent& persistent)
{
    SaveSummary::Write(persistent.Summary, archive);
    archive.WriteVarUInt(kBodyVersion);

    archive.WriteVarUInt(0);
    WriteCrewRecords(archive, persistent.Crew);
    QuestLog::Write(persistent.Quests, archive);

    archive.WriteVarUInt(0);
    WriteEncounters(archive, persistent.Encounters);
    WriteStash(archive, persistent.Stash);
    CrewInventory::Write(persistent.Inventory, archive);

    archive.WriteVarUInt(0);
    archive.WriteStringSet(persistent.ShownTips);
    archive.WriteVarUInt(0);
    archive.WriteStringSet(persistent.ShownTutorialPopups);
    archive.WriteVarUInt(0);
    persistent.PickupDecks.Write(archive);
    archive.WriteVarUInt(0);
    persistent.LootDecks.Write(archive);

    archive.WriteString(persistent.CurrentTerritory);
    archive.WriteRaw4(persistent.CurrentNode);
    archive.WriteInternedStringSet(persistent.PlayedCutscenes);
    archive.WriteInternedStringSet(persistent.SeenConversations);
    archive.WriteInternedStringSet(persistent.GrantedGroups);
    archive.WriteMap(persistent.UnlockedGates,
                     [](OutputArchive& ar, const std::string& territory, const std::vector<int32_t>& nodes) {
                         ar.WriteString(territory);
                         ar.WriteRaw4Array(nodes);
                     });
    archive.WriteCString(persistent.PendingConversation.c_str());
    archive.WriteRaw8(persistent.DeckRandom.w, persistent.DeckRandom.z);
    archive.WriteBool(persistent.TutorialsOff);
}

void Persistent::Read(Persistent& persistent, InputArchive& archive)
{
    SaveSummary::Read(persistent.Summary, archive);
    uint32_t body = kBodyVersion;
    archive.ReadVersion(body);

    ReadBlockMarker(archive);
    ReadCrewRecords(archive, persistent.Crew);
    AddMissingExperienceStates(persistent.Crew);
    QuestLog::Read(archive, persistent.Quests);

    ReadBlockMarker(archive);
    ReadEncounters(archive, persistent.Encounters);
    ReadStash(archive, persistent.Stash);
    CrewInventory::Read(archive, persistent.Inventory);

    ReadBlockMarker(archive);
    archive.ReadStringSet(persistent.ShownTips);
    ReadBlockMarker(archive);
    archive.ReadStringSet(persistent.ShownTutorialPopups);
    ReadBlockMarker(archive);
    persistent.PickupDecks.Read(archive);
    ReadBlockMarker(archive);
    persistent.LootDecks.Read(archive);

    persistent.CurrentTerritory = archive.ReadString();
    archive.ReadRaw4(persistent.CurrentNode);
    archive.ReadInternedStringSet(persistent.PlayedCutscenes);
    archive.ReadInternedStringSet(persistent.SeenConversations);
    if (body >= 1)
        archive.ReadInternedStringSet(persistent.GrantedGroups);
    archive.ReadMap(persistent.UnlockedGates, 2, [](InputArchive& ar) {
        std::pair<std::string, std::vector<int32_t>> entry;
        entry.first = ar.ReadString();
        ar.ReadRaw4Array(entry.second);
        return entry;
    });
    persistent.PendingConversation = archive.ReadInternedString();
    if (body >= 2) {
        archive.ReadRaw4(persistent.DeckRandom.w);
        archive.ReadRaw4(persistent.DeckRandom.z);
    } else {
        LegacyRandomizer legacy;
        legacy.ReadState(archive);
        persistent.DeckRandom.w = legacy.Word0;
        persistent.DeckRandom.z = legacy.Word1;
    }
    persistent.TutorialsOff = archive.ReadBool();
}

}  // namespace qrn
