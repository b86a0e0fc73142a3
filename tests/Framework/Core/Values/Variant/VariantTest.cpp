/*
 * Checks how a Variant converts, parses, compares and archives its value, and how PropertyMap and
 * ParseSafe handle the same kinds of text. Most tests walk a table of cases and compare each
 * result with a literal expectation, so a change in behaviour fails on the row that describes it.
 * The archive tests write into an OutputArchive, copy its bytes out and read them through an
 * InputArchive, then feed hand-written byte lists that must raise CorruptData. The last block
 * merges one PropertyMap into another, where the kind already held by the target decides how two
 * values combine.
 */
#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/ParseSafe.h"
#include "Framework/Code/Common/Core/PropertyMap.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/Support/XmlText.h"

namespace qrn {
namespace {

// Copies the written bytes out, so the result no longer depends on the archive's buffer and can be
// compared with a literal list or handed to an InputArchive.
std::vector<std::uint8_t> BytesOf(const OutputArchive& ar)
{
    return std::vector<std::uint8_t>(ar.GetData(), ar.GetData() + ar.GetLength());
}

// One row per held value: every conversion with its success flag.
struct Row
{
    const char* label;
    // Held as a finished Variant, so the row also fixes which kind the conversions start from:
    // Variant("true") is a string here, not a bool.
    Variant value;
    // The result and its success flag are separate expectations, because a false result alone is
    // ambiguous: "False" gives false with success, "yes" gives false without it.
    bool toBool, canBool;
    int toInt;
    bool canInt;
    // Compared exactly, with no tolerance, so an expected value has to be the very float the
    // conversion yields.
    float toFloat;
    bool canFloat;
    std::string toString;
    bool canString;
    // A lone number fills x and leaves y at 0 while the flag stays false: 2.75f gives {2.75, 0}
    // but does not count as convertible.
    fpVector2 toVector2;
    bool canVector2;
    // Has no success flag. Components the value lacks come out as 0, so the vector {1.5, -2}
    // becomes {1.5, -2, 0, 0}.
    Color4 toColor4;
};

// For floats the expected int agrees with the leading digits of the text form rather than with the
// numeric value: 1000000.0f prints as "1e+06", so its int is 1.
TEST(Variant, ConversionTable)
{
    // The expected string for this value is "7", not the sentence. Its int is 7 too, yet its float
    // is 0 although that conversion reports success.
    const char* const sentence = "7 ate nine";
    // Strings give up a leading number after blanks, so " 42abc" reads as 42. "3000000000" does
    // not fit an int and yields 0 without success, but still converts to float. Values with
    // several components give their first one as int and 0 as float: the rect 4;5;6;7 gives 4 and
    // 0.0f, both reported as successes.
    const Row rows[] = {
        // label, value, bool, canBool, int, canInt, float, canFloat, string, canString, vec2, canVec2, colour
        {"int 0", Variant(0), false, true, 0, true, 0.0f, true, "0", true, {0, 0}, false, {0, 0, 0, 0}},
        {"int -12", Variant(-12), true, true, -12, true, -12.0f, true, "-12", true, {-12, 0}, false, {-12, 0, 0, 0}},
        {"text pointer",
         Variant::FromTextPointer(sentence),
         false,
         false,
         7,
         true,
         0.0f,
         true,
         "7",
         true,
         {7, 0},
         false,
         {7, 0, 0, 0}},
        {"blank text pointer",
         Variant::FromTextPointer("  "),
         false,
         false,
         0,
         false,
         0.0f,
         false,
         "",
         false,
         {0, 0},
         false,
         {0, 0, 0, 0}},
        {"float 2.75",
         Variant(2.75f),
         false,
         false,
         2,
         true,
         2.75f,
         true,
         "2.75",
         true,
         {2.75f, 0},
         false,
         {2.75f, 0, 0, 0}},
        {"float -0.5",
         Variant(-0.5f),
         false,
         false,
         0,
         true,
         -0.5f,
         true,
         "-0.5",
         true,
         {-0.5f, 0},
         false,
         {-0.5f, 0, 0, 0}},
        {"float 1e6",
         Variant(1000000.0f),
         false,
         false,
         1,
         true,
         1000000.0f,
         true,
         "1e+06",
         true,
         {1000000.0f, 0},
         false,
         {1000000.0f, 0, 0, 0}},
        {"float 0.1", Variant(0.1f), false, false, 0, true, 0.1f, true, "0.1", true, {0.1f, 0}, false, {0.1f, 0, 0, 0}},
        {"string true", Variant("true"), true, true, 0, false, 0.0f, false, "true", true, {0, 0}, false, {0, 0, 0, 0}},
        {"string yes", Variant("yes"), false, false, 0, false, 0.0f, false, "yes", true, {0, 0}, false, {0, 0, 0, 0}},
        {"string blank 1", Variant(" 1"), false, false, 1, true, 1.0f, true, " 1", true, {1, 0}, false, {1, 0, 0, 0}},
        {"string 42abc",
         Variant(" 42abc"),
         false,
         false,
         42,
         true,
         42.0f,
         true,
         " 42abc",
         true,
         {42, 0},
         false,
         {42, 0, 0, 0}},
        {"string abc", Variant("abc"), false, false, 0, false, 0.0f, false, "abc", true, {0, 0}, false, {0, 0, 0, 0}},
        {"string too big",
         Variant("3000000000"),
         false,
         false,
         0,
         false,
         3e9f,
         true,
         "3000000000",
         true,
         {3e9f, 0},
         false,
         {3e9f, 0, 0, 0}},
        {"string F", Variant("False"), false, true, 0, false, 0.0f, false, "False", true, {0, 0}, false, {0, 0, 0, 0}},
        {"string vector",
         Variant("1.5; 2"),
         true,
         true,
         1,
         true,
         1.5f,
         true,
         "1.5; 2",
         true,
         {1.5f, 2},
         true,
         {1.5f, 2, 0, 0}},
        {"string two words",
         Variant("a b"),
         false,
         false,
         0,
         false,
         0.0f,
         false,
         "a b",
         true,
         {0, 0},
         false,
         {0, 0, 0, 0}},
        {"vector2",
         Variant(fpVector2(1.5f, -2)),
         false,
         false,
         1,
         true,
         0.0f,
         true,
         "1.5;-2",
         true,
         {1.5f, -2},
         true,
         {1.5f, -2, 0, 0}},
        {"vector3",
         Variant(fpVector3(1, 2, 3)),
         false,
         false,
         1,
         true,
         0.0f,
         true,
         "1;2;3",
         true,
         {1, 2},
         true,
         {1, 2, 3, 0}},
        {"rect",
         Variant(fpRect(4, 5, 6, 7)),
         false,
         false,
         4,
         true,
         0.0f,
         true,
         "4;5;6;7",
         true,
         {4, 5},
         true,
         {4, 5, 6, 7}},
        {"colour",
         Variant(Color4(0.25f, 0.5f, 0.75f, 1)),
         false,
         false,
         0,
         true,
         0.0f,
         true,
         "0.25;0.5;0.75;1",
         true,
         {0.25f, 0.5f},
         true,
         {0.25f, 0.5f, 0.75f, 1}},
    };
    for (const Row& r : rows) {
        // Attaches the row's label to each failure inside this iteration; the expectations below
        // name only the conversion, not the row.
        SCOPED_TRACE(r.label);
        const Variant& v = r.value;
        // Each row was built from an explicit value, so the flag must be true even for the int 0
        // and the blank text pointer.
        EXPECT_TRUE(v.IsSet());
        EXPECT_EQ(v.ToBool(), r.toBool);
        EXPECT_EQ(v.CanConvertToBool(), r.canBool);
        EXPECT_EQ(v.ToInt(), r.toInt);
        EXPECT_EQ(v.CanConvertToInt(), r.canInt);
        EXPECT_EQ(v.ToFloat(), r.toFloat);
        EXPECT_EQ(v.CanConvertToFloat(), r.canFloat);
        EXPECT_EQ(v.ToString(), r.toString);
        EXPECT_EQ(v.CanConvertToString(), r.canString);
        EXPECT_EQ(v.ToVector2(), r.toVector2);
        EXPECT_EQ(v.CanConvertToVector2(), r.canVector2);
        EXPECT_EQ(v.ToColor4(), r.toColor4);
    }
}

// A default Variant holds the int 0 but is marked as not set, which makes it differ from
// Variant(0) only in the flag.
TEST(Variant, UnsetValue)
{
    const Variant v;
    EXPECT_FALSE(v.IsSet());
    EXPECT_EQ(v.GetIndex(), Variant::IntIndex);
    // The conversions still see the int 0; only the can-convert ones look at the flag.
    EXPECT_EQ(v.ToString(), "0");
    // Variant(0) in the conversion table answers true for bool, int, float and string, so those
    // four refusals come from the flag alone. The vector one is false in both cases.
    EXPECT_FALSE(v.CanConvertToBool());
    EXPECT_FALSE(v.CanConvertToInt());
    EXPECT_FALSE(v.CanConvertToFloat());
    EXPECT_FALSE(v.CanConvertToString());
    EXPECT_FALSE(v.CanConvertToVector2());
    // A plain literal must select the string kind. The text pointer kind is reached through
    // FromTextPointer, and its conversions differ.
    EXPECT_EQ(Variant("lit").GetIndex(), Variant::StringIndex);
}

// The kind already held picks the parser, and a text it rejects leaves the old value in place.
// Numbers must use up the whole text: "+12" passes, while " 12", "12 " and "1.5" fail for an int.
TEST(Variant, SetFromTextIsStrict)
{
    // The separator rules depend on the kind. A vector of two takes any of "1;2", "1; 2" and
    // "1x2", but no blank before a number's separator or at either end. A rect refuses the blanks
    // in "1; 2; 3; 4", whereas a colour accepts them. A text pointer value cannot be set from "x".
    const struct
    {
        Variant start;
        const char* text;
        bool ok;
        // For a rejected text this equals the starting value, which shows that a failed parse
        // writes nothing.
        Variant after;
    } cases[] = {
        {Variant(5), "12", true, Variant(12)},
        {Variant(5), "+12", true, Variant(12)},
        {Variant(5), "-3", true, Variant(-3)},
        {Variant(5), " 12", false, Variant(5)},
        {Variant(5), "12 ", false, Variant(5)},
        {Variant(5), "1.5", false, Variant(5)},
        {Variant(5), "3000000000", false, Variant(5)},
        {Variant(5), "", false, Variant(5)},
        {Variant(1.0f), "2.5", true, Variant(2.5f)},
        {Variant(1.0f), "1e3", true, Variant(1000.0f)},
        {Variant(1.0f), "2.5x", false, Variant(1.0f)},
        {Variant("old"), " any text ", true, Variant(" any text ")},
        {Variant::FromTextPointer("p"), "x", false, Variant::FromTextPointer("p")},
        {Variant(fpVector2(9, 9)), "1;2", true, Variant(fpVector2(1, 2))},
        {Variant(fpVector2(9, 9)), "1; 2", true, Variant(fpVector2(1, 2))},
        {Variant(fpVector2(9, 9)), "1x2", true, Variant(fpVector2(1, 2))},
        {Variant(fpVector2(9, 9)), " 1;2", false, Variant(fpVector2(9, 9))},
        {Variant(fpVector2(9, 9)), "1 ;2", false, Variant(fpVector2(9, 9))},
        {Variant(fpVector2(9, 9)), "1;2 ", false, Variant(fpVector2(9, 9))},
        {Variant(fpVector2(9, 9)), "1", false, Variant(fpVector2(9, 9))},
        {Variant(fpVector3(9, 9, 9)), "1;2;3", true, Variant(fpVector3(1, 2, 3))},
        {Variant(fpVector3(9, 9, 9)), "1;2;3;4", false, Variant(fpVector3(9, 9, 9))},
        {Variant(fpRect()), "1;2;3;4", true, Variant(fpRect(1, 2, 3, 4))},
        {Variant(fpRect()), "1; 2; 3; 4", false, Variant(fpRect())},
        {Variant(Color4()), "0.5; 1; 0; 1", true, Variant(Color4(0.5f, 1, 0, 1))},
    };
    for (const auto& c : cases) {
        Variant v = c.start;
        EXPECT_EQ(v.SetFromText(c.text), c.ok) << c.text;
        EXPECT_EQ(v, c.after) << c.text;
    }
    // The flag is neither tested nor changed.
    Variant unset;
    // The unset value still has the int kind, so "4" goes through the int parser.
    EXPECT_TRUE(unset.SetFromText("4"));
    EXPECT_FALSE(unset.IsSet());
    EXPECT_EQ(unset.ToInt(), 4);
}

// The text is read by the rule of the held kind before comparing. An int takes just the leading
// number, so "abc" reads as 0 and equals Variant(0). A float needs a clean text: "1.50" equals
// 1.5f but " 1.5" does not. Strings compare exactly, including case, and "1;0;0" fails against a
// colour because the fourth number is absent.
TEST(Variant, EqualsText)
{
    const struct
    {
        Variant value;
        const char* text;
        bool equal;
    } cases[] = {
        {Variant(12), "12", true},
        {Variant(12), " 12abc", true}, // leading number, like atoi
        {Variant(0), "abc", true},
        {Variant(12), "13", false},
        {Variant(1.5f), "1.5", true},
        {Variant(1.5f), "1.50", true},
        {Variant(1.5f), " 1.5", false},
        {Variant("Abc"), "Abc", true},
        {Variant("Abc"), "abc", false},
        {Variant::FromTextPointer("x"), "x", false},
        {Variant(fpVector2(1, 2)), "1; 2", true},
        {Variant(fpVector2(1, 2)), "1;2.5", false},
        {Variant(fpRect(1, 2, 3, 4)), "1;2;3;4", true},
        {Variant(Color4(1, 0, 0, 1)), "1;0;0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.EqualsText(c.text), c.equal) << c.value.ToString() << " vs " << c.text;
}

// The kind is not stored, so whatever was written comes back as a string and has to be converted
// again by the reader.
TEST(Variant, ArchiveFormKeepsTextOnly)
{
    OutputArchive out(0);
    Variant(1.5f).Write(out);
    Variant().Write(out);
    Variant(fpVector2(3, 4)).Write(out);
    // Each value starts with a version byte 0 and a set flag. A set value adds a length and its
    // text: 1.5f becomes 0, 1, 3, then the three characters of "1.5". The unset value in the
    // middle stops after its flag, giving just 0, 0.
    EXPECT_EQ(BytesOf(out), (std::vector<std::uint8_t>{0, 1, 3, '1', '.', '5', 0, 0, 0, 1, 3, '3', ';', '4'}));

    InputArchive in(BytesOf(out));
    // The 7 in b gives the unset entry something to overwrite, which proves that reading a false
    // flag leaves the held value alone.
    Variant a, b(7), c;
    // The reads must follow the order of the writes, since nothing in the bytes tells one value
    // from another.
    a.Read(in);
    b.Read(in);
    c.Read(in);
    EXPECT_EQ(a.GetIndex(), Variant::StringIndex);
    EXPECT_EQ(a.ToFloat(), 1.5f);
    // Only the flag changes when it reads false.
    EXPECT_FALSE(b.IsSet());
    EXPECT_EQ(b.ToInt(), 7);
    // The vector was stored as the text "3;4", and this conversion parses it anew.
    EXPECT_EQ(c.ToVector2(), fpVector2(3, 4));

    // Each list breaks one step of the layout, in reading order: a version other than 0, a flag
    // that is neither 0 nor 1, a zero byte inside the text, a length of 5 with one byte left, and
    // a stream that ends before the flag.
    const struct
    {
        std::vector<std::uint8_t> bytes;
        const char* error;
    } corrupt[] = {
        {{1, 1, 0}, "Invalid version"},
        {{0, 2}, "Invalid bool value"},
        {{0, 1, 2, 'a', 0}, "String containing null"},
        {{0, 1, 5, 'a'}, "Size invalid or out of range"},
        {{0}, "Unexpected end of stream"},
    };
    for (const auto& c : corrupt) {
        InputArchive bad(c.bytes);
        Variant v;
        try {
            v.Read(bad);
            // Reached only when Read returns normally, which would mean the damaged bytes were
            // accepted.
            ADD_FAILURE() << c.error;
        } catch (const InputArchive::CorruptData& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

// Attributes of the Property elements become entries keyed by attribute name, while the Other
// element contributes nothing. Damage, Range and Name make three entries because the second Damage
// reuses the first one's key.
TEST(PropertyMap, XmlArchiveAndLookup)
{
    const test::XmlText xml("<Action><Property Damage='3' Range='1.5;2'/><Other Damage='99'/>"
                            "<Property Damage='7' Name='' /></Action>");
    PropertyMap map;
    LoadXmlProperties(map, xml.Root());
    // An ASSERT, so a map of the wrong size ends the test before the Find results below are
    // dereferenced.
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map.GetInt("Damage", -1), 7); // the later element wins
    EXPECT_EQ(map.GetInt("Missing", -1), -1);
    EXPECT_EQ(map.Find("Range")->ToVector2(), fpVector2(1.5f, 2));
    // An empty attribute still creates a set entry, which keeps it distinct from an attribute that
    // was never written.
    EXPECT_TRUE(map.Find("Name")->IsSet());
    EXPECT_EQ(map.Find("Name")->ToString(), "");

    OutputArchive out(0);
    map.Write(out);
    InputArchive in(BytesOf(out));
    PropertyMap back;
    // Read has to replace the contents: if this entry survived, the comparison with the original
    // map would fail.
    back["stale"] = Variant(1);
    back.Read(in);
    EXPECT_EQ(back, map);
    // Nothing may be left over, so Read consumes exactly what Write produced and another object
    // could follow in the same stream.
    EXPECT_EQ(in.GetRemaining(), 0u);

    // A map is a count followed by key and value pairs. The first list holds the key 'a' twice,
    // each time with an unset value 0, 0. The second opens with a count that is refused as a size.
    // The third gives 'a' a text of length 1 whose only byte is zero.
    const struct
    {
        std::vector<std::uint8_t> bytes;
        const char* error;
    } corrupt[] = {
        {{2, 1, 'a', 0, 0, 1, 'a', 0, 0}, "Duplicate key in map"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 1, 'a', 0, 0}, "Size invalid or out of range"},
        {{1, 1, 'a', 0, 1, 1, 0}, "String containing null"},
    };
    for (const auto& c : corrupt) {
        InputArchive bad(c.bytes);
        PropertyMap m;
        try {
            m.Read(bad);
            ADD_FAILURE() << c.error;
        } catch (const InputArchive::CorruptData& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

// Blanks around the value are allowed, but anything else after it makes the whole parse fall back
// to the default: "7 " gives 7, while "7x" and "1 2" give 99.
TEST(ParseSafe, ValueMustEndTheText)
{
    const struct
    {
        const char* text;
        std::uint32_t value;
    } cases[] = {{"7 ", 7}, {"12", 12}, {"  12\t", 12}, {"7x", 99}, {"", 99}, {"x", 99}, {"1 2", 99}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseSafe::Parse<std::uint32_t>(const_string_range(c.text), 99u), c.value) << c.text;

    // Reads from a range inside a larger text without copying past its end.
    const char* text = "word rest";
    EXPECT_EQ(ParseSafe::Parse<std::string>(const_string_range(text, 4), std::string("d")), "word");
    // A string value is a single word here. Over the full text "rest" remains unread, so the
    // default comes back instead of "word".
    EXPECT_EQ(ParseSafe::Parse<std::string>(const_string_range(text), std::string("d")), "d");
    const Color3 c = ParseSafe::Parse<Color3>(const_string_range("0.5; 0.25;1"), Color3{});
    EXPECT_EQ(c, (Color3{0.5f, 0.25f, 1.0f}));
    // With only two of three numbers the default is returned whole; the parsed 0.5 and 0.25 do not
    // leak into it.
    EXPECT_EQ(ParseSafe::Parse<Color3>(const_string_range("0.5;0.25"), Color3{9, 9, 9}), (Color3{9, 9, 9}));
}

} // namespace
} // namespace qrn

namespace qrn {
namespace {

// Adding one map into another: ints sum as ints, numbers (and number texts) as floats, bools or,
// anything else is replaced; a missing entry takes the source as it is.
TEST(PropertyMap, AddValuesCombinesByTheTargetsKind)
{
    // An int target stays an int, so the source is cut first: 2 + 1.75f becomes 2 + 1 = 3. Number
    // texts turn into a float, "0.5" and "1.25" giving 1.75f. A word added to a float counts as 0,
    // so 1.5f stays as it was.
    const struct
    {
        const char* name;
        Variant target;
        Variant source;
        Variant expected;
    } cases[] = {
        {"int and int", Variant(2), Variant(3), Variant(5)},
        {"int and float", Variant(2), Variant(1.75f), Variant(3)},
        {"float and int", Variant(1.5f), Variant(2), Variant(3.5f)},
        {"number text", Variant("0.5"), Variant("1.25"), Variant(1.75f)},
        {"float and word", Variant(1.5f), Variant("many"), Variant(1.5f)},
        {"bools or", Variant("false"), Variant("true"), Variant("true")},
        {"bools stay false", Variant("false"), Variant("false"), Variant("false")},
        {"other replaced", Variant("red"), Variant("blue"), Variant("blue")},
        {"missing taken", Variant(), Variant(1.5f), Variant(1.5f)},
    };
    for (const auto& c : cases) {
        PropertyMap target;
        // An unset target stands for a key that is absent from the map, so no entry is created and
        // AddValues has to insert one itself.
        if (c.target.IsSet())
            target["value"] = c.target;
        PropertyMap source;
        source["value"] = c.source;
        target.AddValues(source);
        // Uses at() rather than [], which would quietly create a default entry if AddValues had
        // added none.
        EXPECT_EQ(target.at("value"), c.expected) << c.name;
    }
    // Entries the source lacks are left alone.
    PropertyMap target;
    target["kept"] = Variant(4);
    target.AddValues(PropertyMap());
    EXPECT_EQ(target.at("kept"), Variant(4));
}

} // namespace
} // namespace qrn
