#include "Framework/Code/Common/Effects/VisibilitySets.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qrn {

namespace {

constexpr std::size_t kWordBits = 64;
#if defined(__SSE2__)
constexpr std::size_t kGroupBytes = 16;

// Sixteen bytes to sixteen bits in one compare.
std::uint64_t PackGroup(const std::uint8_t* bytes)
{
    const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const int zeroBytes = _mm_movemask_epi8(_mm_cmpeq_epi8(group, _mm_setzero_si128()));
    return static_cast<std::uint64_t>(~zeroBytes & 0xFFFF);
}
#else
constexpr std::size_t kGroupBytes = 8;
constexpr std::uint64_t kLowSevenBits = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
// Moves bit 8i of a word to bit 56 + i.
constexpr std::uint64_t kGatherBytes = 0x0102040810204080ull;

// Eight bytes (lowest address first) to eight bits: a non-zero byte gives a set bit.
std::uint64_t PackGroup(const std::uint8_t* bytes)
{
    // The lowest address must land on the lowest bit.
    static_assert(std::endian::native == std::endian::little);
    std::uint64_t x = 0;
    std::memcpy(&x, bytes, sizeof x);
    const std::uint64_t nonZero = (((x & kLowSevenBits) + kLowSevenBits) | x) & kHighBits;
    return ((nonZero >> 7) * kGatherBytes) >> 56;
}
#endif
static_assert(kWordBits % kGroupBytes == 0, "a word holds whole groups");

// Count bytes (at most 64) packed to one word's bits. Inline: every frame of a character asks.
inline std::uint64_t PackWord(const std::uint8_t* bytes, std::size_t count)
{
    // Whole groups, then a short last group: the group that ends with the last byte, its earlier
    // bits dropped (no copy), or when the bytes are fewer than a group, a zero-padded copy.
    std::uint64_t bits = 0;
    std::size_t i = 0;
    for (; i + kGroupBytes <= count; i += kGroupBytes)
        bits |= PackGroup(bytes + i) << i;
    if (i < count && count >= kGroupBytes) {
        const std::size_t shift = kGroupBytes - (count - i);
        bits |= (PackGroup(bytes + count - kGroupBytes) >> shift) << i;
    } else if (i < count) {
        std::uint8_t rest[kGroupBytes] = {};
        std::memcpy(rest, bytes + i, count - i);
        bits |= PackGroup(rest) << i;
    }
    return bits;
}

// FNV-1a over the size and the words, then mixed so that the low bits, which pick the slot, depend
// on every bit.
constexpr std::uint64_t StartHash(std::size_t size)
{
    return 14695981039346656037ull ^ size;
}
constexpr std::uint64_t HashWord(std::uint64_t hash, std::uint64_t word)
{
    return (hash ^ word) * 1099511628211ull;
}
constexpr std::uint64_t FinishHash(std::uint64_t hash)
{
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    return hash;
}

} // namespace

std::vector<bool> VisibilitySet::ToBools() const
{
    std::vector<bool> bits(size_);
    for (std::size_t i = 0; i < size_; ++i)
        bits[i] = (*this)[i];
    return bits;
}

bool operator==(const VisibilitySet& a, const VisibilitySet& b)
{
    return a.size_ == b.size_ &&
           (a.size_ == 0 || std::memcmp(a.words_, b.words_, a.WordCount() * sizeof(std::uint64_t)) == 0);
}

VisibilitySetTable::VisibilitySetTable() = default;
VisibilitySetTable::~VisibilitySetTable() = default;

void VisibilitySetTable::Reserve(std::size_t sets, std::size_t bits)
{
    words_.reserve(words_.size() + sets * VisibilitySet::WordsFor(bits));
    sets_.reserve(sets_.size() + sets);
    std::size_t slots = std::max(kFirstSlotCount, slots_.size());
    while (slots < 2 * (sets_.size() + sets))
        slots *= 2;
    if (slots > slots_.size())
        Reindex(slots);
}

void VisibilitySetTable::clear()
{
    words_.clear();
    sets_.clear();
    last_ = kNoLast;
    std::fill(slots_.begin(), slots_.end(), kFreeSlot);
}

std::uint32_t VisibilitySetTable::FindOrAdd(const std::vector<bool>& bits)
{
    const std::size_t offset = words_.size();
    words_.resize(offset + VisibilitySet::WordsFor(bits.size()), 0);
    for (std::size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            words_[offset + i / kWordBits] |= std::uint64_t{1} << (i % kWordBits);
    return FindOrKeepPacked(offset, bits.size());
}

std::uint32_t VisibilitySetTable::FindOrAdd(const std::uint8_t* bytes, std::size_t count)
{
    // Most characters have at most 64 quads and empties: one word, kept in a register throughout.
    if (count != 0 && count <= kWordBits) {
        std::uint32_t index = 0;
        FindOrAddEach(&bytes, 1, count, &index);
        return index;
    }
    const std::size_t offset = words_.size();
    for (std::size_t first = 0; first < count; first += kWordBits)
        words_.push_back(PackWord(bytes + first, std::min(count - first, kWordBits)));
    if (SameAsLast(offset, count)) {
        words_.resize(offset);
        return static_cast<std::uint32_t>(last_);
    }
    return FindOrKeepPacked(offset, count);
}

void VisibilitySetTable::FindOrAddEach(const std::uint8_t* const* sets, std::size_t setCount, std::size_t count,
                                       std::uint32_t* indexes)
{
    if (count == 0 || count > kWordBits) {
        for (std::size_t i = 0; i < setCount; ++i)
            indexes[i] = FindOrAdd(sets[i], count);
        return;
    }
    // Room for every set being new, so that the loop never grows anything: the tables are sized for
    // that once, new sets are written in place, and the tables are cut back to what was used.
    while (sets_.size() + setCount > growAt_)
        GrowSlots();
    std::size_t setsUsed = sets_.size();
    std::size_t wordsUsed = words_.size();
    sets_.resize(setsUsed + setCount);
    words_.resize(wordsUsed + setCount);
    Entry* const entries = sets_.data();
    std::uint64_t* const words = words_.data();
    std::uint32_t* const slots = slots_.data();
    const std::size_t mask = slots_.size() - 1;
    std::size_t last = last_;
    for (std::size_t i = 0; i < setCount; ++i) {
        // A set of this size has one word, so an entry of the same size keeps that word as its key
        // and is compared without reaching for its words.
        const std::uint64_t word = PackWord(sets[i], count);
        if (last != kNoLast && entries[last].key == word && entries[last].size == count) {
            indexes[i] = static_cast<std::uint32_t>(last);
            continue;
        }
        std::size_t slot = FinishHash(HashWord(StartHash(count), word)) & mask;
        std::uint32_t held = slots[slot];
        for (; held != kFreeSlot; slot = (slot + 1) & mask, held = slots[slot]) {
            const Entry& entry = entries[held - 1];
            if (entry.key == word && entry.size == count)
                break;
        }
        if (held == kFreeSlot) {
            entries[setsUsed] = {word, wordsUsed, count};
            words[wordsUsed++] = word;
            held = static_cast<std::uint32_t>(++setsUsed);
            slots[slot] = held;
        }
        last = held - 1;
        indexes[i] = static_cast<std::uint32_t>(last);
    }
    sets_.resize(setsUsed);
    words_.resize(wordsUsed);
    last_ = last;
}

void VisibilitySetTable::GrowSlots()
{
    Reindex(std::max(kFirstSlotCount, slots_.size() * 2));
}

bool VisibilitySetTable::SameAsLast(std::size_t offset, std::size_t size) const
{
    if (last_ == kNoLast)
        return false;
    const Entry& entry = sets_[last_];
    return entry.size == size &&
           std::equal(words_.begin() + static_cast<std::ptrdiff_t>(entry.offset),
                      words_.begin() + static_cast<std::ptrdiff_t>(entry.offset + VisibilitySet::WordsFor(size)),
                      words_.begin() + static_cast<std::ptrdiff_t>(offset));
}

std::uint64_t VisibilitySetTable::HashOf(std::size_t offset, std::size_t size) const
{
    std::uint64_t hash = StartHash(size);
    const std::size_t count = VisibilitySet::WordsFor(size);
    for (std::size_t w = 0; w < count; ++w)
        hash = HashWord(hash, words_[offset + w]);
    return FinishHash(hash);
}

std::size_t VisibilitySetTable::Probe(const VisibilitySet& set, std::uint64_t hash) const
{
    const std::uint64_t key = KeyOf(set, hash);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t held = slots_[slot];
        if (held == kFreeSlot)
            return slot;
        const Entry& entry = sets_[held - 1];
        if (entry.key == key && entry.size == set.size() && (set.WordCount() == 1 || (*this)[held - 1] == set))
            return slot;
    }
}

std::uint64_t VisibilitySetTable::KeyOf(const VisibilitySet& set, std::uint64_t hash)
{
    return set.WordCount() == 1 ? set.Words()[0] : hash;
}

std::uint32_t VisibilitySetTable::FindOrKeepPacked(std::size_t offset, std::size_t size)
{
    if (sets_.size() >= growAt_)
        GrowSlots();
    const std::uint64_t hash = HashOf(offset, size);
    const VisibilitySet set(words_.data() + offset, size);
    // Most sets of a character are new and land in a free first slot.
    std::size_t slot = hash & (slots_.size() - 1);
    if (slots_[slot] != kFreeSlot)
        slot = Probe(set, hash);
    if (slots_[slot] != kFreeSlot) {
        words_.resize(offset);
        last_ = slots_[slot] - 1;
        return slots_[slot] - 1;
    }
    const auto added = static_cast<std::uint32_t>(sets_.size());
    sets_.push_back({KeyOf(set, hash), offset, size});
    slots_[slot] = added + 1;
    last_ = added;
    return added;
}

void VisibilitySetTable::Reindex(std::size_t count)
{
    slots_.assign(count, kFreeSlot);
    // At most half full.
    growAt_ = count / 2;
    for (std::size_t i = 0; i < sets_.size(); ++i) {
        const std::size_t slot = Probe((*this)[i], HashOf(sets_[i].offset, sets_[i].size));
        if (slots_[slot] == kFreeSlot)
            slots_[slot] = static_cast<std::uint32_t>(i + 1);
    }
}

void VisibilitySetTable::PadTo(std::size_t bits)
{
    if (std::all_of(sets_.begin(), sets_.end(), [&](const Entry& entry) { return entry.size >= bits; }))
        return;
    const bool regrow = std::any_of(sets_.begin(), sets_.end(), [&](const Entry& entry) {
        return entry.size < bits && VisibilitySet::WordsFor(entry.size) < VisibilitySet::WordsFor(bits);
    });
    if (!regrow) {
        // The clear bits past a set's size are already there.
        for (Entry& entry : sets_)
            entry.size = std::max(entry.size, bits);
    } else {
        decltype(words_) words;
        for (Entry& entry : sets_) {
            const std::size_t offset = words.size();
            const std::size_t size = std::max(entry.size, bits);
            words.resize(offset + VisibilitySet::WordsFor(size), 0);
            std::copy_n(words_.begin() + static_cast<std::ptrdiff_t>(entry.offset), VisibilitySet::WordsFor(entry.size),
                        words.begin() + static_cast<std::ptrdiff_t>(offset));
            entry.offset = offset;
            entry.size = size;
        }
        words_ = std::move(words);
    }
    // Sets that were different may be equal now; the first of them is the one to find.
    last_ = kNoLast;
    // The sizes changed, and the hashes and keys with them.
    for (std::size_t i = 0; i < sets_.size(); ++i)
        sets_[i].key = KeyOf((*this)[i], HashOf(sets_[i].offset, sets_[i].size));
    Reindex(slots_.size());
}

} // namespace qrn
