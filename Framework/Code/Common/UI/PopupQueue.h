#pragma once
// The queue of modal message boxes and the corner notifications, as the game's code raises them. The
// menus library implements both; the game's own null versions record what was asked.
#include <memory>
#include <string>

namespace qrn {

// A message box with one "ok" button; its owner waits until it is answered.
struct BasicPopup
{
    std::string text;
    std::string title;
    // Free for the caller (-1 for tutorial popups).
    float parameter = 0.0f;
    bool answered = false;
    // The button chosen; 0 is "ok".
    int answer = -1;
};

class PopupQueue
{
public:
    virtual ~PopupQueue();

    // Texts arrive localized and are shown as they stand.
    virtual std::shared_ptr<BasicPopup> ShowPopupMessage(const std::string& text, float parameter,
                                                         const std::string& title) = 0;
    // No popup is waiting or open.
    virtual bool IsEmpty() const = 0;
};

class NotificationSink
{
public:
    virtual ~NotificationSink();

    virtual void ShowText(const std::string& text) = 0;
    // An icon that turns at spinSpeed radians per second, drawn at the scale.
    virtual void ShowTexture(const std::string& texture, float spinSpeed, float scale) = 0;
};

} // namespace qrn
