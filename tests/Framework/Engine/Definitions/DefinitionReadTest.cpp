// Loading definition files from bytes: templates, abstract entries,
// overrides, duplicates, keys, scrambled files and the wording of failures.
#include <gtest/gtest.h>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Scramble.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "tests/Framework/Engine/Definitions/DefinitionTestTypes.h"

namespace qrn {
namespace {

using namespace testing_definitions;

// Feeds small XML texts to DefinitionLoader::LoadFileBytes as in-memory bytes and checks what the
// table then holds or which error text comes out. The fixture gives each test a fresh table and a
// read counter set to zero. Load adds to that table, so several calls in one test act like several
// files loaded in order, and Wrapped builds the outer message a failed load must carry. Tests that
// need another key, element name or lifetime build their own table. The closing test needs no
// table and checks how extension files are matched and ordered.
const std::string kFile = "Definitions/tests.xml";

class DefinitionRead : public ::testing::Test
{
protected:
    // TestDefinition::Read increments this global, so without the reset the counts checked below
    // would include reads made by earlier tests in the same process.
    void SetUp() override { g_reads = 0; }

    void Load(const std::string& text, const std::string& file = kFile)
    {
        DefinitionLoader::LoadFileBytes(&table_, file, CopyBytes(text), text.size());
    }

    // Builds only the outer layer of the message. The name in it must match the first constructor
    // argument of table_, and a test that loads under another file name has to pass that name here
    // too.
    std::string Wrapped(const std::string& reason, const std::string& file = kFile) const
    {
        return "Could not load TestDefinitions from file '" + file + "', reason: " + reason;
    }

    // The second argument selects the child elements to read and the third is the path, relative
    // to each element, that yields its key.
    TestTable table_{"TestDefinitions", "Test", "Name", "", 0};
};

TEST_F(DefinitionRead, TemplatesCopyEarlierDefinitionsOnly)
{
    // Order matters here: "early" names a template that stands after it, while "child" names one
    // already read.
    Load("<TestDefinitions>"
         "<Test Value='1'><Name>base</Name><Label>b</Label><Item>x</Item></Test>"
         "<Test Value='2'><Name>child</Name><Template>base</Template><Item>y</Item></Test>"
         "<Test><Name>early</Name><Template>late</Template></Test>"
         "<Test Value='3'><Name>late</Name></Test>"
         "<Test Value='4'><Name>orphan</Name><Template>nowhere</Template></Test>"
         "</TestDefinitions>");
    EXPECT_EQ(Names(table_), (std::vector<std::string>{"base", "child", "early", "late", "orphan"}));

    const TestDefinition& child = table_.Get("child");
    // The copy comes first and Read runs over it: Value goes from 1 to 2, Label has no element of
    // its own and stays "b", and "y" is appended to the copied "x".
    EXPECT_EQ(child.Value, 2);
    EXPECT_EQ(child.Label, "b");
    EXPECT_EQ(child.Items, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(child.Name, "child");
    EXPECT_FALSE(child.Abstract);
    // A template that comes later, or none at all, means defaults.
    EXPECT_EQ(table_.Get("early").Value, 7);
    EXPECT_EQ(table_.Get("early").Label, "none");
    EXPECT_EQ(table_.Get("orphan").Label, "none");
}

TEST_F(DefinitionRead, TheTemplateMayBeAnAttributeAsWell)
{
    // "both" names the same template twice, which is accepted; two different names are an error,
    // covered by the failure cases below. An empty attribute counts as no template.
    Load("<TestDefinitions>"
         "<Test Value='1'><Name>base</Name><Label>b</Label><Item>x</Item></Test>"
         "<Test Template='base'><Name>attribute</Name><Item>y</Item></Test>"
         "<Test Template='base'><Name>both</Name><Template>base</Template></Test>"
         "<Test Template=''><Name>empty</Name></Test>"
         "</TestDefinitions>");
    for (const char* name : {"attribute", "both"}) {
        EXPECT_EQ(table_.Get(name).Value, 1) << name;
        EXPECT_EQ(table_.Get(name).Label, "b") << name;
    }
    EXPECT_EQ(table_.Get("attribute").Items, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(table_.Get("empty").Label, "none");
}

TEST_F(DefinitionRead, AbstractDefinitionsServeOnlyAsTemplates)
{
    // Both orders of a name clash are covered: "shape" is abstract first and concrete later,
    // "solid" the other way round. In each the earlier one stays.
    Load("<TestDefinitions>"
         "<Test Abstract='true' Value='5'><Name>shape</Name><Label>s</Label></Test>"
         "<Test><Name>square</Name><Template>shape</Template></Test>"
         "<Test Value='9'><Name>shape</Name></Test>"
         "<Test Value='1'><Name>solid</Name></Test>"
         "<Test Abstract='1' Value='2'><Name>solid</Name></Test>"
         "</TestDefinitions>");
    // "square" is listed although it was copied from an abstract definition, so the abstract flag
    // does not pass from a template to its copy.
    EXPECT_EQ(Names(table_), (std::vector<std::string>{"square", "solid"}));
    EXPECT_EQ(table_.Find("shape"), nullptr);
    EXPECT_FALSE(table_.Contains("shape"));
    EXPECT_FALSE(table_.GetShared("shape"));
    EXPECT_THROW(table_.Get("shape"), AssertReleaseError);
    EXPECT_EQ(table_.Get("square").Value, 5);
    EXPECT_EQ(table_.Get("square").Label, "s");
    // The abstract one stays a template; a concrete one of its name is dropped.
    ASSERT_EQ(table_.AbstractDefinitions.count("shape"), 1u);
    EXPECT_EQ(table_.AbstractDefinitions.at("shape")->Abstract, true);
    // An abstract one named like an existing concrete one is dropped.
    EXPECT_EQ(table_.AbstractDefinitions.count("solid"), 0u);
    EXPECT_EQ(table_.Get("solid").Value, 1);
    // Five elements give five reads: the two dropped ones are read as well, and copying "shape"
    // into "square" adds no read of its own.
    EXPECT_EQ(g_reads, 5);
}

TEST_F(DefinitionRead, FirstDefinitionOfANameWinsButAllAreRead)
{
    Load("<TestDefinitions>"
         "<Test Value='1'><Name>A</Name></Test>"
         "<Test Value='2'><Name>B</Name></Test>"
         "<Test Value='3'><Name>A</Name></Test>"
         "</TestDefinitions>");
    // The name check spans files, since this "A" meets the one from the first load.
    Load("<TestDefinitions><Test Value='4'><Name>A</Name></Test><Test><Name>C</Name></Test></TestDefinitions>",
         "Definitions/tests_more.xml");
    EXPECT_EQ(Names(table_), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(table_.Get("A").Value, 1);
    EXPECT_EQ(table_.FindIndex("A"), 0);
    // Dropped duplicates take no position: "C" is the fifth element read but the third one kept,
    // hence index 2.
    EXPECT_EQ(table_.FindIndex("C"), 2);
    EXPECT_EQ(g_reads, 5);

    // A duplicate is read, so its errors still count.
    const std::string error =
        ErrorOf([&] { Load("<TestDefinitions><Test Strict='1'><Name>A</Name></Test></TestDefinitions>", "x.xml"); });
    // The message has two layers, both naming the file: the inner one adds the definition, the
    // outer one the table. Strict without a Size child is what makes Read throw.
    EXPECT_EQ(error, Wrapped("Could not read Test definition 'A' in file 'x.xml', reason: "
                             "Missing node: /TestDefinitions/Test/Size",
                             "x.xml"));
}

TEST_F(DefinitionRead, OverridesChangeTheExistingDefinitionInPlace)
{
    Load("<TestDefinitions>"
         "<Test Value='1'><Name>A</Name><Item>a1</Item></Test>"
         "<Test Value='2'><Name>B</Name></Test>"
         "</TestDefinitions>");
    // Kept across the second load to show that an override edits the same object, so pointers
    // handed out earlier stay valid and see the new values.
    const TestDefinition* before = table_.Find("A");
    Load("<TestDefinitions>"
         "<Test Override='true' Value='10'><Name>A</Name><Item>a2</Item></Test>"
         "</TestDefinitions>",
         "Definitions/tests_mod.xml");
    EXPECT_EQ(table_.Find("A"), before);
    EXPECT_EQ(table_.FindIndex("A"), 0);
    // An override reads over the existing state just as a definition reads over its template:
    // Value is replaced, Label is left out and keeps its default, and Items grows from "a1" to
    // "a1", "a2".
    EXPECT_EQ(before->Value, 10);
    EXPECT_EQ(before->Label, "none");
    EXPECT_EQ(before->Items, (std::vector<std::string>{"a1", "a2"}));
    EXPECT_EQ(Names(table_), (std::vector<std::string>{"A", "B"}));
}

TEST_F(DefinitionRead, FailuresAreWrappedWithFileAndDefinition)
{
    // Rule violations found by the loader end with this text, hence the leading space. Errors
    // thrown by Read put the definition in front instead, and a missing key leaves no name to
    // report.
    const std::string context = " Definition Test definition 'X' in file '" + kFile + "'";
    struct Case
    {
        const char* what;
        std::string text;
        std::string expected;
    } const cases[] = {
        {"override of unknown", "<Test Override='1'><Name>X</Name></Test>",
         "Override definitions must specify an existing definition to modify." + context},
        {"abstract override", "<Test Override='1' Abstract='1'><Name>X</Name></Test>",
         "Override definitions cannot be abstract." + context},
        {"override with template", "<Test Override='1'><Name>X</Name><Template>Y</Template></Test>",
         "Override definitions should not specify templates." + context},
        {"override with a template attribute", "<Test Override='1' Template='Y'><Name>X</Name></Test>",
         "Override definitions should not specify templates." + context},
        {"two template names", "<Test Template='A'><Name>X</Name><Template>B</Template></Test>",
         "The Template attribute 'A' and the Template element 'B' name different templates." + context},
        {"reader error", "<Test Strict='1'><Name>X</Name></Test>",
         "Could not read Test definition 'X' in file '" + kFile +
             "', reason: Missing node: /TestDefinitions/Test/Size"},
        {"reader error in an override",
         "<Test><Name>X</Name></Test><Test Override='1' Strict='1'><Name>X</Name></Test>",
         "Could not read Test definition 'X' in file '" + kFile +
             "', reason: Missing node: /TestDefinitions/Test/Size"},
        {"missing key", "<Test><Label>X</Label></Test>",
         "Missing result for xpath: Name from node /TestDefinitions/Test"},
    };
    for (const Case& c : cases) {
        // The override cases depend on whether "X" exists, so nothing may carry over from the case
        // before.
        table_.Clear();
        const std::string error = ErrorOf([&] { Load("<TestDefinitions>" + c.text + "</TestDefinitions>"); });
        EXPECT_EQ(error, Wrapped(c.expected)) << c.what;
        // Checks the exception type, where the line above checks the text. The table is not
        // cleared in between, so "X" may already exist here; the same element fails again all the
        // same.
        EXPECT_THROW(Load("<TestDefinitions>" + c.text + "</TestDefinitions>"), AssertReleaseError) << c.what;
    }
}

TEST_F(DefinitionRead, AFailureKeepsWhatWasReadBefore)
{
    EXPECT_THROW(Load("<TestDefinitions>"
                      "<Test><Name>ok</Name></Test>"
                      "<Test Strict='1'><Name>bad</Name></Test>"
                      "<Test><Name>never</Name></Test>"
                      "</TestDefinitions>"),
                 AssertReleaseError);
    // There is no rollback: "ok" stays, "bad" is not added although its key was known, and reading
    // stops before "never".
    EXPECT_EQ(Names(table_), (std::vector<std::string>{"ok"}));
}

TEST_F(DefinitionRead, FileLevelFailures)
{
    // Zero bytes are an error for an ".xml" name, while a ".dat" name accepts them as an empty
    // table, as the scrambled test shows.
    EXPECT_EQ(ErrorOf([&] { Load(""); }), Wrapped("Could not read file " + kFile));
    // The text is 17 + 6 = 23 characters long, so 22 is the zero-based offset of its last one.
    EXPECT_EQ(ErrorOf([&] { Load("<TestDefinitions><Test>"); }),
              Wrapped("Could not parse '" + kFile + "': Start-end tags mismatch (around char 22)"));
}

TEST_F(DefinitionRead, KeysAndElementSelection)
{
    // The root's own name is not checked and other children are ignored.
    Load("<Anything><Other><Name>skip</Name></Other><Test><Name></Name></Test>"
         "<Test><Name><![CDATA[cdata]]></Name></Test></Anything>");
    // A Name element that is present but empty gives the valid key "", unlike a missing one, which
    // fails the load.
    EXPECT_EQ(Names(table_), (std::vector<std::string>{"", "cdata"}));
    EXPECT_TRUE(table_.Contains(""));

    // The key path may also pick an attribute. Whatever it picks ends up in the definition's Name.
    TestTable byAttribute("Sets", "Set", "@Name", "", 0);
    const std::string sets = "<Sets><Set Name='one'/><Set Name='two'/></Sets>";
    DefinitionLoader::LoadFileBytes(&byAttribute, "s.xml", CopyBytes(sets), sets.size());
    EXPECT_EQ(Names(byAttribute), (std::vector<std::string>{"one", "two"}));

    TestTable byFile("Languages", "Language", "File", "", 0);
    const std::string languages = "<Languages><Language><File>en</File></Language></Languages>";
    DefinitionLoader::LoadFileBytes(&byFile, "l.xml", CopyBytes(languages), languages.size());
    EXPECT_EQ(Names(byFile), (std::vector<std::string>{"en"}));
}

TEST_F(DefinitionRead, LookupsOnAnEmptyTable)
{
    EXPECT_EQ(table_.Find("A"), nullptr);
    EXPECT_FALSE(table_.GetShared("A"));
    EXPECT_FALSE(table_.Contains("A"));
    // Only Get throws for an unknown key; its message carries the element name and the key,
    // without the file wrapping of a load.
    EXPECT_EQ(ErrorOf([&] { table_.Get("A"); }), "Definition not found: Test 'A'");
}

TEST_F(DefinitionRead, SharedPointersOutliveTheTable)
{
    // Declared outside the block so that it is still held after the table has been destroyed at
    // the closing brace.
    std::shared_ptr<const TestDefinition> kept;
    {
        TestTable local("TestDefinitions", "Test", "Name", "", 0);
        const std::string text = "<TestDefinitions><Test Value='3'><Name>A</Name></Test></TestDefinitions>";
        DefinitionLoader::LoadFileBytes(&local, kFile, CopyBytes(text), text.size());
        kept = local.GetShared("A");
    }
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Value, 3);
}

TEST_F(DefinitionRead, ScrambledFiles)
{
    const std::string file = "Definitions/achievements.dat";
    const std::string text = "<TestDefinitions><Test Value='8'><Name>A</Name></Test></TestDefinitions>";
    Xml::ByteArray bytes = CopyBytes(text);
    // Scrambles the buffer in place and keeps its length, so the original size is still right for
    // the load.
    ScrambleFileBytes(file, bytes.get(), text.size());
    DefinitionLoader::LoadFileBytes(&table_, file, bytes, text.size());
    EXPECT_EQ(table_.Get("A").Value, 8);

    // Missing or empty: an empty table, not a failure.
    TestTable empty("TestDefinitions", "Test", "Name", "", 0);
    EXPECT_NO_THROW(DefinitionLoader::LoadFileBytes(&empty, file, Xml::ByteArray(), 0));
    EXPECT_TRUE(empty.Definitions.empty());

    // Plain text under a ".dat" name is descrambled into garbage.
    EXPECT_EQ(ErrorOf([&] {
                  // Searching backwards from position 0 is a test for the prefix. The rest of the
                  // message depends on what the parser makes of the garbage, so it is left open.
                  DefinitionLoader::LoadFileBytes(&empty, file, CopyBytes(text), text.size());
              }).rfind(Wrapped("Could not parse xml data: ", file), 0),
              0u);

    // The key is the file name: the same bytes under another name do not load.
    Xml::ByteArray other = CopyBytes(text);
    ScrambleFileBytes("Definitions/other.dat", other.get(), text.size());
    EXPECT_THROW(DefinitionLoader::LoadFileBytes(&empty, file, other, text.size()), AssertReleaseError);
    EXPECT_TRUE(empty.Definitions.empty());
}

TEST(DefinitionLoaderOrder, ExtensionPatternsAndOrder)
{
    // The folder is cut off, and the wildcard goes between stem and extension, once after a dot
    // and once after an underscore.
    EXPECT_EQ(DefinitionLoader::ExtensionPatterns("Definitions/actions.xml"),
              (std::vector<std::string>{"actions.*.xml", "actions_*.xml"}));
    EXPECT_EQ(DefinitionLoader::ExtensionPatterns("Definitions/achievements.dat"),
              (std::vector<std::string>{"achievements.*.dat", "achievements_*.dat"}));
    // The base file comes first although the given list does not contain it. The rest follow by
    // name, where "." sorts before "_", so "actions.a" precedes "actions_a" whatever order they
    // came in.
    EXPECT_EQ(DefinitionLoader::OrderFiles("D/actions.xml", {"D/actions_b.xml", "D/actions_a.xml", "D/actions.a.xml"}),
              (std::vector<std::string>{"D/actions.xml", "D/actions.a.xml", "D/actions_a.xml", "D/actions_b.xml"}));
}

} // namespace
} // namespace qrn
