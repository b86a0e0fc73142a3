#pragma once
// The sprite set a HUD widget's layout tree came from: widgets make their repeated pieces (action
// icons, crew portraits) from the same set.

namespace qrn {

class Sprite;
class SpriteManager;

// Only the root of a tree records its set; null for a node of no set.
SpriteManager* FindSpriteSet(Sprite* node);

} // namespace qrn
