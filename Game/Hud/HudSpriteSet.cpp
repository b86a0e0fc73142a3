#include "Game/Hud/HudSpriteSet.h"

#include <string>

#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/UI/SpriteRef.h"

namespace qrn {

SpriteManager* FindSpriteSet(Sprite* node)
{
    for (; node != nullptr; node = node->parent) {
        if (node->managerRef != nullptr)
            return node->managerRef;
        if (node->manager)
            return node->manager.get();
    }
    return nullptr;
}

SpritePtr CreateFromOwnSet(const SpriteRef& owner, const char* name, const char* widget, const char* notShown,
                           bool& missingLogged)
{
    SpriteManager* set = owner ? FindSpriteSet(owner.sprite) : nullptr;
    SpritePtr created = set != nullptr ? set->CreateSprite(name) : SpritePtr();
    // Said once: the widget stays empty, and the battle still runs.
    if (!created && !missingLogged) {
        missingLogged = true;
        LogLine(LogCategory::Graphics, LogHandler::LevelWarning,
                std::string(widget) + ": the sprite set has no \"" + name + "\" sprite; " + notShown +
                    " are not shown");
    }
    return created;
}

} // namespace qrn
