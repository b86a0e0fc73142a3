#pragma once
// An item that shows a fraction between 0 and 1 (health, progress) by cropping the fill picture
// of its layout sprite, or by picking a frame of that sprite.

#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

class Bar : public MenuItem
{
public:
    // Never takes the focus; keeps the direct child "bar_endcap" when the layout has one.
    Bar(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description, const SpriteRef& sprite);

    // Clamped to 0..1; the same value as stored changes nothing, so the first call with 1 on a
    // new bar leaves its sprite alone.
    void SetValue(float v);
    float GetValue() const { return value; }

    // Set by owners after construction. The fill grows from the left with the cap riding at
    // its end instead of upwards from the bottom.
    bool endcapMode = false;
    // The fraction picks a frame: full shows frame 0, empty the last one.
    bool frameMode = false;
    // Not owned: the child list holds it.
    MenuItem* endcap = nullptr;
    float value = 1.0f;

private:
    void ShowFrame();
    // The first visible child of the sprite's descendant "bar"; null when the layout has none.
    Sprite* FindFillImage() const;
    // The cap's rectangle and its picture's crop; the part of the bar the fill covers.
    float PlaceEndcap();
};

} // namespace qrn
