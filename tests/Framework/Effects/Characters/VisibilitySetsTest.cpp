#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Effects/VisibilitySets.h"

namespace qrn {
namespace {

// A pattern with bits across every word: bit i set when (i * seed) % 7 < 3.
std::vector<bool> Pattern(std::size_t size, std::size_t seed)
{
    std::vector<bool> bits(size);
    for (std::size_t i = 0; i < size; ++i)
        bits[i] = (i * seed + seed) % 7 < 3;
    return bits;
}

// The same bits as a file holds them, with a different non-zero value for each set bit.
std::vector<std::uint8_t> AsBytes(const std::vector<bool>& bits)
{
    static const std::uint8_t kSet[] = {1, 0x80, 0x7F, 0xFF, 0x40, 2};
    std::vector<std::uint8_t> bytes(bits.size());
    for (std::size_t i = 0; i < bits.size(); ++i)
        bytes[i] = bits[i] ? kSet[i % std::size(kSet)] : 0;
    return bytes;
}

TEST(VisibilitySets, BytesAndBitsPackToTheSameSetAcrossWordEdges)
{
    // Every size up to past three words: each place a group of bytes can end against a word's end.
    for (std::size_t size = 0; size <= 200; ++size) {
        VisibilitySetTable table;
        const std::vector<bool> bits = Pattern(size, 3);
        const std::uint32_t fromBits = table.FindOrAdd(bits);
        const std::vector<std::uint8_t> bytes = AsBytes(bits);
        EXPECT_EQ(table.FindOrAdd(bytes.data(), bytes.size()), fromBits) << size;
        ASSERT_EQ(table.size(), 1u) << size;
        EXPECT_EQ(table[fromBits].size(), size);
        EXPECT_EQ(table[fromBits].ToBools(), bits) << size;
        // Bits past the size stay clear, so equal sets compare equal word by word.
        if (size % 64 != 0)
            EXPECT_EQ(table[fromBits].Words()[size / 64] >> (size % 64), 0u) << size;
    }
}

TEST(VisibilitySets, EqualSetsAreStoredOnceAndOthersAppendInOrder)
{
    VisibilitySetTable table;
    EXPECT_EQ(table.FindOrAdd(Pattern(70, 1)), 0u);
    EXPECT_EQ(table.FindOrAdd(Pattern(70, 2)), 1u);
    // Same bits, one more clear bit: a different set.
    EXPECT_EQ(table.FindOrAdd(Pattern(71, 1)), 2u);
    EXPECT_EQ(table.FindOrAdd(std::vector<bool>{}), 3u);
    EXPECT_EQ(table.FindOrAdd(Pattern(70, 2)), 1u);
    EXPECT_EQ(table.FindOrAdd(std::vector<bool>{}), 3u);
    EXPECT_EQ(table.size(), 4u);
    EXPECT_EQ(table.back().size(), 0u);
    // A found set leaves no words behind: what was stored reads back unchanged.
    EXPECT_EQ(table[0].ToBools(), Pattern(70, 1));
    EXPECT_EQ(table[2].ToBools(), Pattern(71, 1));

    std::size_t visited = 0;
    for (const VisibilitySet set : table)
        EXPECT_EQ(set, table[visited++]);
    EXPECT_EQ(visited, table.size());

    table.clear();
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.FindOrAdd(Pattern(70, 2)), 0u);
}

TEST(VisibilitySets, ManyDistinctSetsAreAllFoundAgain)
{
    VisibilitySetTable table;
    std::vector<std::vector<bool>> sets;
    for (std::uint32_t n = 0; n < 2000; ++n) {
        std::vector<bool> bits(44);
        for (std::size_t b = 0; b < 16; ++b)
            bits[b] = ((n >> b) & 1u) != 0;
        bits[43] = n % 3 == 0;
        sets.push_back(bits);
        const std::uint32_t index = table.FindOrAdd(bits);
        EXPECT_EQ(index, n);
    }
    for (std::uint32_t n = 0; n < sets.size(); ++n) {
        const std::vector<std::uint8_t> bytes = AsBytes(sets[n]);
        ASSERT_EQ(table.FindOrAdd(bytes.data(), bytes.size()), n);
    }
    EXPECT_EQ(table.size(), sets.size());
}

TEST(VisibilitySets, PaddingAddsClearBitsAndKeepsSetsFindable)
{
    struct Case
    {
        std::size_t from;
        std::size_t to;
    };
    // Inside the last word, onto a new word, and past several.
    for (const Case& c : {Case{3, 5}, Case{60, 64}, Case{60, 65}, Case{64, 200}, Case{2, 70}}) {
        VisibilitySetTable table;
        table.FindOrAdd(Pattern(c.from, 1));
        table.FindOrAdd(Pattern(c.from, 2));
        const std::vector<bool> longer = Pattern(c.to + 1, 4);
        table.FindOrAdd(longer);
        table.PadTo(c.to);
        const std::string label = std::to_string(c.from) + " -> " + std::to_string(c.to);
        for (std::size_t i = 0; i < 2; ++i) {
            std::vector<bool> expected = Pattern(c.from, i + 1);
            expected.resize(c.to, false);
            EXPECT_EQ(table[i].ToBools(), expected) << label;
            EXPECT_EQ(table.FindOrAdd(expected), i) << label;
        }
        // A set already longer keeps its size and bits.
        EXPECT_EQ(table[2].ToBools(), longer) << label;
        EXPECT_EQ(table.FindOrAdd(longer), 2u) << label;
        EXPECT_EQ(table.size(), 3u) << label;
    }
}

TEST(VisibilitySets, RepeatedLookupsGiveTheFirstEqualSet)
{
    VisibilitySetTable table;
    const std::uint8_t shortSet[] = {1, 0, 7};
    const std::uint8_t longSet[] = {1, 0, 7, 0, 0};
    const std::uint8_t otherSet[] = {0, 1, 0, 0, 0};
    EXPECT_EQ(table.FindOrAdd(shortSet, std::size(shortSet)), 0u);
    // The same words as the set just found, but more bits: a set of its own.
    EXPECT_EQ(table.FindOrAdd(longSet, std::size(longSet)), 1u);
    EXPECT_EQ(table.FindOrAdd(longSet, std::size(longSet)), 1u);
    EXPECT_EQ(table.FindOrAdd(otherSet, std::size(otherSet)), 2u);
    EXPECT_EQ(table.FindOrAdd(shortSet, std::size(shortSet)), 0u);
    EXPECT_EQ(table.FindOrAdd(longSet, std::size(longSet)), 1u);
    EXPECT_EQ(table.size(), 3u);
    // Padded, the short set equals the long one found last; the first of them is the one to give.
    table.PadTo(5);
    EXPECT_EQ(table.FindOrAdd(longSet, std::size(longSet)), 0u);
    EXPECT_EQ(table.FindOrAdd(longSet, std::size(longSet)), 0u);
    EXPECT_EQ(table.FindOrAdd(otherSet, std::size(otherSet)), 2u);
    EXPECT_EQ(table.size(), 3u);
    // Nothing is found again after clearing.
    table.clear();
    EXPECT_EQ(table.FindOrAdd(otherSet, std::size(otherSet)), 0u);
    EXPECT_EQ(table.size(), 1u);
}

TEST(VisibilitySets, ABatchOfLookupsGivesWhatLookupsOneByOneGive)
{
    // Sizes of no word, of one word (short, a frame's, full) and of several; each batch has sets
    // repeated next to each other and apart, and enough new ones that the index grows inside it.
    for (const std::size_t size : {0u, 3u, 44u, 64u, 65u, 130u}) {
        SCOPED_TRACE(size);
        std::vector<std::vector<std::uint8_t>> sets;
        for (std::size_t n = 0; n < 300; ++n) {
            std::vector<bool> bits = Pattern(size, n % 3 == 0 ? 1 : n);
            if (size != 0 && n % 3 != 0)
                bits[n % size] = !bits[n % size];
            sets.push_back(AsBytes(bits));
            if (n % 10 == 1)
                sets.push_back(sets.back());
        }
        std::vector<const std::uint8_t*> pointers;
        for (const std::vector<std::uint8_t>& set : sets)
            pointers.push_back(set.data());

        VisibilitySetTable single;
        VisibilitySetTable batched;
        // A set stored before, then padded: the first of equal sets is the one both give.
        const std::vector<bool> shorter = Pattern(size / 2, 1);
        single.FindOrAdd(shorter);
        batched.FindOrAdd(shorter);
        single.PadTo(size);
        batched.PadTo(size);
        // Two batches, the second asking again for what the first stored.
        for (const std::size_t first : {std::size_t{0}, std::size_t{150}}) {
            std::vector<std::uint32_t> indexes(pointers.size() - first, 0xFFFFFFFFu);
            batched.FindOrAddEach(pointers.data() + first, indexes.size(), size, indexes.data());
            for (std::size_t i = 0; i < indexes.size(); ++i)
                ASSERT_EQ(indexes[i], single.FindOrAdd(pointers[first + i], size)) << first + i;
        }
        ASSERT_EQ(batched.size(), single.size());
        for (std::size_t i = 0; i < single.size(); ++i)
            EXPECT_EQ(batched[i], single[i]) << i;
        // Both still find every set they hold.
        for (std::size_t i = 0; i < single.size(); ++i)
            EXPECT_EQ(batched.FindOrAdd(batched[i].ToBools()), i) << i;
    }
}

} // namespace
} // namespace qrn
