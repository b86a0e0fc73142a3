/*
 * Loads a base particle file with its siblings and hands out effects by name. The constructor
 * derives the folder and the sibling pattern from the base path, fills tables_ in the order of the
 * file list and then takes the folder's textures. CreateEffect searches tables_ from the back, so
 * the load order decides which file wins when two define the same name. Effects receive the
 * texture set and the quality level as plain pointers.
 */
#include "Framework/Code/Common/Effects/ParticleManager.h"

#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Graphics/TextureSet.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/LogHandler.h"

namespace qrn {

namespace {

std::size_t LastSeparator(std::string_view path)
{
    return path.find_last_of("/\\");
}

} // namespace

std::string ParticleManager::FolderOf(std::string_view path)
{
    // "fx/fire.pe" gives "fx", without the separator; a bare "fire.pe" gives an empty folder.
    const std::size_t slash = LastSeparator(path);
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string ParticleManager::SiblingPattern(std::string_view path)
{
    const std::size_t slash = LastSeparator(path);
    const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Searched in the file name alone, so a dot in a folder name is no extension: "fx.v2/fire.pe"
    // gives "fire_*.pe", and "fx.v2/fire" gives "fire_*.".
    const std::size_t dot = file.find_last_of('.');
    const std::string_view stem = dot == std::string_view::npos ? file : file.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : file.substr(dot + 1);
    return std::string(stem) + "_*." + std::string(extension);
}

ParticleManager::ParticleManager(AssetHandler* assets, const std::string& path, const std::int32_t* qualityLevel)
    : assets_(assets), qualityLevel_(qualityLevel)
{
    std::vector<std::string> files{path};
    const std::string folder = FolderOf(path);
    FileHandler::ListFiles(FileHandler::ContentRoot, files, folder, SiblingPattern(path).c_str(), 1);
    for (const std::string& file : files) {
        auto table = assets_->Get<ParticleDefinitionTable>(mapped_const_string_ref::InternString(file));
        if (!table)
            continue;
        // A table whose load failed holds only part of its file; none of it is used.
        if (table->GetState() != AssetLoaded) {
            LogLine(LogCategory::Files, LogHandler::LevelWarning,
                    "particles: skipped the broken particle file " + file + " of the set " + path);
            continue;
        }
        tables_.push_back(std::move(table));
    }
    // The cast gives null when the cache is another kind of object; the empty set then keeps
    // textures_ non-null for CreateEffect and GetTextures.
    auto* handler = dynamic_cast<TextureHandler*>(assets_->GetTextureCache());
    if (handler != nullptr)
        textures_ = handler->LoadFolder(folder, TextureHandler::FolderRelativeNames);
    else
        textures_ = std::make_shared<TextureSet>();
}

ParticleManager::~ParticleManager()
{
    tables_.clear();
    textures_.reset();
}

std::shared_ptr<ParticleEffect> ParticleManager::CreateEffect(std::string_view name) const
{
    for (auto it = tables_.rbegin(); it != tables_.rend(); ++it) {
        const ParticleDefinitionTable& table = **it;
        if (table.GetCount() == 0 || !table.Contains(name))
            continue;
        // Each effect gets a ParticleCommon of its own; the quality level behind the pointer is
        // shared by them all.
        auto common = std::make_shared<ParticleCommon>();
        common->qualityLevel = qualityLevel_;
        return std::make_shared<ParticleEffect>(table.Find(name), assets_, textures_.get(), std::move(common));
    }
    return nullptr;
}

} // namespace qrn
