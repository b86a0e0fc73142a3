#include "Game/Hud/CrewUI.h"

#include "Framework/Code/Common/Core/RectOps.h"
#include "Game/Hud/GameUIComponents.h"

namespace qrn {

CrewUI::CrewUI(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description,
               const SpriteRef& sprite_)
    : MenuItem(components_, parent_, description, sprite_, 0)
{
    gameComponents = dynamic_cast<GameUIComponents*>(components);
}

CrewUI::~CrewUI() = default;

void CrewUI::AddIcon(const std::shared_ptr<MenuItem>& icon)
{
    AddChild(icon);
    icons.push_back(icon.get());
    Relayout();
}

void CrewUI::Relayout()
{
    // A row from the left edge, bottom-aligned, each portrait at its authored size times the scale.
    float x = screenRect.x;
    for (MenuItem* icon : icons) {
        const float width = icon->designRect.width * iconScale;
        const float height = icon->designRect.height * iconScale;
        icon->SetRect(fpRect(x, screenRect.y + screenRect.height - height, width, height));
        x += width;
    }
    if (!icons.empty() && iconScale != 0.0f) {
        const float height = icons.back()->designRect.height;
        scaleSlack = height / iconScale - height;
    }
}

fpRect CrewUI::GetIconBounds() const
{
    if (icons.empty())
        return fpRect(0.0f, 0.0f, 0.0f, 0.0f);
    fpRect bounds = icons.front()->screenRect;
    for (const MenuItem* icon : icons)
        bounds = RectUnion(bounds, icon->screenRect);
    return bounds;
}

} // namespace qrn
