#pragma once
// Where a character file's textures and its atlas scale come from. The game asks the texture
// handler and its rules; tools and tests read characters without GL through another resolver.
#include <string>

#include "Framework/Code/Common/Graphics/PhysicalTexture.h"

namespace qrn {

class AssetHandler;
class TextureHandler;

class IrcTextureResolver
{
public:
    virtual ~IrcTextureResolver();
    // path is normalised and relative to the content root.
    virtual Texture GetTexture(const std::string& path) = 0;
    // The AtlasScale of the texture rule for the character file's own path; 1 without a rule.
    virtual float GetAtlasScale(const std::string& characterPath) = 0;
};

// No textures, no rescaling.
class NullIrcTextureResolver : public IrcTextureResolver
{
public:
    Texture GetTexture(const std::string&) override { return {}; }
    float GetAtlasScale(const std::string&) override { return 1.0f; }
};

// A fixed atlas scale for every file; textures stay empty.
class ScaledIrcTextureResolver : public NullIrcTextureResolver
{
public:
    explicit ScaledIrcTextureResolver(float atlasScale) : atlasScale_(atlasScale) {}
    float GetAtlasScale(const std::string&) override { return atlasScale_; }

private:
    float atlasScale_;
};

// The texture handler of an asset handler; a handler made without one acts like the null resolver.
class TextureHandlerIrcResolver : public IrcTextureResolver
{
public:
    explicit TextureHandlerIrcResolver(AssetHandler& handler);
    Texture GetTexture(const std::string& path) override;
    float GetAtlasScale(const std::string& characterPath) override;

private:
    TextureHandler* textures_;
};

} // namespace qrn
