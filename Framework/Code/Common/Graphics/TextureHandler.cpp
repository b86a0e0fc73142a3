#include "Framework/Code/Common/Graphics/TextureHandler.h"

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"

#include <vector>

namespace qrn {

TextureHandler::TextureHandler() = default;
TextureHandler::~TextureHandler() = default;

TextureHandler& GetTextureHandler(AssetHandler& handler)
{
    auto* textures = dynamic_cast<TextureHandler*>(handler.GetTextureCache());
    QRN_ASSERT(textures != nullptr, "the asset handler was made without a TextureHandler");
    return *textures;
}

Texture TextureHandler::GetTexture(const std::string& path)
{
    std::string file = path;
    if (!FileHandler::FileExists(FileHandler::ContentRoot, file)) {
        file = path + ".png";
        if (!FileHandler::FileExists(FileHandler::ContentRoot, file))
            return Texture{};
    }
    Texture texture;
    texture.name = mapped_const_string_ref::InternString(path);
    BusyLock lock(lock_);
    std::shared_ptr<PhysicalTexture>& physical = textures_[file];
    if (!physical)
        physical = std::make_shared<PhysicalTexture>(file);
    texture.physical = physical;
    return texture;
}

std::unique_ptr<std::unordered_map<std::string, Texture>> TextureHandler::LoadFolder(const std::string& folder,
                                                                                     int flags)
{
    auto table = std::make_unique<std::unordered_map<std::string, Texture>>();
    std::vector<std::string> paths;
    FileHandler::ListFiles(FileHandler::ContentRoot, paths, folder, "*.png", 0);
    for (const std::string& path : paths) {
        std::string key = path;
        if (!(flags & 1)) {
            const size_t slash = key.find_last_of('/');
            key = key.substr(slash == std::string::npos ? 0 : slash + 1);
            key = key.substr(0, key.rfind('.'));
        }
        (*table)[key] = GetTexture(path);
    }
    return table;
}

void TextureHandler::FlushUnusedTextures()
{
    BusyLock lock(lock_);
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.use_count() == 1)
            it = textures_.erase(it);
        else
            ++it;
    }
}

size_t TextureHandler::GetCachedCount()
{
    BusyLock lock(lock_);
    return textures_.size();
}

} // namespace qrn
