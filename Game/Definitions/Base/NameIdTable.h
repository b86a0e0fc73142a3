#pragma once
// Names with small integer ids, the compact form in which campaign progress
// stores names. Id 0 never names an entry.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace qrn {

class InputArchive;
class OutputArchive;

class NameIdTable
{
public:
    struct Entry
    {
        uint32_t Id = 0;
        std::string Name;
    };

    // counter: the owner's next-id counter, shared with its other tables.
    explicit NameIdTable(uint32_t* counter) : Counter(counter) {}

    // Appends the name under a new id without checking for duplicates.
    uint32_t Add(const std::string& name);

    // Linear scans in insertion order; 0 / the empty string when absent.
    uint32_t FindId(const std::string& name) const;
    const std::string& GetName(uint32_t id) const;
    bool Contains(const std::string& name) const;
    bool ContainsId(uint32_t id) const;
    int32_t CountName(const std::string& name) const;

    void Write(OutputArchive& archive) const;
    // Entries, sets and slots are replaced; the counter pointer stays.
    void Read(InputArchive& archive);

    std::vector<Entry> Entries;
    // Every name and id ever added; removing an entry leaves them here.
    std::unordered_set<std::string> Names;
    std::unordered_set<uint32_t> Ids;
    int32_t Slots = 0;
    uint32_t* Counter;
};

} // namespace qrn
