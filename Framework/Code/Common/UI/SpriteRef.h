#pragma once

#include "Framework/Code/Common/Graphics/Sprite.h"

namespace qrn {

// The sprite that shows a UI item. Only a menu's root item also counts the root of the sprite
// tree, which keeps every node of the tree alive; items of child sprites leave `root` empty.
struct SpriteRef
{
    Sprite* sprite = nullptr;
    SpritePtr root;

    SpriteRef() = default;
    // A node owned by a tree some other item keeps alive.
    explicit SpriteRef(Sprite* node) : sprite(node) {}
    // A whole tree, counted while the reference lives.
    explicit SpriteRef(SpritePtr tree) : sprite(tree.get()), root(std::move(tree)) {}

    explicit operator bool() const { return sprite != nullptr; }
};

} // namespace qrn
