/*
 * Keeps elements in one raw array and, for each bucket, the distance from the element's home
 * bucket in a second one, where 255 marks an empty bucket. Lookup and insert share FindPosition,
 * which walks from the home bucket to the key or to the place where it belongs. An insert may push
 * the following entries on through MakeRoom or move everything to a larger table through rehash,
 * while an erase pulls them back, so no deleted markers are needed. Inserts, erases and rehashes
 * can all move elements, so iterators and references should not be kept across them.
 */
#pragma once

// Open addressing with linear probing under the Robin Hood rule: one
// displacement byte per bucket in its own array, prime bucket counts,
// backward-shift erase. Shared by HashMapRH and HashSetRH.

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace qrn {

// Integer, enum and pointer keys hash to their own 32-bit value; the prime
// bucket counts spread them. Other keys use std::hash.
template <class K>
struct RHHash
{
    // A 64-bit integer or pointer keeps just its low 32 bits, so keys that differ only above them
    // share a home bucket and are told apart by the equality test.
    uint32_t operator()(const K& key) const
    {
        if constexpr (std::is_pointer_v<K>)
            return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key));
        else if constexpr (std::is_integral_v<K> || std::is_enum_v<K>)
            return static_cast<uint32_t>(key);
        else
            return static_cast<uint32_t>(std::hash<K>{}(key));
    }
};

namespace detail {

inline constexpr uint32_t kRHPrimes[40] = {
    7u,        11u,        17u,        29u,        37u,        53u,         67u,         79u,
    97u,       131u,       193u,       257u,       389u,       521u,        769u,        1031u,
    1543u,     2053u,      3079u,      6151u,      12289u,     24593u,      49157u,      98317u,
    196613u,   393241u,    786433u,    1572869u,   3145739u,   6291469u,    12582917u,   25165843u,
    50331653u, 100663319u, 201326611u, 402653189u, 805306457u, 1610612741u, 3221225473u, 4294967291u};

// First listed prime not below x; the last one when x exceeds them all.
inline uint32_t RHNextPrime(uint64_t x)
{
    // Relies on the list being in ascending order: 80 gives 97.
    for (uint32_t p : kRHPrimes)
        if (p >= x)
            return p;
    return kRHPrimes[39];
}

template <class Element, class KeyOf, class Hash, class Equal>
class RobinHoodTable
{
public:
    using key_type = typename KeyOf::key_type;
    using value_type = Element;
    // Real displacements therefore stop at 254.
    static constexpr uint8_t emptyBdiValue = 255;

    template <bool Const>
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Element;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const Element*, Element*>;
        using reference = std::conditional_t<Const, const Element&, Element&>;
        using Table = std::conditional_t<Const, const RobinHoodTable, RobinHoodTable>;

        Iterator() = default;
        Iterator(uint32_t i, Table* map) : i_(i), map_(map) {}
        // Lets the result of a non-const find go where a const_iterator is expected.
        operator Iterator<true>() const { return Iterator<true>(i_, map_); }

        reference operator*() const { return map_->entries_[i_]; }
        pointer operator->() const { return &map_->entries_[i_]; }
        Iterator& operator++()
        {
            assert(i_ < map_->numBuckets_ && "i < map->numBuckets");
            // Becomes numBuckets_, the index of end(), when no occupied bucket follows.
            i_ = map_->NextOccupied(i_ + 1);
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const Iterator& rhs) const
        {
            assert(map_ == rhs.map_ && "map == rhs.map");
            return i_ == rhs.i_;
        }
        bool operator!=(const Iterator& rhs) const { return !(*this == rhs); }
        uint32_t bucket() const { return i_; }

    private:
        uint32_t i_ = 0;
        Table* map_ = nullptr;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    explicit RobinHoodTable(uint32_t buckets = 0, float loadFactor = 0.8f, const Hash& hash = Hash(),
                            const Equal& equal = Equal())
        : hash_(hash), equal_(equal), loadFactor_(loadFactor)
    {
        // The count is used as given, not rounded to a prime. With 0 nothing is allocated, and the
        // first insert grows the table to 7 buckets.
        Allocate(buckets);
    }

    RobinHoodTable(const RobinHoodTable& other)
        : hash_(other.hash_), equal_(other.equal_), loadFactor_(other.loadFactor_)
    {
        // Sized for the elements rather than for the source's bucket count, so the copy may
        // iterate in another order.
        if (other.numEntries_ != 0)
            reserve(other.numEntries_);
        for (const Element& e : other)
            InsertElement(Element(e));
    }

    RobinHoodTable(RobinHoodTable&& other) noexcept
        : hash_(other.hash_), equal_(other.equal_), loadFactor_(other.loadFactor_)
    {
        // The source receives this object's initial state, an empty table without buckets, and can
        // be filled again.
        swap(other);
    }

    // Taking the argument by value serves both copy and move: a copy is complete before this table
    // changes, and the old contents are freed with the parameter.
    RobinHoodTable& operator=(RobinHoodTable other) noexcept
    {
        swap(other);
        return *this;
    }

    ~RobinHoodTable() { Free(); }

    // Exchanges pointers and counts without moving an element. modMagic_ has to travel with
    // numBuckets_, since home buckets are computed from both. Iterators hold the address of the
    // table object, so they do not follow the elements.
    void swap(RobinHoodTable& other) noexcept
    {
        using std::swap;
        swap(hash_, other.hash_);
        swap(equal_, other.equal_);
        swap(loadFactor_, other.loadFactor_);
        swap(numEntries_, other.numEntries_);
        swap(maxEntries_, other.maxEntries_);
        swap(numBuckets_, other.numBuckets_);
        swap(modMagic_, other.modMagic_);
        swap(bdis_, other.bdis_);
        swap(entries_, other.entries_);
    }

    uint32_t size() const { return numEntries_; }
    bool empty() const { return numEntries_ == 0; }
    uint32_t bucket_count() const { return numBuckets_; }
    uint32_t max_entries() const { return maxEntries_; }
    float load_factor() const { return loadFactor_; }
    // Displacement byte of a bucket (emptyBdiValue when empty).
    uint8_t displacement(uint32_t bucket) const { return bdis_[bucket]; }

    iterator begin() { return iterator(NextOccupied(0), this); }
    iterator end() { return iterator(numBuckets_, this); }
    const_iterator begin() const { return const_iterator(NextOccupied(0), this); }
    const_iterator end() const { return const_iterator(numBuckets_, this); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // A miss yields bucket numBuckets_, which is the same position as end().
    iterator find(const key_type& key) { return iterator(FindBucket(key, hash_(key), equal_), this); }
    const_iterator find(const key_type& key) const { return const_iterator(FindBucket(key, hash_(key), equal_), this); }
    // Lookup by another key type with its own hash value and equality
    // (e.g. a text range against stored text pointers).
    template <class Q, class Eq>
    const_iterator find_as(const Q& query, uint32_t hash, const Eq& eq) const
    {
        // The hash must equal what hash_ gives for the matching stored key, or the search starts
        // at the wrong home bucket. The equality is called with the stored key first.
        return const_iterator(FindBucket(query, hash, eq), this);
    }
    bool Contains(const key_type& key) const { return find(key) != end(); }
    size_t count(const key_type& key) const { return Contains(key) ? 1 : 0; }

    // When the key is already present, the stored element stays as it is and the bool is false.
    std::pair<iterator, bool> insert(const Element& e) { return InsertElement(Element(e)); }
    std::pair<iterator, bool> insert(Element&& e) { return InsertElement(std::move(e)); }

    iterator erase(const_iterator it)
    {
        assert(it != cend() && "it != cend()");
        // The returned iterator may name the same bucket, now holding the next element, so a loop
        // that erases must not advance it again.
        return iterator(EraseBucket(it.bucket()), this);
    }
    iterator erase(iterator it) { return erase(const_iterator(it)); }
    size_t erase(const key_type& key)
    {
        const uint32_t b = FindBucket(key, hash_(key), equal_);
        if (b == numBuckets_)
            return 0;
        // The key is not read after this point, so it may refer into the element being erased.
        EraseBucket(b);
        return 1;
    }

    // Keeps the buckets, so refilling to the same size needs no new arrays.
    void clear()
    {
        for (uint32_t i = 0; i < numBuckets_; ++i)
            if (bdis_[i] != emptyBdiValue) {
                entries_[i].~Element();
                bdis_[i] = emptyBdiValue;
            }
        numEntries_ = 0;
    }

    // Room for n entries without further growth.
    void reserve(uint32_t n)
    {
        // For 100 entries at load 0.8 this asks for 125 buckets and gets 131, which hold 104. The
        // max with n matters for a load factor above 1, where the division alone would give fewer
        // buckets than entries.
        if (maxEntries_ < n)
            rehash(RHNextPrime(std::max<uint64_t>(n, static_cast<uint64_t>(std::ceil(double(n) / loadFactor_)))));
    }

    void rehash(uint32_t buckets)
    {
        // The elements go into a second table because their home buckets depend on the bucket
        // count. If the count is too small for them, the second table grows during the inserts.
        // The old arrays are freed with it after the swap.
        RobinHoodTable fresh(buckets, loadFactor_, hash_, equal_);
        for (uint32_t i = 0; i < numBuckets_; ++i)
            if (bdis_[i] != emptyBdiValue)
                fresh.InsertElement(std::move(entries_[i]));
        swap(fresh);
    }

protected:
    // Places an element whose key may be present; the element is built
    // before any entry moves, so a throwing constructor leaves the table intact.
    std::pair<iterator, bool> InsertElement(Element&& e)
    {
        // Refers into e, so e may be moved from only once the key is no longer needed. If the key
        // is found, e is left unmoved.
        const key_type& key = KeyOf::Get(e);
        if (numEntries_ + 1 > maxEntries_) {
            // Adds the spare buckets to the new entry count, which forces a step up: 7 buckets
            // hold 5 entries, so the sixth needs 7 - 5 + 5 + 1 = 8 and gets 11. This runs before
            // the lookup, so inserting a key that is already present can also rehash.
            const uint64_t need = uint64_t(numBuckets_) - maxEntries_ + numEntries_ + 1;
            if (need > numBuckets_)
                rehash(RHNextPrime(need));
        }
        const uint32_t h = hash_(key);
        for (int growths = 0;; ++growths) {
            assert(numEntries_ < numBuckets_ && "numEntries < numBuckets");
            uint32_t b = 0;
            const uint32_t d = FindPosition(key, h, equal_, b);
            if (d == kFound)
                return {iterator(b, this), false};
            // A displacement would reach the empty marker: grow first.
            if (d < emptyBdiValue && (bdis_[b] == emptyBdiValue || MakeRoom(b))) {
                ::new (static_cast<void*>(entries_ + b)) Element(std::move(e));
                // Written once the element exists, since clear destroys whatever has a byte other
                // than the marker.
                bdis_[b] = static_cast<uint8_t>(d);
                ++numEntries_;
                return {iterator(b, this), true};
            }
            // More than 255 keys sharing a home bucket in every table size
            // means a broken hash; growing further would only eat memory.
            if (growths == kMaxGrowthsPerInsert)
                throw std::length_error("HashMapRH: too many keys share one home bucket");
            // Another prime spreads the home buckets differently. After four such steps a further
            // failure throws, with the earlier elements still in the table.
            rehash(RHNextPrime(uint64_t(numBuckets_) + 1));
        }
    }

    Hash hash_;
    Equal equal_;

private:
    // Cannot be mistaken for a distance, as those end at 255.
    static constexpr uint32_t kFound = 0xFFFFFFFFu;
    static constexpr int kMaxGrowthsPerInsert = 4;

    uint32_t HomeBucket(uint32_t h) const
    {
        // h mod numBuckets by multiplication (exact for 32-bit operands).
        const uint64_t low = modMagic_ * h;
        // low holds the fraction of h / numBuckets_ scaled to 64 bits, and multiplying it by the
        // bucket count leaves the remainder in the upper half. For h = 10 and 7 buckets the
        // fraction is about 0.43, and 0.43 * 7 gives 3.
        return static_cast<uint32_t>((static_cast<unsigned __int128>(low) * numBuckets_) >> 64);
    }
    uint32_t Next(uint32_t b) const { return b + 1 == numBuckets_ ? 0 : b + 1; }

    // Distance at which the key belongs (bucket in b), or kFound with b at the key.
    template <class Q, class Eq>
    uint32_t FindPosition(const Q& key, uint32_t h, const Eq& eq, uint32_t& b) const
    {
        // Without buckets there is no home to compute. Bucket 0 equals numBuckets_ here, so
        // FindBucket reports a miss.
        if (numBuckets_ == 0) {
            b = 0;
            return 0;
        }
        b = HomeBucket(h);
        // An entry nearer its home than d proves the key absent, because inserting the key would
        // have taken that bucket. A key with home 3 that meets displacements 0, 1, 1 in buckets 3
        // to 5 stops at bucket 5 with d = 2.
        uint32_t d = 0;
        // Stops at an empty bucket or a richer entry; displacements never
        // exceed 254, so d ends at 255 at most.
        while (bdis_[b] != emptyBdiValue && bdis_[b] >= d) {
            if (eq(KeyOf::Get(entries_[b]), key))
                return kFound;
            b = Next(b);
            ++d;
        }
        return d;
    }

    template <class Q, class Eq>
    uint32_t FindBucket(const Q& key, uint32_t h, const Eq& eq) const
    {
        uint32_t b = 0;
        return FindPosition(key, h, eq, b) == kFound ? b : numBuckets_;
    }

    // Shifts the run starting at the occupied bucket b one bucket forward;
    // false, changing nothing, when a displacement would reach 255.
    bool MakeRoom(uint32_t b)
    {
        assert(b < numBuckets_ && "start_b < numBuckets");
        assert(bdis_[b] != emptyBdiValue && "bdis[start_b] != emptyBdiValue");
        uint32_t o = b;
        // The whole run is checked before the first move. The scan needs an empty bucket to end
        // at, which is why InsertElement asserts that there are fewer entries than buckets.
        do {
            if (bdis_[o] == emptyBdiValue - 1)
                return false;
            o = Next(o);
        } while (bdis_[o] != emptyBdiValue);
        // Works back from the empty bucket so that each element moves into a free place. If bucket
        // 5 has displacement 1 and bucket 6 is empty, the entry lands in 6 with displacement 2 and
        // bucket 5 is free for the new key.
        while (o != b) {
            const uint32_t p = o == 0 ? numBuckets_ - 1 : o - 1;
            ::new (static_cast<void*>(entries_ + o)) Element(std::move(entries_[p]));
            entries_[p].~Element();
            bdis_[o] = static_cast<uint8_t>(bdis_[p] + 1);
            bdis_[p] = emptyBdiValue;
            o = p;
        }
        return true;
    }

    uint32_t EraseBucket(uint32_t b)
    {
        assert(bdis_[b] != emptyBdiValue && "bdis[in_bucket] != emptyBdiValue");
        --numEntries_;
        entries_[b].~Element();
        bdis_[b] = emptyBdiValue;
        uint32_t cur = b;
        uint32_t n = Next(cur);
        // Ends at an empty bucket or at an entry already in its home, which must not move before
        // it. Erasing bucket 3 from displacements 0, 1, 1 in buckets 3 to 5 leaves 0, 0 in 3 and 4
        // and empties 5.
        while (bdis_[n] != emptyBdiValue && bdis_[n] != 0) {
            ::new (static_cast<void*>(entries_ + cur)) Element(std::move(entries_[n]));
            entries_[n].~Element();
            bdis_[cur] = static_cast<uint8_t>(bdis_[n] - 1);
            bdis_[n] = emptyBdiValue;
            cur = n;
            n = Next(n);
        }
        // Starts at b itself, because the shift may have refilled it.
        return NextOccupied(b);
    }

    uint32_t NextOccupied(uint32_t i) const
    {
        while (i < numBuckets_ && bdis_[i] == emptyBdiValue)
            ++i;
        return i;
    }

    void Allocate(uint32_t buckets)
    {
        numBuckets_ = buckets;
        numEntries_ = 0;
        // Rounded down, so 7 buckets at 0.8 allow 5 entries. The min keeps a load factor above 1
        // from allowing more entries than buckets.
        maxEntries_ =
            std::min<uint32_t>(buckets, static_cast<uint32_t>(std::floor(static_cast<float>(buckets) * loadFactor_)));
        // 2^64 / buckets rounded up, the factor HomeBucket multiplies by. It must be recomputed
        // whenever the bucket count changes.
        modMagic_ = buckets != 0 ? UINT64_MAX / buckets + 1 : 0;
        if (buckets == 0)
            return;
        bdis_ = new uint8_t[buckets];
        std::fill_n(bdis_, buckets, emptyBdiValue);
        // Raw memory: elements are built in place later, and bdis_ alone tells which buckets hold
        // one.
        entries_ = std::allocator<Element>().allocate(buckets);
    }

    void Free()
    {
        if (bdis_ == nullptr)
            return;
        // Must come before deallocate, which runs no destructors. It leaves numBuckets_ alone, and
        // deallocate needs that same count.
        clear();
        std::allocator<Element>().deallocate(entries_, numBuckets_);
        delete[] bdis_;
        bdis_ = nullptr;
        entries_ = nullptr;
    }

    float loadFactor_;
    uint32_t numEntries_ = 0;
    uint32_t maxEntries_ = 0;
    uint32_t numBuckets_ = 0;
    uint64_t modMagic_ = 0;
    uint8_t* bdis_ = nullptr;
    Element* entries_ = nullptr;
};

} // namespace detail
} // namespace qrn
