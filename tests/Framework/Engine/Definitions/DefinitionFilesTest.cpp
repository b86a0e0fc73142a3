// Loading through the file layer: extension files, load groups with their
// resolve pass, scrambled files and downloadable-content folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/ContentWarning.h"
#include "Framework/Code/Common/Core/Scramble.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/Files/XmlFileInput.h"
#include "tests/Framework/Engine/Definitions/DefinitionTestTypes.h"
#include "tests/Framework/Engine/LogCapture.h"

namespace qrn {
namespace {

namespace fs = std::filesystem;
using namespace testing_definitions;

// Gives each test a directory tree of its own, with the bundle, the downloadable content and the
// save folder side by side. A test writes its files, calls Scan to start the file layer on them,
// and only then loads.
class DefinitionFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer;
        // afterwards pattern holds the real directory name.
        std::string pattern = (fs::temp_directory_path() / "qrn_definitions_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        const char* old = std::getenv("XDG_DATA_HOME");
        // The value is copied because setenv below may invalidate the pointer from getenv. The
        // optional tells a variable that was unset from one that was set but empty, so that
        // TearDown can restore either state.
        oldDataHome_ = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("XDG_DATA_HOME", (root_ / "save").c_str(), 1);
        fs::create_directories(root_ / "Bundle" / "Definitions");
        // The counter is global and would otherwise carry over from the test before.
        g_reads = 0;
    }

    void TearDown() override
    {
        DefinitionTableBase::ResetRegistry();
        FileHandler::Shutdown();
        // The environment belongs to the whole process: left alone, it would point later tests at
        // a directory that is about to be removed.
        if (oldDataHome_)
            setenv("XDG_DATA_HOME", oldDataHome_->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        fs::remove_all(root_);
    }

    void Write(const fs::path& relative, const std::string& text, bool scramble = false)
    {
        const fs::path path = root_ / relative;
        fs::create_directories(path.parent_path());
        std::string bytes = text;
        // The scrambling is given the bare file name, without its folders, and changes the bytes
        // in place, so the length stays the same.
        if (scramble)
            ScrambleFileBytes(path.filename().string(), bytes.data(), bytes.size());
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before Scan runs. Binary mode keeps scrambled bytes from being altered.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // One definition per name, each telling the file it came from.
    void WriteTests(const fs::path& relative, std::initializer_list<std::string> names, const std::string& extra = "")
    {
        std::string text = "<TestDefinitions>";
        for (const std::string& name : names)
            text += "<Test Source='" + relative.filename().string() + "'><Name>" + name + "</Name></Test>";
        // The extra text goes in after the named definitions, inside the same root element, so it
        // is read last from that file.
        Write(relative, text + extra + "</TestDefinitions>");
    }

    // Called after the files are written and before anything is loaded.
    void Scan() { FileHandler::Initialize((root_ / "Bundle").string()); }

    fs::path root_;
    std::optional<std::string> oldDataHome_;
};

TEST_F(DefinitionFiles, ExtensionFilesLoadAfterTheBaseInNameOrder)
{
    // "dup" is also in actions_b.xml, without Override. The definition read first is kept, which
    // its Source shows below.
    WriteTests("Bundle/Definitions/actions.xml", {"base", "dup"});
    WriteTests("Bundle/Definitions/actions_b.xml", {"under_b", "dup"},
               "<Test Override='1' Value='40'><Name>base</Name></Test>");
    // Written after actions_b.xml but expected before it, so the order cannot come from the order
    // of creation.
    WriteTests("Bundle/Definitions/actions.a.xml", {"dot_a"});
    WriteTests("Bundle/Definitions/actions_a.xml", {"under_a"});
    // This file and the next three must not be picked up: one is in a subfolder, one has a further
    // suffix, one has text before the base name, and one is in another folder.
    WriteTests("Bundle/Definitions/sub/actions_x.xml", {"in_subfolder"});
    WriteTests("Bundle/Definitions/actions.xml.bak", {"backup"});
    WriteTests("Bundle/Definitions/other_actions.xml", {"other"});
    WriteTests("Bundle/Other/actions_c.xml", {"elsewhere"});
    // Downloadable content extends the same table.
    WriteTests("DLC/pack/Definitions/actions_dlc.xml", {"from_dlc"});
    Scan();

    // The table has no file of its own; the path comes from the LoadFiles call.
    TestTable table("TestDefinitions", "Test", "Name", "", 3);
    DefinitionLoader::LoadFiles(&table, "Definitions/actions.xml");
    // The base file leads, then the bundle's extensions by name, where '.' sorts before '_' and
    // "_a" before "_b", then the downloadable content. "dup" appears once, at its first place.
    EXPECT_EQ(Names(table), (std::vector<std::string>{"base", "dup", "dot_a", "under_a", "under_b", "from_dlc"}));
    EXPECT_EQ(table.Get("dup").Source, "actions.xml");
    // The override changed the Value of the definition already there. It set no new Source and
    // added no second entry, so "base" keeps its place and its origin.
    EXPECT_EQ(table.Get("base").Value, 40);
    EXPECT_EQ(table.Get("base").Source, "actions.xml");
}

TEST_F(DefinitionFiles, AGroupLoadsOnlyItsOwnTablesThenResolvesOnce)
{
    Write("Bundle/Definitions/first.xml", "<TestDefinitions>"
                                          "<Test Abstract='1'><Name>template</Name><Partner>s1</Partner></Test>"
                                          "<Test><Name>f1</Name><Template>template</Template></Test>"
                                          "</TestDefinitions>");
    WriteTests("Bundle/Definitions/second.xml", {"s1"});
    WriteTests("Bundle/Definitions/third.xml", {"t1"});
    Scan();

    TestTable first("TestDefinitions", "Test", "Name", "Definitions/first.xml", 1);
    TestTable second("TestDefinitions", "Test", "Name", "", 1);
    TestTable third("TestDefinitions", "Test", "Name", "Definitions/third.xml", 2);
    DefinitionTableBase::Register(&first);
    // This table was made without a file, so the registration supplies it together with the group.
    DefinitionTableBase::Register(&second, "Definitions/second.xml", 1);
    DefinitionTableBase::Register(&third);
    DefinitionTableBase::Register(&first); // again: no second entry
    ASSERT_EQ(DefinitionTableBase::Registered().size(), 3u);

    DefinitionLoader::LoadRegistered(1);
    // The abstract template is missing from the names because it is held apart, in
    // AbstractDefinitions.
    EXPECT_EQ(Names(first), (std::vector<std::string>{"f1"}));
    EXPECT_EQ(Names(second), (std::vector<std::string>{"s1"}));
    EXPECT_TRUE(third.Definitions.empty());
    EXPECT_EQ(first.Get("f1").Resolves, 1);
    EXPECT_EQ(second.Get("s1").Resolves, 1);
    EXPECT_EQ(first.AbstractDefinitions.at("template")->Name, "template");
    // The resolve pass goes over the concrete definitions only, so a template keeps a count of 0
    // where f1 has 1.
    EXPECT_EQ(static_cast<const TestDefinition&>(*first.AbstractDefinitions.at("template")).Resolves, 0);

    DefinitionLoader::LoadRegistered(2);
    EXPECT_EQ(Names(third), (std::vector<std::string>{"t1"}));
    EXPECT_EQ(third.Get("t1").Resolves, 1);
    // Loading group 2 must not resolve group 1 a second time.
    EXPECT_EQ(first.Get("f1").Resolves, 1);
}

// The second state that needs a group finds it loaded: nothing is read or resolved twice, and the
// group's other tables are not read again either.
TEST_F(DefinitionFiles, AGroupLoadedOnceIsNotReadAgain)
{
    WriteTests("Bundle/Definitions/first.xml", {"f1"});
    WriteTests("Bundle/Definitions/second.xml", {"s1"});
    WriteTests("Bundle/Definitions/third.xml", {"t1"});
    Scan();
    TestTable first("TestDefinitions", "Test", "Name", "Definitions/first.xml", 2);
    TestTable second("TestDefinitions", "Test", "Name", "Definitions/second.xml", 2);
    TestTable third("TestDefinitions", "Test", "Name", "Definitions/third.xml", 3);
    DefinitionTableBase::Register(&first);
    DefinitionTableBase::Register(&second);
    DefinitionTableBase::Register(&third);

    DefinitionLoader::LoadRegisteredOnce(2);
    EXPECT_EQ(Names(first), (std::vector<std::string>{"f1"}));
    EXPECT_EQ(Names(second), (std::vector<std::string>{"s1"}));
    EXPECT_TRUE(third.Definitions.empty()) << "only the group asked for";
    // Emptied, the second table would be filled again by a fresh load: it is not.
    second.Clear();
    // The first table still holds f1, and that is enough for the whole group to count as loaded.
    // The emptied second table therefore stays empty, and f1 is not resolved again.
    DefinitionLoader::LoadRegisteredOnce(2);
    EXPECT_EQ(first.Get("f1").Resolves, 1);
    EXPECT_EQ(Names(first), (std::vector<std::string>{"f1"}));
    EXPECT_TRUE(second.Definitions.empty());
    // A group none of whose tables hold anything loads.
    DefinitionLoader::LoadRegisteredOnce(3);
    // Group 3 was untouched by both calls for group 2, so its first request does read the file.
    EXPECT_EQ(Names(third), (std::vector<std::string>{"t1"}));
}

TEST_F(DefinitionFiles, ResolveSeesTablesRegisteredLaterInTheGroup)
{
    Write("Bundle/Definitions/first.xml",
          "<TestDefinitions><Test><Name>f1</Name><Partner>s1</Partner></Test></TestDefinitions>");
    WriteTests("Bundle/Definitions/second.xml", {"s1"});
    Scan();

    // Resolve reads the partner table through a pointer copied by the template.
    struct LinkedTable : TestTable
    {
        using TestTable::TestTable;
        // Not owned: it is set before loading starts, and the table it names has to live for as
        // long as definitions may be resolved.
        const TestTable* partner = nullptr;
        std::shared_ptr<DefinitionBase> Create(const DefinitionBase* templ) const override
        {
            // The base class makes the definition first, from a template or from nothing, and the
            // pointer is then set on it in either case.
            auto definition = TestTable::Create(templ);
            static_cast<TestDefinition&>(*definition).PartnerTable = partner;
            return definition;
        }
    };
    LinkedTable first("TestDefinitions", "Test", "Name", "Definitions/first.xml", 1);
    TestTable second("TestDefinitions", "Test", "Name", "Definitions/second.xml", 1);
    first.partner = &second;
    DefinitionTableBase::Register(&first);
    DefinitionTableBase::Register(&second);
    DefinitionLoader::LoadRegistered(1);
    // The first table is read before the second, so s1 does not exist yet when f1 is read. The
    // partner can be found only because resolving waits until every table in the group is loaded.
    EXPECT_TRUE(first.Get("f1").PartnerFound);
}

TEST_F(DefinitionFiles, AFailingTableStopsTheGroupBeforeResolve)
{
    WriteTests("Bundle/Definitions/first.xml", {"f1"});
    WriteTests("Bundle/Definitions/third.xml", {"t1"});
    Scan();
    TestTable first("TestDefinitions", "Test", "Name", "Definitions/first.xml", 0);
    // Registered between two good tables, so the test sees both what was loaded before the failure
    // and what comes after it.
    TestTable missing("MissingDefinitions", "Test", "Name", "Definitions/missing.xml", 0);
    TestTable third("TestDefinitions", "Test", "Name", "Definitions/third.xml", 0);
    DefinitionTableBase::Register(&first);
    DefinitionTableBase::Register(&missing);
    DefinitionTableBase::Register(&third);

    try {
        DefinitionLoader::LoadRegistered(0);
        FAIL() << "no error";
    } catch (const AssertReleaseError& error) {
        EXPECT_STREQ(error.what(), "Could not load MissingDefinitions from file 'Definitions/missing.xml', "
                                   "reason: Could not read file Definitions/missing.xml");
    }
    // Tables read before the failure keep their contents; nothing is rolled back. f1 has not been
    // resolved, though, and the third table was never reached.
    EXPECT_EQ(Names(first), (std::vector<std::string>{"f1"}));
    EXPECT_EQ(first.Get("f1").Resolves, 0);
    EXPECT_TRUE(third.Definitions.empty());
}

// What goes wrong in a definition names the file it was read from, an extension file included: a
// template naming nothing is warned about once, a reference that does not resolve stops the load.
TEST_F(DefinitionFiles, ResolveErrorsAndContentWarningsNameTheDefinitionsFile)
{
    Write("Bundle/Definitions/first.xml",
          "<TestDefinitions><Test><Name>f1</Name><Template>nothing</Template></Test></TestDefinitions>");
    // f2 demands a partner that exists nowhere, and it sits in an extension file so that the error
    // has to name that file and not the table's base file.
    Write("Bundle/Definitions/first_b.xml", "<TestDefinitions><Test RequirePartner='1'><Name>f2</Name>"
                                            "<Partner>ghost</Partner></Test></TestDefinitions>");
    Scan();
    TestTable first("TestDefinitions", "Test", "Name", "Definitions/first.xml", 1);
    DefinitionTableBase::Register(&first);
    // Warnings given earlier are forgotten and the capture starts before the load, so the count
    // below covers this load alone.
    ForgetContentWarnings();
    testing::LogCapture log;
    try {
        DefinitionLoader::LoadRegistered(1);
        FAIL() << "no error";
    } catch (const AssertReleaseError& error) {
        EXPECT_STREQ(error.what(), "Could not resolve Test definition 'f2' in file 'Definitions/first_b.xml', "
                                   "reason: Partner 'ghost' names no definition");
    }
    const std::vector<std::string> lines = log.Lines();
    // The warning about f1 is still logged although the load then fails on f2: reading comes
    // first, and a missing template does not end it.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "Definitions: Definitions/first.xml: Test 'f1': Template 'nothing' names no Test definition "
                         "read before this one; read without a template"),
              1);
}

TEST_F(DefinitionFiles, ScrambledFileSharedByTwoTables)
{
    Write("Bundle/Definitions/achievements.dat",
          "<AchievementDefinitions>"
          "<Achievement><Name>a1</Name></Achievement>"
          "<Counter><Name>c1</Name></Counter>"
          "<Achievement><Name>a2</Name></Achievement>"
          "</AchievementDefinitions>",
          true);
    Scan();
    // Both tables name the same file and root element and differ only in the element they collect,
    // so each passes over the other's entries.
    TestTable achievements("AchievementDefinitions", "Achievement", "Name", "Definitions/achievements.dat", 1);
    TestTable counters("AchievementDefinitions", "Counter", "Name", "Definitions/achievements.dat", 1);
    // A missing .dat file is tolerated here, whereas the missing .xml file in the failing group
    // above stops the load.
    TestTable absent("AchievementDefinitions", "Achievement", "Name", "Definitions/absent.dat", 1);
    DefinitionTableBase::Register(&achievements);
    DefinitionTableBase::Register(&counters);
    DefinitionTableBase::Register(&absent);
    DefinitionLoader::LoadRegistered(1);
    // The counter standing between a1 and a2 neither ends the reading nor shows up in this table.
    EXPECT_EQ(Names(achievements), (std::vector<std::string>{"a1", "a2"}));
    EXPECT_EQ(Names(counters), (std::vector<std::string>{"c1"}));
    // No scrambled file at all: an empty table, the group still loads.
    EXPECT_TRUE(absent.Definitions.empty());
}

TEST_F(DefinitionFiles, ResetEmptiesRegisteredTables)
{
    WriteTests("Bundle/Definitions/first.xml", {"f1"});
    Scan();
    TestTable first("TestDefinitions", "Test", "Name", "Definitions/first.xml", 0);
    DefinitionTableBase::Register(&first);
    DefinitionLoader::LoadRegistered(0);
    // An ASSERT, since the check after the reset would prove nothing if the table had never been
    // filled.
    ASSERT_TRUE(first.Contains("f1"));
    // The registry empties the tables and drops its entries, but the table object still belongs to
    // the test and can be asked afterwards.
    DefinitionTableBase::ResetRegistry();
    EXPECT_FALSE(first.Contains("f1"));
    EXPECT_TRUE(DefinitionTableBase::Registered().empty());
}

TEST_F(DefinitionFiles, XmlDocumentsReadThroughTheFileLayer)
{
    Write("Bundle/Definitions/plain.xml", "<Root><A>text</A></Root>");
    Write("Bundle/Definitions/empty.xml", "");
    Scan();
    // The document is a named variable because text is a bare pointer that owns nothing; it stays
    // in scope until the comparison is done.
    Xml::FileDocument document("Definitions/plain.xml", FileHandler::ContentRoot);
    const char* text = "";
    ReadField(document.Root(), "A", nullptr, text);
    EXPECT_STREQ(text, "text");
    // An empty file gives the same message as a missing one. The path in it is the one asked for,
    // relative to the content root, and not the place on disk.
    EXPECT_EQ(ErrorOf([] { Xml::FileDocument("Definitions/empty.xml", FileHandler::ContentRoot); }),
              "Could not read file Definitions/empty.xml");
    EXPECT_EQ(ErrorOf([] { Xml::FileDocument("Definitions/none.xml", FileHandler::ContentRoot); }),
              "Could not read file Definitions/none.xml");
}

} // namespace
} // namespace qrn
