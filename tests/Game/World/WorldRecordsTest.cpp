/*
 * Pins the byte formats of RewardList and SpaceGameState as they go through the archive. Each
 * record gets the same four checks: its exact layout, a write-read-write that must repeat the
 * bytes, chosen bad input that must raise a given corrupt-data message, and a sweep of cuts and
 * flipped bytes. TwoRewards and Moving supply the sample records. Apart from one case spelled out
 * by hand, the bad input is their written form with a single byte replaced by offset, so a change
 * of layout means updating those offsets together with the expected bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Game/World/RewardList.h"
#include "Game/World/SpaceGameState.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn {
namespace world_records_test {

using Bytes = std::vector<std::uint8_t>;

RewardList TwoRewards()
{
    RewardList list;
    // The count, 3, differs from the number of entries, 2, so deriving one from the other on
    // writing or reading would fail the tests.
    list.count = 3;
    list.entries = {{"loot_master", 0}, {"crate", -1}};
    return list;
}

SpaceGameState Moving()
{
    SpaceGameState state;
    state.active = true;
    state.started = false;
    state.startPoint = fpVector2(-12.5f, 40.0f);
    // NaN never equals itself, so this value can be checked only through its bytes or with
    // std::isnan.
    state.targetPoint = fpVector2(300.0f, std::numeric_limits<float>::quiet_NaN());
    state.elapsed = 0.25f;
    state.duration = 1.5f;
    state.speed = 80.0f;
    state.holdTime = 2.0f;
    state.easing = EasingType::SmoothStep;
    return state;
}

// Appends the four bytes of the value in the host's own order, without any packing; -1 becomes
// four 0xff bytes.
void AppendRaw4(Bytes& bytes, std::int32_t value)
{
    std::uint8_t raw[4];
    std::memcpy(raw, &value, 4);
    bytes.insert(bytes.end(), raw, raw + 4);
}

TEST(RewardListBlock, HasTheDocumentedLayout)
{
    // Block version 0, two entries, then the first entry's own version 0 and the length of its
    // name, 11 for "loot_master".
    Bytes expected = {0, 2, 0, 11};
    for (char c : std::string("loot_master"))
        expected.push_back(static_cast<std::uint8_t>(c));
    AppendRaw4(expected, 0);
    expected.insert(expected.end(), {0, 5, 'c', 'r', 'a', 't', 'e'});
    AppendRaw4(expected, -1);
    // The count field comes after the entries, as the last four bytes.
    AppendRaw4(expected, 3);
    EXPECT_EQ(test::WriteBytes(TwoRewards()), expected);
}

TEST(RewardListBlock, WriteReadWriteGivesTheSameBytes)
{
    for (const RewardList& list : {RewardList{}, TwoRewards()}) {
        RewardList readBack;
        readBack.count = 7;
        // Three leftover entries and another count: Read has to replace them, and for the empty
        // list clear them, rather than append.
        readBack.entries = {{"stale", 1}, {"stale", 2}, {"stale", 3}};
        test::ExpectSameBytesAfterRoundTrip(list, readBack);
        EXPECT_EQ(readBack.count, list.count);
        EXPECT_EQ(readBack.entries, list.entries);
    }
}

TEST(RewardListBlock, BadInputIsCorruptData)
{
    const Bytes good = test::WriteBytes(TwoRewards());
    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* error;
    };
    Bytes entryVersion1 = good;
    entryVersion1[2] = 1; // the first entry's own version
    Bytes secondEntryVersion1 = good;
    // Byte 19: past the block version and entry count (2), then the first entry's version (1),
    // name length (1), name (11) and value (4).
    secondEntryVersion1[2 + 1 + 1 + 11 + 4] = 1;
    Bytes blockVersion1 = good;
    blockVersion1[0] = 1;
    const std::vector<Case> cases = {
        {"entry version 1", entryVersion1, "Invalid version"},
        {"second entry version 1", secondEntryVersion1, "Invalid version"},
        {"block version 1", blockVersion1, "Invalid version"},
        // 1000 entries cannot fit in what is left.
        {"count beyond the bytes", {0, 0xe8, 0x07, 0, 0, 0, 0, 0, 0}, "Size invalid or out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(test::CorruptText([&] {
                      InputArchive input(c.bytes);
                      RewardList list;
                      list.Read(input);
                  }),
                  c.error);
    }
}

TEST(RewardListBlock, CutOrFlippedIsCorruptOrValid)
{
    // Since the count is written last, every shorter prefix lacks part of the record and has to
    // fail.
    test::ExpectCutOrFlippedIsCorruptOrValid(test::WriteBytes(TwoRewards()), [](InputArchive& input) {
        RewardList list;
        list.Read(input);
    });
}

TEST(SpaceGameStateBlock, HasTheDocumentedLayout)
{
    SpaceGameState state;
    state.active = true;
    state.startPoint = fpVector2(1.0f, 2.0f);
    state.speed = 4.0f;
    state.easing = EasingType::InvCubic;
    const Bytes bytes = test::WriteBytes(state);
    // Version, two bools, two groups of four floats and the easing byte: 36 bytes.
    ASSERT_EQ(bytes.size(), 1u + 2u + 16u + 16u + 1u);
    EXPECT_EQ(bytes[0], 0u);
    EXPECT_EQ(bytes[1], 1u);
    EXPECT_EQ(bytes[2], 0u);
    float value = 0.0f;
    // The first group starts at byte 3, so its second float is startPoint.y.
    std::memcpy(&value, &bytes[3 + 4], 4);
    EXPECT_EQ(value, 2.0f);
    // Byte 27 holds the third float of the second group, the speed.
    std::memcpy(&value, &bytes[3 + 16 + 8], 4);
    EXPECT_EQ(value, 4.0f);
    EXPECT_EQ(bytes.back(), 8u);
}

TEST(SpaceGameStateBlock, WriteReadWriteGivesTheSameBytes)
{
    SpaceGameState readBack;
    test::ExpectSameBytesAfterRoundTrip(Moving(), readBack);
    EXPECT_TRUE(readBack.active);
    EXPECT_FALSE(readBack.started);
    EXPECT_EQ(readBack.startPoint.x, -12.5f);
    EXPECT_TRUE(std::isnan(readBack.targetPoint.y));
    EXPECT_EQ(readBack.holdTime, 2.0f);
    EXPECT_EQ(readBack.easing, EasingType::SmoothStep);
}

TEST(SpaceGameStateBlock, BadInputIsCorruptData)
{
    const Bytes good = test::WriteBytes(Moving());
    struct Case
    {
        const char* name;
        std::size_t at;
        std::uint8_t value;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"version 1", 0, 1, "Invalid version"},
        {"first bool 2", 1, 2, "Invalid bool value"},
        {"second bool 0xff", 2, 0xff, "Invalid bool value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each case keeps one case's damage out of the next.
        Bytes bytes = good;
        bytes[c.at] = c.value;
        EXPECT_EQ(test::CorruptText([&] {
                      InputArchive input(bytes);
                      SpaceGameState state;
                      state.Read(input);
                  }),
                  c.error);
    }
}

TEST(SpaceGameStateBlock, CutOrFlippedIsCorruptOrValid)
{
    test::ExpectCutOrFlippedIsCorruptOrValid(test::WriteBytes(Moving()), [](InputArchive& input) {
        SpaceGameState state;
        state.Read(input);
    });
}

} // namespace world_records_test
} // namespace qrn
