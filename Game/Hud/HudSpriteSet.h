#pragma once
// The sprite set a HUD widget's layout tree came from: widgets make their repeated pieces (action
// icons, crew portraits) from the same set.

#include <boost/smart_ptr/intrusive_ptr.hpp>

namespace qrn {

class Sprite;
class SpriteManager;
struct SpriteRef;

// Only the root of a tree records its set; null for a node of no set.
SpriteManager* FindSpriteSet(Sprite* node);

// A new tree of the named sprite from the set the owner's sprite came from. Empty when the set has
// no such sprite, which is logged once per owner (through `missingLogged`) naming the widget and
// what it then does not show.
boost::intrusive_ptr<Sprite> CreateFromOwnSet(const SpriteRef& owner, const char* name, const char* widget,
                                              const char* notShown, bool& missingLogged);

} // namespace qrn
