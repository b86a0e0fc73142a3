/*
 * Reads named lists of assets from XML and loads everything such a list names. A definition holds
 * entries of a kind and a path; AssetSet looks the definition up, loads each entry as a single
 * item or a whole folder, and keeps the results. Textures go through the texture handler, other
 * kinds through the asset type registered under the entry's kind.
 */
#include "Framework/Code/Common/Graphics/AssetSet.h"

#include "Framework/Code/Common/Core/FieldTable.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"

#include <pugixml.hpp>

namespace qrn {

namespace {

const FieldRow<AssetSetDefinition> kFields[] = {
    Field<&AssetSetDefinition::persistence>(nullptr, "Persistence"),
};

const FieldRow<AssetSetEntry> kEntryFields[] = {
    Field<&AssetSetEntry::path>(nullptr),
    Field<&AssetSetEntry::folder>(nullptr, "Folder"),
};

} // namespace

void AssetSetDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
    // Entries add to what a template or the overridden definition already
    // lists; the "Template" child itself names no registered kind and loads
    // nothing.
    for (pugi::xml_node child : element.children()) {
        if (child.type() != pugi::node_element)
            continue;
        AssetSetEntry entry;
        // The element's name is the kind, so a "Texture" child becomes a texture entry.
        entry.kind = child.name();
        ReadFields(child, entry, kEntryFields);
        entries.push_back(std::move(entry));
    }
}

DefinitionTable<AssetSetDefinition>& AssetSetDefinition::Table()
{
    static DefinitionTable<AssetSetDefinition> table("AssetSets", "AssetSet", "@Name", "Definitions/assetsets.xml", 1);
    return table;
}

DefinitionTableBase& AssetSetDefinitionTable()
{
    return AssetSetDefinition::Table();
}

AssetSet::~AssetSet()
{
    textures_.clear();
    assets_.clear();
}

// Ends in AssetMissing when no definition has the name, otherwise in AssetLoaded. Entries that
// could not be loaded are left out without changing that result.
void AssetSet::Load(const std::string& name, AssetHandler& handler)
{
    SetState(AssetLoading);
    const AssetSetDefinition* definition = AssetSetDefinition::Find(name);
    if (definition == nullptr) {
        SetState(AssetMissing);
        return;
    }
    SetPersistence(definition->persistence);
    for (const AssetSetEntry& entry : definition->entries)
        LoadEntry(entry, handler);
    SetState(AssetLoaded);
}

void AssetSet::LoadEntry(const AssetSetEntry& entry, AssetHandler& handler)
{
    if (!entry.folder) {
        LoadItem(entry.kind, entry.path, handler);
        return;
    }
    if (entry.kind == "Texture") {
        auto table = GetTextureHandler(handler).LoadFolder(entry.path, 1);
        for (const auto& [path, texture] : *table)
            if (texture.physical)
                textures_.insert(texture.physical);
        return;
    }
    // Other kinds have no file pattern, so their folders load nothing.
    const char* pattern = entry.kind == "SpriteSet" ? "spriteset.dat" : entry.kind == "Character" ? "*.irc" : "";
    std::vector<std::string> paths;
    FileHandler::ListFiles(FileHandler::ContentRoot, paths, entry.path, pattern, 0);
    for (const std::string& path : paths) {
        if (entry.kind == "SpriteSet") {
            // A sprite set is known by its folder, so the file name is cut off:
            // "UI/Icons/spriteset.dat" loads "UI/Icons". A path without a slash gives an empty
            // name.
            const size_t cut = path.find_last_of("/\\");
            LoadItem("SpriteSet", cut == std::string::npos ? std::string() : path.substr(0, cut), handler);
        } else {
            LoadItem(entry.kind, path, handler);
        }
    }
}

void AssetSet::LoadItem(const std::string& kind, const std::string& path, AssetHandler& handler)
{
    if (kind == "Texture") {
        Texture texture = GetTextureHandler(handler).GetTexture(path);
        // A texture without a physical one is not kept.
        if (texture.physical)
            textures_.insert(texture.physical);
        return;
    }
    const AssetTypeRecord* record = AssetHandler::FindAssetType(kind.c_str());
    // A kind without a registered type is skipped silently.
    if (record == nullptr)
        return;
    std::shared_ptr<Asset> asset =
        handler.GetAsset(AssetKey(*record->type, mapped_const_string_ref::InternString(path)));
    // Keeps only assets that are loaded at this moment; one that failed or is still loading is not
    // held by the set.
    if (asset && asset->GetState() == AssetLoaded)
        assets_.push_back(std::move(asset));
}

} // namespace qrn
