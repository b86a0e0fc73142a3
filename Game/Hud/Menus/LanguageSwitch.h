#pragma once
// The options menu's change of language. Choosing a language row shows a please-wait popup for a
// moment, then loads the language's string tables on the main thread's work queue; when the fonts
// change with the language, the loading indicator covers the screen from the start of the load until
// the new fonts are in. The outcome is stored in "Language.Custom" and the rows are refreshed.
//
// The switch's state is the run's (LanguageSwitchState) and outlives the menu, so the menu that
// started a switch cancels it when it closes before the load began, and a load under way ends the
// switch through a completion that does not need the menu any more.
#include <memory>
#include <string>

#include "Game/Hud/Menus/LanguageSwitchState.h"
#include "Game/Hud/Menus/LoadingIndicator.h"

namespace qrn {

class BasicPopup;
class IWorkQueue;
class PopupQueue;
struct RenderContext;

// The language the localization handler has loaded is this one.
bool IsCurrentLanguage(const std::string& name);

struct LanguageSwitchServices
{
    std::shared_ptr<LanguageSwitchState> state;
    // Where the please-wait popup is queued; none without it.
    PopupQueue* popups = nullptr;
    // Where the load's completion runs: the main thread's queue when null.
    IWorkQueue* completionQueue = nullptr;
    // Makes the loading indicator the first time the fonts change; without it the load starts at
    // once.
    LoadingIndicatorFactory makeIndicator;
};

class LanguageSwitch
{
public:
    static constexpr float kCountdownSeconds = 1.5f;
    static constexpr float kPopupMinimumSeconds = 0.58f;
    static constexpr const char* kPopupTitle = "menu_options_pleasewait";
    static constexpr const char* kPopupText = "menu_options_changing_language";
    static constexpr const char* kLanguageSetting = "Language.Custom";

    explicit LanguageSwitch(LanguageSwitchServices services);
    // Cancels a switch it started whose load has not begun.
    ~LanguageSwitch();
    LanguageSwitch(const LanguageSwitch&) = delete;
    LanguageSwitch& operator=(const LanguageSwitch&) = delete;

    // A language row's setter: starts a switch to the language unless on is false, the name is
    // empty or a switch is already running.
    void OnLanguageToggle(bool on, const std::string& name);
    void Toggle(const std::string& name) { OnLanguageToggle(true, name); }

    // Every frame, first in the menu's update. While the loading indicator shows it starts the
    // pending load and runs the indicator, and returns true: the menu updates nothing else.
    // Otherwise it counts the popup's time down and starts the load when it has run out.
    bool Update(float step);
    // While true the menu takes every input and does nothing with it, and draws only Draw's.
    bool IsLoaderShowing() const;
    void Draw(RenderContext& context);
    // True once after a switch ended (loaded or not); the menu then refreshes the rows of its
    // current category. A menu without a current category leaves the flag for later.
    bool TakeRefreshRows();
    // Ends a switch this menu started whose load has not begun: the popup leaves, nothing loads.
    void Cancel();

    // The load's completion: stores the loaded language, closes the indicator and ends the switch.
    void OnLanguageLoaded(bool success);

    const std::shared_ptr<BasicPopup>& GetPopup() const { return popup_; }
    LoadingIndicator* GetIndicator() const { return indicator_.get(); }
    const LanguageSwitchState& GetState() const { return *services_.state; }

private:
    void UpdateCountdown(float step);
    void StartLoad();
    void ReleasePopup();

    LanguageSwitchServices services_;
    std::shared_ptr<BasicPopup> popup_;
    std::unique_ptr<LoadingIndicator> indicator_;
    // The completion reaches this object only while the token lives.
    std::shared_ptr<LanguageSwitch*> self_;
    // The running switch is this one's; its load has been asked for.
    bool started_ = false;
    bool loading_ = false;
};

} // namespace qrn
