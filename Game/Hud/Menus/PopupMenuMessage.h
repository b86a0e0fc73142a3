#pragma once
// One shown popup: its card and its row of buttons. The chosen button answers the popup;
// accept or cancel that no button takes answers 0.
#include <cstdint>
#include <memory>

#include "Game/Hud/Menus/MenuMessage.h"

namespace qrn {

class BasicPopup;
class PopupMenuMessageSub;

class PopupMenuMessage : public MenuMessage
{
public:
    PopupMenuMessage(std::shared_ptr<BasicPopup> popup, MenuComponents* components);
    ~PopupMenuMessage() override;

    // The button row first; accept or cancel it leaves answer 0 with the cancel cue.
    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    // The card, then the buttons over it.
    void Draw(RenderContext& context) override;

    // Answers the popup with that button; ignored for an index beyond its buttons and once the
    // popup has been answered.
    void ChooseButton(int32_t index);

    std::shared_ptr<BasicPopup> popup;
    std::shared_ptr<PopupMenuMessageSub> sub;
};

} // namespace qrn
