#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"

#include "Framework/Code/Common/Services/Files/FileHandler.h"

namespace qrn {

void ParticleDefinitionTable::Load(const std::string& name, AssetHandler&)
{
    SetState(AssetLoading);
    SharedBytes bytes;
    fileSize_ = FileHandler::ReadFile(name, bytes, FileHandler::ContentRoot, true);
    SetState(AssetLoaded);
}

} // namespace qrn
