/*
 * Turns the oldest queued popup into a card and follows it until it is gone. An update without a
 * card looks in the queue; an update with one hands over to UpdateMessage, which runs the card,
 * takes an answered popup out of the queue and finally drops the card. The popup is let go before
 * its card, so a card without a popup is one that is leaving.
 */
#include "Game/Hud/Menus/PopupMenu.h"

#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Framework/Code/Common/UI/UiDump.h"
#include "Game/Hud/Menus/PopupMenuMessage.h"
#include "Game/Hud/Menus/PopupMenuMessageSub.h"

namespace qrn {

namespace {

// Stamped by the log, these lines tell how long a popup stayed up.
void LogPopup(const char* what, const BasicPopup& popup)
{
    LogLine(LogCategory::General, LogHandler::LevelInfo, std::string("Popup ") + what + ": " + popup.title);
}

} // namespace

PopupMenu::PopupMenu(MenuComponents* components_, PopupQueue* queue_) : Menu(components_, 0), queue(queue_) {}

PopupMenu::~PopupMenu() = default;

PopupQueue* PopupMenu::GetQueue() const
{
    return queue != nullptr ? queue : PopupQueue::GetGlobal();
}

void PopupMenu::Update(const FrameParams& params)
{
    // Looks at the front of the queue alone: while a popup of another kind is oldest, no card is
    // made, even if a basic one waits behind it.
    if (message == nullptr) {
        PopupQueue* popups = GetQueue();
        std::shared_ptr<AbstractPopup> oldest = popups != nullptr ? popups->GetOldest() : nullptr;
        // Other kinds of popup have screens of their own.
        if (auto basic = std::dynamic_pointer_cast<BasicPopup>(oldest); basic != nullptr && basic->kind == 0) {
            shown = basic;
            message = std::make_shared<PopupMenuMessage>(basic, components);
            LogPopup("shown", *basic);
        }
    } else {
        UpdateMessage(params);
    }
    Menu::Update(params);
}

void PopupMenu::UpdateMessage(const FrameParams& params)
{
    // The message's update may answer the popup, whose handler may queue the next one.
    const std::shared_ptr<PopupMenuMessage> current = message;
    // Runs before the checks below, so a popup closed during this call can be taken down in the
    // same pass.
    current->Update(params);
    if (shown != nullptr) {
        // The delay runs down whether or not the popup is answered. With a delay of 1.0 and steps
        // of 0.25, an answer in the first update takes effect in the fourth.
        if (shown->delay > 0.0f)
            shown->delay -= params.step;
        if (shown->closed && shown->delay <= 0.0f) {
            if (const auto* basic = dynamic_cast<const BasicPopup*>(shown.get()))
                LogPopup("taken down", *basic);
            if (shown->closeAtOnce)
                message.reset();
            else
                current->RequestClose();
            if (PopupQueue* popups = GetQueue())
                popups->RemovePopup(shown);
            shown.reset();
        }
    }
    // Testing for an empty popup keeps a card whose popup is still up.
    if (message != nullptr && shown == nullptr && message->closed)
        message.reset();
}

bool PopupMenu::HandleInput(UserInput& input)
{
    if (message == nullptr)
        return Menu::HandleInput(input);
    // The handler of the answer may drop this menu's card; it lives until the pass is over.
    const std::shared_ptr<PopupMenuMessage> current = message;
    // A leaving card gets no input, so it cannot answer a second time.
    if (!current->closed && !current->IsClosing())
        current->HandleInput(input);
    return true;
}

void PopupMenu::Draw(RenderContext& context)
{
    if (message != nullptr)
        message->Draw(context);
    Menu::Draw(context);
}

std::vector<std::string> PopupMenu::Dump() const
{
    if (message == nullptr)
        return {};
    std::vector<std::string> lines{"popup"};
    for (std::string& line : DumpUiTree(*message, "popup"))
        lines.push_back(std::move(line));
    for (std::string& line : DumpUiTree(*message->sub, "popup_buttons"))
        lines.push_back(std::move(line));
    return lines;
}

} // namespace qrn
