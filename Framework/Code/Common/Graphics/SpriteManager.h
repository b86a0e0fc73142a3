#pragma once

#include "Framework/Code/Common/Services/Asset.h"

namespace qrn {

// Asset of kind "SpriteSet", named by its folder ("Menus/game_menus"). This
// stand-in reads "spriteset.dat" and "atlas.lst" of the folder and keeps no
// sprites yet.
class SpriteManager : public Asset
{
public:
    void Load(const std::string& name, AssetHandler& handler) override;
    size_t GetFileSize() const { return fileSize_; }

private:
    size_t fileSize_ = 0;
};

} // namespace qrn
