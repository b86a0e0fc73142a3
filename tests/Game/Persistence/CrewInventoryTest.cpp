// Crew inventory: shared ids, removal, the party selection and the saved form.
#include "Game/Persistence/CrewInventory.h"
#include "Fixture.h"

namespace qrn {
namespace {

using test::Bytes;
using test::CorruptText;

// Checks the crew inventory in memory and in its saved form. Its crew, hat and item tables draw
// ids from one counter, and loadout rows, party and crew order refer to entries by those ids, with
// 0 for nothing. Removal and party selection are checked on small inventories, then a filled one
// is written, compared with hand-built bytes and read back. The last tests feed damaged table data
// to the reader and expect a particular error text.
TEST(CrewInventory, IdsAreSharedByTheThreeTablesAndNeverZero)
{
    CrewInventory inventory;
    EXPECT_EQ(inventory.CrewTable.Add("piper"), 1u);
    EXPECT_EQ(inventory.HatTable.Add("cap"), 2u);
    EXPECT_EQ(inventory.ItemTable.Add("pistol"), 3u);
    // The counter is raised before it is used, so the next id would wrap from 0xFFFFFFFF to 0.
    // Since 0 marks an empty slot, it is skipped and the id becomes 1.
    inventory.NextId = 0xFFFFFFFFu;
    EXPECT_EQ(inventory.ItemTable.Add("rifle"), 1u);
}

// Removing an item drops its entry and zeroes each slot that held its id. Ids and Names still list
// it, so these sets record what was ever added, not what is present now.
TEST(CrewInventory, RemovingAnItemClearsSlotsButKeepsTheSets)
{
    CrewInventory inventory;
    const uint32_t crew = inventory.CrewTable.Add("piper");
    const uint32_t medkit = inventory.ItemTable.Add("medkit");
    CrewLoadout& row = inventory.Rows.FindOrAdd("piper");
    // A row knows its member by the id from the crew table, so the name has to be looked up there.
    EXPECT_EQ(row.NameId, crew);
    row.Values[1] = medkit;
    row.Values[2] = medkit;

    RemoveItemId(inventory, medkit);
    EXPECT_EQ(inventory.Rows.Entries[0].Values[1], 0u);
    EXPECT_EQ(inventory.Rows.Entries[0].Values[2], 0u);
    EXPECT_FALSE(inventory.ItemTable.ContainsId(medkit));
    EXPECT_TRUE(inventory.ItemTable.Ids.count(medkit));
    EXPECT_TRUE(inventory.ItemTable.Names.count("medkit"));
    EXPECT_TRUE(inventory.CrewTable.ContainsId(crew));

    OutputArchive out(16);
    inventory.Write(out);
    CrewInventory read;
    InputArchive in(test::BytesOf(out));
    read.Read(in);
    // Nothing may be left over: a field written but not read would show up here as remaining
    // bytes.
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_EQ(read.ItemTable.Ids, inventory.ItemTable.Ids);
    EXPECT_EQ(read.ItemTable.Names, inventory.ItemTable.Names);
    EXPECT_TRUE(read.ItemTable.Entries.empty());
    EXPECT_EQ(read.CrewTable.GetName(read.Rows.Entries.at(0).NameId), "piper");
    // The tables still count from the read counter.
    EXPECT_EQ(read.HatTable.Add("cap"), 3u);
}

// Zeros are dropped from the selection, so {9, 0, 7} gives the party {9, 7}. The order then starts
// with the party and continues with the old order without zeros, repeats and members already
// placed: 4, 2, 0, 9, 2 leaves 4 and 2.
TEST(CrewInventory, PartySelectionPutsTheChosenFirstOnce)
{
    CrewInventory inventory;
    inventory.CrewOrder = {4, 2, 0, 9, 2};
    SelectParty(inventory, {9, 0, 7});
    EXPECT_EQ(inventory.Party, (std::vector<uint32_t>{9, 7}));
    EXPECT_EQ(inventory.CrewOrder, (std::vector<uint32_t>{9, 7, 4, 2}));
}

// A filled inventory against bytes built by hand from the format. The sets
// of a table are written in their own iteration order, so only they take
// their order from the record; their content is checked first.
TEST(CrewInventory, FilledInventoryIsPinnedByteByByte)
{
    CrewInventory inventory;
    const uint32_t piper = inventory.CrewTable.Add("piper");
    const uint32_t ruby = inventory.CrewTable.Add("ruby");
    const uint32_t cap = inventory.HatTable.Add("cap");
    const uint32_t pistol = inventory.ItemTable.Add("pistol");
    const uint32_t medkit = inventory.ItemTable.Add("medkit");
    const uint32_t vest = inventory.ItemTable.Add("armor_vest");
    inventory.HatTable.Slots = 3;
    inventory.ItemTable.Slots = 12;
    CrewLoadout& first = inventory.Rows.FindOrAdd("piper");
    first.Values[0] = pistol;
    first.Values[1] = medkit;
    first.Values[3] = cap;
    inventory.Rows.FindOrAdd("ruby").Values[2] = vest;
    // Leaves a gap on purpose: id 5 vanishes from the entries and from piper's row but stays in
    // the sets, so the saved form has to show both states.
    RemoveItemId(inventory, medkit);
    SelectParty(inventory, {ruby, 0, piper});
    // The expected bytes below take the set contents from the tables themselves, so these are
    // pinned first; otherwise a wrong set would agree with itself.
    ASSERT_EQ(inventory.ItemTable.Names, (std::unordered_set<std::string>{"pistol", "medkit", "armor_vest"}));
    ASSERT_EQ(inventory.ItemTable.Ids, (std::unordered_set<uint32_t>{4, 5, 6}));
    ASSERT_EQ(inventory.CrewTable.Ids, (std::unordered_set<uint32_t>{1, 2}));

    Bytes b;
    // The counter holds the last id given out, not the following one: six additions leave it at 6.
    b.Var(0).Raw<uint32_t>(6); // version, next id
    b.Var(2);                  // rows: version, crew id, weapon, utility 1, utility 2, hat
    // piper's row: crew id 1, pistol 4, the emptied medkit slot 0, no second utility, cap 3.
    b.Var(0).Raw<uint32_t>(1).Raw<uint32_t>(4).Raw<uint32_t>(0).Raw<uint32_t>(0).Raw<uint32_t>(3);
    b.Var(0).Raw<uint32_t>(2).Raw<uint32_t>(0).Raw<uint32_t>(0).Raw<uint32_t>(6).Raw<uint32_t>(0);
    b.Var(2).Raw<uint32_t>(2).Raw<uint32_t>(1); // party
    b.Var(2).Raw<uint32_t>(2).Raw<uint32_t>(1); // crew order
    // Appends one table in saved order: version, entries, names, slots, ids. The std::set copies
    // sort the names and ids, because the iteration order of an unordered set is not fixed and
    // could not be compared byte by byte.
    auto table = [&b](const NameIdTable& t, std::vector<std::pair<uint32_t, std::string>> entries, int32_t slots) {
        b.Var(0).Var(static_cast<uint32_t>(entries.size()));
        for (const auto& [id, name] : entries)
            b.Raw<uint32_t>(id).Str(name);
        // The sets are written in key order.
        b.Var(static_cast<uint32_t>(t.Names.size()));
        for (const std::string& name : std::set<std::string>(t.Names.begin(), t.Names.end()))
            b.Str(name);
        b.Raw<int32_t>(slots);
        b.Var(static_cast<uint32_t>(t.Ids.size()));
        for (uint32_t id : std::set<uint32_t>(t.Ids.begin(), t.Ids.end()))
            b.Raw<uint32_t>(id);
    };
    table(inventory.CrewTable, {{1, "piper"}, {2, "ruby"}}, 0);
    table(inventory.HatTable, {{3, "cap"}}, 3);
    table(inventory.ItemTable, {{4, "pistol"}, {6, "armor_vest"}}, 12);

    OutputArchive out(16);
    inventory.Write(out);
    ASSERT_EQ(test::BytesOf(out), b.data);

    CrewInventory read;
    InputArchive in = b.Archive();
    read.Read(in);
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_EQ(read.NextId, 6u);
    ASSERT_EQ(read.Rows.Entries.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(read.Rows.Entries[i].NameId, inventory.Rows.Entries[i].NameId);
        for (std::size_t slot = 0; slot < 4; ++slot)
            EXPECT_EQ(read.Rows.Entries[i].Values[slot], inventory.Rows.Entries[i].Values[slot]) << i << slot;
    }
    EXPECT_EQ(read.Party, (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(read.CrewOrder, (std::vector<uint32_t>{2, 1}));
    const std::pair<const NameIdTable*, const NameIdTable*> tables[] = {{&read.CrewTable, &inventory.CrewTable},
                                                                        {&read.HatTable, &inventory.HatTable},
                                                                        {&read.ItemTable, &inventory.ItemTable}};
    for (const auto& [got, want] : tables) {
        ASSERT_EQ(got->Entries.size(), want->Entries.size());
        for (std::size_t i = 0; i < got->Entries.size(); ++i) {
            EXPECT_EQ(got->Entries[i].Id, want->Entries[i].Id);
            EXPECT_EQ(got->Entries[i].Name, want->Entries[i].Name);
        }
        EXPECT_EQ(got->Names, want->Names);
        EXPECT_EQ(got->Ids, want->Ids);
        EXPECT_EQ(got->Slots, want->Slots);
        // The tables that were read must count with the counter of their own inventory, not with
        // that of the one written.
        EXPECT_EQ(got->Counter, &read.NextId);
    }
}

// Builds a saved table with one entry, id 1 named a, and two values in each set. A flag turns the
// second value of its set into a repeat of the first; without flags the sets are {a, b} and {1,
// 2}, more than the entries, which is valid.
Bytes TableBytes(bool duplicateName, bool duplicateId)
{
    Bytes b;
    b.Var(0).Var(1).Raw<uint32_t>(1).Str("a");
    b.Var(2).Str("a").Str(duplicateName ? "a" : "b");
    b.Raw<int32_t>(12);
    b.Var(2).Raw<uint32_t>(1).Raw<uint32_t>(duplicateId ? 1 : 2);
    return b;
}

// A repeated value in either saved set is refused as corrupt. The case without an error proves
// that the repeat alone causes the failure, as the bytes are otherwise built alike.
TEST(CrewInventory, SavedTablesAreChecked)
{
    const struct
    {
        bool name, id;
        const char* error;
    } cases[] = {{false, false, ""}, {true, false, "Duplicate value in set"}, {false, true, "Duplicate value in set"}};
    for (const auto& c : cases) {
        uint32_t counter = 0;
        NameIdTable table(&counter);
        InputArchive archive = TableBytes(c.name, c.id).Archive();
        EXPECT_EQ(CorruptText([&] { table.Read(archive); }), c.error);
        if (*c.error == '\0') {
            EXPECT_EQ(table.Slots, 12);
            EXPECT_EQ(table.GetName(1), "a");
            EXPECT_EQ(table.Counter, &counter);
        }
    }
}

// Each stream ends right after a count of 268435455. Rows of that number would need over five
// gigabytes for their ids alone, so the count itself has to be refused, with the size error as the
// expected text.
TEST(CrewInventory, HugeCountsAreRefusedBeforeAllocating)
{
    Bytes rows;
    rows.Var(0).Raw<uint32_t>(0).Var(0x0FFFFFFF);
    CrewInventory inventory;
    InputArchive archive = rows.Archive();
    EXPECT_EQ(CorruptText([&] { inventory.Read(archive); }), "Size invalid or out of range");

    Bytes entries;
    entries.Var(0).Var(0x0FFFFFFF);
    uint32_t counter = 0;
    NameIdTable table(&counter);
    InputArchive tableArchive = entries.Archive();
    EXPECT_EQ(CorruptText([&] { table.Read(tableArchive); }), "Size invalid or out of range");
}

} // namespace
} // namespace qrn
