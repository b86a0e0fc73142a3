#pragma once

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Services/Asset.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace qrn {

class PhysicalTexture;

struct AssetSetEntry
{
    std::string kind; // "Texture" or a registered asset kind
    std::string path;
    bool folder = false;
};

// A named list of assets and textures in "Definitions/assetsets.xml".
class AssetSetDefinition : public DefinitionBase_AutoDecl<AssetSetDefinition>
{
public:
    void Read(pugi::xml_node element) override;

    static DefinitionTable<AssetSetDefinition>& Table();
    static const AssetSetDefinition* Find(std::string_view name) { return Table().Find(name); }

    AssetPersistence persistence = AssetPersistence::Normal;
    std::vector<AssetSetEntry> entries;
};

// For the definition catalogue.
DefinitionTableBase& AssetSetDefinitionTable();

// Holds every asset and texture of its definition while the set is held.
class AssetSet : public Asset
{
public:
    ~AssetSet() override;
    void Load(const std::string& name, AssetHandler& handler) override;

    const std::vector<std::shared_ptr<Asset>>& GetAssets() const { return assets_; }
    const std::unordered_set<std::shared_ptr<PhysicalTexture>>& GetTextures() const { return textures_; }

private:
    void LoadEntry(const AssetSetEntry& entry, AssetHandler& handler);
    void LoadItem(const std::string& kind, const std::string& path, AssetHandler& handler);

    std::vector<std::shared_ptr<Asset>> assets_;
    std::unordered_set<std::shared_ptr<PhysicalTexture>> textures_;
};

} // namespace qrn
