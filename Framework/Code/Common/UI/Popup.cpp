/*
 * Creates popups, queues them and delivers the player's answer. Every creation form ends in
 * PopupQueue::Queue, which puts the popup at the front and returns it, so queue and caller share
 * ownership. Choose records the button and calls Close, which raises the answer; neither takes the
 * popup out of the queue, which is left to RemovePopup. The static and free functions forward to
 * the registered queue, so SetGlobal must come first.
 */
#include "Framework/Code/Common/UI/Popup.h"

#include <algorithm>

#include "Framework/Code/Common/Core/Assert.h"

namespace qrn {

namespace {
// Not an owner: the services owner registers the queue it holds.
PopupQueue* g_global = nullptr;

// Creating or removing a popup through the program's queue is an error while none is registered,
// not a silent no-op.
PopupQueue& Global()
{
    QRN_ASSERT(g_global != nullptr, "a popup raised without the program's popup queue");
    return *g_global;
}
} // namespace

BasicPopup::BasicPopup(std::string title_, std::string text_, std::vector<std::string> buttons_, float value_)
    : title(std::move(title_)), text(std::move(text_)), buttons(std::move(buttons_)), value(value_)
{}

std::shared_ptr<BasicPopup> BasicPopup::CreateNoButton(const std::string& title, const std::string& text, float value)
{
    return Global().CreateNoButton(title, text, value);
}

std::shared_ptr<BasicPopup> BasicPopup::Create(const std::string& title, const std::string& text,
                                               const std::string& button, float value)
{
    return Global().Create(title, text, button, value);
}

std::shared_ptr<BasicPopup> BasicPopup::CreateTwoButtons(const std::string& title, const std::string& text,
                                                         const std::string& first, const std::string& second,
                                                         float value)
{
    return Global().CreateTwoButtons(title, text, first, second, value);
}

std::shared_ptr<BasicPopup> BasicPopup::CreateTimed(const std::string& title, const std::string& text,
                                                    const std::string& first, const std::string& second,
                                                    float lockSeconds)
{
    return Global().CreateTimed(title, text, first, second, lockSeconds);
}

void BasicPopup::Close()
{
    // Tested before the base class sets the flag; calling the base first would suppress the
    // answer. A popup closed without a choice answers with chosen's initial -1.
    if (!closed)
        answer.Raise(chosen);
    AbstractPopup::Close();
}

bool BasicPopup::Choose(int index)
{
    // The size is cast to int to keep the comparison signed; as unsigned, a negative index would
    // become huge and be refused. A popup without buttons refuses 0 and up.
    if (closed || index >= static_cast<int>(buttons.size()))
        return false;
    // Set before Close, which raises the answer with this value.
    chosen = index;
    Close();
    return true;
}

PopupQueue* PopupQueue::GetGlobal()
{
    return g_global;
}

void PopupQueue::SetGlobal(PopupQueue* queue)
{
    g_global = queue;
}

std::shared_ptr<BasicPopup> PopupQueue::Queue(std::shared_ptr<BasicPopup> popup)
{
    // Inserting at the front keeps the newest-first order that GetOldest relies on when it takes
    // the back.
    popups_.insert(popups_.begin(), popup);
    return popup;
}

std::shared_ptr<BasicPopup> PopupQueue::CreateNoButton(const std::string& title, const std::string& text, float value)
{
    return Queue(std::make_shared<BasicPopup>(title, text, std::vector<std::string>{}, value));
}

std::shared_ptr<BasicPopup> PopupQueue::Create(const std::string& title, const std::string& text,
                                               const std::string& button, float value)
{
    return Queue(std::make_shared<BasicPopup>(title, text, std::vector<std::string>{button}, value));
}

std::shared_ptr<BasicPopup> PopupQueue::CreateWithButtons(const std::string& title, const std::string& text,
                                                          std::vector<std::string> buttons, float value)
{
    return Queue(std::make_shared<BasicPopup>(title, text, std::move(buttons), value));
}

std::shared_ptr<BasicPopup> PopupQueue::CreateTwoButtons(const std::string& title, const std::string& text,
                                                         const std::string& first, const std::string& second,
                                                         float value)
{
    return Queue(std::make_shared<BasicPopup>(title, text, std::vector<std::string>{second, first}, value));
}

std::shared_ptr<BasicPopup> PopupQueue::CreateTimed(const std::string& title, const std::string& text,
                                                    const std::string& first, const std::string& second,
                                                    float lockSeconds)
{
    // Nothing but the value sets a timed popup apart: the result is an ordinary two-button popup
    // carrying the lock time.
    return CreateTwoButtons(title, text, first, second, lockSeconds);
}

std::shared_ptr<BasicPopup> PopupQueue::ShowPopupMessage(const std::string& text, const std::string& title, float value)
{
    // The text comes first in this signature but the title first in Create, so the two strings
    // swap places here.
    return Create(title, text, "ok", value);
}

std::shared_ptr<BasicPopup> PopupQueue::ShowPopupQuestion(const std::string& title, const std::string& text,
                                                          float value)
{
    // "yes" is passed as the first name and therefore stored at index 1, after "no".
    return CreateTwoButtons(title, text, "yes", "no", value);
}

void PopupQueue::RemovePopup(const std::shared_ptr<AbstractPopup>& popup)
{
    // Compares pointers, not contents, so two popups with equal texts stay distinct. Removing
    // neither closes the popup nor raises its answer.
    const auto it = std::find(popups_.begin(), popups_.end(), popup);
    if (it != popups_.end())
        popups_.erase(it);
}

std::shared_ptr<AbstractPopup> PopupQueue::GetOldest() const
{
    // A look without removal: the same popup is returned until RemovePopup takes it out.
    return popups_.empty() ? nullptr : popups_.back();
}

std::shared_ptr<BasicPopup> ShowPopupMessage(const std::string& text, const std::string& title, float value)
{
    return Global().ShowPopupMessage(text, title, value);
}

std::shared_ptr<BasicPopup> ShowPopupQuestion(const std::string& title, const std::string& text, float value)
{
    return Global().ShowPopupQuestion(title, text, value);
}

void RemovePopup(const std::shared_ptr<AbstractPopup>& popup)
{
    Global().RemovePopup(popup);
}

} // namespace qrn
