#pragma once
// The parsed name of a layout sprite: "type_name__key$value__part". The text before the first
// "__" names the item and selects its type; each later part is kept, and a part with a "$"
// also sets the attribute named by the text before it.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/Variant.h"

namespace qrn {

struct MenuItemDescription
{
    MenuItemDescription() : attributes(11) {}

    // Fills the description from a sprite name (after Clear when reused); true when the name
    // held at least one "__".
    bool Parse(std::string_view spriteName);
    void Clear();
    // The attribute as text; empty when absent.
    std::string GetAttribute(std::string_view key) const;
    bool HasAttribute(std::string_view key) const;

    std::string name;
    std::unordered_map<std::string, Variant> attributes;
    std::vector<Variant> parts;
};

// Exact, case-sensitive anchor words ("c", "n", "ne", ... "nw"); other text returns false and
// leaves the anchor as it was.
bool ParseAlign(std::string_view text, int32_t& anchor);
// "all" and "none", else a stretch bit for each of the letters n, s, e, w found anywhere in the
// text; true when the bits changed.
bool ParseResize(std::string_view text, int32_t& stretch);

} // namespace qrn
