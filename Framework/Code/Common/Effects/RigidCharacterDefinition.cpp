#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"

#include "Framework/Code/Common/Services/Files/FileHandler.h"

namespace qrn {

void RigidCharacterDefinition::Load(const std::string& name, AssetHandler&)
{
    SetState(AssetLoading);
    SharedBytes bytes;
    fileSize_ = FileHandler::ReadFile(name, bytes, FileHandler::ContentRoot, true);
    SetState(AssetLoaded);
}

} // namespace qrn
