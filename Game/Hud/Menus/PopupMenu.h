#pragma once
// Shows the queued popups one at a time, oldest first: the player's choice is written into the
// popup, which answers its caller; a closed popup leaves the queue once its delay ran out.
#include <cstdint>
#include <memory>

#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class AbstractPopup;
class PopupQueue;

class PopupMenu : public Menu
{
public:
    PopupMenu(MenuComponents* components, PopupQueue* queue);
    ~PopupMenu() override;

    // While a popup is shown every input is taken: "menu_accept" picks the focused button,
    // "menu_left"/"menu_right" move the focus between two buttons.
    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    // The shown popup's message box.
    void Draw(RenderContext& context) override;

    bool IsShowing() const { return shown != nullptr; }

    PopupQueue* queue; // not owned
    std::shared_ptr<AbstractPopup> shown;
    // The placeholder panel with the popup's title, text and buttons written on it.
    std::shared_ptr<Menu> message;
    // The button the accept picks.
    int32_t focus = 0;

private:
    void TakeOldest();
};

} // namespace qrn
