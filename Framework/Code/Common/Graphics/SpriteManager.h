#pragma once

#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteSet.h"
#include "Framework/Code/Common/Services/Asset.h"

#include <memory>
#include <string>
#include <string_view>

namespace qrn {

// Asset of kind "SpriteSet", named by its folder ("Menus/game_menus"): the folder's
// "spriteset.dat" and the pictures its "atlas.lst" lists.
class SpriteManager : public Asset
{
public:
    void Load(const std::string& name, AssetHandler& handler) override;

    // Reads, links and checks the set of a folder; its pictures come from the handler's
    // texture handler.
    static std::shared_ptr<SpriteSet> ReadSpriteSet(const std::string& folder, AssetHandler& handler);
    // True when the folder holds a "spriteset.dat".
    static bool IsSpriteSetFolder(const std::string& folder);

    // The first definition of that name in file order, or null.
    const SpriteDefinition* FindDefinition(std::string_view name) const;
    // A new tree of the named definition; null when no definition has that name.
    SpritePtr CreateSprite(std::string_view name) { return CreateSpriteAt(name, fpVector2(0.0f, 0.0f)); }
    SpritePtr CreateSpriteAt(std::string_view name, fpVector2 position);
    // The named definition exists, has labels and one of them is "bottom_screen".
    bool HasBottomScreenLabel(std::string_view name) const;
    const std::shared_ptr<SpriteSet>& GetSet() const { return set_; }

private:
    std::shared_ptr<SpriteSet> set_;
};

} // namespace qrn
