/*
 * Draws through MenuItem::Draw without testing the view index, so the caller picks the view.
 */
#include "Game/Hud/Menus/ContactMenuTop.h"

namespace qrn {

ContactMenuTop::ContactMenuTop(MenuComponents* components_) : Menu(components_, kLayoutSet, kLayout) {}

ContactMenuTop::~ContactMenuTop() = default;

void ContactMenuTop::Draw(RenderContext& context)
{
    MenuItem::Draw(context);
}

} // namespace qrn
