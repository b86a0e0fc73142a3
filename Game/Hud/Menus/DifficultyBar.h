#pragma once
// One level bar of the difficulty details ("difficultybar"): its sprite's frames are the levels and
// its child "label_description" carries the bar's text.
#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

class Label;

class DifficultyBar : public MenuItem
{
public:
    static constexpr const char* kDescription = "label_description";

    DifficultyBar(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
                  const SpriteRef& sprite);
    ~DifficultyBar() override;

    // Shows the level: the sprite stops on that frame (clamped to its last one).
    void ShowLevel(int32_t level);

    // Null when the layout has no such child.
    Label* description = nullptr;
};

} // namespace qrn
