#include "Framework/Code/Common/Graphics/SpriteManager.h"

#include "Framework/Code/Common/Services/Files/FileHandler.h"

namespace qrn {

void SpriteManager::Load(const std::string& name, AssetHandler&)
{
    SetState(AssetLoading);
    const std::string folder = name.empty() ? std::string() : name + "/";
    SharedBytes bytes;
    fileSize_ = FileHandler::ReadFile(folder + "spriteset.dat", bytes, FileHandler::ContentRoot, true);
    fileSize_ += FileHandler::ReadFile(folder + "atlas.lst", bytes, FileHandler::ContentRoot, true);
    SetState(AssetLoaded);
}

} // namespace qrn
