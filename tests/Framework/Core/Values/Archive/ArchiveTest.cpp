/*
 * Checks the binary archive from single numbers up to a whole record. OutputArchive appends values
 * to a growing byte buffer; InputArchive reads them back in the same order and throws CorruptData
 * for bytes it can't accept. The stream holds no field names, so each test relies on reads that
 * mirror the writes. Early tests fix the exact bytes of each form, the middle ones cover
 * containers and shared objects, and the last ones cut and alter a full record to show that
 * damaged input ends in CorruptData or in a normal read.
 */
#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Easing.h"
#include "Framework/Code/Common/Core/PropertyMap.h"
#include "Framework/Code/Common/Core/StringPool.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qrn {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies only the bytes written so far; the capacity behind them may be larger.
Bytes BytesOf(const OutputArchive& ar)
{
    return Bytes(ar.GetData(), ar.GetData() + ar.GetLength());
}

// Runs read over bytes and returns the CorruptData text, or "" when none was thrown.
std::string CorruptText(const Bytes& bytes, const std::function<void(InputArchive&)>& read)
{
    InputArchive in(bytes);
    // Only CorruptData is turned into text. Another exception, such as std::bad_alloc from an
    // unchecked length, leaves this helper and fails the calling test.
    try {
        read(in);
    } catch (const InputArchive::CorruptData& e) {
        return e.what();
    }
    return "";
}

TEST(ArchiveVarUInt, ByteFormsAndRoundTrip)
{
    // Seven bits go into each byte, lowest first, and 0x80 marks that another byte follows. For
    // 300 the low seven bits are 0x2C, written as 0xAC, and 300 >> 7 = 2 follows as 0x02. The
    // largest value needs five bytes, the fifth holding the 4 bits that remain after 28.
    const struct
    {
        std::uint32_t value;
        Bytes bytes;
    } cases[] = {
        {0, {0x00}},
        {1, {0x01}},
        {127, {0x7F}},
        {128, {0x80, 0x01}},
        {300, {0xAC, 0x02}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x80, 0x80, 0x01}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
        {0x10000000, {0x80, 0x80, 0x80, 0x80, 0x01}},
        {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
    };
    for (const auto& c : cases) {
        OutputArchive out(0);
        out.WriteVarUInt(c.value);
        EXPECT_EQ(BytesOf(out), c.bytes) << c.value;
        InputArchive in(c.bytes);
        EXPECT_EQ(in.ReadVarUInt(), c.value);
        // The position shows that the reader stopped at the last byte of the number and took
        // nothing beyond it.
        EXPECT_EQ(in.GetPosition(), c.bytes.size());
    }
}

TEST(ArchiveVarUInt, Reading)
{
    // The fifth byte can add only four bits, so its largest legal value is 0x0F. 0x10 and 0x1F set
    // a bit beyond 32, and 0x8F asks for a sixth byte; these are range errors, while a missing
    // byte is an end-of-stream error.
    const struct
    {
        Bytes bytes;
        std::uint32_t value;
        const char* error;
    } cases[] = {
        {{0x80, 0x00}, 0, ""}, // non-minimal forms are accepted
        {{0x80, 0x80, 0x80, 0x80, 0x00}, 0, ""},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x1F}, 0, "Size invalid or out of range"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x8F}, 0, "Size invalid or out of range"},
        {{0x80, 0x80, 0x80, 0x80, 0x10}, 0, "Size invalid or out of range"},
        {{0x80}, 0, "Unexpected end of stream"},
        {{0xFF, 0xFF}, 0, "Unexpected end of stream"},
        {{}, 0, "Unexpected end of stream"},
    };
    for (const auto& c : cases) {
        // A starting value that no row expects, so a read that left it untouched would be noticed.
        std::uint32_t value = 12345;
        EXPECT_EQ(CorruptText(c.bytes, [&](InputArchive& in) { value = in.ReadVarUInt(); }), c.error);
        if (*c.error == 0) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(ArchiveRead, VersionsAndBools)
{
    for (std::uint32_t stored = 0; stored <= 3; ++stored) {
        // The variable carries the newest accepted version into ReadVersion and the stored version
        // out of it, so it must be set again for each round.
        std::uint32_t version = 2;
        const std::string error =
            CorruptText({std::uint8_t(stored)}, [&](InputArchive& in) { in.ReadVersion(version); });
        if (stored <= 2) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(version, stored);
        } else {
            EXPECT_EQ(error, "Invalid version");
        }
    }
    InputArchive in(Bytes{0, 1, 2});
    EXPECT_FALSE(in.ReadBool());
    EXPECT_TRUE(in.ReadBool());
    try {
        in.ReadBool();
        FAIL() << "bool byte 2 accepted";
    } catch (const InputArchive::CorruptData& e) {
        EXPECT_STREQ(e.what(), "Invalid bool value");
    }
}

TEST(ArchiveRead, OverTheFileLayersSharedBytes)
{
    // The block has three bytes but the archive is given a length of 2, so 0x09 must stay out of
    // reach even though it is there in memory.
    std::shared_ptr<std::uint8_t[]> bytes = std::make_shared<std::uint8_t[]>(3);
    bytes[0] = 0xAC;
    bytes[1] = 0x02;
    bytes[2] = 0x09;
    auto in = std::make_shared<InputArchive>(bytes, 2);
    bytes.reset(); // the archive keeps them alive
    EXPECT_EQ(in->ReadVarUInt(), 300u);
    EXPECT_EQ(in->GetRemaining(), 0u);
    EXPECT_THROW(in->ReadByte(), InputArchive::CorruptData);
}

TEST(ArchiveRead, FailureIsSticky)
{
    InputArchive in(Bytes{1, 2, 3});
    std::uint32_t v;
    // Four bytes are needed and three are there. The read throws before taking any of them, which
    // is why the position is still 0 at the end.
    EXPECT_THROW(in.ReadRaw4(v), InputArchive::CorruptData);
    EXPECT_TRUE(in.HasFailed());
    // Three bytes remain, yet every later read fails the same way.
    EXPECT_EQ(CorruptText({}, [&](InputArchive&) { in.ReadByte(); }), "Unexpected end of stream");
    EXPECT_EQ(in.GetPosition(), 0u);
}

TEST(ArchiveRaw, LittleEndianValuesAndBlocks)
{
    OutputArchive out(4);
    out.WriteRaw4(std::uint32_t(0x11223344));
    out.WriteRaw4(-2);
    out.WriteRaw4(1.5f);
    out.WriteRaw8(2.25);
    // The first argument is the low half and is written first, so the two values read back as the
    // single 64-bit number 0x01020304AABBCCDD.
    out.WriteRaw8(0xAABBCCDDu, 0x01020304u);
    const float rect[4] = {1, 2, 3, 4};
    out.WriteRaw16(rect);
    // The array form writes its own count first: one byte for the count 2, then eight bytes of
    // elements.
    out.WriteRaw4Array(std::vector<std::int32_t>{7, -8});
    out.WriteByte(0xEE);
    const Bytes bytes = BytesOf(out);
    ASSERT_EQ(bytes.size(), 4u + 4 + 4 + 8 + 8 + 16 + 1 + 8 + 1);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0x44, 0x33, 0x22, 0x11}));
    // Offset 20 follows three 4-byte values and one 8-byte value: 4 + 4 + 4 + 8.
    EXPECT_EQ(Bytes(bytes.begin() + 20, bytes.begin() + 28), (Bytes{0xDD, 0xCC, 0xBB, 0xAA, 4, 3, 2, 1}));

    InputArchive in(bytes);
    std::uint32_t u;
    std::int32_t i;
    float f;
    double d;
    std::uint64_t pair;
    float back[4];
    std::vector<std::int32_t> arr;
    in.ReadRaw4(u);
    in.ReadRaw4(i);
    in.ReadRaw4(f);
    in.ReadRaw8(d);
    in.ReadRaw8(pair);
    in.ReadRaw16(back);
    in.ReadRaw4Array(arr);
    EXPECT_EQ(u, 0x11223344u);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, 2.25);
    EXPECT_EQ(pair, 0x01020304AABBCCDDull);
    EXPECT_EQ(back[3], 4.0f);
    EXPECT_EQ(arr, (std::vector<std::int32_t>{7, -8}));
    EXPECT_EQ(in.ReadByte(), 0xEE);
}

TEST(ArchiveString, FormsAndErrors)
{
    // A string is its length as a variable-size number, then its bytes, without a terminator. The
    // writer accepts a zero byte inside a string, but the reader refuses it.
    OutputArchive out(0);
    out.WriteString("");
    out.WriteString("abc");
    out.WriteCString("xy");
    out.WriteString(std::string("a\0b", 3));
    EXPECT_EQ(BytesOf(out), (Bytes{0x00, 0x03, 'a', 'b', 'c', 0x02, 'x', 'y', 0x03, 'a', 0x00, 'b'}));

    InputArchive in(BytesOf(out));
    EXPECT_EQ(in.ReadString(), "");
    EXPECT_EQ(in.ReadString(), "abc");
    EXPECT_EQ(in.ReadString(), "xy");
    // The empty archive that CorruptText builds is ignored; the lambda reads on from in, which now
    // stands at the fourth string.
    EXPECT_EQ(CorruptText({}, [&](InputArchive&) { in.ReadString(); }), "String containing null");
}

TEST(ArchiveString, InternedStrings)
{
    const auto name = mapped_const_string_ref::Intern("archive_interned_name");
    const std::unordered_set<mapped_const_string_ref> set = {name, mapped_const_string_ref::Intern("other")};
    OutputArchive out(0);
    // WriteCString produces the same form as WriteString, so either can be read back as an
    // interned string.
    out.WriteCString(name.c_str());
    out.WriteCString("");
    out.WriteInternedStringSet(set);
    InputArchive in(BytesOf(out));
    const mapped_const_string_ref back = in.ReadInternedString();
    EXPECT_EQ(back.c_str(), name.c_str()); // the pooled pointer itself
    EXPECT_TRUE(in.ReadInternedString().empty());
    std::unordered_set<mapped_const_string_ref> set2;
    in.ReadInternedStringSet(set2);
    EXPECT_EQ(set2, set);

    // Too long: rejected without marking the archive failed, so later reads go on.
    InputArchive tooLong(Bytes{0x05, 'a', 'b'});
    // The length 5 exceeds the two bytes left. The length byte itself has been consumed by then,
    // so the next byte read is 'a'.
    EXPECT_EQ(CorruptText({}, [&](InputArchive&) { tooLong.ReadInternedString(); }), "Invalid string value");
    EXPECT_FALSE(tooLong.HasFailed());
    EXPECT_EQ(tooLong.ReadByte(), 'a');
    EXPECT_EQ(CorruptText({0x02, 'a', 0x00}, [](InputArchive& a) { a.ReadInternedString(); }),
              "String containing null");
    std::unordered_set<mapped_const_string_ref> dup;
    // The input gives a count of 2 and then the text "q" twice.
    EXPECT_EQ(CorruptText({2, 1, 'q', 1, 'q'}, [&](InputArchive& a) { a.ReadInternedStringSet(dup); }),
              "Duplicate value in set");
}

TEST(ArchiveString, ArraysRoundTrip)
{
    const std::vector<std::string> strings = {"one", "", "three"};
    OutputArchive out(0);
    // WriteStringArray writes only the elements, so the caller has to write the count that
    // ReadStringArray expects in front of them.
    out.WriteVarUInt(3);
    out.WriteStringArray(strings.size(), strings.data());
    InputArchive in(BytesOf(out));
    // Old content must be replaced by the read, not added to.
    std::vector<std::string> back{"stale"};
    in.ReadStringArray(back);
    EXPECT_EQ(back, strings);
}

TEST(ArchiveContainers, SetsAndMapsRoundTripAndRejectDuplicates)
{
    const std::unordered_set<std::string> names = {"alpha", "beta", "gamma"};
    const std::unordered_set<std::uint32_t> ids = {3, 99, 0xFFFFFFFF};
    const std::unordered_map<std::string, std::uint32_t> map = {{"a", 1}, {"b", 2}};
    OutputArchive out(16);
    out.WriteStringSet(names);
    out.WriteRaw4Set(ids);
    out.WriteMap(map, [](OutputArchive& ar, const std::string& k, std::uint32_t v) {
        ar.WriteString(k);
        ar.WriteVarUInt(v);
    });
    InputArchive in(BytesOf(out));
    std::unordered_set<std::string> names2 = {"stale"};
    std::unordered_set<std::uint32_t> ids2;
    std::unordered_map<std::string, std::uint32_t> map2;
    auto readEntry = [](InputArchive& ar) {
        // The key is read in a statement of its own because the order in which function arguments
        // are evaluated is not fixed; two reads inside make_pair could swap key and value.
        std::string k = ar.ReadString();
        return std::make_pair(k, ar.ReadVarUInt());
    };
    in.ReadStringSet(names2);
    in.ReadRaw4Set(ids2);
    // The smallest entry takes two bytes, a length byte for an empty key and a one-byte number,
    // and that is the 2 passed here.
    in.ReadMap(map2, 2, readEntry);
    EXPECT_EQ(names2, names);
    EXPECT_EQ(ids2, ids);
    EXPECT_EQ(map2, map);
    EXPECT_EQ(in.GetRemaining(), 0u);

    std::unordered_set<std::string> s;
    std::unordered_set<std::uint32_t> r;
    EXPECT_EQ(CorruptText({2, 1, 'x', 1, 'x'}, [&](InputArchive& a) { a.ReadStringSet(s); }), "Duplicate value in set");
    EXPECT_EQ(CorruptText({2, 5, 0, 0, 0, 5, 0, 0, 0}, [&](InputArchive& a) { a.ReadRaw4Set(r); }),
              "Duplicate value in set");
    // The two entries share the key "k" but hold 1 and 2; a differing value does not make the
    // second key acceptable.
    EXPECT_EQ(CorruptText({2, 1, 'k', 1, 1, 'k', 2}, [&](InputArchive& a) { a.ReadMap(map2, 2, readEntry); }),
              "Duplicate key in map");
}

// Hash containers write their entries in key order, whatever their own iteration order: the same
// content inserted differently, with another bucket count, gives the same bytes.
TEST(ArchiveContainers, HashContainersWriteInKeyOrder)
{
    const std::vector<std::string> words = {"pear", "apple", "fig", "banana", "cherry", "date", "elder", "grape"};
    // Builds the four containers with the same content but a chosen insertion order and bucket
    // count, then returns their bytes. One bucket puts all entries in a single chain.
    auto written = [&](bool reversed, std::size_t buckets) {
        std::unordered_set<std::string> names(buckets);
        std::unordered_set<mapped_const_string_ref> interned(buckets);
        std::unordered_set<std::int32_t> ids(buckets);
        std::unordered_map<std::string, std::int32_t> map(buckets);
        for (std::size_t i = 0; i < words.size(); ++i) {
            // Values are derived from at, not from i, so each word keeps its number whichever way
            // the loop runs.
            const std::size_t at = reversed ? words.size() - 1 - i : i;
            names.insert(words[at]);
            interned.insert(mapped_const_string_ref::Intern(words[at].c_str()));
            // The ids run from -100 to 7 * 37 - 100 = 159, so the ordering is tested across
            // negative and positive numbers.
            ids.insert(static_cast<std::int32_t>(at * 37) - 100);
            map.emplace(words[at], static_cast<std::int32_t>(at));
        }
        OutputArchive out(16);
        out.WriteStringSet(names);
        out.WriteInternedStringSet(interned);
        out.WriteRaw4Set(ids);
        out.WriteMap(map, [](OutputArchive& ar, const std::string& k, std::int32_t v) {
            ar.WriteString(k);
            ar.WriteRaw4(v);
        });
        return BytesOf(out);
    };
    const Bytes first = written(false, 1);
    EXPECT_EQ(written(true, 64), first);
    EXPECT_EQ(written(true, 3), first);

    // The order itself: texts by their bytes, numbers by value.
    InputArchive in(first);
    // The stream is taken apart by hand, in the order it was written, because reading into hash
    // containers would lose the very order being checked.
    ASSERT_EQ(in.ReadVarUInt(), words.size());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < words.size(); ++i)
        names.push_back(in.ReadString());
    EXPECT_EQ(names, (std::vector<std::string>{"apple", "banana", "cherry", "date", "elder", "fig", "grape", "pear"}));
    ASSERT_EQ(in.ReadVarUInt(), words.size());
    for (const std::string& name : names)
        EXPECT_EQ(in.ReadInternedString().str(), name);
    ASSERT_EQ(in.ReadVarUInt(), words.size());
    // Every id is above this start value, so the first comparison holds and the rest require
    // strictly rising numbers.
    std::int32_t previous = INT32_MIN;
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::int32_t id = 0;
        in.ReadRaw4(id);
        EXPECT_LT(previous, id);
        previous = id;
    }
    ASSERT_EQ(in.ReadVarUInt(), words.size());
    for (const std::string& name : names) {
        EXPECT_EQ(in.ReadString(), name);
        std::int32_t value = 0;
        // The value is read only to move on to the next key; skipping it would put the following
        // ReadString in the wrong place.
        in.ReadRaw4(value);
    }
    EXPECT_EQ(in.GetRemaining(), 0u);
}

// Counts and lengths beyond the input must fail before anything is allocated.
TEST(ArchiveContainers, OversizedCountsAreRejectedBeforeAllocating)
{
    // The first input claims 0xFFFFFFFF items with two bytes left, the second claims 3, one more
    // than two bytes could hold even at one byte per item.
    const Bytes huge = {0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'a', 'b'};
    const Bytes justOver = {0x03, 'a', 'b'};
    std::unordered_set<std::string> s;
    std::unordered_set<std::uint32_t> r;
    std::vector<std::uint32_t> v;
    std::vector<std::string> strings;
    std::unordered_map<std::string, std::string> m;
    const std::function<void(InputArchive&)> reads[] = {
        [](InputArchive& a) { a.ReadString(); },
        [&](InputArchive& a) { a.ReadStringSet(s); },
        [&](InputArchive& a) { a.ReadRaw4Set(r); },
        [&](InputArchive& a) { a.ReadRaw4Array(v); },
        [&](InputArchive& a) { a.ReadStringArray(strings); },
        [&](InputArchive& a) {
            a.ReadMap(m, 2, [](InputArchive& x) { return std::make_pair(x.ReadString(), x.ReadString()); });
        },
    };
    for (const auto& read : reads) {
        EXPECT_EQ(CorruptText(huge, read), "Size invalid or out of range");
        EXPECT_EQ(CorruptText(justOver, read), "Size invalid or out of range");
    }
    // A raw block whose byte count wraps 32 bits.
    std::uint32_t sink[1];
    // 0x40000001 * 4 is 0x100000004, which becomes 4 in 32 bits. That equals the four bytes
    // present, so a size check done on the wrapped product would let the read through.
    EXPECT_EQ(CorruptText({1, 2, 3, 4}, [&](InputArchive& a) { a.ReadRaw4Array(0x40000001u, sink); }),
              "Size invalid or out of range");
}

// A minimal object that can hold another one, so its payload is a number followed by a nested
// smart object. With no child it takes two bytes for a small value, such as {7, 0}.
struct Node
{
    std::uint32_t value = 0;
    std::shared_ptr<Node> child;
    void Write(OutputArchive& ar) const
    {
        ar.WriteVarUInt(value);
        ar.WriteSmartObject(child);
    }
    void Read(InputArchive& ar)
    {
        value = ar.ReadVarUInt();
        ar.ReadSmartObject(child);
    }
};

// Reads no bytes; it serves as a second type, so that a reference to a Node can be requested as
// something else.
struct Other
{
    void Read(InputArchive&) {}
};

TEST(ArchiveSmartObject, SharingSurvivesTheRoundTrip)
{
    auto shared = std::make_shared<Node>();
    shared->value = 7;
    // This second owner matters: shared is written with an id and then referred to by it, while
    // sole has a single owner and is written without an id.
    auto copy = shared;
    auto sole = std::make_shared<Node>();
    sole->value = 9;
    std::shared_ptr<Node> none;

    OutputArchive out(0);
    out.WriteSmartObject(shared);
    out.WriteSmartObject(copy);
    out.WriteSmartObject(sole);
    out.WriteSmartObject(none);
    // tag 2 id 1 {7, null}; tag 3 id 1; tag 1 {9, null}; tag 0
    EXPECT_EQ(BytesOf(out), (Bytes{2, 1, 7, 0, 3, 1, 1, 9, 0, 0}));

    InputArchive in(BytesOf(out));
    // d starts out set so that reading the null tag has to clear it.
    std::shared_ptr<Node> a, b, c, d = std::make_shared<Node>();
    in.ReadSmartObject(a);
    in.ReadSmartObject(b);
    in.ReadSmartObject(c);
    in.ReadSmartObject(d);
    ASSERT_TRUE(a && c);
    // This compares addresses: both pointers must own one object, not two equal ones.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->value, 7u);
    EXPECT_NE(c, a);
    EXPECT_EQ(c->value, 9u);
    EXPECT_EQ(d, nullptr);
}

// The writer numbers an object before its payload; a shared object first met
// inside another one's payload takes the next id and must read back.
TEST(ArchiveSmartObject, FirstSeenObjectNestedInAnother)
{
    auto inner = std::make_shared<Node>();
    inner->value = 2;
    auto outer = std::make_shared<Node>();
    outer->value = 1;
    outer->child = inner;
    std::vector<std::shared_ptr<Node>> owners = {outer, outer, inner};

    OutputArchive out(0);
    for (const auto& p : owners)
        out.WriteSmartObject(p);
    // By parts: 2 1 opens outer as id 1 with value 1; 2 2 opens inner as id 2 with value 2 and a
    // null child 0; 3 1 and 3 2 are references. The reader must therefore give out id 1 before it
    // reads outer's payload, or inner would take that number.
    EXPECT_EQ(BytesOf(out), (Bytes{2, 1, 1, 2, 2, 2, 0, 3, 1, 3, 2}));

    InputArchive in(BytesOf(out));
    std::shared_ptr<Node> r[3];
    for (auto& p : r)
        in.ReadSmartObject(p);
    ASSERT_TRUE(r[0] && r[0]->child);
    EXPECT_EQ(r[0], r[1]);
    EXPECT_EQ(r[0]->child, r[2]);
    EXPECT_EQ(r[2]->value, 2u);
}

TEST(ArchiveSmartObject, CorruptForms)
{
    // New objects must be numbered from 1 without gaps, so {2, 2, ...} is out of sequence, and a
    // reference may name only an object that has been read completely. In {2, 1, 5, 3, 1} the
    // child points to the object whose payload is still being read, so the id counts as out of
    // range. Tags end at 3.
    const struct
    {
        Bytes bytes;
        const char* error;
    } cases[] = {
        {{2, 2, 0, 0}, "Out of sequence id for smart object"},
        {{3, 1}, "Id out of range for smart object"},
        {{2, 0}, "Null id"},
        {{3, 0}, "Null id"},
        {{4}, "Invalid smart object type"},
        {{2, 1, 5, 3, 2}, "Id out of range for smart object"},
        {{2, 1, 5, 3, 1}, "Id out of range for smart object"}, // an object inside itself
        {{2}, "Unexpected end of stream"},
    };
    for (const auto& c : cases) {
        std::shared_ptr<Node> p;
        EXPECT_EQ(CorruptText(c.bytes, [&](InputArchive& in) { in.ReadSmartObject(p); }), c.error);
    }
    // A back-reference to an object read as another type.
    EXPECT_EQ(CorruptText({2, 1, 5, 0, 3, 1},
                          [](InputArchive& in) {
                              // The bytes are well formed: 2 1 5 0 is a Node with value 5 and no
                              // child, and 3 1 refers to it. Only the type requested by the second
                              // read makes them fail.
                              std::shared_ptr<Node> n;
                              std::shared_ptr<Other> o;
                              in.ReadSmartObject(n);
                              in.ReadSmartObject(o);
                          }),
              "Invalid smart object type");
}

TEST(ArchiveGrowth, GrowsByHalfOrToTheNeed)
{
    OutputArchive empty(0);
    EXPECT_EQ(empty.GetCapacity(), 0u);
    // Half of a zero capacity adds nothing, so the buffer has to grow to the 4 bytes needed.
    empty.WriteRaw4(1);
    EXPECT_EQ(empty.GetCapacity(), 4u);

    // From a capacity of 10, growing by half gives 15. That is enough for 10 + 1 bytes, but not
    // for 10 + 30, where the capacity becomes exactly 40.
    const struct
    {
        std::uint32_t write;
        std::uint32_t capacity;
    } cases[] = {{1, 15}, {30, 40}};
    for (const auto& c : cases) {
        OutputArchive out(10);
        const std::vector<std::uint8_t> fill(10, 0xAB);
        out.WriteBytes(fill.data(), 10);
        EXPECT_EQ(out.GetCapacity(), 10u);
        const std::vector<std::uint8_t> more(c.write, 0xCD);
        out.WriteBytes(more.data(), c.write);
        EXPECT_EQ(out.GetCapacity(), c.capacity);
        EXPECT_EQ(out.GetLength(), 10 + c.write);
        // The last old byte and the last new one show that growing kept the earlier content and
        // that the write reached its end.
        EXPECT_EQ(out.GetData()[9], 0xAB);
        EXPECT_EQ(out.GetData()[10 + c.write - 1], 0xCD);
    }
}

// A record using every form, as a save file would.
struct Record
{
    std::uint32_t version = 1;
    bool flag = true;
    std::uint32_t kind = 3;
    float f = 0.25f;
    double d = -8.5;
    std::string name = "record";
    std::vector<std::int32_t> numbers = {1, -2, 300000};
    std::vector<std::string> lines = {"x", "yy"};
    std::unordered_set<std::string> tags = {"t1", "t2"};
    std::unordered_set<std::uint32_t> ids = {5, 6};
    std::unordered_map<std::uint32_t, std::string> names = {{1, "one"}, {2, "two"}};
    std::shared_ptr<Node> first, second;
    PropertyMap properties;
    EaseTimer timer;

    // The order of these calls is the format. A field added, removed or moved here needs the same
    // change in Read, because nothing in the bytes says which field comes next.
    void Write(OutputArchive& ar) const
    {
        ar.WriteVarUInt(version);
        ar.WriteByte(flag ? 1 : 0);
        ar.WriteByte(static_cast<std::uint8_t>(kind));
        ar.WriteRaw4(f);
        ar.WriteRaw8(d);
        ar.WriteString(name);
        ar.WriteRaw4Array(numbers);
        ar.WriteVarUInt(static_cast<std::uint32_t>(lines.size()));
        ar.WriteStringArray(lines.size(), lines.data());
        ar.WriteStringSet(tags);
        ar.WriteRaw4Set(ids);
        ar.WriteMap(names, [](OutputArchive& a, std::uint32_t k, const std::string& v) {
            a.WriteRaw4(k);
            a.WriteString(v);
        });
        ar.WriteSmartObject(first);
        ar.WriteSmartObject(second);
        properties.Write(ar);
        timer.Write(ar);
    }
    void Read(InputArchive& ar)
    {
        // The newest version this reader accepts is 1. The stored number ends up in this local,
        // and the member version keeps its value.
        std::uint32_t v = 1;
        ar.ReadVersion(v);
        flag = ar.ReadBool();
        ar.ReadEnumByte(kind);
        ar.ReadRaw4(f);
        ar.ReadRaw8(d);
        name = ar.ReadString();
        ar.ReadRaw4Array(numbers);
        ar.ReadStringArray(lines);
        ar.ReadStringSet(tags);
        ar.ReadRaw4Set(ids);
        // An entry takes at least five bytes, four for the raw key and one for the length of an
        // empty string.
        ar.ReadMap(names, 5, [](InputArchive& a) {
            std::uint32_t k;
            a.ReadRaw4(k);
            return std::make_pair(k, a.ReadString());
        });
        ar.ReadSmartObject(first);
        ar.ReadSmartObject(second);
        properties.Read(ar);
        timer.Read(ar);
    }
};

Bytes ValidRecordBytes()
{
    Record r;
    r.first = std::make_shared<Node>();
    r.first->value = 40;
    r.first->child = std::make_shared<Node>();
    // Two owners of one object make the record contain both a numbered object and a reference to
    // it, so the damage tests reach those paths too.
    r.second = r.first;
    r.properties["Damage"] = Variant(12);
    r.properties["Offset"] = Variant(fpVector2(1, -2));
    // A property without a value must survive as a present but unset entry.
    r.properties["Unset"] = Variant();
    r.timer.duration = 2.0f;
    // The small starting capacity forces the buffer to grow while the record is being written.
    OutputArchive out(8);
    r.Write(out);
    return BytesOf(out);
}

TEST(ArchiveCorruption, EveryTruncationFailsWithCorruptData)
{
    const Bytes valid = ValidRecordBytes();
    {
        Record r;
        InputArchive in(valid);
        r.Read(in);
        // The truncation loop depends on this: if the full read left bytes unused, cutting them
        // off would go unnoticed and the read would succeed.
        EXPECT_EQ(in.GetRemaining(), 0u);
        EXPECT_EQ(r.first, r.second);
        EXPECT_EQ(r.names.at(2), "two");
        EXPECT_EQ(r.properties.GetInt("Damage", 0), 12);
        EXPECT_EQ(r.properties.Find("Offset")->ToVector2(), fpVector2(1, -2));
        EXPECT_FALSE(r.properties.Find("Unset")->IsSet());
        EXPECT_EQ(r.timer.duration, 2.0f);
    }
    // Starts with no bytes at all and stops one short of the full record, using a new Record each
    // time so that nothing carries over from the previous cut.
    for (std::size_t cut = 0; cut < valid.size(); ++cut) {
        const Bytes part(valid.begin(), valid.begin() + cut);
        Record r;
        EXPECT_NE(CorruptText(part, [&](InputArchive& in) { r.Read(in); }), "") << "cut at " << cut;
    }
}

TEST(ArchiveCorruption, FlippedBytesEndInCorruptDataOrAValidRead)
{
    const Bytes valid = ValidRecordBytes();
    // The masks flip a low bit, a middle bit, the top bit, all but the top bit, and all bits. In a
    // length the top bit is the continuation mark, so 0x80 turns the 6 in front of "record" into
    // 0x86 and draws the next byte into the number.
    const std::uint8_t masks[] = {0x01, 0x10, 0x80, 0x7F, 0xFF};
    int corrupt = 0;
    for (std::size_t at = 0; at < valid.size(); ++at) {
        for (std::uint8_t mask : masks) {
            Bytes bytes = valid;
            bytes[at] ^= mask;
            Record r;
            // A clean read is allowed as well, since an altered letter in a name can still give a
            // readable text.
            try {
                InputArchive in(bytes);
                r.Read(in);
            } catch (const InputArchive::CorruptData&) {
                ++corrupt;
            } catch (const std::exception& e) {
                // Another exception type means that damaged data got past the archive's own
                // checks. The mask is converted to int so that it prints as a number, not as a
                // character.
                ADD_FAILURE() << "offset " << at << " mask " << int(mask) << ": " << e.what();
            }
        }
    }
    // Without this the test would also pass if the reader accepted every altered record.
    EXPECT_GT(corrupt, 0);
}

} // namespace
} // namespace qrn
