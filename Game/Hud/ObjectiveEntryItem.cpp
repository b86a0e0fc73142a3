/*
 * Builds one line of the objectives list from its sprite and looks up the two children that the
 * list fills and draws over.
 */
#include "Game/Hud/ObjectiveEntryItem.h"

#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"

namespace qrn {

namespace {

MenuItemDescription EntryDescription()
{
    MenuItemDescription description;
    description.Parse(ObjectiveEntryItem::kSpriteName);
    return description;
}

} // namespace

ObjectiveEntryItem::ObjectiveEntryItem(MenuComponents* components_, const SpriteRef& sprite_)
    : MenuItem(components_, nullptr, EntryDescription(), sprite_, kMenuItemNeverFocus)
{
    // Null when the child found is not a Label, so the list checks before use.
    description = dynamic_cast<Label*>(FindChild("label_description"));
    iconPanel = FindChild("panel_icon");
}

ObjectiveEntryItem::~ObjectiveEntryItem() = default;

} // namespace qrn
