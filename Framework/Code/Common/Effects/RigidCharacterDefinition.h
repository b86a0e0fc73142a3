#pragma once

#include "Framework/Code/Common/Services/Asset.h"

namespace qrn {

// Asset of kind "Character": one rigid-character file (".irc"). This stand-in
// reads the file and keeps no parts yet.
class RigidCharacterDefinition : public Asset
{
public:
    void Load(const std::string& name, AssetHandler& handler) override;
    size_t GetFileSize() const { return fileSize_; }

private:
    size_t fileSize_ = 0;
};

} // namespace qrn
