/*
 * Maps names to ids by scanning a list, and saves and restores that list with its companion sets.
 * New ids come from a counter owned elsewhere and shared through a pointer, so ids are drawn from
 * one sequence across the tables using it. The counter is not part of the archived data.
 */
#include "Game/Definitions/Base/NameIdTable.h"

#include "Framework/Code/Common/Core/Archive.h"

namespace qrn {

uint32_t NameIdTable::Add(const std::string& name)
{
    // At 4294967295 the unsigned sum wraps to 0 and the id becomes 1.
    uint32_t id = *Counter + 1;
    if (id == 0)
        id = 1; // 0 means no name, also after the counter wraps
    *Counter = id;
    Entries.push_back(Entry{id, name});
    Names.insert(name);
    Ids.insert(id);
    return id;
}

uint32_t NameIdTable::FindId(const std::string& name) const
{
    for (const Entry& entry : Entries) {
        // With duplicate names the earliest entry wins.
        if (entry.Name == name)
            return entry.Id;
    }
    return 0;
}

const std::string& NameIdTable::GetName(uint32_t id) const
{
    // Static, so the returned reference stays valid after the call.
    static const std::string kEmpty;
    for (const Entry& entry : Entries) {
        if (entry.Id == id)
            return entry.Name;
    }
    return kEmpty;
}

bool NameIdTable::Contains(const std::string& name) const
{
    return FindId(name) != 0;
}

bool NameIdTable::ContainsId(uint32_t id) const
{
    for (const Entry& entry : Entries) {
        if (entry.Id == id)
            return true;
    }
    return false;
}

int32_t NameIdTable::CountName(const std::string& name) const
{
    int32_t count = 0;
    for (const Entry& entry : Entries) {
        if (entry.Name == name)
            ++count;
    }
    return count;
}

void NameIdTable::Write(OutputArchive& archive) const
{
    // Format version, taken back by ReadVersion; the writing order here must match Read.
    archive.WriteVarUInt(0);
    archive.WriteVarUInt(static_cast<uint32_t>(Entries.size()));
    for (const Entry& entry : Entries) {
        archive.WriteRaw4(entry.Id);
        archive.WriteString(entry.Name);
    }
    archive.WriteStringSet(Names);
    archive.WriteRaw4(Slots);
    archive.WriteRaw4Set(Ids);
}

void NameIdTable::Read(InputArchive& archive)
{
    uint32_t version = 0;
    archive.ReadVersion(version);
    const uint32_t count = archive.ReadVarUInt();
    // An entry is at least its id and an empty name's length.
    archive.CheckCount(count, 5);
    // Replaces old entries with blank ones, which the loop then fills in place.
    Entries.assign(count, Entry{});
    for (Entry& entry : Entries) {
        archive.ReadRaw4(entry.Id);
        entry.Name = archive.ReadString();
    }
    archive.ReadStringSet(Names);
    archive.ReadRaw4(Slots);
    archive.ReadRaw4Set(Ids);
}

} // namespace qrn
