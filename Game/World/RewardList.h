#pragma once
// The World's reward list: what the loot member hands out at the end of a battle. Each collected
// master-loot object adds its name and "MasterLootIndex".
#include <cstdint>
#include <string>
#include <vector>

namespace qrn {

class OutputArchive;
class InputArchive;

struct RewardList
{
    struct Entry
    {
        std::string name;
        std::int32_t masterLootIndex = 0;

        bool operator==(const Entry& other) const = default;
    };

    std::int32_t count = 0; // 1, 2 or 3 once the loot member has set it
    std::vector<Entry> entries;

    void Write(OutputArchive& archive) const;
    // Every entry carries its own version, which must be 0.
    void Read(InputArchive& archive);
};

} // namespace qrn
