#include "Framework/Code/Common/Services/Asset.h"

#include <cstring>

namespace qrn {

Asset::~Asset() = default;

AssetPersistence ParseAssetPersistence(const char* text) {
    if (text == nullptr)
        return PersistenceNormal;
    if (std::strcmp(text, "state") == 0 || std::strcmp(text, "high") == 0)
        return PersistenceState;
    if (std::strcmp(text, "forever") == 0)
        return PersistenceForever;
    return PersistenceNormal;
}

size_t AssetKeyHash::operator()(const AssetKey& key) const {
    // hash_combine of the two pointer hashes, type first, in 32 bits.
    const auto a = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key.type));
    const auto b = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key.name.c_str()));
    uint32_t h = a + (a >> 3) + 0x9E3779B9u;
    h ^= (b + (b >> 3)) + 0x9E3779B9u + (h << 6) + (h >> 2);
    return h;
}

} // namespace qrn
