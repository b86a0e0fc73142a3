/*
 * Sorts the numbered pictures of a folder into one texture list per border prefix and hands the
 * lists out by prefix. Load and GetList both use the position in kPrefixes as the index into
 * Lists.
 */
#include "Game/World/FringeSet.h"

#include <cstdio>

namespace qrn {

// Keep kPrefixCount equal to the number of entries: a missing entry would be a null pointer, which
// Load and GetList would use as a string.
const std::array<const char*, FringeSet::kPrefixCount> FringeSet::kPrefixes = {
    "ceiling_",
    "ceiling_double_end_",
    "ceiling_end_",
    "ceiling_slope_",
    "ceiling_slope_double_end_",
    "ceiling_slope_end_bottom_",
    "ceiling_slope_end_top_",
    "edge_",
    "edge_double_end_",
    "floor_",
    "floor_double_end_",
    "floor_end_",
    "floor_slope_",
    "floor_slope_double_end_",
    "floor_slope_end_bottom_",
    "floor_slope_end_top_",
    "wall_",
    "wall_double_end_",
    "wall_end_bottom_",
    "wall_end_top_",
};

void FringeSet::Load(const std::string& name, AssetHandler& handler)
{
    SetState(AssetLoading);
    auto pictures = GetTextureHandler(handler).LoadFolder(name, 0);
    for (std::size_t i = 0; i < kPrefixCount; ++i) {
        // Without this a second Load would append to the old pictures.
        Lists[i].clear();
        for (int number = 1; number <= kMaxPictureNumber; ++number) {
            char suffix[4];
            std::snprintf(suffix, sizeof suffix, "%02d", number);
            const auto found = pictures->find(std::string(kPrefixes[i]) + suffix);
            // A gap ends the list: with 01, 02 and 04 present, only 01 and 02 are taken.
            if (found == pictures->end())
                break;
            Lists[i].push_back(found->second);
        }
    }
    SetState(AssetLoaded);
}

const std::vector<Texture>& FringeSet::GetList(const std::string& prefix) const
{
    // Static, so the returned reference stays valid after the call.
    static const std::vector<Texture> kNone;
    for (std::size_t i = 0; i < kPrefixCount; ++i) {
        if (prefix == kPrefixes[i])
            return Lists[i];
    }
    return kNone;
}

} // namespace qrn
