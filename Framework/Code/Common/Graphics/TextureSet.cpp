/*
 * Looks a picture up by name, building a std::string because the map's keys are of that type.
 */
#include "Framework/Code/Common/Graphics/TextureSet.h"

namespace qrn {

bool TextureSet::Find(const TextureSet& set, std::string_view name, Texture& texture)
{
    if (set.empty())
        return false;
    const auto it = set.find(std::string(name));
    if (it == set.end())
        return false;
    texture = it->second;
    return true;
}

} // namespace qrn
