#pragma once
// The distinct hidden-bit sets of a character's frames, packed 64 bits to a word in one shared pool:
// a large character has thousands of sets, and one allocation each made loading slow.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "Framework/Code/Common/Containers/UninitializedAllocator.h"

namespace qrn {

// A read-only view of one set: bit i of word i / 64 is bit i of the set. Bits past the size are clear.
class VisibilitySet
{
public:
    VisibilitySet() = default;
    VisibilitySet(const std::uint64_t* words, std::size_t size) : words_(words), size_(size) {}

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    bool operator[](std::size_t bit) const { return ((words_[bit >> 6] >> (bit & 63u)) & 1u) != 0; }
    const std::uint64_t* Words() const { return words_; }
    std::size_t WordCount() const { return WordsFor(size_); }
    std::vector<bool> ToBools() const;

    static constexpr std::size_t WordsFor(std::size_t bits) { return (bits + 63u) / 64u; }

    friend bool operator==(const VisibilitySet& a, const VisibilitySet& b);

private:
    const std::uint64_t* words_ = nullptr;
    std::size_t size_ = 0;
};

class VisibilitySetTable
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = VisibilitySet;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = VisibilitySet;

        const_iterator() = default;
        const_iterator(const VisibilitySetTable* table, std::size_t index) : table_(table), index_(index) {}
        VisibilitySet operator*() const { return (*table_)[index_]; }
        const_iterator& operator++()
        {
            ++index_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++index_;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.index_ == b.index_; }

    private:
        const VisibilitySetTable* table_ = nullptr;
        std::size_t index_ = 0;
    };

    VisibilitySetTable();
    ~VisibilitySetTable();

    std::size_t size() const { return sets_.size(); }
    bool empty() const { return sets_.empty(); }
    VisibilitySet operator[](std::size_t index) const
    {
        const Entry& entry = sets_[index];
        return {words_.data() + entry.offset, entry.size};
    }
    VisibilitySet back() const { return (*this)[sets_.size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, sets_.size()}; }

    // Drops every set; the index keeps its buckets.
    void clear();
    // Room for that many more sets of that size without growing.
    void Reserve(std::size_t sets, std::size_t bits);
    // The index of the first stored set with the same size and bits, else of a new copy.
    std::uint32_t FindOrAdd(const std::vector<bool>& bits);
    // The same for bytes as a file holds them, one per bit (non-zero: set).
    std::uint32_t FindOrAdd(const std::uint8_t* bytes, std::size_t count);
    // FindOrAdd of setCount sets of count bytes each, in order; the index of set i goes to
    // indexes[i]. One call for a whole animation, so that each lookup pays no call of its own.
    void FindOrAddEach(const std::uint8_t* const* sets, std::size_t setCount, std::size_t count,
                       std::uint32_t* indexes);
    // Grows every shorter set to bits with clear bits.
    void PadTo(std::size_t bits);

private:
    struct Entry
    {
        // A set of one word is told apart by that word and its size alone; a longer one keeps its
        // hash here and compares its words after it.
        std::uint64_t key = 0;
        // Into words_.
        std::size_t offset = 0;
        std::size_t size = 0;
    };
    static constexpr std::uint32_t kFreeSlot = 0;
    static constexpr std::size_t kFirstSlotCount = 16;

    // Finds or keeps the set just packed at the end of words_ (offset on); drops its words when
    // an equal set is already stored.
    std::uint32_t FindOrKeepPacked(std::size_t offset, std::size_t size);
    // Twice the slots; out of line, so that the lookups keep few registers.
    [[gnu::noinline]] void GrowSlots();
    // Whether the set just packed at offset equals the set found last.
    bool SameAsLast(std::size_t offset, std::size_t size) const;
    std::uint64_t HashOf(std::size_t offset, std::size_t size) const;
    // The slot holding a set equal to the one described, or the free slot where it would go.
    std::size_t Probe(const VisibilitySet& set, std::uint64_t hash) const;
    // The entry's key for a set with this hash.
    static std::uint64_t KeyOf(const VisibilitySet& set, std::uint64_t hash);
    // Slots for every set again, the first of equal sets kept; count is a power of two.
    void Reindex(std::size_t count);

    // Unset past their sizes, so that a batch can size them once and write its new sets in place.
    std::vector<std::uint64_t, UninitializedAllocator<std::uint64_t>> words_;
    std::vector<Entry, UninitializedAllocator<Entry>> sets_;
    // Open addressing over the sets: set index + 1, or kFreeSlot; at most half full.
    std::vector<std::uint32_t> slots_;
    // The set count at which the slots grow: half of them.
    std::size_t growAt_ = 0;
    // The set the last lookup gave: neighbouring frames mostly hide the same parts. kNoLast when none
    // (or when an earlier equal set may exist after padding).
    static constexpr std::size_t kNoLast = ~std::size_t{0};
    std::size_t last_ = kNoLast;
};

} // namespace qrn
