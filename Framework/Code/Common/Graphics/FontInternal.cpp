#include "Framework/Code/Common/Graphics/FontInternal.h"

#include "Framework/Code/Common/Services/Files/FileHandler.h"

namespace qrn {

void FontInternal::Load(const std::string& name, AssetHandler&)
{
    SetState(AssetLoading);
    SharedBytes bytes;
    fileSize_ = FileHandler::ReadFile(name, bytes, FileHandler::ContentRoot, true);
    SetState(AssetLoaded);
}

} // namespace qrn
