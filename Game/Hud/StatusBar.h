#pragma once
// The strip at the top of menus ("statusbar"): the player's money in "label_money" and an info
// label "label_info" that pulses towards red.

#include <cstdint>
#include <string>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

class GameUIComponents;
class Label;
class World;

class StatusBar : public MenuItem
{
public:
    // Needs GameUIComponents; with other components there is no World and nothing is shown.
    StatusBar(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
              const SpriteRef& sprite);
    ~StatusBar() override;

    void Update(const FrameParams& params) override;
    // Shows the World's money when it changed.
    void UpdateMoney();
    // An already localized text for the info label, kept as given; a changed text plays "active"
    // from its start, an empty one "idle".
    void SetStatus(const std::string& status);

    World* world = nullptr;
    GameUIComponents* gameComponents = nullptr;
    Label* labelMoney = nullptr; // children, not owned
    Label* labelInfo = nullptr;
    int32_t shownMoney = -1;
    std::string text;
    Color4 infoBaseColor{0.0f, 0.0f, 0.0f, 0.0f};
    bool pulseInfo = true;
    double pulseStart = 0.0;
};

} // namespace qrn
