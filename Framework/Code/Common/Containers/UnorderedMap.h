/*
 * Adds two lookups that never insert, unlike operator[]: one throws for a missing key, the other
 * gives null so the caller can branch.
 */
#pragma once

#include <boost/functional/hash.hpp>
#include <boost/unordered_map.hpp>

#include <functional>
#include <stdexcept>

namespace qrn {

// Boost's unordered_map with a checked at() and a pointer lookup.
template <class K, class V, class Hash = boost::hash<K>, class Equal = std::equal_to<K>,
          class Alloc = std::allocator<std::pair<const K, V>>>
class unordered_map : public boost::unordered_map<K, V, Hash, Equal, Alloc>
{
    using Base = boost::unordered_map<K, V, Hash, Equal, Alloc>;

public:
    using Base::Base;

    // Hides the base's at(), so a miss throws std::out_of_range with this class's text.
    V& at(const K& key)
    {
        auto it = this->find(key);
        if (it == this->end())
            throw std::out_of_range("qrn::unordered_map::at");
        return it->second;
    }
    const V& at(const K& key) const
    {
        auto it = this->find(key);
        if (it == this->end())
            throw std::out_of_range("qrn::unordered_map::at");
        return it->second;
    }

    // Points into the map's own entry: it survives a rehash, but not the erasure of that entry.
    V* find_value(const K& key)
    {
        auto it = this->find(key);
        return it == this->end() ? nullptr : &it->second;
    }
    const V* find_value(const K& key) const
    {
        auto it = this->find(key);
        return it == this->end() ? nullptr : &it->second;
    }
};

} // namespace qrn
