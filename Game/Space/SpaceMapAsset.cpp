/*
 * Finds a map's files by name, parses them into documents and hands out the shared asset through
 * the asset cache. The load order is set by the path list, which starts with the base file.
 */
#include "Game/Space/SpaceMapAsset.h"

#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/Files/XmlFileInput.h"

namespace qrn {

namespace {

constexpr const char* kSpaceMapFolder = "SpaceMaps";

} // namespace

SpaceMapAsset::~SpaceMapAsset() = default;

std::vector<std::string> SpaceMapAsset::ListFiles(const std::string& name)
{
    std::vector<std::string> files{std::string(kSpaceMapFolder) + "/" + name + ".ge"};
    // For the name M, the underscore in the pattern keeps out M.ge, which is already in the list,
    // and another map such as M2.ge.
    FileHandler::ListFiles(FileHandler::ContentRoot, files, kSpaceMapFolder, (name + "_*.ge").c_str(), 1);
    return files;
}

void SpaceMapAsset::Load(const std::string& name, AssetHandler&)
{
    SetState(AssetLoading);
    // Emptied first so that a repeated load keeps documents[i] paired with paths[i].
    documents.clear();
    paths = ListFiles(name);
    for (const std::string& path : paths)
        documents.push_back(std::make_shared<Xml::FileDocument>(path, FileHandler::ContentRoot));
    SetState(AssetLoaded);
}

std::shared_ptr<SpaceMapAsset> SpaceMapAsset::Get(AssetHandler& assets, const std::string& name)
{
    return assets.Get<SpaceMapAsset>(mapped_const_string_ref::Intern(name.c_str()));
}

} // namespace qrn
