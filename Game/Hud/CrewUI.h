#pragma once
// The row of crew portraits ("crewui"). A shell for now: it holds the portraits its owner gives it
// and places them along its bottom edge at the tactics panel's scale; it builds none itself.

#include <cstdint>
#include <functional>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Game/World/Entity.h"

namespace qrn {

class GameUIComponents;

class CrewUI : public MenuItem
{
public:
    CrewUI(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
           const SpriteRef& sprite);
    ~CrewUI() override;

    // Places the portraits at iconScale and works out scaleSlack.
    void Relayout();
    // The union of the portraits' screen rectangles; zero without portraits.
    fpRect GetIconBounds() const;
    // Adds a portrait as the row's last child.
    void AddIcon(const std::shared_ptr<MenuItem>& icon);
    // The portrait of the campaign's crew member at that place in the crew order was clicked: that
    // member's unit is asked for as the next to act. Nothing without a callback, while the battle
    // stages a step or holds the input, for a place outside the crew order, or without the unit.
    void OnIconClicked(int32_t crewIndex);

    // Asks for the unit to act next; installed by the battle.
    std::function<void(Entity::ID)> selectCallback;
    GameUIComponents* gameComponents = nullptr;
    std::vector<MenuItem*> icons; // children, not owned
    float iconScale = 1.0f;
    // The extra height the scale leaves above the portraits; the turn banner moves down by it.
    float scaleSlack = 0.0f;
    fpRect keepClearRect;
};

} // namespace qrn
