#pragma once
// One particle file set: a base ".pe" file, the sibling files that extend it ("<stem>_*.pe" in its
// folder) and the pictures of that folder. Hands out effects by name.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qrn {

class AssetHandler;
class ParticleDefinitionTable;
class ParticleEffect;
class TextureSet;

class ParticleManager
{
public:
    // Loads the set through the asset cache. qualityLevel is the program's particle quality
    // (null: the default level); it must outlive every effect made here.
    ParticleManager(AssetHandler* assets, const std::string& path, const std::int32_t* qualityLevel = nullptr);
    ~ParticleManager();
    ParticleManager(const ParticleManager&) = delete;
    ParticleManager& operator=(const ParticleManager&) = delete;

    // A new effect from the last table that defines the name; empty when none does.
    std::shared_ptr<ParticleEffect> CreateEffect(std::string_view name) const;

    const std::vector<std::shared_ptr<ParticleDefinitionTable>>& GetTables() const { return tables_; }
    const TextureSet* GetTextures() const { return textures_.get(); }

    // "<stem>_*.<extension>" and the folder of a base file's path.
    static std::string SiblingPattern(std::string_view path);
    static std::string FolderOf(std::string_view path);

private:
    AssetHandler* assets_ = nullptr;
    std::shared_ptr<TextureSet> textures_;
    std::vector<std::shared_ptr<ParticleDefinitionTable>> tables_;
    const std::int32_t* qualityLevel_ = nullptr;
};

} // namespace qrn
