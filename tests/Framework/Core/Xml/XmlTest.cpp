/*
 * Checks how typed fields are read from XML, how errors name the place they came from, and how a
 * document is loaded, fails and is loaded again. Parse hands a copy of the text to a document, and
 * ReadOr and RequiredField then read a child or an attribute of a node: the first keeps a given
 * value where the field is absent, the second throws with the node's path. Present but empty
 * fields count as found, except for string pointers read from an element without text.
 */
#include "Framework/Code/Common/Core/Xml.h"

#include <gtest/gtest.h>

#include <string>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/FieldTable.h"
#include "tests/Support/XmlText.h"

namespace qrn {
namespace {

using test::CopyBytes;
using test::ErrorOf;

// The caller's reference is dropped at once: the document alone keeps the
// bytes alive, which the sanitizer checks on every text read below.
void Parse(Xml::FileInputDocument& document, const std::string& text)
{
    document.LoadFromMemory(CopyBytes(text), text.size());
}

// The value a single field read leaves, starting from the given one.
template <class V>
V ReadOr(pugi::xml_node node, const char* child, const char* attribute, V value)
{
    // ReadField writes to value where it finds the field and leaves it alone otherwise, so the
    // starting value acts as the default.
    ReadField(node, child, attribute, value);
    return value;
}

// The first Item holds stray spaces, trailing letters, empty values and three pair separators; the
// second is bare, so that required reads on it fail.
const char* const kItems =
    "<?xml version=\"1.0\"?>\n"
    "<!-- before the root -->\n"
    "<Root>\n"
    "  <Item Name=\"first\" Flag=\" true\" No=\"yes\" One=\"1\" Int=\" -12x\" Float=\" 2.5e1\" Empty=\"\">\n"
    "    <Size> 2.5</Size>\n"
    "    <NoText/>\n"
    "    <Data><![CDATA[raw <text>]]></Data>\n"
    "    <Count> 42 </Count>\n"
    "    <Pair>3 4</Pair><Comma>3,4</Comma><Semi>3;4</Semi><Single>7</Single>\n"
    "  </Item>\n"
    "  <Item/>\n"
    "</Root>\n";

class XmlHelpers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Parse(document_, kItems);
        item_ = document_.Root().child("Item");
        bare_ = item_.next_sibling("Item");
        // Stops the test here if either Item is missing, since later reads through a null node
        // would look like absent fields.
        ASSERT_TRUE(item_ && bare_);
    }

    Xml::FileInputDocument document_;
    pugi::xml_node item_;
    pugi::xml_node bare_;
};

TEST_F(XmlHelpers, RootIsFirstElementAfterDeclarationAndComments)
{
    EXPECT_STREQ(document_.Root().name(), "Root");
    EXPECT_EQ(Xml::NodePath(item_), "/Root/Item");
}

TEST_F(XmlHelpers, NumbersFromChildren)
{
    EXPECT_FLOAT_EQ(ReadOr(item_, "Size", nullptr, -1.0f), 2.5f);
    // Present but without text is 0, not the default.
    EXPECT_FLOAT_EQ(ReadOr(item_, "NoText", nullptr, -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(ReadOr(item_, "Absent", nullptr, -1.0f), -1.0f);
    EXPECT_EQ(RequiredField<int32_t>(item_, "Count", nullptr), 42);

    // A pair with one number sets the missing second part to 0, so Single gives 7, 0 and not 7, 9.
    // An absent child leaves both parts of the starting value, -5 and 9.
    struct Case
    {
        const char* child;
        float x, y;
    } const cases[] = {{"Pair", 3, 4}, {"Comma", 3, 4}, {"Semi", 3, 4}, {"Single", 7, 0}, {"Absent", -5, 9}};
    for (const Case& c : cases) {
        const fpVector2 v = ReadOr(item_, c.child, nullptr, fpVector2(-5, 9));
        EXPECT_FLOAT_EQ(v.x, c.x) << c.child;
        EXPECT_FLOAT_EQ(v.y, c.y) << c.child;
    }
}

TEST_F(XmlHelpers, AttributesWithDefaults)
{
    // A present attribute decides the result whatever the fallback: "yes" and the empty text are
    // false though the fallback is true. The leading space in " true" is skipped.
    struct BoolCase
    {
        const char* name;
        bool fallback;
        bool expected;
    } const bools[] = {{"Flag", false, true},  {"No", true, false},    {"One", false, true},
                       {"Empty", true, false}, {"Absent", true, true}, {"Absent", false, false}};
    for (const BoolCase& c : bools)
        EXPECT_EQ(ReadOr(item_, nullptr, c.name, c.fallback), c.expected) << c.name;

    // Reading stops at the first character that does not belong to the number: " -12x" gives -12.
    EXPECT_EQ(ReadOr(item_, nullptr, "Int", 99), -12);
    EXPECT_EQ(ReadOr(item_, nullptr, "Empty", 99), 0);
    EXPECT_EQ(ReadOr(item_, nullptr, "Absent", 99), 99);
    EXPECT_FLOAT_EQ(ReadOr(item_, nullptr, "Float", 1.0f), 25.0f);
    EXPECT_FLOAT_EQ(ReadOr(item_, nullptr, "Absent", 1.5f), 1.5f);
    // A null node is absent too.
    EXPECT_FLOAT_EQ(ReadOr(pugi::xml_node(), nullptr, "Float", 1.5f), 1.5f);

    EXPECT_STREQ(ReadOr<const char*>(item_, nullptr, "Name", "dflt"), "first");
    EXPECT_STREQ(ReadOr<const char*>(item_, nullptr, "Empty", "dflt"), "");
    EXPECT_STREQ(ReadOr<const char*>(item_, nullptr, "Absent", "dflt"), "dflt");
}

TEST_F(XmlHelpers, InternedAttributes)
{
    const mapped_const_string_ref name = ReadOr(item_, nullptr, "Name", mapped_const_string_ref());
    // Pointers are compared, not texts: interning the same word twice gives the same storage.
    EXPECT_EQ(name.c_str(), mapped_const_string_ref::Intern("first").c_str());
    const mapped_const_string_ref fallback = mapped_const_string_ref::Intern("fallback");
    EXPECT_EQ(ReadOr(item_, nullptr, "Absent", fallback).c_str(), fallback.c_str());
    EXPECT_TRUE(ReadOr(item_, nullptr, "Empty", fallback).empty());
    const char* literal = "plain";
    EXPECT_EQ(ReadOr(item_, nullptr, "Absent", const_string_ref(literal)).c_str(), literal);
}

TEST_F(XmlHelpers, ChildTexts)
{
    EXPECT_STREQ(ReadOr<const char*>(item_, "Data", nullptr, "dflt"), "raw <text>");
    // A self-closing element has no text node: the default.
    EXPECT_STREQ(ReadOr<const char*>(item_, "NoText", nullptr, "dflt"), "dflt");
    EXPECT_STREQ(ReadOr<const char*>(item_, "Absent", nullptr, "dflt"), "dflt");
    EXPECT_EQ(RequiredField<std::string>(item_, "Data", nullptr), "raw <text>");
    // The required read accepts an element without text and gives an empty string, where the
    // optional pointer read above keeps its default.
    EXPECT_EQ(RequiredField<std::string>(item_, "NoText", nullptr), "");
    EXPECT_EQ(RequiredField<std::string>(item_, nullptr, "Name"), "first");
    EXPECT_STREQ(RequiredField<const char*>(item_, nullptr, "Empty"), "");
}

TEST_F(XmlHelpers, RequiredHelpersNameThePath)
{
    // ErrorOf runs the lambdas while the table is built, so the errors are already text when the
    // loop compares them. The path ends in the missing name, with @ before an attribute; a failed
    // XPath quotes the expression and gives the node's path apart.
    struct Case
    {
        const char* what;
        std::string error;
        std::string expected;
    } const cases[] = {
        {"child", ErrorOf([&] { XmlGetChildRequired(bare_, "Size"); }), "Missing node: /Root/Item/Size"},
        {"child text", ErrorOf([&] { RequiredField<std::string>(bare_, "Size", nullptr); }),
         "Missing node: /Root/Item/Size"},
        {"child int", ErrorOf([&] { RequiredField<int32_t>(bare_, "Count", nullptr); }),
         "Missing node: /Root/Item/Count"},
        {"attribute", ErrorOf([&] { XmlGetAttributeRequired(bare_, "Name"); }), "Missing attribute: /Root/Item/@Name"},
        {"attr string", ErrorOf([&] { RequiredField<std::string>(bare_, nullptr, "Name"); }),
         "Missing attribute: /Root/Item/@Name"},
        {"attr text", ErrorOf([&] { RequiredField<const char*>(bare_, nullptr, "Name"); }),
         "Missing attribute: /Root/Item/@Name"},
        {"xpath", ErrorOf([&] { XmlSelectNodeRequired(bare_, "@Name"); }),
         "Missing result for xpath: @Name from node /Root/Item"},
        {"root child", ErrorOf([&] { XmlGetChildRequired(document_.Root(), "Other"); }), "Missing node: /Root/Other"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error, c.expected) << c.what;

    // The required helpers throw std::runtime_error, which the definition loader wraps.
    EXPECT_THROW(XmlGetChildRequired(bare_, "Size"), std::runtime_error);
}

TEST_F(XmlHelpers, XPathFindsAttributesAndElements)
{
    const pugi::xpath_node attribute = XmlSelectNodeRequired(item_, "@Name");
    EXPECT_STREQ(attribute.attribute().value(), "first");
    const pugi::xpath_node element = XmlSelectNodeRequired(item_, "Count");
    EXPECT_STREQ(element.node().name(), "Count");
}

TEST(XmlDocument, FileBytesErrors)
{
    Xml::FileInputDocument document;
    // Zero bytes is a read failure, not a parse failure.
    try {
        document.LoadFromFileBytes("Definitions/empty.xml", Xml::ByteArray(), 0);
        FAIL() << "no error";
    } catch (const AssertReleaseError& error) {
        EXPECT_STREQ(error.what(), "Could not read file Definitions/empty.xml");
    }
    const std::string unclosed = "<Root><Item>";
    EXPECT_EQ(ErrorOf([&] { document.LoadFromFileBytes("a.xml", CopyBytes(unclosed), unclosed.size()); }),
              "Could not parse 'a.xml': Start-end tags mismatch (around char 11)");
    // After the failed load there is no root, though the opening Root tag had been read before the
    // error at the text's last character.
    EXPECT_FALSE(document.Root());
}

TEST(XmlDocument, MemoryErrorsUseTheParsersOwnWording)
{
    Xml::FileInputDocument document;
    // The offsets count from 0. In the third text, 8 is the a of the closing tag that does not
    // match the open b; in the last, 5 is the 1 that lacks quotes.
    struct Case
    {
        std::string text;
        std::string expected;
    } const cases[] = {
        // Statuses past the first fourteen are still described.
        {"", "Could not parse xml data: No document element found (around char 0)"},
        {"  <!-- only a comment -->  ", "Could not parse xml data: No document element found (around char 26)"},
        {"<a><b></a>", "Could not parse xml data: Start-end tags mismatch (around char 8)"},
        {"<a x=1/>", "Could not parse xml data: Error parsing element attribute (around char 5)"},
    };
    // One document takes all these failures in turn, so a failed load must not spoil the next.
    // Each text is parsed twice, once for the message and once for the exception type.
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf([&] { Parse(document, c.text); }), c.expected) << c.text;
        EXPECT_THROW(Parse(document, c.text), AssertReleaseError);
    }
}

TEST(XmlDocument, ReloadReplacesTheDocument)
{
    Xml::FileInputDocument document;
    EXPECT_FALSE(document.Root());
    Parse(document, "<First><A>one</A></First>");
    EXPECT_STREQ(ReadOr<const char*>(document.Root(), "A", nullptr, ""), "one");
    // Loads over the first document without a reset; the old root must be gone and its text
    // replaced.
    Parse(document, "<Second><A>two</A></Second>");
    EXPECT_STREQ(document.Root().name(), "Second");
    EXPECT_STREQ(ReadOr<const char*>(document.Root(), "A", nullptr, ""), "two");
}

} // namespace
} // namespace qrn
