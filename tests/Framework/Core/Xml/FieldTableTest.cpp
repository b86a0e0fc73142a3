/*
 * Checks how tables of field rows copy XML children and attributes into struct members, and what
 * each kind of member does with absent, empty or malformed text. Most tests fill a small struct
 * with telling defaults, parse a snippet through XmlText, run ReadFields with a static table of
 * rows and compare the members, so a default that survives shows that a source was skipped.
 * ReadField and RequiredField are tested alone as the optional and the strict way to read a single
 * value. Only the warning test uses shared state: it installs a sink that collects lines in
 * g_warnings and removes it again at the end.
 */
#include "Framework/Code/Common/Core/FieldTable.h"

#include "Framework/Code/Common/Core/ContentWarning.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "tests/Support/XmlText.h"

namespace qrn {
namespace {

using test::ErrorOf;
using test::XmlText;

// Each entry gives an enumerator, its number and its word. None has a null word, so no text spells
// it; the tests below get None from empty or unknown text.
#define QRN_TEST_KIND_WORDS(X)                                                                                         \
    X(None, 0, nullptr)                                                                                                \
    X(Small, 1, "small")                                                                                               \
    X(Large, 2, "large")
// Takes the word list by its macro name and yields the enum TestKind over int32_t. Matching is
// case sensitive, as the "Small" case further down shows by reading as None.
QRN_VOCABULARY(TestKind, int32_t, QRN_TEST_KIND_WORDS)

#define QRN_TEST_MARK_WORDS(X)                                                                                         \
    X(None, 0, "none")                                                                                                 \
    X(Lit, 0x01, "IsLit")                                                                                              \
    X(Light, 0x02, "IsLight")                                                                                          \
    X(Round, 0x04, "Round")
QRN_FLAGS(TestMarks, uint8_t, QRN_TEST_MARK_WORDS)

TEST(FieldTable, IntegerListsTakeWholePiecesOnly)
{
    // Signs and both ends of the int32 range are accepted, so the extreme values must pass without
    // overflowing on the way.
    const struct
    {
        const char* Text;
        std::vector<int32_t> List;
    } good[] = {
        {"7", {7}}, {"4;6;8", {4, 6, 8}}, {"+3;-4", {3, -4}}, {"-2147483648;2147483647", {INT32_MIN, INT32_MAX}}};
    for (const auto& c : good) {
        // The 99 must be gone afterwards: ReadIntegerList replaces the list, unlike
        // AppendIntegerList below.
        std::vector<int32_t> list = {99};
        ReadIntegerList(c.Text, list);
        EXPECT_EQ(list, c.List) << c.Text;
    }
    // A piece must be a whole integer. That rules out empty pieces, including the one after a
    // trailing separator, as well as blanks, a lone sign, an exponent, and 2147483648, which is
    // one more than INT32_MAX.
    for (const char* text : {"", ";", "3;;5", "3;4;", " 3", "3 ", "3x", "-", "2147483648", "1e3"}) {
        std::vector<int32_t> list;
        EXPECT_THROW(ReadIntegerList(text, list), std::bad_cast) << '"' << text << '"';
    }
    // Other separators append to what the list holds.
    std::vector<int32_t> list = {1};
    // Each character of the second argument separates on its own, so this text splits at ':', ','
    // and ' ' into 2, 3, 4 and 5, which land after the 1.
    AppendIntegerList("2:3,4 5", ";:, ", list);
    EXPECT_EQ(list, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    // The two commas enclose an empty piece, which is an error and not skipped.
    EXPECT_THROW(AppendIntegerList("2,,3", ";:, ", list), BadCast);
}

// The defaults are mostly unlike what an empty text converts to. Number shows the idea: 5 means
// the source was absent, 0 means it was present but empty.
struct Sample
{
    int32_t Number = 5;
    float Ratio = 0.5f;
    bool Flag = true;
    mapped_const_string_ref Label;
    fpVector2 Offset{1.0f, 1.0f};
    TestKind Kind = TestKind::Large;
    Color4 Tint{1.0f, 1.0f, 1.0f, 1.0f};
    PackedColor Bytes{0x01020304u};
    std::string Title = "kept";
    std::string Note = "kept";
    TestMarks Marks = TestMarks::Round;
};

// With one name, the row reads the text of that child. With two, it reads an attribute of the
// child, and a null child name means an attribute of the element itself. Flag and Offset therefore
// share the child Box, while Tint sits on the root.
const FieldRow<Sample> kSampleFields[] = {
    Field<&Sample::Number>("Number"),        Field<&Sample::Ratio>("Ratio"),
    Field<&Sample::Flag>("Box", "Flag"),     Field<&Sample::Label>("Label"),
    Field<&Sample::Offset>("Box", "Offset"), Field<&Sample::Kind>("Kind"),
    Field<&Sample::Tint>(nullptr, "Tint"),   Field<&Sample::Bytes>("Bytes"),
    Field<&Sample::Title>("Title"),          Field<&Sample::Note>("Note").NonEmpty(),
    Field<&Sample::Marks>("Marks"),
};

// Absent sources keep the member; present but empty ones convert the empty text.
TEST(FieldTable, ReadsPresentSourcesOnly)
{
    // Single numbers are read leniently, unlike integer lists: " -12x" gives -12. A Box without
    // attributes leaves Flag and Offset alone, but a Box with empty ones sets them to false and
    // {0, 0}. A Kind text that matches no word gives None rather than keeping Large.
    const struct
    {
        const char* Xml;
        int32_t Number;
        float Ratio;
        bool Flag;
        const char* Label;
        fpVector2 Offset;
        TestKind Kind;
    } cases[] = {
        {"<E/>", 5, 0.5f, true, "", {1.0f, 1.0f}, TestKind::Large},
        {"<E><Number> -12x</Number><Ratio>2.5e1</Ratio><Label>hi</Label><Kind>large</Kind></E>",
         -12,
         25.0f,
         true,
         "hi",
         {1.0f, 1.0f},
         TestKind::Large},
        {"<E><Ratio>\n\t 1.5</Ratio><Kind>small</Kind></E>", 5, 1.5f, true, "", {1.0f, 1.0f}, TestKind::Small},
        {"<E><Number/><Ratio/><Label/><Kind/><Box/></E>", 0, 0.0f, true, "", {1.0f, 1.0f}, TestKind::None},
        {"<E><Box Flag=\"no\" Offset=\"3;4\"/></E>", 5, 0.5f, false, "", {3.0f, 4.0f}, TestKind::Large},
        {"<E><Box Flag=\"\" Offset=\"\"/></E>", 5, 0.5f, false, "", {0.0f, 0.0f}, TestKind::Large},
        {"<E><Kind>Small</Kind></E>", 5, 0.5f, true, "", {1.0f, 1.0f}, TestKind::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Xml);
        XmlText xml(c.Xml);
        Sample sample;
        ReadFields(xml.Root(), sample, kSampleFields);
        EXPECT_EQ(sample.Number, c.Number);
        EXPECT_FLOAT_EQ(sample.Ratio, c.Ratio);
        EXPECT_EQ(sample.Flag, c.Flag);
        // Compares the characters, since the expected label is a plain C string.
        EXPECT_STREQ(sample.Label.c_str(), c.Label);
        EXPECT_EQ(sample.Offset, c.Offset);
        EXPECT_EQ(sample.Kind, c.Kind);
    }
}

// Covers the members whose text holds several parts or whose empty text is treated specially, all
// read by the same table as above.
TEST(FieldTable, ColoursStringsAndFlagSets)
{
    XmlText xml("<E Tint='0.5 0.25 1'><Bytes>1,2,300,4</Bytes><Title/><Note/><Marks>IsLit | Round</Marks></E>");
    Sample sample;
    ReadFields(xml.Root(), sample, kSampleFields);
    // Three numbers are enough for a four-part colour. The missing alpha becomes 0 and does not
    // keep the member's 1.
    EXPECT_EQ(sample.Tint, Color4(0.5f, 0.25f, 1.0f, 0.0f));
    // A component above 255 wraps to its low eight bits: 300 - 256 = 44.
    EXPECT_EQ(sample.Bytes, PackedColor(1, 2, 44, 4));
    EXPECT_EQ(sample.Title, "");    // a present child sets the text, an empty one too
    EXPECT_EQ(sample.Note, "kept"); // unless the row keeps the member for an empty text
    EXPECT_EQ(sample.Marks, TestMarks::Lit | TestMarks::Round);

    XmlText filled("<E><Title>a</Title><Note>b</Note></E>");
    // Reads into the same sample again, so both texts must overwrite what the first read left
    // there. NonEmpty only guards against empty texts; "b" still goes in.
    ReadFields(filled.Root(), sample, kSampleFields);
    EXPECT_EQ(sample.Title, "a");
    EXPECT_EQ(sample.Note, "b");
}

// Kept and Worded start as Small and Fallback as None, so a kept member, the Otherwise value Large
// and a plain unknown None can be told apart in the cases below.
struct Settings
{
    TestKind Kept = TestKind::Small;
    TestKind Fallback = TestKind::None;
    TestKind Worded = TestKind::Small;
    std::string Word = "default";
    TestMarks Marks = TestMarks::Round;
    int32_t Count = 0;
};

// Serves as the parse function of text rows. It builds a std::string directly, so the text it is
// given must not be null.
std::string TextOf(const char* text)
{
    return text;
}

// Swaps the result on purpose: "small" gives Large and any other text, unknown words included,
// gives Small. The type's own rule could not produce that, so the value shows which conversion
// ran.
TestKind NegatedKind(const char* text)
{
    return ParseWord<TestKind>(text) == TestKind::Small ? TestKind::Large : TestKind::Small;
}

// The modifiers decide what an unusable text does. KeepUnknown leaves the member, Otherwise stores
// the given value, and OneWord trims blanks and passes an empty text on when there is not exactly
// one word. FlagAttributes treats the attributes of the child Marks as single flags, each named by
// its word.
const FieldRow<Settings> kSettingsFields[] = {
    Field<&Settings::Kept>(nullptr, "Kept").KeepUnknown(),
    Field<&Settings::Fallback>(nullptr, "Fallback").Otherwise(TestKind::Large),
    Field<&Settings::Worded>(nullptr, "Worded").OneWord(),
    Field<&Settings::Word, TextOf>(nullptr, "Word").OneWord(),
    FlagAttributes<&Settings::Marks>("Marks"),
};

TEST(FieldTable, UnknownWordsOneWordAndFlagAttributes)
{
    // Otherwise(Large) applies to an unknown or empty text, not to an absent attribute, which
    // keeps None. Flag attributes change only the flags they name: Round='no' clears the default
    // Round, while IsLight='t' adds Light and leaves Round set. The attributes none and Other have
    // no effect.
    const struct
    {
        const char* Xml;
        TestKind Kept;
        TestKind Fallback;
        TestKind Worded;
        const char* Word;
        TestMarks Marks;
    } cases[] = {
        {"<E/>", TestKind::Small, TestKind::None, TestKind::Small, "default", TestMarks::Round},
        {"<E Kept='large' Fallback='small' Worded=' large\t' Word='  tight \t'/>", TestKind::Large, TestKind::Small,
         TestKind::Large, "tight", TestMarks::Round},
        {"<E Kept='huge' Fallback='huge' Worded='large small' Word='two words'/>", TestKind::Small, TestKind::Large,
         TestKind::None, "", TestMarks::Round},
        {"<E Kept='' Fallback='' Worded='   ' Word=''/>", TestKind::Small, TestKind::Large, TestKind::None, "",
         TestMarks::Round},
        {"<E><Marks IsLit='1' Round='no'/></E>", TestKind::Small, TestKind::None, TestKind::Small, "default",
         TestMarks::Lit},
        {"<E><Marks IsLight='t' none='1' Other='1'/></E>", TestKind::Small, TestKind::None, TestKind::Small, "default",
         TestMarks::Light | TestMarks::Round},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Xml);
        XmlText xml(c.Xml);
        Settings settings;
        ReadFields(xml.Root(), settings, kSettingsFields);
        EXPECT_EQ(settings.Kept, c.Kept);
        EXPECT_EQ(settings.Fallback, c.Fallback);
        EXPECT_EQ(settings.Worded, c.Worded);
        EXPECT_EQ(settings.Word, c.Word);
        EXPECT_EQ(ToNumber(settings.Marks), ToNumber(c.Marks));
    }
}

// Filled by the sink lambda, which captures nothing and so needs a variable it can reach without a
// capture. It has to be cleared before each case, or lines of earlier cases would be compared too.
std::vector<std::string> g_warnings;

struct Worded
{
    TestKind Kind = TestKind::Small;
    TestKind Kept = TestKind::Small;
    TestMarks Marks = TestMarks::None;
};

// The first two rows read the same child, one its text and the other its Kept attribute. A fault
// in the attribute is therefore reported under the joined name Kind.Kept.
const FieldRow<Worded> kWordedFields[] = {
    Field<&Worded::Kind>("Kind"),
    Field<&Worded::Kept>("Kind", "Kept").KeepUnknown(),
    Field<&Worded::Marks>("Marks"),
};

// A word the vocabulary does not hold is a content fault said once, naming the file and the element
// being read, the field and the word; a blank text asks for the default and says nothing.
TEST(FieldTable, UnknownWordsAreWarnedOnceNamingTheFileTheElementAndTheField)
{
    // The sink stays installed beyond this statement, so the test has to take it out again when it
    // is done.
    SetContentWarningSink([](const std::string& line) { g_warnings.push_back(line); });
    // The end of the message tells what happened to the member. An unknown Kept is reported as
    // read as 'small' because KeepUnknown leaves the default in place. In the list of marks only
    // the bad piece is named, and it adds no flag.
    const struct
    {
        const char* Xml;
        std::vector<std::string> Warnings;
    } cases[] = {
        {"<E><Kind Kept='large'>small</Kind><Marks>IsLit;Round</Marks></E>", {}},
        {"<E><Kind>  </Kind><Marks></Marks></E>", {}},
        {"<E><Kind>sideways_wobble</Kind></E>",
         {"Definitions/things.xml: Thing 'a': Kind 'sideways_wobble' is no known word"}},
        {"<E><Kind Kept='huge'>large</Kind></E>",
         {"Definitions/things.xml: Thing 'a': Kind.Kept 'huge' is no known word, read as 'small'"}},
        {"<E><Marks>IsLit; cheese |Round</Marks></E>",
         {"Definitions/things.xml: Thing 'a': Marks 'cheese' is no known word and adds nothing"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Xml);
        // Lines already said are remembered so that they are not repeated. Forgetting them lets
        // each case start fresh and warn again.
        ForgetContentWarnings();
        g_warnings.clear();
        XmlText xml(c.Xml);
        // Supplies the file and element at the front of each expected line, so it must stay alive
        // during both reads.
        const ContentScope scope("Definitions/things.xml", "Thing 'a'");
        Worded first;
        ReadFields(xml.Root(), first, kWordedFields);
        // A second struct meets the same faults again. The expected list still holds each line
        // once, which is what proves the repeat was suppressed.
        Worded again;
        ReadFields(xml.Root(), again, kWordedFields);
        EXPECT_EQ(g_warnings, c.Warnings);
    }
    // Without this the lambda would go on collecting warnings from whatever runs later in the same
    // process.
    SetContentWarningSink(nullptr);
}

TEST(FieldTable, ParseFunctionsReplaceTheTypeRule)
{
    struct Holder
    {
        TestKind Kind = TestKind::None;
    };
    // The second template argument is the parse function, which takes the place of the word lookup
    // for this row.
    static const FieldRow<Holder> kRows[] = {Field<&Holder::Kind, NegatedKind>("Kind")};
    Holder holder;
    // The temporary XmlText lives until the end of the full expression, so the node stays valid
    // for the whole call.
    ReadFields(XmlText("<E><Kind>small</Kind></E>").Root(), holder, kRows);
    EXPECT_EQ(holder.Kind, TestKind::Large);
    // Absent text never reaches the parse function. Had it been called with an empty text, the
    // member would now be Small.
    ReadFields(XmlText("<E/>").Root(), holder, kRows);
    EXPECT_EQ(holder.Kind, TestKind::Large);
}

// The vectors start with one entry so that appending and replacing give different results.
struct Lists
{
    std::vector<mapped_const_string_ref> Names = {mapped_const_string_ref::Intern("kept")};
    std::vector<std::string> Texts = {"kept"};
    std::vector<int32_t> Numbers = {9};
    std::unordered_map<mapped_const_string_ref, mapped_const_string_ref> Pairs;
    // Maps a key to a list, so entries with the same key add up here instead of replacing each
    // other as they do in Pairs.
    std::unordered_map<mapped_const_string_ref, std::vector<mapped_const_string_ref>> Groups;
};

// A list row names the list element and its items; a map row names the map element, its entries
// and the attribute that holds the key. Item elements with other names are passed over.
const FieldRow<Lists> kListFields[] = {
    List<&Lists::Names>("L", "I"),        List<&Lists::Texts>("T", "I").IgnoreInherit(),
    IntegerList<&Lists::Numbers>("N"),    Map<&Lists::Pairs>("P", "E", "Key"),
    Map<&Lists::Groups>("G", "E", "Key"),
};

// Copies the names in order into plain strings, so the result can be compared with a list of
// literals.
std::vector<std::string> Texts(const std::vector<mapped_const_string_ref>& names)
{
    std::vector<std::string> texts;
    for (const mapped_const_string_ref& name : names)
        texts.emplace_back(name.c_str());
    return texts;
}

TEST(FieldTable, NameListsAppendUnlessInheritIsFalse)
{
    // Items are added after the existing ones unless Inherit is "false" or "0", which empties the
    // list first, even when no item follows. An empty item counts and adds an empty name, and
    // CDATA counts as text.
    const struct
    {
        const char* Xml;
        std::vector<std::string> Names;
    } cases[] = {
        {"<E/>", {"kept"}},
        {"<E><L><I>a</I><I/><X>skip</X><I><![CDATA[b]]></I></L></E>", {"kept", "a", "", "b"}},
        {"<E><L Inherit=\"false\"><I>a</I></L></E>", {"a"}},
        {"<E><L Inherit=\"true\"><I>a</I></L></E>", {"kept", "a"}},
        {"<E><L Inherit=\"0\"/></E>", {}},
    };
    for (const auto& c : cases) {
        XmlText xml(c.Xml);
        Lists lists;
        ReadFields(xml.Root(), lists, kListFields);
        EXPECT_EQ(Texts(lists.Names), c.Names) << c.Xml;
    }
}

// Runs the remaining row kinds over one document, then reads a second one into the same struct to
// see what is carried over.
TEST(FieldTable, OtherListsAndMaps)
{
    XmlText xml("<E><T Inherit='false'><I>x</I><I/></T><N>1;2</N>"
                "<P><E Key='a'>1</E><E>skipped</E><E Key=''>skipped</E><E Key='a'>2</E><E Key='b'/></P>"
                "<G><E Key='a'>1</E><E Key='b'>2</E><E Key='a'>3</E></G></E>");
    Lists lists;
    lists.Pairs[mapped_const_string_ref::Intern("old")] = mapped_const_string_ref::Intern("x");
    ReadFields(xml.Root(), lists, kListFields);
    // "kept" survives although the element says Inherit='false', because this row was built with
    // IgnoreInherit.
    EXPECT_EQ(lists.Texts, (std::vector<std::string>{"kept", "x", ""}));
    // An integer list replaces the member, so the initial 9 is gone without any Inherit attribute.
    EXPECT_EQ(lists.Numbers, (std::vector<int32_t>{1, 2}));
    // The three keys are "old", "a" and "b"; entries with no key or an empty one are left out. The
    // size is asserted first because the [] lookups below would add any key that was missing.
    ASSERT_EQ(lists.Pairs.size(), 3u);
    // The key "a" appears twice with 1 and then 2, and the later entry wins.
    EXPECT_STREQ(lists.Pairs[mapped_const_string_ref::Intern("a")].c_str(), "2");
    EXPECT_STREQ(lists.Pairs[mapped_const_string_ref::Intern("b")].c_str(), "");
    // The same kind of repetition in Groups keeps both values, in document order.
    EXPECT_EQ(Texts(lists.Groups[mapped_const_string_ref::Intern("a")]), (std::vector<std::string>{"1", "3"}));

    XmlText replaced("<E><P Inherit='false'><E Key='c'>3</E></P></E>");
    ReadFields(replaced.Root(), lists, kListFields);
    // Inherit='false' dropped the old entries, and only the new key "c" remains.
    ASSERT_EQ(lists.Pairs.size(), 1u);
    EXPECT_STREQ(lists.Pairs[mapped_const_string_ref::Intern("c")].c_str(), "3");
    // A malformed integer list is not swallowed by ReadFields; the exception passes through to the
    // caller.
    EXPECT_THROW(ReadFields(XmlText("<E><N>x</N></E>").Root(), lists, kListFields), BadCast);
}

struct Mode
{
    std::string Word = "default";
};

// Combines a custom parse function with OneWord on an attribute of the element itself, so TextOf
// sees the text after trimming.
const FieldRow<Mode> kModeFields[] = {Field<&Mode::Word, TextOf>(nullptr, "Mode").OneWord()};

TEST(FieldTable, OneWordAttributesTakeOneWord)
{
    // Only an absent attribute keeps "default". An empty, blank or two-word one is present and
    // stores an empty string, so callers can tell the two situations apart.
    const struct
    {
        const char* Item;
        const char* Expected;
    } cases[] = {
        {"<Item/>", "default"},  {"<Item Mode='tight'/>", "tight"}, {"<Item Mode='  tight \t'/>", "tight"},
        {"<Item Mode=''/>", ""}, {"<Item Mode='   '/>", ""},        {"<Item Mode='two words'/>", ""},
    };
    for (const auto& c : cases) {
        XmlText xml(std::string("<Root>") + c.Item + "</Root>");
        Mode mode;
        // Reads from the Item inside the wrapper; the Mode attribute is not on the root.
        ReadFields(xml.Root().first_child(), mode, kModeFields);
        EXPECT_EQ(mode.Word, c.Expected) << c.Item;
    }
}

TEST(FieldTable, OptionalReadsKeepTheMemberWhenAbsent)
{
    XmlText xml("<Root><Item Flag='yes'><Count>7</Count><Empty/><A>text</A></Item></Root>");
    const pugi::xml_node item = xml.Root().first_child();
    int32_t count = 3;
    ReadField(item, "Count", nullptr, count);
    EXPECT_EQ(count, 7);
    // Reads a missing child into a member that already holds 7, to show that nothing is written.
    ReadField(item, "Missing", nullptr, count);
    EXPECT_EQ(count, 7);
    ReadField(item, "Empty", nullptr, count); // present without text: 0
    EXPECT_EQ(count, 0);
    bool flag = true;
    ReadField(item, nullptr, "Flag", flag); // "yes" is not a true text
    EXPECT_FALSE(flag);
    struct Holder
    {
        std::string Text = "kept";
    };
    static const FieldRow<Holder> kRows[] = {Field<&Holder::Text>("Empty").NonEmpty()};
    Holder holder;
    ReadFields(item, holder, kRows);
    EXPECT_EQ(holder.Text, "kept");
    mapped_const_string_ref name = mapped_const_string_ref::Intern("kept");
    // An empty element yields the empty name. Only a row marked NonEmpty, like the one above,
    // would have kept the old text.
    ReadField(item, "Empty", nullptr, name);
    EXPECT_EQ(name, mapped_const_string_ref::Intern(""));
    // A child's text, empty when the child or its text is absent.
    for (const auto& [child, expected] : {std::pair{"A", "text"}, std::pair{"Empty", ""}, std::pair{"C", ""}}) {
        // Starts out empty, because a read that finds no text leaves the pointer as it was.
        const char* text = "";
        ReadField(item, child, nullptr, text);
        EXPECT_STREQ(text, expected) << child;
    }
}

// Single reads: text pointers use the first text node, so an element without one is absent for them.
TEST(FieldTable, SingleReadsOfEveryTextKind)
{
    XmlText xml("<Root><Item Count=' -12x' Ratio=' 2.5' Flag='yes' Empty=''><A>text</A><B/>"
                "<D><![CDATA[raw <text>]]></D></Item></Root>");
    const pugi::xml_node item = xml.Root().child("Item");

    const char* text = "dflt";
    // The return value says whether the source was present, which the member alone cannot tell.
    EXPECT_TRUE(ReadField(item, "A", nullptr, text));
    EXPECT_STREQ(text, "text");
    // B exists but has no text node, so a pointer read reports it as absent, just like the missing
    // C. The int read of B further down returns true and stores 0.
    EXPECT_FALSE(ReadField(item, "B", nullptr, text));
    EXPECT_FALSE(ReadField(item, "C", nullptr, text));
    EXPECT_STREQ(text, "text");
    EXPECT_TRUE(ReadField(item, "D", nullptr, text));
    EXPECT_STREQ(text, "raw <text>");
    // An attribute with an empty value does count as present, so the pointer moves to an empty
    // text.
    EXPECT_TRUE(ReadField(item, nullptr, "Empty", text));
    EXPECT_STREQ(text, "");

    int32_t count = 3;
    EXPECT_TRUE(ReadField(item, nullptr, "Count", count));
    EXPECT_EQ(count, -12);
    EXPECT_TRUE(ReadField(item, "B", nullptr, count)); // present without text: 0
    EXPECT_EQ(count, 0);
    bool flag = true;
    ReadField(item, nullptr, "Flag", flag); // "yes" is not a true text
    EXPECT_FALSE(flag);
    mapped_const_string_ref name = mapped_const_string_ref::Intern("kept");
    ReadField(item, "B", nullptr, name);
    EXPECT_EQ(name, mapped_const_string_ref::Intern(""));
    const_string_ref literal("plain");
    EXPECT_FALSE(ReadField(item, nullptr, "Absent", literal));
    EXPECT_STREQ(literal.c_str(), "plain");
    float ratio = 1.0f;
    EXPECT_FALSE(ReadField(pugi::xml_node(), nullptr, "Ratio", ratio)); // a null element is absent too
    EXPECT_FLOAT_EQ(ratio, 1.0f);
}

// A required read converts by the same lenient rules as an optional one (" -12x" gives -12) but
// throws when the source is absent.
TEST(FieldTable, RequiredReadsConvertOrNameThePath)
{
    XmlText xml("<Root><Item Count=' -12x' Ratio=' 2.5' Empty=''><Size> 4</Size><NoText/></Item></Root>");
    const pugi::xml_node item = xml.Root().child("Item");
    EXPECT_EQ(RequiredField<int32_t>(item, nullptr, "Count"), -12);
    EXPECT_FLOAT_EQ(RequiredField<float>(item, nullptr, "Ratio"), 2.5f);
    EXPECT_EQ(RequiredField<int32_t>(item, "Size", nullptr), 4);
    EXPECT_EQ(RequiredField<std::string>(item, "NoText", nullptr), "");
    // The element is there without text, which is enough here. ReadField would report the same
    // element as absent for a text pointer.
    EXPECT_STREQ(RequiredField<const char*>(item, "NoText", nullptr), "");
    EXPECT_STREQ(RequiredField<const char*>(item, nullptr, "Empty"), "");

    // The message gives the path down to the first part that is missing. Size without Unit names
    // the attribute, while Box without Unit stops at the node, because the child is looked up
    // first. Size as an attribute fails even though a child of that name exists.
    const struct
    {
        std::string Error;
        std::string Expected;
    } cases[] = {
        {ErrorOf([&] { RequiredField<int32_t>(item, nullptr, "Size"); }), "Missing attribute: /Root/Item/@Size"},
        {ErrorOf([&] { RequiredField<float>(item, nullptr, "Weight"); }), "Missing attribute: /Root/Item/@Weight"},
        {ErrorOf([&] { RequiredField<std::string>(item, "Label", nullptr); }), "Missing node: /Root/Item/Label"},
        {ErrorOf([&] { RequiredField<std::string>(item, "Size", "Unit"); }),
         "Missing attribute: /Root/Item/Size/@Unit"},
        {ErrorOf([&] { RequiredField<std::string>(item, "Box", "Unit"); }), "Missing node: /Root/Item/Box"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Error, c.Expected);
    EXPECT_THROW(RequiredField<int32_t>(item, nullptr, "Size"), std::runtime_error);

    // A required row reads like a required single read.
    struct Holder
    {
        int32_t Size = 0;
    };
    // Required makes an absent source an error for this row, where the other rows of this file
    // would keep the member.
    static const FieldRow<Holder> kRows[] = {Field<&Holder::Size>("Size").Required()};
    Holder holder;
    ReadFields(item, holder, kRows);
    EXPECT_EQ(holder.Size, 4);
    // The root itself has no Size child, only its Item does, so the path ends one level higher
    // than in the cases above.
    EXPECT_EQ(ErrorOf([&] { ReadFields(xml.Root(), holder, kRows); }), "Missing node: /Root/Size");
}

TEST(FieldTable, ThreeNumberColoursAreBlackUnlessWhole)
{
    // Exactly three numbers count, separated by blanks or commas, with a trailing blank allowed.
    // Two numbers, four numbers or a word give black, whereas a four-part colour accepts three
    // numbers.
    const struct
    {
        const char* Text;
        Color3 Colour;
    } cases[] = {{"0.5 0.25 1", {0.5f, 0.25f, 1.0f}}, {"1,0, 0.5", {1.0f, 0.0f, 0.5f}}, {"1 2 3 ", {1.0f, 2.0f, 3.0f}},
                 {"1 2", {0.0f, 0.0f, 0.0f}},         {"1 2 3 4", {0.0f, 0.0f, 0.0f}},  {"red", {0.0f, 0.0f, 0.0f}}};
    for (const auto& c : cases) {
        // The 9s show that a bad text overwrites the colour with zeros and does not leave the old
        // one in place.
        Color3 colour{9.0f, 9.0f, 9.0f};
        ConvertFieldText(c.Text, colour);
        EXPECT_FLOAT_EQ(colour.r, c.Colour.r) << c.Text;
        EXPECT_FLOAT_EQ(colour.g, c.Colour.g) << c.Text;
        EXPECT_FLOAT_EQ(colour.b, c.Colour.b) << c.Text;
    }
}

} // namespace
} // namespace qrn
