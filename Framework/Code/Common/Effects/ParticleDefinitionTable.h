#pragma once

#include "Framework/Code/Common/Services/Asset.h"

namespace qrn {

// Asset of kind "ParticleSet": one particle-effect file (".pe"). This
// stand-in reads the file and keeps no effects yet.
class ParticleDefinitionTable : public Asset
{
public:
    void Load(const std::string& name, AssetHandler& handler) override;
    size_t GetFileSize() const { return fileSize_; }

private:
    size_t fileSize_ = 0;
};

} // namespace qrn
