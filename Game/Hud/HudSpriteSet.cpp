/*
 * Climbs from a node through its parents until one holds a set, preferring managerRef to manager
 * on each node.
 */
#include "Game/Hud/HudSpriteSet.h"

#include "Framework/Code/Common/Graphics/Sprite.h"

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

} // namespace qrn
