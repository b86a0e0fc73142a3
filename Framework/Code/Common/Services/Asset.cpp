/*
 * Turns persistence words into levels and hashes asset keys for the cache's map.
 */
#include "Framework/Code/Common/Services/Asset.h"

namespace qrn {

Asset::~Asset() = default;

AssetPersistence ParseAssetPersistence(const char* text)
{
    // Null is answered here, before ParseWord sees it.
    return text == nullptr ? AssetPersistence::Normal : ParseWord<AssetPersistence>(text);
}

size_t AssetKeyHash::operator()(const AssetKey& key) const
{
    // hash_combine of the two pointer hashes, type first, in 32 bits.
    const auto a = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key.type));
    // Hashing the address of the text works only because names are interned; key equality settles
    // any collisions from the cut to 32 bits.
    const auto b = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key.name.c_str()));
    uint32_t h = a + (a >> 3) + 0x9E3779B9u;
    h ^= (b + (b >> 3)) + 0x9E3779B9u + (h << 6) + (h >> 2);
    return h;
}

} // namespace qrn
