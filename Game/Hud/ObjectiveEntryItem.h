#pragma once
// One line of the HUD's objectives list, made from the sprite "objective_entry": the objective's
// text in "label_description" and its icon drawn over "panel_icon" by the list.
#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

class Label;

class ObjectiveEntryItem : public MenuItem
{
public:
    static constexpr const char* kSpriteName = "objective_entry";

    ObjectiveEntryItem(MenuComponents* components, const SpriteRef& sprite);
    ~ObjectiveEntryItem() override;

    Label* description = nullptr;  // "label_description", a child
    MenuItem* iconPanel = nullptr; // "panel_icon", a child
};

} // namespace qrn
