/*
 * Pins down the byte layout of one stored event entry and the error text reading gives for damaged
 * bytes. `EntryBytes` writes an entry into an archive and `ReadEntryText` reads bytes back,
 * returning an empty text on success. The expected bytes are built by hand in the order version,
 * type, number, integer, three names and flag, so a change of order or width fails even when
 * writer and reader still agree with each other.
 */
#include <gtest/gtest.h>

#include "Game/Battle/EventEntry.h"
#include "tests/Game/Battle/BattleTestSupport.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn {
namespace event_entry_test {

using test::Bytes;

std::vector<std::uint8_t> EntryBytes(const EventEntry& entry)
{
    OutputArchive archive(32);
    WriteEventEntry(entry, archive);
    return test::BytesOf(archive);
}

std::string ReadEntryText(const std::vector<std::uint8_t>& bytes, EventEntry& entry)
{
    return test::CorruptText([&] {
        InputArchive input(bytes);
        ReadEventEntry(entry, input);
        // A good read has to consume the whole block, or whatever is stored behind the entry would
        // be read from the wrong place.
        EXPECT_EQ(input.GetRemaining(), 0u);
    });
}

TEST(EventEntryTest, TheBlockHoldsTypeRawValuesNamesAndFlag)
{
    EventEntry entry;
    entry.type = EventType::SetCooldown;
    entry.number = -0.5f;
    // More than one byte can hold, so the full four raw bytes of the integer are checked.
    entry.integer = 300;
    entry.text1 = mapped_const_string_ref::Intern("hero");
    entry.text2 = mapped_const_string_ref::Intern("shoot");
    entry.instant = true;
    const std::vector<std::uint8_t> expected =
        Bytes().Var(0).Byte(20).Raw(-0.5f).Raw(std::int32_t(300)).Str("hero").Str("shoot").Str("").Byte(1).data;
    EXPECT_EQ(EntryBytes(entry), expected);

    EventEntry read;
    EXPECT_EQ(ReadEntryText(expected, read), "");
    EXPECT_EQ(read.type, EventType::SetCooldown);
    EXPECT_EQ(read.number, -0.5f);
    EXPECT_EQ(read.integer, 300);
    EXPECT_EQ(read.text1, "hero");
    EXPECT_EQ(read.text2, "shoot");
    EXPECT_TRUE(read.text3.empty());
    EXPECT_TRUE(read.instant);
}

TEST(EventEntryTest, EmptyNamesAreOneZeroByteEach)
{
    const std::vector<std::uint8_t> bytes = EntryBytes(EventEntry{});
    EXPECT_EQ(bytes, Bytes().Var(0).Byte(0).Raw(0.0f).Raw(std::int32_t(0)).Byte(0).Byte(0).Byte(0).Byte(0).data);
    EventEntry read;
    // An empty name in the bytes has to replace what the entry held before, not leave it standing.
    read.text2 = mapped_const_string_ref::Intern("stale");
    EXPECT_EQ(ReadEntryText(bytes, read), "");
    EXPECT_TRUE(read.text2.empty());
}

TEST(EventEntryTest, TheTypeIsCheckedAfterTheWholeBlock)
{
    struct Case
    {
        std::uint8_t type;
        const char* text;
    };
    // 33 is the last valid type and 34 the first invalid one; 255 is the largest the byte can
    // hold.
    const Case cases[] = {{0, ""}, {33, ""}, {34, "Invalid EventType"}, {255, "Invalid EventType"}};
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes =
            Bytes().Var(0).Byte(c.type).Raw(1.0f).Raw(std::int32_t(2)).Str("a").Str("").Str("c").Byte(0).data;
        EventEntry read;
        // Created outside the lambda so that its position can still be read after a failure:
        // nothing remains, so even an invalid type is reported only once the whole block has been
        // read.
        InputArchive input(bytes);
        EXPECT_EQ(test::CorruptText([&] { ReadEventEntry(read, input); }), c.text) << int(c.type);
        EXPECT_EQ(input.GetRemaining(), 0u) << int(c.type);
    }
}

TEST(EventEntryTest, ArchiveFailures)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* text;
    };
    // Each row breaks one spot: the version, the flag, a name claiming 40 bytes with none
    // following, and a single byte where the integer needs four.
    const Case cases[] = {
        {"version 1", Bytes().Var(1).Byte(0).Raw(0.0f).Raw(0).Str("").Str("").Str("").Byte(0).data, "Invalid version"},
        {"instant 2", Bytes().Var(0).Byte(0).Raw(0.0f).Raw(0).Str("").Str("").Str("").Byte(2).data,
         "Invalid bool value"},
        {"a name longer than the bytes", Bytes().Var(0).Byte(0).Raw(0.0f).Raw(0).Var(40).data, "Invalid string value"},
        {"cut in the values", Bytes().Var(0).Byte(0).Raw(0.0f).Byte(1).data, "Unexpected end of stream"},
    };
    for (const Case& c : cases) {
        EventEntry read;
        EXPECT_EQ(test::CorruptText([&] {
                      InputArchive input(c.bytes);
                      ReadEventEntry(read, input);
                  }),
                  c.text)
            << c.name;
    }
    EventEntry entry;
    entry.text3 = mapped_const_string_ref::Intern("effect");
    test::ExpectCutOrFlippedIsCorruptOrValid(EntryBytes(entry), [](InputArchive& input) {
        EventEntry read;
        ReadEventEntry(read, input);
    });
}

} // namespace event_entry_test
} // namespace qrn
