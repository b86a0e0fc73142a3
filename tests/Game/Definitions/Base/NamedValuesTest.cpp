/*
 * Checks a table that gives ids to names, a list of records that finds its entries by name through
 * such a table, and typed getters over XML properties. Tables draw their ids from a counter they
 * only point to, so two tables on one counter hand out different ids. A name has to be in the
 * table before its record is made, or the record gets id 0.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "Game/Definitions/Base/NameIdTable.h"
#include "Game/Definitions/Base/NamedValueList.h"
#include "Game/Definitions/Base/PropertyGetters.h"
#include "tests/Support/XmlText.h"

namespace qrn {
namespace named_values_test {

TEST(NameIdTable, GivesIdsFromTheSharedCounterNeverZero)
{
    uint32_t counter = 0;
    NameIdTable crew(&counter);
    NameIdTable hats(&counter);
    EXPECT_EQ(crew.Add("piper"), 1u);
    EXPECT_EQ(hats.Add("cap"), 2u);
    EXPECT_EQ(crew.Add("ruby"), 3u);
    EXPECT_EQ(counter, 3u);

    // Adding one to the largest value wraps to 0, which stands for no id, so the counter moves on
    // to 1.
    counter = 0xFFFFFFFFu;
    EXPECT_EQ(crew.Add("wrapped"), 1u);
    EXPECT_EQ(counter, 1u);
}

TEST(NameIdTable, LooksUpByNameAndId)
{
    uint32_t counter = 0;
    NameIdTable table(&counter);
    const uint32_t first = table.Add("piper");
    table.Add("ruby");
    const uint32_t second = table.Add("piper");

    // Adding a name again makes a second id. The lookup by name returns the first, while either id
    // stays known.
    EXPECT_NE(first, second);
    EXPECT_EQ(table.FindId("piper"), first);
    EXPECT_EQ(table.CountName("piper"), 2);
    EXPECT_EQ(table.CountName("nobody"), 0);
    EXPECT_EQ(table.FindId("nobody"), 0u);
    EXPECT_EQ(table.FindId("pipe"), 0u); // whole names only
    EXPECT_EQ(table.GetName(second), "piper");
    EXPECT_EQ(table.GetName(0), "");
    EXPECT_EQ(table.GetName(99), "");
    EXPECT_TRUE(table.Contains("ruby"));
    EXPECT_FALSE(table.Contains(""));
    EXPECT_TRUE(table.ContainsId(second));
    EXPECT_FALSE(table.ContainsId(0));
    // Two distinct names share three ids, so the two containers differ in size.
    EXPECT_EQ(table.Names.size(), 2u);
    EXPECT_EQ(table.Ids.size(), 3u);
}

TEST(NamedValueList, FindsAndAddsRecordsByName)
{
    uint32_t counter = 0;
    NameIdTable names(&counter);
    NamedValueList list(&names);
    EXPECT_EQ(list.Find("piper"), nullptr);

    const uint32_t piper = names.Add("piper");
    NamedValue& added = list.FindOrAdd("piper");
    EXPECT_EQ(added.NameId, piper);
    EXPECT_EQ(added.Values[0], 0u);
    EXPECT_EQ(added.Values[3], 0u);
    added.Values[3] = 7;

    // Compares addresses: a second call must return the existing record, not append another.
    EXPECT_EQ(&list.FindOrAdd("piper"), &list.Entries[0]);
    EXPECT_EQ(list.Entries.size(), 1u);
    ASSERT_NE(list.Find("piper"), nullptr);
    EXPECT_EQ(list.Find("piper")->Values[3], 7u);

    // A name the table lacks gets id 0.
    EXPECT_EQ(list.FindOrAdd("stranger").NameId, 0u);
    // The record is added even though the table does not know its name.
    EXPECT_EQ(list.Entries.size(), 2u);
}

TEST(PropertyGetters, ConvertPresentEntriesAndDefaultAbsentOnes)
{
    const test::XmlText xml(
        "<Object><Property Speed='2.5' Flag='t' Word='abc'/><Property Speed='3.5' Off='0'/></Object>");
    PropertyMap map;
    // Attributes of both Property elements end up in one map.
    LoadXmlProperties(map, xml.Root());

    EXPECT_FLOAT_EQ(GetFloat(map, "Speed", 9.0f), 3.5f); // the later Property wins
    EXPECT_FLOAT_EQ(GetFloat(map, "Word", 9.0f), 0.0f);  // not a number: 0, not the default
    EXPECT_FLOAT_EQ(GetFloat(map, "Missing", 9.0f), 9.0f);
    EXPECT_TRUE(GetBool(map, "Flag", false));
    EXPECT_FALSE(GetBool(map, "Off", true));
    // The entry is present but is no true value, so the result is false and the default of true is
    // not used.
    EXPECT_FALSE(GetBool(map, "Word", true));
    EXPECT_TRUE(GetBool(map, "Missing", true));
    EXPECT_EQ(GetString(map, "Word", "d"), "abc");
    EXPECT_EQ(GetString(map, "Missing", "d"), "d");
    // The stored text is 3.5, and reading it as an integer keeps the 3.
    EXPECT_EQ(map.GetInt("Speed", -1), 3);
    EXPECT_EQ(map.GetInt("Missing", -1), -1);
}

} // namespace named_values_test
} // namespace qrn
