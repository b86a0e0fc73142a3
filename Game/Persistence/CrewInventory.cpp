/*
 * Moves the crew roster to and from an archive and keeps its rows, tables and id lists in step
 * when something is removed or a party is chosen. The tables draw ids from one counter, which is
 * why a removal can go by the bare id without being told its kind. The stream has no field names,
 * so reading has to follow the order of writing exactly, and a change to one needs the same change
 * in the other.
 */
#include "Game/Persistence/CrewInventory.h"

#include <algorithm>
#include <unordered_set>

#include "Framework/Code/Common/Core/Archive.h"

namespace qrn {

CrewInventory::CrewInventory() : CrewTable(&NextId), HatTable(&NextId), ItemTable(&NextId), Rows(&CrewTable) {}

void CrewInventory::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteRaw4(NextId);
    archive.WriteVarUInt(static_cast<uint32_t>(Rows.Entries.size()));
    for (const CrewLoadout& row : Rows.Entries) {
        archive.WriteVarUInt(0);
        archive.WriteRaw4(row.NameId);
        for (uint32_t value : row.Values)
            archive.WriteRaw4(value);
    }
    archive.WriteRaw4Array(Party);
    archive.WriteRaw4Array(CrewOrder);
    CrewTable.Write(archive);
    HatTable.Write(archive);
    ItemTable.Write(archive);
}

void CrewInventory::Read(InputArchive& archive)
{
    uint32_t version = 0;
    archive.ReadVersion(version);
    archive.ReadRaw4(NextId);
    const uint32_t rows = archive.ReadVarUInt();
    // A row takes at least 21 bytes: one for its version, then 4 for each of five words, the crew
    // id and four slots. The count is checked against that before the rows are allocated.
    archive.CheckCount(rows, 21);
    Rows.Entries.assign(rows, CrewLoadout{});
    for (CrewLoadout& row : Rows.Entries) {
        uint32_t rowVersion = 0;
        archive.ReadVersion(rowVersion);
        archive.ReadRaw4(row.NameId);
        for (uint32_t& value : row.Values)
            archive.ReadRaw4(value);
    }
    archive.ReadRaw4Array(Party);
    archive.ReadRaw4Array(CrewOrder);
    CrewTable.Read(archive);
    HatTable.Read(archive);
    ItemTable.Read(archive);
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
        // The row itself stays, with crew id 0, so the other rows keep their positions.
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
    // Slots 5, 0, 3 with an earlier order of 3, 4, 5 give the party 5, 3 and the order 5, 3, 4.
    for (uint32_t id : inventory.CrewOrder)
        append(id);
    inventory.CrewOrder = std::move(order);
}

} // namespace qrn
