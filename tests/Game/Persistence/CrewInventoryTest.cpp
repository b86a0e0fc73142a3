// Crew inventory: shared ids, removal, the party selection and the saved form.
#include "Fixture.h"
#include "Game/Persistence/CrewInventory.h"

namespace qrn {
namespace {

using test::Bytes;
using test::CorruptText;

TEST(CrewInventory, IdsAreSharedByTheThreeTablesAndNeverZero)
{
    CrewInventory inventory;
    EXPECT_EQ(inventory.CrewTable.Add("piper"), 1u);
    EXPECT_EQ(inventory.HatTable.Add("cap"), 2u);
    EXPECT_EQ(inventory.ItemTable.Add("pistol"), 3u);
    inventory.NextId = 0xFFFFFFFFu;
    EXPECT_EQ(inventory.ItemTable.Add("rifle"), 1u);
}

TEST(CrewInventory, RemovingAnItemClearsSlotsButKeepsTheSets)
{
    CrewInventory inventory;
    const uint32_t crew = inventory.CrewTable.Add("piper");
    const uint32_t medkit = inventory.ItemTable.Add("medkit");
    CrewLoadout& row = inventory.Rows.FindOrAdd("piper");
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
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_EQ(read.ItemTable.Ids, inventory.ItemTable.Ids);
    EXPECT_EQ(read.ItemTable.Names, inventory.ItemTable.Names);
    EXPECT_TRUE(read.ItemTable.Entries.empty());
    EXPECT_EQ(read.CrewTable.GetName(read.Rows.Entries.at(0).NameId), "piper");
    // The tables still count from the read counter.
    EXPECT_EQ(read.HatTable.Add("cap"), 3u);
}

TEST(CrewInventory, PartySelectionPutsTheChosenFirstOnce)
{
    CrewInventory inventory;
    inventory.CrewOrder = {4, 2, 0, 9, 2};
    SelectParty(inventory, {9, 0, 7});
    EXPECT_EQ(inventory.Party, (std::vector<uint32_t>{9, 7}));
    EXPECT_EQ(inventory.CrewOrder, (std::vector<uint32_t>{9, 7, 4, 2}));
}

Bytes TableBytes(bool duplicateName, bool duplicateId)
{
    Bytes b;
    b.Var(0).Var(1).Raw<uint32_t>(1).Str("a");
    b.Var(2).Str("a").Str(duplicateName ? "a" : "b");
    b.Raw<int32_t>(12);
    b.Var(2).Raw<uint32_t>(1).Raw<uint32_t>(duplicateId ? 1 : 2);
    return b;
}

TEST(CrewInventory, SavedTablesAreChecked)
{
    const struct {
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

}  // namespace
}  // namespace qrn
