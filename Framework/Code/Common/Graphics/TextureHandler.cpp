#include "Framework/Code/Common/Graphics/TextureHandler.h"

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"

#include <vector>

namespace qrn {

namespace {
constexpr std::string_view kPngExtension = ".png";
} // namespace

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
        file = path + std::string(kPngExtension);
        if (!FileHandler::FileExists(FileHandler::ContentRoot, file))
            return Texture{};
    }
    Texture texture;
    texture.name = mapped_const_string_ref::InternString(path);
    BusyLock lock(lock_);
    std::shared_ptr<PhysicalTexture>& physical = textures_[file];
    if (!physical) {
        // Textures are named without the extension the loader adds.
        const bool png = file.size() >= kPngExtension.size() &&
                         file.compare(file.size() - kPngExtension.size(), kPngExtension.size(), kPngExtension) == 0;
        physical = LoadPhysicalTexture(TextureSampling{},
                                       png ? file.substr(0, file.size() - kPngExtension.size()) : file, 1.0f);
    }
    texture.physical = physical;
    texture.rect = fpRect{0.0f, 0.0f, physical->width, physical->height};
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
