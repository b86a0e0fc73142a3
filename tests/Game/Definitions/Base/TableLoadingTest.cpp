// Templates, abstract entries, overrides and extension files on game tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Base/FactionDefinition.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace table_loading_test {

using test::Load;
using test::LoadError;

// One load covers templating, abstract entries and duplicate names. Of the five elements, the
// abstract "base" is kept out of every lookup and the second "easy" is dropped, which leaves
// "easy", "hard" and "later" in document order.
TEST(DefinitionTables, TemplatesAbstractEntriesAndDuplicates)
{
    // "base" stands before the entries that name it as Template. "easy" overrides one inherited
    // value, "hard" overrides none, and "later" names a template that no element defines, which
    // must not make the load fail.
    const auto table = Load<DifficultyDefinition>(
        "DifficultyDefinition",
        "<Difficulty "
        "Abstract='true'><Name>base</Name><Icon>shared</Icon><MoneyMultiplier>2</MoneyMultiplier></Difficulty>"
        "<Difficulty><Name>easy</Name><Template>base</Template><MoneyMultiplier>3</MoneyMultiplier></Difficulty>"
        "<Difficulty><Name>hard</Name><Template>base</Template></Difficulty>"
        "<Difficulty><Name>later</Name><Template>unknown</Template></Difficulty>"
        "<Difficulty><Name>easy</Name><MoneyMultiplier>9</MoneyMultiplier></Difficulty>");
    EXPECT_EQ(table->Find("base"), nullptr);
    EXPECT_FALSE(table->Contains("base"));
    ASSERT_EQ(table->size(), 3u);

    const DifficultyDefinition& easy = table->Get("easy");
    // "easy" is the second element but has index 0, so an abstract entry takes up no position in
    // the table.
    EXPECT_EQ(&easy, &table->At(0));
    EXPECT_EQ(easy.Icon, mapped_const_string_ref::Intern("shared"));
    EXPECT_FLOAT_EQ(easy.MoneyMultiplier, 3.0f); // the first of a name stays
    // Abstract and Name belong to the entry itself: the template's Abstract='true' is not passed
    // on, otherwise "easy" would vanish from the table too.
    EXPECT_FALSE(easy.Abstract);
    EXPECT_EQ(easy.Name, mapped_const_string_ref::Intern("easy"));
    // "hard" gives no multiplier, so the 2 comes from "base"; the class default, as "later" shows
    // on the next line, is 1.
    EXPECT_FLOAT_EQ(table->Get("hard").MoneyMultiplier, 2.0f);
    EXPECT_FLOAT_EQ(table->Get("later").MoneyMultiplier, 1.0f); // unknown template: defaults
    // Compares addresses: the shared pointer must refer to the very entry that Get returns, not to
    // an equal copy.
    EXPECT_EQ(table->GetShared("hard").get(), &table->Get("hard"));
    EXPECT_EQ(table->GetShared("base"), nullptr);
}

TEST(DefinitionTables, OverridesChangeTheExistingEntryInPlace)
{
    // The third element repeats the name "a" but has Override='1', so it is merged into the first
    // entry instead of being dropped as a duplicate. It adds no entry, hence a size of 2, and "a"
    // keeps index 0.
    const auto table =
        Load<FactionDefinition>("FactionDefinition", "<Faction><Name>a</Name><Icon>ia</Icon><Evac Hull='h'/></Faction>"
                                                     "<Faction><Name>b</Name></Faction>"
                                                     "<Faction Override='1'><Name>a</Name><Evac Patch='p'/></Faction>");
    ASSERT_EQ(table->size(), 2u);
    const FactionDefinition& a = table->At(0);
    EXPECT_EQ(a.Name, mapped_const_string_ref::Intern("a"));
    EXPECT_EQ(a.Icon, mapped_const_string_ref::Intern("ia"));
    // Hull and Patch are attributes of the same Evac element. The override's Evac has only Patch,
    // so Hull must keep "h" from the first definition: merging works per attribute, not per
    // element.
    EXPECT_EQ(a.EvacHull, mapped_const_string_ref::Intern("h"));
    EXPECT_EQ(a.EvacPatch, mapped_const_string_ref::Intern("p"));
}

TEST(DefinitionTables, OverrideMistakesAndUnknownNamesFailWithTheirTexts)
{
    // Each case holds the elements to load and only the tail of the error text; the loop puts the
    // common "Could not load ..." prefix before it.
    struct Case
    {
        const char* elements;
        const char* reason;
    };
    // The template case first defines a valid "a", so the only mistake left is the Template inside
    // the override. The last case has no Name at all, so its message gives the node's path instead
    // of a definition name.
    const Case cases[] = {
        {"<Faction Override='1' Abstract='1'><Name>a</Name></Faction>",
         "Override definitions cannot be abstract. Definition Faction definition 'a' in file 'Definitions/test.xml'"},
        {"<Faction><Name>a</Name></Faction><Faction Override='1'><Name>a</Name><Template>a</Template></Faction>",
         "Override definitions should not specify templates. Definition Faction definition 'a' in file "
         "'Definitions/test.xml'"},
        {"<Faction Override='1'><Name>missing</Name></Faction>",
         "Override definitions must specify an existing definition to modify. Definition Faction definition "
         "'missing' in file 'Definitions/test.xml'"},
        {"<Faction><Icon>i</Icon></Faction>", "Missing result for xpath: Name from node /FactionDefinitions/Faction"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadError<FactionDefinition>("FactionDefinition", c.elements),
                  std::string("Could not load FactionDefinitions from file 'Definitions/test.xml', reason: ") +
                      c.reason);
    }
}

// Extension files of the base file's folder add to the table in name order.
class ExtensionFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Seed and fixture address go into the folder name, so TearDown can delete the whole tree
        // as belonging to this fixture.
        root_ = std::filesystem::temp_directory_path() /
                ("qrn_defs_ext_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        // Creates the parent folders as well. They must exist before Write is called, because
        // std::ofstream does not create folders.
        std::filesystem::create_directories(root_ / "Content/Definitions/sub");
        // Points the user data folder into the temporary tree before the test body initializes
        // FileHandler; the 1 replaces a value that is already set.
        setenv("XDG_DATA_HOME", (root_ / "save").c_str(), 1);
    }
    void TearDown() override
    {
        // gtest runs TearDown even after a failed ASSERT, so the handler is shut down on that path
        // too, and before its folder is removed.
        FileHandler::Shutdown();
        std::filesystem::remove_all(root_);
    }
    // Adds the root element, so callers pass only the entries. The name may contain a subfolder.
    // The stream is a temporary, so the file is flushed and closed when the statement ends.
    void Write(const std::string& name, const std::string& factions)
    {
        std::ofstream(root_ / "Content/Definitions" / name)
            << "<FactionDefinitions>" << factions << "</FactionDefinitions>";
    }
    std::filesystem::path root_;
};

TEST_F(ExtensionFiles, LoadAfterTheBaseFileInNameOrder)
{
    Write("factions.xml", "<Faction><Name>base</Name><Icon>from_base</Icon></Faction>");
    // Written before factions_a.xml although its "b" uses the template "a" from there: the order
    // must come from the names, not from the time of writing.
    Write("factions_b.xml", "<Faction><Name>b</Name><Template>a</Template></Faction>"
                            "<Faction Override='1'><Name>base</Name><Icon>from_b</Icon></Faction>");
    // '.' sorts before '_', so this file is read first of the extensions. Its second "base" is a
    // plain duplicate and must not change the icon.
    Write("factions.a.xml", "<Faction><Name>dot</Name></Faction><Faction><Name>base</Name><Icon>dup</Icon></Faction>");
    Write("factions_a.xml", "<Faction><Name>a</Name><LocalizedNameId>la</LocalizedNameId></Faction>");
    Write("factions_c.txt", "<Faction><Name>wrong_extension</Name></Faction>");
    Write("sub/factions_d.xml", "<Faction><Name>nested</Name></Faction>");
    // The handler's root is Content, which is why the path given to LoadFiles starts at
    // Definitions.
    FileHandler::Initialize((root_ / "Content").string());

    const auto table = test::MakeTable<FactionDefinition>("FactionDefinition");
    DefinitionLoader::LoadFiles(table.get(), "Definitions/factions.xml");

    // The four are "base", "dot", "a" and "b"; the duplicate and the override of "base" add
    // nothing.
    ASSERT_EQ(table->size(), 4u);
    EXPECT_EQ(table->At(0).Name, mapped_const_string_ref::Intern("base"));
    EXPECT_EQ(table->At(1).Name, mapped_const_string_ref::Intern("dot"));
    EXPECT_EQ(table->At(2).Name, mapped_const_string_ref::Intern("a"));
    EXPECT_EQ(table->At(3).Name, mapped_const_string_ref::Intern("b"));
    // The icon starts as "from_base", ignores "dup" from factions.a.xml, and is then changed by
    // the override in factions_b.xml.
    EXPECT_EQ(table->Get("base").Icon, mapped_const_string_ref::Intern("from_b"));
    // Inherited from "a" in factions_a.xml, so a template may come from a file loaded earlier.
    EXPECT_EQ(table->Get("b").LocalizedNameId, mapped_const_string_ref::Intern("la"));
    EXPECT_FALSE(table->Contains("wrong_extension"));
    EXPECT_FALSE(table->Contains("nested"));
}

} // namespace table_loading_test
} // namespace qrn
