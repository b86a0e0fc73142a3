#pragma once
// The creators of the perk kinds by class key (a perk definition's "Class"). Filled once at
// start-up and only read afterwards; the first registration of a key wins.
#include <string>
#include <string_view>
#include <vector>

namespace qrn {

class PerkData;

class PerkFactory
{
public:
    using Creator = PerkData* (*)();

    // The plain perk under "" and the ten kinds, in their fixed order.
    static void RegisterAll();
    // False, changing nothing, when the key is already registered.
    static bool Register(const std::string& key, Creator creator);
    // A new object of the key's kind; null for an unknown key.
    static PerkData* Create(std::string_view key);
    // The registered keys in registration order.
    static const std::vector<std::string>& GetKeys();
};

} // namespace qrn
