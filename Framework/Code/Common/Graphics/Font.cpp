#include "Framework/Code/Common/Graphics/Font.h"

namespace qrn {

FontSet::FontSet(AssetHandler* assets) : assets_(assets)
{
    fonts_["debug_small"] = std::make_unique<Font>("debug_small", 14);
    fonts_["ingame_small"] = std::make_unique<Font>("ingame_small", 18);
}

void FontSet::Load(const std::function<void()>& continuation)
{
    if (continuation)
        continuation();
}

Font* FontSet::FindFont(const std::string& name) const
{
    auto it = fonts_.find(name);
    return it == fonts_.end() ? nullptr : it->second.get();
}

} // namespace qrn
