/*
 * Maps a device kind to the folder of its button pictures and answers whether such a folder
 * exists, through the installed cache or, when none is installed, straight from the sprite
 * manager.
 */
#include "Framework/Code/Common/UI/GlyphSets.h"

#include "Framework/Code/Common/Graphics/SpriteManager.h"

namespace qrn {

namespace {
// Not an owner: the services owner's cache while it lives.
GlyphSetCache* g_glyphSets = nullptr;
} // namespace

// The results are string literals, so a caller may keep the pointer without copying the text.
const char* GetGlyphSetName(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::MouseAndKeyboard:
        return "UI/Buttons/buttons_mouse";
    case DeviceKind::GamepadNds:
        return "UI/Buttons/buttons_ctr";
    case DeviceKind::GamepadWii:
        return "UI/Buttons/buttons_wiiu";
    case DeviceKind::GamepadNxJoycon:
        return "UI/Buttons/buttons_nx";
    case DeviceKind::GamepadPlaystation:
        return "UI/Buttons/buttons_ps4";
    case DeviceKind::GamepadPlaystationVita:
        return "UI/Buttons/buttons_psv";
    case DeviceKind::Touchscreen:
        return "UI/Buttons/buttons_ios";
    default:
        return "UI/Buttons/buttons_xbox";
    }
}

bool GlyphSetCache::Exists(const std::string& setName)
{
    const auto found = known_.find(setName);
    if (found != known_.end())
        return found->second;
    // A negative answer is remembered too, so a folder that appears later stays unknown to this
    // cache until Clear.
    const bool exists = SpriteManager::IsSpriteSetFolder(setName);
    known_.emplace(setName, exists);
    return exists;
}

void SetGlyphSetCache(GlyphSetCache* cache)
{
    g_glyphSets = cache;
}

GlyphSetCache* GetGlyphSetCache()
{
    return g_glyphSets;
}

bool glyphSetExists(const std::string& setName)
{
    if (g_glyphSets != nullptr)
        return g_glyphSets->Exists(setName);
    return SpriteManager::IsSpriteSetFolder(setName);
}

} // namespace qrn
