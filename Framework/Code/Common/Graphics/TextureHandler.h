#pragma once

#include "Framework/Code/Common/Core/BusyLock.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Services/AssetHandler.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace qrn {

// The texture cache in front of the asset cache. This stand-in finds texture
// files (".png") through the file layer and loads them with the default sampling.
class TextureHandler : public TextureCache
{
public:
    TextureHandler();
    ~TextureHandler() override;

    // Loaded on first use; the path may leave out ".png".
    Texture GetTexture(const std::string& path);
    // Every texture file below the folder; flags & 1 keys the table by the
    // texture's full path, else by its file name without extension.
    std::unique_ptr<std::unordered_map<std::string, Texture>> LoadFolder(const std::string& folder, int flags);
    // Drops the textures that only this cache still holds.
    void FlushUnusedTextures() override;
    size_t GetCachedCount();

private:
    BusyCriticalSection lock_;
    std::unordered_map<std::string, std::shared_ptr<PhysicalTexture>> textures_;
};

// The handler's texture cache, which must be a TextureHandler.
TextureHandler& GetTextureHandler(AssetHandler& handler);

} // namespace qrn
