#pragma once
// Shows the queued popups one at a time, oldest first, each as a card with its buttons, and takes
// every input while one is on screen. An answered popup leaves the queue once its minimum display
// time ran out; its card plays its outro (unless the popup vanishes at once) and the next popup
// shows on the update after the card has gone.
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class AbstractPopup;
class PopupMenuMessage;
class PopupQueue;

class PopupMenu : public Menu
{
public:
    // A null queue stands for the program's queue (PopupQueue::GetGlobal), looked up at each update.
    explicit PopupMenu(MenuComponents* components, PopupQueue* queue = nullptr);
    ~PopupMenu() override;

    // With a card on screen the input is always taken; the card gets it unless it is leaving.
    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    // A popup is on screen, its card possibly playing its outro.
    bool IsShowing() const { return message != nullptr; }
    // "popup" and the lines of the card and its buttons while a popup is on screen; nothing else.
    std::vector<std::string> Dump() const;

    PopupQueue* queue; // not owned
    // The popup shown and not yet taken down; empty while none is, or while its card leaves.
    std::shared_ptr<AbstractPopup> shown;
    std::shared_ptr<PopupMenuMessage> message;

private:
    PopupQueue* GetQueue() const;
    void UpdateMessage(const FrameParams& params);
};

} // namespace qrn
