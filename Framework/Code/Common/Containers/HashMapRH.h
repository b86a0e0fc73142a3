#pragma once

#include "Framework/Code/Common/Containers/RobinHoodTable.h"

namespace qrn {

namespace detail {
template <class K, class V>
struct MapKeyOf
{
    using key_type = K;
    static const K& Get(const std::pair<K, V>& e) { return e.first; }
};
} // namespace detail

// Robin Hood hash map. Elements are std::pair<K, V>; changing a key through
// an iterator is not allowed. Iteration follows bucket order, which changes
// with every rehash.
template <class K, class V, class Hash = RHHash<K>, class Equal = std::equal_to<K>>
class HashMapRH : public detail::RobinHoodTable<std::pair<K, V>, detail::MapKeyOf<K, V>, Hash, Equal>
{
    using Base = detail::RobinHoodTable<std::pair<K, V>, detail::MapKeyOf<K, V>, Hash, Equal>;

public:
    using mapped_type = V;
    using Base::Base;
    using Base::insert;
    using typename Base::const_iterator;
    using typename Base::iterator;

    std::pair<iterator, bool> insert(const K& key, const V& value) { return this->InsertElement({key, value}); }

    // Find-or-insert: an absent key gets a default value first.
    V& operator[](const K& key)
    {
        iterator it = this->find(key);
        if (it == this->end())
            it = this->InsertElement(std::pair<K, V>(key, V())).first;
        return it->second;
    }

    // Copies the value out when the key is present; out is untouched otherwise.
    bool TryGetValue(const K& key, V& out) const
    {
        const_iterator it = this->find(key);
        if (it == this->end())
            return false;
        out = it->second;
        return true;
    }

    V* find_value(const K& key)
    {
        iterator it = this->find(key);
        return it == this->end() ? nullptr : &it->second;
    }
    const V* find_value(const K& key) const
    {
        const_iterator it = this->find(key);
        return it == this->end() ? nullptr : &it->second;
    }
};

} // namespace qrn
