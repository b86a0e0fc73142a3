#pragma once

#include "Framework/Code/Common/Services/Asset.h"

namespace qrn {

// Asset of kind "Font": the font file of that name. This stand-in only reads
// the file; glyphs and pages come with the font renderer.
class FontInternal : public Asset
{
public:
    void Load(const std::string& name, AssetHandler& handler) override;
    size_t GetFileSize() const { return fileSize_; }

private:
    size_t fileSize_ = 0;
};

} // namespace qrn
