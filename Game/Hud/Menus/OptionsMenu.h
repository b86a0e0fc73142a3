#pragma once
// The settings screen: a column of category buttons (game, video, sound, language, input) and
// beside it the selected category's rows in a scrolling list, with a description line for what
// the player points at or has focused. Rows store every change at once; the settings file and
// the controls are saved when the menu is destroyed. A reset puts the options back to their
// declared defaults.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class BasicPopup;
class CompoundButton;
class IndicatorBar;
class Label;
class OptionsMenu;
class OptionsMenuItem;
class ScrollArea;

using OptionsRowList = std::vector<std::shared_ptr<OptionsMenuItem>>;

// What the menu's owner plugs in. Every hook may be unset.
struct OptionsMenuHooks
{
    // The version text of the game category (in "label_version", else its last row).
    std::string versionText;
    // A language row was switched on: starts the switch to that language.
    std::function<void(const std::string&)> languageToggle;
    // Whether the named language is the current one; unset, the localization handler is asked.
    std::function<bool(const std::string&)> isCurrentLanguage;
    // Adds the input category's rows; unset, the category is empty.
    std::function<void(OptionsMenu&, OptionsRowList&)> addInputRows;
    // The reset reloads the controls from their shipped files.
    std::function<void()> resetControls;
    // Saves the controls when a binding changed; true when saved.
    std::function<bool()> saveControls;
    // The modal steps of the key capture and the language switch. Input first: true when the
    // input was taken, and the menu does nothing else with it. Every update, before the
    // menu's own: true skips the menu's own update. Drawing: true when it
    // drew instead of the menu.
    std::function<bool(OptionsMenu&, UserInput&)> handleInput;
    std::function<bool(OptionsMenu&, const FrameParams&)> update;
    std::function<bool(OptionsMenu&, RenderContext&)> draw;
    // The menu is being destroyed (a pending switch or capture ends here).
    std::function<void(OptionsMenu&)> closing;
    // Lines for the UI dump of what the modal steps show over the menu.
    std::function<std::vector<std::string>()> dump;
};

struct OptionsCategory
{
    OptionsRowList rows;
    std::shared_ptr<ScrollArea> list;
    std::shared_ptr<CompoundButton> button;
    std::shared_ptr<OptionsMenuItem> rememberedRow; // the row focused last while open
    std::string descriptionKey;
};

class OptionsMenu : public Menu
{
public:
    static constexpr const char* kLayoutSet = "Menus/game_menus";
    static constexpr const char* kLayout = "menu_options";
    static constexpr const char* kCategoryButton = "button_category";
    static constexpr const char* kCategoriesPanel = "panel_categories";
    static constexpr const char* kOptionsPanel = "panel_options";
    static constexpr const char* kDescriptionLabel = "label_description";
    static constexpr const char* kVersionLabel = "label_version";
    static constexpr const char* kIndicatorBar = "indicatorbar_bot";
    static constexpr const char* kVersionFont = "body_xsmall";
    static constexpr const char* kSavedNotification = "notification_settings_saved";
    // The indicator bar's entries: back, reset, and two the key binding fills.
    static constexpr size_t kBackEntry = 0;
    static constexpr size_t kResetEntry = 1;
    static constexpr size_t kBarEntries = 4;

    OptionsMenu(MenuComponents* components, OptionsMenuHooks hooks = {});
    // Saves what changed and shows "Settings saved" when anything was saved.
    ~OptionsMenu() override;

    void AddCategory(const std::string& nameKey, const std::string& descriptionKey, const OptionsRowList& rows,
                     bool noPointerScroll);
    // Shows (and with open enters) a category; false when index and open are as they were.
    bool SelectCategory(int32_t index, bool open, bool focusRow);
    void ShowDescription(const std::string& textKey);
    void OnResetPressed();
    void OnResetAnswer(int answer);
    void ResetOptions();
    // A language row's setter: switches when on.
    void OnLanguageToggle(bool on, const std::string& language);
    // Calls Refresh on every row of the current category.
    void RefreshRows();
    // The modal steps' dump lines (the key capture's message); none without them.
    std::vector<std::string> DumpModal() const { return hooks.dump ? hooks.dump() : std::vector<std::string>(); }

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    OptionsMenuHooks hooks;
    int32_t currentCategory = -1;
    bool open = false;
    bool bindingsChanged = false;
    bool resetting = false;
    int32_t hoveredCategory = -1;
    int32_t hoveredRow = -1;
    IndicatorBar* indicatorBar = nullptr; // the child list owns these
    MenuItem* categoriesPanel = nullptr;
    MenuItem* optionsPanel = nullptr;
    Label* descriptionLabel = nullptr;
    Label* versionLabel = nullptr;
    std::vector<OptionsCategory> categories;
    DeviceKind lastDevice = DeviceKind::MouseAndKeyboard;
    std::shared_ptr<BasicPopup> resetQuestion;

private:
    void BuildGameRows(OptionsRowList& rows);
    void BuildLanguageRows(OptionsRowList& rows);
    MenuItem& CategoryContainer() { return categoriesPanel != nullptr ? *categoriesPanel : *this; }
    MenuItem& ListContainer() { return optionsPanel != nullptr ? *optionsPanel : *this; }
    void UpdateHover(const UserInput& input);
    void UpdateDescription();
};

} // namespace qrn
