#include "Game/Persistence/CrewInventory.h"

#include <algorithm>
#include <unordered_set>

#include "Framework/Code/Common/Core/Archive.h"

namespace qrn {

CrewInventory::CrewInventory()
    : CrewTable(&NextId), HatTable(&NextId), ItemTable(&NextId), Rows(&CrewTable)
{
}

void WriteNameIdTable(const NameIdTable& table, OutputArchive& archive)
{
    archive.WriteVarUInt(0);
    archive.WriteVarUInt(static_cast<uint32_t>(table.Entries.size()));
    for (const NameIdTable::Entry& entry : table.Entries) {
        archive.WriteRaw4(entry.Id);
        archive.WriteString(entry.Name);
    }
    archive.WriteStringSet(table.Names);
    archive.WriteRaw4(table.Slots);
    archive.WriteRaw4Set(table.Ids);
}

void ReadNameIdTable(InputArchive& archive, NameIdTable& table)
{
    uint32_t version = 0;
    archive.ReadVersion(version);
    const uint32_t count = archive.ReadVarUInt();
    // An entry is at least its id and an empty name's length.
    archive.CheckCount(count, 5);
    table.Entries.assign(count, NameIdTable::Entry{});
    for (NameIdTable::Entry& entry : table.Entries) {
        archive.ReadRaw4(entry.Id);
        entry.Name = archive.ReadString();
    }
    archive.ReadStringSet(table.Names);
    archive.ReadRaw4(table.Slots);
    archive.ReadRaw4Set(table.Ids);
}

void CrewInventory::Write(const CrewInventory& inventory, OutputArchive& archive)
{
    archive.WriteVarUInt(0);
    archive.WriteRaw4(inventory.NextId);
    archive.WriteVarUInt(static_cast<uint32_t>(inventory.Rows.Entries.size()));
    for (const CrewLoadout& row : inventory.Rows.Entries) {
        archive.WriteVarUInt(0);
        archive.WriteRaw4(row.NameId);
        for (uint32_t value : row.Values)
            archive.WriteRaw4(value);
    }
    archive.WriteRaw4Array(inventory.Party);
    archive.WriteRaw4Array(inventory.CrewOrder);
    WriteNameIdTable(inventory.CrewTable, archive);
    WriteNameIdTable(inventory.HatTable, archive);
    WriteNameIdTable(inventory.ItemTable, archive);
}

void CrewInventory::Read(InputArchive& archive, CrewInventory& inventory)
{
    uint32_t version = 0;
    archive.ReadVersion(version);
    archive.ReadRaw4(inventory.NextId);
    const uint32_t rows = archive.ReadVarUInt();
    archive.CheckCount(rows, 21);
    inventory.Rows.Entries.assign(rows, CrewLoadout{});
    for (CrewLoadout& row : inventory.Rows.Entries) {
        uint32_t rowVersion = 0;
        archive.ReadVersion(rowVersion);
        archive.ReadRaw4(row.NameId);
        for (uint32_t& value : row.Values)
            archive.ReadRaw4(value);
    }
    archive.ReadRaw4Array(inventory.Party);
    archive.ReadRaw4Array(inventory.CrewOrder);
    ReadNameIdTable(archive, inventory.CrewTable);
    ReadNameIdTable(archive, inventory.HatTable);
    ReadNameIdTable(archive, inventory.ItemTable);
}

namespace {

bool EraseFirst(NameIdTable& table, uint32_t id)
{
    auto found = std::find_if(table.Entries.begin(), table.Entries.end(),
                              [id](const NameIdTable::Entry& entry) { return entry.Id == id; });
    if (found == table.Entries.end())
        return false;
    table.Entries.erase(found);
    return true;
}

} // namespace

void RemoveItemId(CrewInventory& inventory, uint32_t id)
{
    for (CrewLoadout& row : inventory.Rows.Entries) {
        if (row.NameId == id)
            row.NameId = 0;
        for (uint32_t& value : row.Values) {
            if (value == id)
                value = 0;
        }
    }
    if (!EraseFirst(inventory.ItemTable, id) && !EraseFirst(inventory.HatTable, id))
        EraseFirst(inventory.CrewTable, id);
}

void SelectParty(CrewInventory& inventory, const std::vector<uint32_t>& slots)
{
    inventory.Party.clear();
    for (uint32_t id : slots) {
        if (id != 0)
            inventory.Party.push_back(id);
    }
    std::vector<uint32_t> order;
    std::unordered_set<uint32_t> seen;
    auto append = [&](uint32_t id) {
        if (id != 0 && seen.insert(id).second)
            order.push_back(id);
    };
    for (uint32_t id : inventory.Party)
        append(id);
    for (uint32_t id : inventory.CrewOrder)
        append(id);
    inventory.CrewOrder = std::move(order);
}

} // namespace qrn
