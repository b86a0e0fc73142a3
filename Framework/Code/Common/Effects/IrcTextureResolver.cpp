/*
 * Answers texture and atlas scale requests from the asset handler's texture cache, with neutral
 * results when there is none.
 */
#include "Framework/Code/Common/Effects/IrcTextureResolver.h"

#include "Framework/Code/Common/Graphics/TextureHandler.h"

namespace qrn {

IrcTextureResolver::~IrcTextureResolver() = default;

// The cast gives null for a missing cache or one of another type, which both getters test for.
TextureHandlerIrcResolver::TextureHandlerIrcResolver(AssetHandler& handler)
    : textures_(dynamic_cast<TextureHandler*>(handler.GetTextureCache()))
{}

Texture TextureHandlerIrcResolver::GetTexture(const std::string& path)
{
    return textures_ == nullptr ? Texture{} : textures_->GetTexture(path);
}

float TextureHandlerIrcResolver::GetAtlasScale(const std::string& characterPath)
{
    if (textures_ == nullptr)
        return 1.0f;
    const TextureRule* rule = textures_->GetRules().Find(characterPath);
    return rule == nullptr ? 1.0f : rule->atlasScale;
}

} // namespace qrn
