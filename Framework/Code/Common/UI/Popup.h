#pragma once
// Modal questions and messages any code can raise without owning a menu: the caller keeps the
// popup to hear its answer, the queue's owner (a UI root) shows them oldest first.
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"

namespace qrn {

class AbstractPopup
{
public:
    virtual ~AbstractPopup() = default;
    virtual void Close() { closed = true; }

    int kind = 0;             // only kind 0 is shown
    bool closeAtOnce = false; // dropped without the closing animation
    float delay = 0.0f;       // a closed popup leaves the queue once this ran out
    bool closed = false;
};

class BasicPopup : public AbstractPopup
{
public:
    BasicPopup(std::string title, std::string text, std::vector<std::string> buttons, float value);

    // Raises the answer once, with the chosen index; a second close raises nothing.
    void Close() override;

    std::string title; // already localized
    std::string text;  // already localized
    std::vector<std::string> buttons;
    int chosen = -1;
    int defaultFocus = 0;
    float value = 0.0f;
    Event<int> answer;
};

// Newest first: index 0 is the newest popup, the last one the oldest.
class PopupQueue
{
public:
    std::shared_ptr<BasicPopup> CreateNoButton(const std::string& title, const std::string& text, float value);
    std::shared_ptr<BasicPopup> Create(const std::string& title, const std::string& text, const std::string& button,
                                       float value);
    // Stored second name first, so a question's answer 1 is its first name.
    std::shared_ptr<BasicPopup> CreateTwoButtons(const std::string& title, const std::string& text,
                                                 const std::string& first, const std::string& second, float value);
    std::shared_ptr<BasicPopup> ShowPopupMessage(const std::string& text, const std::string& title, float value);
    // Buttons "no" (answer 0) and "yes" (answer 1).
    std::shared_ptr<BasicPopup> ShowPopupQuestion(const std::string& title, const std::string& text, float value);

    // The first entry holding that popup; nothing when it is not queued.
    void RemovePopup(const std::shared_ptr<AbstractPopup>& popup);
    bool IsEmpty() const { return popups_.empty(); }
    const std::vector<std::shared_ptr<AbstractPopup>>& GetPopups() const { return popups_; }
    // The one to show next, or null.
    std::shared_ptr<AbstractPopup> GetOldest() const;

private:
    std::shared_ptr<BasicPopup> Queue(std::shared_ptr<BasicPopup> popup);

    std::vector<std::shared_ptr<AbstractPopup>> popups_;
};

} // namespace qrn
