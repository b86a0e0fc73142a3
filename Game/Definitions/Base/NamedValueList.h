#pragma once
// Records of five words keyed by the id of a name in a NameIdTable; the crew
// roster is one (crew id, then weapon, utility 1, utility 2 and hat ids).
#include <cstdint>
#include <string>
#include <vector>

namespace qrn {

class NameIdTable;

struct NamedValue
{
    uint32_t NameId = 0;
    uint32_t Values[4] = {0, 0, 0, 0}; // their meaning belongs to the list's owner
};

class NamedValueList
{
public:
    explicit NamedValueList(const NameIdTable* names) : Names(names) {}

    // The first record whose name equals the text, or null.
    NamedValue* Find(const std::string& name);
    const NamedValue* Find(const std::string& name) const;
    // That record, or a new one with the name's id (0 when the table lacks the
    // name) and zero values; callers add the name to the table first.
    NamedValue& FindOrAdd(const std::string& name);

    std::vector<NamedValue> Entries;
    const NameIdTable* Names;
};

} // namespace qrn
