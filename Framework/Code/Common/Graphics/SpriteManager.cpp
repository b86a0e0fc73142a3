/*
 * Loads a sprite set from its folder and builds sprite trees from the definitions in it. Loading
 * parses "spriteset.dat", attaches the atlases listed in "atlas.lst" and links the records before
 * the set is stored in set_. Lookups by name go through FindDefinition, so they give null or false
 * until a set has been stored.
 */
#include "Framework/Code/Common/Graphics/SpriteManager.h"

#include "Framework/Code/Common/Core/Path.h"
#include "Framework/Code/Common/Graphics/SpriteSetFormat.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"

namespace qrn {

void SpriteManager::Load(const std::string& name, AssetHandler& handler)
{
    // If ReadSpriteSet throws, set_ keeps its former value and the state does not reach
    // AssetLoaded.
    SetState(AssetLoading);
    set_ = ReadSpriteSet(name, handler);
    SetState(AssetLoaded);
}

std::shared_ptr<SpriteSet> SpriteManager::ReadSpriteSet(const std::string& folder, AssetHandler& handler)
{
    auto set = std::make_shared<SpriteSet>();
    {
        // The bytes are needed just for parsing; this scope lets go of them before the atlases
        // load.
        SharedBytes bytes;
        const size_t size =
            FileHandler::ReadFile(JoinPath(PathRange(folder), "spriteset.dat"), bytes, FileHandler::ContentRoot, true);
        ReadSpriteSetData(bytes.get(), size, *set);
    }
    set->atlases = GetTextureHandler(handler).LoadAtlasList(JoinPath(PathRange(folder), "atlas.lst"));
    LinkSpriteSet(*set, folder);
    return set;
}

std::shared_ptr<SpriteManager> AssetHandler::FindLoadedSpriteManager(mapped_const_string_ref name)
{
    // The key holds the type as well as the name, which the static cast relies on; a null result
    // stays null.
    return std::static_pointer_cast<SpriteManager>(FindLoaded(AssetKey(typeid(SpriteManager), name)));
}

bool SpriteManager::IsSpriteSetFolder(const std::string& folder)
{
    return FileHandler::FileExists(FileHandler::ContentRoot, JoinPath(PathRange(folder), "spriteset.dat"));
}

const SpriteDefinition* SpriteManager::FindDefinition(std::string_view name) const
{
    return set_ ? set_->FindDefinition(name) : nullptr;
}

SpritePtr SpriteManager::CreateSpriteAt(std::string_view name, fpVector2 position)
{
    const SpriteDefinition* definition = FindDefinition(name);
    if (definition == nullptr)
        return nullptr;
    SpritePtr sprite(new Sprite());
    if (!sprite)
        return nullptr;
    // Every tree keeps its set alive; a manager outside a shared pointer throws here.
    sprite->InitFromSet(*definition, std::static_pointer_cast<SpriteManager>(shared_from_this()));
    sprite->SetPosition(position.x, position.y);
    return sprite;
}

bool SpriteManager::HasBottomScreenLabel(std::string_view name) const
{
    const SpriteDefinition* definition = FindDefinition(name);
    return definition != nullptr && !definition->labelRanges.empty() &&
           definition->labelRanges.count("bottom_screen") != 0;
}

} // namespace qrn
