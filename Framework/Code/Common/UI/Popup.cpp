#include "Framework/Code/Common/UI/Popup.h"

#include <algorithm>

namespace qrn {

BasicPopup::BasicPopup(std::string title_, std::string text_, std::vector<std::string> buttons_, float value_)
    : title(std::move(title_)), text(std::move(text_)), buttons(std::move(buttons_)), value(value_)
{}

void BasicPopup::Close()
{
    if (!closed)
        answer.Raise(chosen);
    AbstractPopup::Close();
}

std::shared_ptr<BasicPopup> PopupQueue::Queue(std::shared_ptr<BasicPopup> popup)
{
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

std::shared_ptr<BasicPopup> PopupQueue::CreateTwoButtons(const std::string& title, const std::string& text,
                                                         const std::string& first, const std::string& second,
                                                         float value)
{
    return Queue(std::make_shared<BasicPopup>(title, text, std::vector<std::string>{second, first}, value));
}

std::shared_ptr<BasicPopup> PopupQueue::ShowPopupMessage(const std::string& text, const std::string& title, float value)
{
    return Create(title, text, "ok", value);
}

std::shared_ptr<BasicPopup> PopupQueue::ShowPopupQuestion(const std::string& title, const std::string& text,
                                                          float value)
{
    return CreateTwoButtons(title, text, "yes", "no", value);
}

void PopupQueue::RemovePopup(const std::shared_ptr<AbstractPopup>& popup)
{
    const auto it = std::find(popups_.begin(), popups_.end(), popup);
    if (it != popups_.end())
        popups_.erase(it);
}

std::shared_ptr<AbstractPopup> PopupQueue::GetOldest() const
{
    return popups_.empty() ? nullptr : popups_.back();
}

} // namespace qrn
