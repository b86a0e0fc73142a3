#pragma once

#include "Framework/Code/Common/Graphics/PhysicalTexture.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace qrn {

// Pictures by name, owned by whoever asked for them (sprite sets, particle sets, asset
// sets, fringe sets). The handles are strong: the textures stay loaded while the set lives.
class TextureSet : public std::unordered_map<std::string, Texture>
{
public:
    // Copies the picture into texture and returns true when the set holds the name;
    // otherwise leaves texture alone.
    static bool Find(const TextureSet& set, std::string_view name, Texture& texture);
};

} // namespace qrn
