#pragma once
// One entry of a spawn or reinforcement list: what to place and how many.
#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/StringPool.h"

namespace pugi {
class xml_node;
}

namespace qrn {

struct PatchEntry
{
    mapped_const_string_ref Name;
    bool Preplaced = false;
    int32_t Priority = 0;
    int32_t Min = 0;
    int32_t Max = 0;

    // Appends one entry per `Entry` child, in document order; the list is not
    // emptied, so a template's entries stay in front.
    static void ReadList(const pugi::xml_node& element, std::vector<PatchEntry>& list);
};

} // namespace qrn
