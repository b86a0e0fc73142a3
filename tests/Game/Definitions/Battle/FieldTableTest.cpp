/*
 * Exercises the text converters and XML readers that fill a definition: strict integer lists,
 * lenient keywords and flags, a table of fields applied to one struct, and name lists. Each test
 * walks a table of inputs paired with expected results, and prints the input when a row fails.
 * Where a reader fills an existing object or list, the target holds a value beforehand, so the
 * rows can tell kept, replaced and appended results apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "Game/Definitions/FieldTable.h"

namespace qrn {
namespace {

TEST(FieldTable, IntegerListsTakeWholePiecesOnly)
{
    // Both ends of the int32_t range are accepted, while 2147483648, one past the top, is among
    // the rejected texts below.
    const struct
    {
        const char* Text;
        std::vector<int32_t> List;
    } good[] = {{"7", {7}}, {"4;6;8", {4, 6, 8}}, {"+3;-4", {3, -4}}, {"-2147483648;2147483647", {INT32_MIN, INT32_MAX}}};
    for (const auto& c : good) {
        // The leftover 99 must vanish: the reader replaces the list's contents, it does not
        // append.
        std::vector<int32_t> list = {99};
        ReadIntegerList(c.Text, list);
        EXPECT_EQ(list, c.List) << c.Text;
    }
    // An empty piece, a space, a trailing separator or leftover characters each fail the whole
    // list; nothing is skipped or cut short.
    for (const char* text : {"", ";", "3;;5", "3;4;", " 3", "3 ", "3x", "-", "2147483648", "1e3"}) {
        std::vector<int32_t> list;
        EXPECT_THROW(ReadIntegerList(text, list), std::bad_cast) << '"' << text << '"';
    }
}

TEST(FieldTable, FlagWordsAndKeywords)
{
    // The values are separate bits, so words combine: "a|b" gives 1 + 2 = 3 and " a ;\tc " gives 1
    // + 4 = 5. Space is trimmed around a word but does not separate words, so "a b" is one unknown
    // word and adds nothing.
    static const KeywordValue kWords[] = {{"a", 1}, {"b", 2}, {"c", 4}};
    const struct
    {
        const char* Text;
        int32_t Flags;
    } cases[] = {{"a", 1}, {"a|b", 3}, {" a ;\tc ", 5}, {"a||b", 3}, {"A", 0}, {"", 0}, {"a b", 0}, {"d;b", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseFlagWords(c.Text, kWords), c.Flags) << '"' << c.Text << '"';
    EXPECT_EQ(ParseKeyword("b", kWords), 2);
    // Unlike the flag parser, the single keyword lookup does not trim, so the leading space makes
    // this an unknown word.
    EXPECT_EQ(ParseKeyword(" b", kWords), 0);
    // The optional third argument is the result for an unknown word; without it the result is 0.
    EXPECT_EQ(ParseKeyword("z", kWords, 7), 7);
}

struct Sample
{
    int32_t Number = 5;
    float Ratio = 0.5f;
    bool Flag = true;
    mapped_const_string_ref Label;
    fpVector2 Offset{1.0f, 1.0f};
    int32_t Kind = 9;
};

int32_t ParseKind(const char* text)
{
    static const KeywordValue kKinds[] = {{"small", 1}, {"large", 2}};
    return ParseKeyword(text, kKinds);
}

// A null second entry reads the text of the child element; otherwise it names the attribute to
// read on that child. A fourth entry supplies the converter, as for Kind.
const DefinitionField<Sample> kSampleFields[] = {
    {"Number", nullptr, &Sample::Number},       {"Ratio", nullptr, &Sample::Ratio},
    {"Box", "Flag", &Sample::Flag},             {"Label", nullptr, &Sample::Label},
    {"Box", "Offset", &Sample::Offset},         {"Kind", nullptr, &Sample::Kind, ParseKind},
};

// Absent sources keep the member; present but empty ones convert the empty text.
TEST(FieldTable, ReadsPresentSourcesOnly)
{
    // Scalar fields are more forgiving than integer lists: " -12x" reads as -12 and an empty
    // Number as 0. A Box without attributes leaves Flag and Offset alone, because the attribute is
    // the source, not the element.
    const struct
    {
        const char* Xml;
        int32_t Number;
        float Ratio;
        bool Flag;
        const char* Label;
        fpVector2 Offset;
        int32_t Kind;
    } cases[] = {
        {"<E/>", 5, 0.5f, true, "", {1.0f, 1.0f}, 9},
        {"<E><Number> -12x</Number><Ratio>2.5e1</Ratio><Label>hi</Label><Kind>large</Kind></E>", -12, 25.0f, true, "hi",
         {1.0f, 1.0f}, 2},
        {"<E><Number/><Ratio/><Label/><Kind/><Box/></E>", 0, 0.0f, true, "", {1.0f, 1.0f}, 0},
        {"<E><Box Flag=\"no\" Offset=\"3;4\"/></E>", 5, 0.5f, false, "", {3.0f, 4.0f}, 9},
        {"<E><Box Flag=\"\" Offset=\"\"/></E>", 5, 0.5f, false, "", {0.0f, 0.0f}, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Xml);
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(c.Xml));
        Sample sample;
        ReadFields<Sample>(document.document_element(), sample, kSampleFields);
        EXPECT_EQ(sample.Number, c.Number);
        EXPECT_FLOAT_EQ(sample.Ratio, c.Ratio);
        EXPECT_EQ(sample.Flag, c.Flag);
        EXPECT_STREQ(sample.Label.c_str(), c.Label);
        EXPECT_EQ(sample.Offset, c.Offset);
        EXPECT_EQ(sample.Kind, c.Kind);
    }
}

TEST(FieldTable, NameListsAppendUnlessInheritIsFalse)
{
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
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(c.Xml));
        // This entry plays the part of a value already inherited from a template.
        std::vector<mapped_const_string_ref> names = {mapped_const_string_ref::Intern("kept")};
        XmlReadNameList(document.document_element(), "L", "I", names);
        std::vector<std::string> texts;
        for (const mapped_const_string_ref& name : names)
            texts.emplace_back(name.c_str());
        EXPECT_EQ(texts, c.Names) << c.Xml;
    }
}

} // namespace
} // namespace qrn
