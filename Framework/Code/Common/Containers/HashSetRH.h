/*
 * Hash set built on the shared Robin Hood table, with each element serving as its own key.
 */
#pragma once

#include "Framework/Code/Common/Containers/RobinHoodTable.h"

namespace qrn {

namespace detail {
template <class K>
struct SetKeyOf
{
    using key_type = K;
    // Returns a reference, so lookups compare the stored element without copying it.
    static const K& Get(const K& e) { return e; }
};
} // namespace detail

// Robin Hood hash set; see HashMapRH.
template <class K, class Hash = RHHash<K>, class Equal = std::equal_to<K>>
class HashSetRH : public detail::RobinHoodTable<K, detail::SetKeyOf<K>, Hash, Equal>
{
    using Base = detail::RobinHoodTable<K, detail::SetKeyOf<K>, Hash, Equal>;

public:
    using Base::Base;
};

} // namespace qrn
