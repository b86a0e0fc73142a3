#pragma once
// Modal questions and messages any code can raise without owning a menu: the caller keeps the
// popup to hear its answer, the menu that shows the queue shows them oldest first.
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

    // The same forms as PopupQueue's, queued on the program's queue (PopupQueue::GetGlobal).
    static std::shared_ptr<BasicPopup> CreateNoButton(const std::string& title, const std::string& text, float value);
    static std::shared_ptr<BasicPopup> Create(const std::string& title, const std::string& text,
                                              const std::string& button, float value);
    static std::shared_ptr<BasicPopup> CreateTwoButtons(const std::string& title, const std::string& text,
                                                        const std::string& first, const std::string& second,
                                                        float value);
    static std::shared_ptr<BasicPopup> CreateTimed(const std::string& title, const std::string& text,
                                                   const std::string& first, const std::string& second,
                                                   float lockSeconds);

    // Raises the answer once, with the chosen index; a second close raises nothing.
    void Close() override;
    // The player picked the on-screen button `index` (0 first): ignored on a closed popup and
    // for an index at or beyond the buttons; otherwise chosen = index and the popup closes.
    // Signed on purpose: a negative index answers with it.
    bool Choose(int index);

    std::string title; // already localized
    std::string text;  // already localized
    std::vector<std::string> buttons;
    int chosen = -1;
    // While 0, the showing menu focuses the second button of a two-button popup first.
    int defaultFocus = 0;
    // What the creator passed; a timed popup's lock time in seconds.
    float value = 0.0f;
    Event<int> answer;
};

// Newest first: index 0 is the newest popup, the last one the oldest.
class PopupQueue
{
public:
    // The program's queue, held by its services owner; null while none is set.
    static PopupQueue* GetGlobal();
    // The owner's registration; null ends it.
    static void SetGlobal(PopupQueue* queue);

    std::shared_ptr<BasicPopup> CreateNoButton(const std::string& title, const std::string& text, float value);
    std::shared_ptr<BasicPopup> Create(const std::string& title, const std::string& text, const std::string& button,
                                       float value);
    // One button per name, in order: the answer is the index of the chosen name.
    std::shared_ptr<BasicPopup> CreateWithButtons(const std::string& title, const std::string& text,
                                                  std::vector<std::string> buttons, float value);
    // Stored second name first, so the answer 1 is the first name.
    std::shared_ptr<BasicPopup> CreateTwoButtons(const std::string& title, const std::string& text,
                                                 const std::string& first, const std::string& second, float value);
    // Two buttons as above; the showing menu keeps the confirming one locked for lockSeconds,
    // which the popup carries as its value.
    std::shared_ptr<BasicPopup> CreateTimed(const std::string& title, const std::string& text, const std::string& first,
                                            const std::string& second, float lockSeconds);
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

// On the program's queue (PopupQueue::GetGlobal), which must be set.
std::shared_ptr<BasicPopup> ShowPopupMessage(const std::string& text, const std::string& title, float value);
std::shared_ptr<BasicPopup> ShowPopupQuestion(const std::string& title, const std::string& text, float value);
void RemovePopup(const std::shared_ptr<AbstractPopup>& popup);

} // namespace qrn
