/*
 * Builds the options menu as a column of category buttons, each with its own scrolling list of
 * rows, and steers input, focus, descriptions, reset and saving. The constructor creates every
 * category up front, while SelectCategory attaches just the current one's list to the panel,
 * closed as a preview or open for editing. HandleInput turns input into SelectCategory calls and
 * hover indexes, from which Update picks the description. Rows write their settings as soon as
 * they change; the destructor saves them, along with changed bindings. Hooks run first in
 * HandleInput, Update and Draw, and can replace each of them by returning true.
 */
#include "Game/Hud/Menus/OptionsMenu.h"

#include <array>
#include <utility>

#include "Framework/Code/Common/Audio/SoundPlayer.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LanguageDefinition.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/SystemEvents.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/IndicatorBarEntry.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Framework/Code/Common/UI/Notification.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Framework/Code/Common/UI/ScrollArea.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/Menus/MenuColumn.h"
#include "Game/Hud/Menus/OptionValues.h"
#include "Game/Hud/Menus/OptionsRows.h"

namespace qrn {

namespace {

constexpr float kNoCountdown = -1.0f;
constexpr int kAnswerYes = 1;
// Pressing one of these ends the pointer's hover, so the description follows the focus again.
constexpr std::array<const char*, 7> kMenuActions = {"menu_accept", "menu_cancel", "menu_left", "menu_right",
                                                     "menu_up",     "menu_down",   "menu_pause"};
// Put back to their declared defaults by the reset, in this order. The window mode, the safe
// area and the chosen language stay.
constexpr std::array<const char*, 12> kResetSettings = {
    "Game.Subtitles",    "Screen.VSync",    "Screen.DynamicBackdrop", "Game.AimSensitivity",
    "Game.ConfirmGuard", "Game.ShowDamage", "Game.SkipMovement",      "Game.Minimap",
    "Game.DirectAim",    "Game.Rumble",     "Game.SkipIntroCutscene", "Visualizer.EnableAO"};

// The description key is derived from the header key: "menu_options_vsync" gives
// "menu_options_vsync_desc".
std::shared_ptr<OptionsMenuItem> ToggleRow(MenuComponents* components, const char* headerKey,
                                           std::function<bool()> getter, std::function<void(bool)> setter)
{
    return std::make_shared<OptionsToggle>(components, headerKey, OptionDescriptionKey(headerKey),
                                           OptionsToggle::kLayout, std::move(getter), std::move(setter));
}

std::shared_ptr<OptionsMenuItem> SliderRow(MenuComponents* components, const char* headerKey,
                                           std::function<float()> getter, std::function<void(float)> setter)
{
    return std::make_shared<OptionsSlider>(components, headerKey, OptionDescriptionKey(headerKey), std::move(getter),
                                           std::move(setter));
}

bool Inside(const fpRect& rect, float x, float y)
{
    // The right and bottom edges are excluded: a rect at x 0 with width 100 holds 0 but not 100,
    // so a point on the border of two touching rows belongs to one of them.
    return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

bool LanguageIsCurrent(const std::string& language)
{
    // Without a localization handler no language counts as current, so no language row shows as
    // on.
    const LocalizationHandler* localization = LocalizationHandler::GetInstance();
    return localization != nullptr && localization->GetLanguage() == language;
}

std::string Localized(const char* key)
{
    // A missing handler or key gives an empty string, which callers pass on as the text.
    const LocalizationHandler* localization = LocalizationHandler::GetInstance();
    if (localization == nullptr || !localization->HasString(key))
        return std::string();
    return localization->GetString(key);
}

} // namespace

OptionsMenu::OptionsMenu(MenuComponents* components_, OptionsMenuHooks hooks_)
    : Menu(components_, kLayoutSet, kLayout), hooks(std::move(hooks_))
{
    // Any of these children may be absent from the layout; the label and bar pointers are also
    // null when the child has another type, and their users check for that.
    categoriesPanel = FindChild(kCategoriesPanel);
    optionsPanel = FindChild(kOptionsPanel);
    descriptionLabel = dynamic_cast<Label*>(FindChild(kDescriptionLabel));
    versionLabel = dynamic_cast<Label*>(FindChild(kVersionLabel));
    indicatorBar = dynamic_cast<IndicatorBar*>(FindChild(kIndicatorBar));
    if (indicatorBar != nullptr) {
        IndicatorBarEntry back = IndicatorBarEntry::MakeCancel([this] { RequestClose(); });
        back.text.clear();
        IndicatorBarEntry reset("menu_sell", "menu_options_reset", [this] { OnResetPressed(); });
        // The key binding's set and clear prompts.
        IndicatorBarEntry spare;
        spare.hidden = true;
        // The order matters: key-binding rows address the reset prompt as entry 1 and their own
        // two prompts as entries 2 and 3.
        indicatorBar->entries = {std::move(back), std::move(reset), spare, spare};
        indicatorBar->dirty = true;
    }

    // The switches decide which categories exist, so an index has no fixed meaning beyond 0, the
    // game category: sound is 2 with VideoOptions set and 1 without.
    const MenuDefinition& switches = MenuDefinition::FindDefault();
    // One list serves all the categories in turn. AddCategory copies it, so it has to be cleared
    // before the next category or the earlier rows would be added again.
    OptionsRowList rows;
    BuildGameRows(rows);
    AddCategory("menu_options_category_game", "menu_options_category_game_desc", rows, false);

    if (switches.VideoOptions) {
        rows.clear();
        // With VideoOptions set but not this switch, the video category still appears, with no
        // rows.
        if (switches.AdvancedVideoOptions) {
            rows.push_back(ToggleRow(components, "menu_options_fullscreen", GetFullscreenOption, SetFullscreenOption));
            rows.push_back(ToggleRow(components, "menu_options_vsync", GetVSyncOption, SetVSyncOption));
            rows.push_back(ToggleRow(components, "menu_options_dynamic_backdrop", GetDynamicBackdropOption,
                                     SetDynamicBackdropOption));
            rows.push_back(ToggleRow(components, "menu_options_enable_ao", GetEnableAOOption, SetEnableAOOption));
            rows.push_back(
                SliderRow(components, "menu_options_safe_area_resize", GetSafeAreaOption, SetSafeAreaOption));
        }
        AddCategory("menu_options_category_video", "menu_options_category_video_desc", rows, true);
    }

    rows.clear();
    rows.push_back(SliderRow(components, "menu_options_sound_music", GetMusicVolumeOption, SetMusicVolumeOption));
    rows.push_back(SliderRow(components, "menu_options_sound_sound", GetSoundVolumeOption, SetSoundVolumeOption));
    rows.push_back(ToggleRow(components, "menu_options_sound_subtitles", GetSubtitlesOption, SetSubtitlesOption));
    AddCategory("menu_options_category_sound", "menu_options_category_sound_desc", rows, true);

    // A table with a single language offers no choice, so the category is left out.
    if (LanguageDefinition::Table().size() > 1) {
        rows.clear();
        BuildLanguageRows(rows);
        AddCategory("menu_options_category_language", "menu_options_category_language_desc", rows, false);
    }

    if (switches.InputOptions) {
        rows.clear();
        // The hook supplies the rows; without it the category is added empty.
        if (hooks.addInputRows)
            hooks.addInputRows(*this, rows);
        AddCategory("menu_options_category_input", "menu_options_category_input_desc", rows, false);
    }

    // Index 0 is valid here because the game category is added unconditionally. It starts closed,
    // with its rows shown as a preview.
    SelectCategory(0, false, false);
    navigator->FocusFirst();
}

OptionsMenu::~OptionsMenu()
{
    // Runs before anything is saved or released, so the hook still sees the categories and their
    // rows.
    if (hooks.closing)
        hooks.closing(*this);
    bool saved = false;
    SettingsHandler* settings = SettingsHandler::GetInstance();
    // The order of the tests matters: Save runs just for unsaved changes, and the flag is cleared
    // after a successful save, so a failed one leaves the settings marked as unsaved.
    if (settings != nullptr && settings->IsDirty() && settings->Save()) {
        settings->ClearDirty();
        saved = true;
    }
    // Bindings are saved apart from the settings, so either can succeed alone. One notice covers
    // both.
    if (bindingsChanged && hooks.saveControls && hooks.saveControls())
        saved = true;
    if (saved) {
        const std::string text = Localized(kSavedNotification);
        Notification::ShowText(text, viewIndex);
        LogLine(LogCategory::General, LogHandler::LevelNotice, "Options menu: " + text);
    }
    LogLine(LogCategory::General, LogHandler::LevelInfo, "Options menu closed");
    // The answer handlers capture this menu, so their connections must not outlast it.
    resetQuestion.reset();
    categories.clear();
    connections.clear();
}

void OptionsMenu::BuildGameRows(OptionsRowList& rows)
{
    const MenuDefinition& switches = MenuDefinition::FindDefault();
    if (switches.ConfirmGuardOption)
        rows.push_back(
            ToggleRow(components, "menu_options_confirm_guard", GetConfirmGuardOption, SetConfirmGuardOption));
    rows.push_back(ToggleRow(components, "menu_options_show_damage", GetShowDamageOption, SetShowDamageOption));
    rows.push_back(ToggleRow(components, "menu_options_skip_movement", GetSkipMovementOption, SetSkipMovementOption));
    if (switches.MiniMapDisplayOption)
        rows.push_back(ToggleRow(components, "menu_options_minimap", GetMinimapOption, SetMinimapOption));
    if (switches.SkipIntroOption)
        rows.push_back(ToggleRow(components, "menu_options_skip_intro", GetSkipIntroOption, SetSkipIntroOption));
    if (switches.RumbleToggleOption)
        rows.push_back(ToggleRow(components, "menu_options_rumble", GetRumbleOption, SetRumbleOption));
    if (switches.DirectAimOption)
        rows.push_back(ToggleRow(components, "menu_options_direct_aim", GetDirectAimOption, SetDirectAimOption));
    if (switches.AimSensitivityOption)
        rows.push_back(
            SliderRow(components, "menu_options_aim_sensitivity", GetAimSensitivityOption, SetAimSensitivityOption));
    // The version text needs a place in either layout: the label when there is one, otherwise a
    // last row of the game category.
    if (versionLabel == nullptr)
        rows.push_back(
            std::make_shared<OptionsLabel>(components, std::string(), std::string(), hooks.versionText, kVersionFont));
    else
        versionLabel->SetText(hooks.versionText);
}

void OptionsMenu::BuildLanguageRows(OptionsRowList& rows)
{
    const DefinitionTable<LanguageDefinition>& table = LanguageDefinition::Table();
    for (size_t i = 0; i < table.size(); ++i) {
        const LanguageDefinition& language = table.At(i);
        // Copied, so the getter and setter below hold their own string and not a reference into
        // the table.
        const std::string name = language.File;
        // Every row compares its own name with the current language, which makes the toggles act
        // as one choice: after a switch and a refresh, the old row reads off and the new one on.
        // The hook takes precedence over the localization handler.
        std::function<bool()> getter = [this, name] {
            return hooks.isCurrentLanguage ? hooks.isCurrentLanguage(name) : LanguageIsCurrent(name);
        };
        auto row = std::make_shared<OptionsToggle>(
            components, language.LocalizedNameId.c_str(), language.LocalizedDescriptionId.c_str(),
            OptionsToggle::kLayout, std::move(getter), [this, name](bool on) { OnLanguageToggle(on, name); });
        // Choosing the selected language again does nothing.
        row->canSwitchOff = false;
        rows.push_back(std::move(row));
    }
}

void OptionsMenu::AddCategory(const std::string& nameKey, const std::string& descriptionKey, const OptionsRowList& rows,
                              bool noPointerScroll)
{
    // The menu's sprite may hold its manager as an owner or as a plain reference; the owner is
    // tried first. With neither, the button is built from a null sprite.
    SpriteManager* set =
        sprite ? (sprite.sprite->manager ? sprite.sprite->manager.get() : sprite.sprite->managerRef) : nullptr;
    SpritePtr buttonSprite = set != nullptr ? set->CreateSprite(kCategoryButton) : nullptr;
    auto button = std::make_shared<CompoundButton>(components, nullptr, MenuItemDescription(), SpriteRef(buttonSprite));
    button->SetTextKey(nameKey);

    const size_t index = categories.size();
    OptionsCategory category;
    category.rows = rows;
    category.button = button;
    category.descriptionKey = descriptionKey;

    const fpRect own = button->layoutRect;
    // Buttons stack by index, which is read before this category is stored: with height 40, the
    // third button has index 2 and lands at y 80.
    const fpRect placed(0.0f, own.height * static_cast<float>(index), own.width, own.height);
    if (!NearlyEqualRects(placed, own))
        button->SetRectUnanchored(placed);

    const MenuItem& panel = ListContainer();
    // The origin is zero because the list becomes a child of this panel; just the panel's size is
    // taken.
    const fpRect area(0.0f, 0.0f, panel.screenRect.width, panel.screenRect.height);
    category.list = ScrollArea::ScrollArea_Rect(area, components, nullptr);
    category.list->LayoutSubtree();
    category.list->inputLocked = noPointerScroll;
    // Auto focus is masked out so that a list shown as a preview does not take the focus by
    // itself. SelectCategory sets it on request.
    category.list->navigator =
        std::make_unique<FocusNavigator>(category.list.get(), FocusNavigator::kMenuFlags & ~FocusNavigator::kAutoFocus);

    // Rows are stacked by their own heights: heights 30 and 50 put the first at 0, the second at
    // 30 and a third at 80.
    float y = 0.0f;
    for (const std::shared_ptr<OptionsMenuItem>& row : rows) {
        category.list->AddChild(row);
        const fpRect rect = row->layoutRect;
        row->SetRectUnanchored(fpRect(0.0f, y, rect.width, rect.height));
        y += rect.height;
    }

    MenuItem& container = CategoryContainer();
    // Just the button joins the tree here. The list stays detached, kept alive by its category,
    // until SelectCategory attaches it.
    container.AddChild(button);
    categories.push_back(std::move(category));
}

bool OptionsMenu::SelectCategory(int32_t index, bool open_, bool focusRow)
{
    // Returning false means nothing changed. A change of the open state alone goes through the
    // whole path, detaching and attaching the same list.
    if (index == currentCategory && open_ == open)
        return false;
    MenuItem& container = ListContainer();
    const auto valid = [this](int32_t i) { return i >= 0 && static_cast<size_t>(i) < categories.size(); };
    if (valid(currentCategory)) {
        OptionsCategory& old = categories[static_cast<size_t>(currentCategory)];
        old.button->OnUnfocus();
        old.button->toggled = false;
        // The focus is cleared before the list is detached, so a hidden list keeps no focused row;
        // rememberedRow is what brings it back later.
        if (old.list->parent == &container) {
            old.list->GetNavigator().ClearFocus();
            old.list->RemoveFromParent();
        }
    }
    currentCategory = index;
    open = open_;
    // An index outside the categories is accepted and leaves none selected, which is why other
    // methods check currentCategory before using it.
    if (!valid(index))
        return true;
    OptionsCategory& shown = categories[static_cast<size_t>(index)];
    shown.button->OnFocus();
    shown.button->toggled = false;
    container.AddChild(shown.list);
    shown.list->LayoutSubtree();
    // The values may have changed while the list was detached, so the rows read them again each
    // time they are shown.
    for (const std::shared_ptr<OptionsMenuItem>& row : shown.rows)
        row->Refresh();
    if (!open)
        return true;
    shown.button->toggled = true;
    if (!focusRow)
        return true;
    FocusNavigator& rows = shown.list->GetNavigator();
    // The last focused row is tried first. If there is none, or it cannot take the focus now, the
    // first row gets it.
    if (shown.rememberedRow != nullptr && rows.SetFocus(shown.rememberedRow)) {
        shown.list->manualScroll = false;
        shown.list->JumpToFocused();
    } else {
        rows.FocusFirst();
    }
    return true;
}

void OptionsMenu::ShowDescription(const std::string& textKey)
{
    // Called on every update, so the label is touched just when the key differs.
    if (descriptionLabel != nullptr && descriptionLabel->textKey != textKey)
        descriptionLabel->SetTextKey(textKey);
}

void OptionsMenu::RefreshRows()
{
    if (currentCategory < 0 || static_cast<size_t>(currentCategory) >= categories.size())
        return;
    // The other categories need no refresh here, because SelectCategory refreshes their rows when
    // they are shown.
    for (const std::shared_ptr<OptionsMenuItem>& row : categories[static_cast<size_t>(currentCategory)].rows)
        row->Refresh();
}

void OptionsMenu::OnLanguageToggle(bool on, const std::string& language)
{
    // Switching off is ignored, since a language is replaced by choosing another one. The menu
    // changes nothing itself: the hook does the switch.
    if (on && hooks.languageToggle)
        hooks.languageToggle(language);
}

void OptionsMenu::OnResetPressed()
{
    PopupQueue* queue = PopupQueue::GetGlobal();
    if (queue == nullptr)
        return;
    // The call does not wait for the player. The answer arrives later through the handler
    // connected below, and nothing is reset before then.
    resetQuestion = queue->ShowPopupQuestion(Localized("menu_options_reset_title"),
                                             Localized("menu_options_reset_text"), kNoCountdown);
    connections.push_back(resetQuestion->answer.Connect([this](int answer) { OnResetAnswer(answer); }));
}

void OptionsMenu::OnResetAnswer(int answer)
{
    if (answer != kAnswerYes)
        return;
    resetting = true;
    // The volumes are not in kResetSettings, so calling ResetOptions directly leaves them as they
    // are.
    ResetSettingToDefault("SoundVolume");
    ResetSettingToDefault("MusicVolume");
    // The rows and the settings' listeners live on this thread: the whole reset runs here.
    ResetOptions();
}

void OptionsMenu::ResetOptions()
{
    // While this is set HandleInput swallows all input. It is set again here for callers that do
    // not come through OnResetAnswer.
    resetting = true;
    for (const char* key : kResetSettings)
        ResetSettingToDefault(key);
    // Twice: the open state ends as it was, and the shown rows read their values again.
    SelectCategory(currentCategory, !open, false);
    // open has flipped by now: starting from true, the first call closes and this one opens again.
    // A single call with the unchanged state would return at once without refreshing a row.
    SelectCategory(currentCategory, !open, false);
    if (MenuDefinition::FindDefault().InputOptions) {
        if (hooks.resetControls)
            hooks.resetControls();
        // This makes the destructor call saveControls. The event follows the reset hook, so its
        // listeners read the bindings as the hook left them.
        bindingsChanged = true;
        RaiseSystemEvent(&SystemEvents::ControlsChanged);
    }
    resetting = false;
}

void OptionsMenu::UpdateHover(const UserInput& input)
{
    // A hit sets one index and clears the other, so a category and a row are not hovered together.
    // A pointer over neither leaves the last hover in place.
    if (input.pointerActive && Inside(screenRect, input.pointerX, input.pointerY)) {
        for (size_t i = 0; i < categories.size(); ++i) {
            if (Inside(categories[i].button->screenRect, input.pointerX, input.pointerY)) {
                hoveredCategory = static_cast<int32_t>(i);
                hoveredRow = -1;
                break;
            }
        }
        if (currentCategory >= 0 && static_cast<size_t>(currentCategory) < categories.size()) {
            const OptionsRowList& rows = categories[static_cast<size_t>(currentCategory)].rows;
            for (size_t i = 0; i < rows.size(); ++i) {
                if (Inside(rows[i]->screenRect, input.pointerX, input.pointerY)) {
                    hoveredRow = static_cast<int32_t>(i);
                    hoveredCategory = -1;
                    break;
                }
            }
        }
    }
    // Checked after the pointer, so when both happen in one call the pressed action wins.
    for (const char* action : kMenuActions) {
        if (input.IsDown(action)) {
            hoveredCategory = hoveredRow = -1;
            break;
        }
    }
}

bool OptionsMenu::HandleInput(UserInput& input)
{
    // Reporting the input as used keeps it from whatever lies behind the menu while it closes or
    // resets.
    if (IsClosing() || resetting)
        return true;
    // Keeps the menu alive to the end of the call, even if a hook or a close request drops its
    // last other owner.
    const std::shared_ptr<MenuItem> self = shared_from_this();
    InputLayerGuard guard;
    guard.Begin(input, *this);
    if (hooks.handleInput && hooks.handleInput(*this, input))
        return true;
    lastDevice = input.deviceKind;
    UpdateHover(input);

    // Buttons come before the list, so a category can be picked while another is open. Picking the
    // open one closes it back to its preview.
    for (size_t i = 0; i < categories.size(); ++i) {
        if (categories[i].button->HandleInput(input)) {
            SelectCategory(static_cast<int32_t>(i), false, false);
            return true;
        }
    }
    const bool valid = currentCategory >= 0 && static_cast<size_t>(currentCategory) < categories.size();
    if (!open && valid) {
        // There is no return after opening: the code below consumes the menu actions, and the
        // opened list is not given this input, so the same press cannot also activate a row.
        if (input.IsPressed("menu_accept") || input.IsRepeated("menu_right")) {
            SelectCategory(currentCategory, true, true);
            const Button& button = *categories[static_cast<size_t>(currentCategory)].button;
            // The button did not handle this press itself, so its activation sound is played here.
            if (!button.activateSound.empty() && components != nullptr && components->sound != nullptr)
                components->sound->Play(button.activateSound, 0, fpVector3(0.0f, 0.0f, 0.0f), 1.0f, 1.0f);
        }
    } else if (open && valid) {
        const std::shared_ptr<ScrollArea> list = categories[static_cast<size_t>(currentCategory)].list;
        if (list->HandleInput(input))
            return true;
        // Reached just when the list leaves the input unused. It goes back one level, to the
        // closed category; another cancel from there closes the menu.
        if (input.IsPressed("menu_cancel") || input.IsRepeated("menu_left")) {
            SelectCategory(currentCategory, false, false);
            PlayMenuCancelCue(components);
            return true;
        }
        return indicatorBar != nullptr && indicatorBar->HandleInput(input);
    }

    uint32_t upBits = 0;
    uint32_t downBits = 0;
    input.GetState("menu_up", upBits);
    input.GetState("menu_down", downBits);
    const bool up = (upBits & ActionState::Repeat) != 0;
    const bool down = (downBits & ActionState::Repeat) != 0;
    // Up and down together cancel out.
    if (up != down && !categories.empty()) {
        const int32_t count = static_cast<int32_t>(categories.size());
        // The selection wraps: with five categories, down from 4 gives 5 and becomes 0, and up
        // from 0 gives -1 and becomes 4.
        int32_t next = currentCategory + (down ? 1 : -1);
        if (next < 0)
            next = count - 1;
        else if (next >= count)
            next = 0;
        SelectCategory(next, false, false);
    }
    if (input.IsPressed("menu_cancel") && !open) {
        PlayMenuCancelCue(components);
        RequestClose();
        return true;
    }
    // Taken out before the preview list sees the input, so a closed list can react to the pointer
    // but not to these actions.
    for (const char* action : kMenuActions)
        input.ConsumeDown(action);
    if (!open && currentCategory >= 0 && static_cast<size_t>(currentCategory) < categories.size()) {
        if (categories[static_cast<size_t>(currentCategory)].list->HandleInput(input)) {
            // Input used by the preview opens its category. The last argument is false, so the
            // focus is not sent to the remembered row.
            SelectCategory(currentCategory, true, false);
            return true;
        }
    }
    return indicatorBar != nullptr && indicatorBar->HandleInput(input);
}

void OptionsMenu::UpdateDescription()
{
    if (currentCategory < 0 || static_cast<size_t>(currentCategory) >= categories.size())
        return;
    // A hovered category takes precedence over the selected one, so its text can be read without
    // selecting it.
    const int32_t shownIndex = hoveredCategory >= 0 ? hoveredCategory : currentCategory;
    const OptionsCategory& shown = categories[static_cast<size_t>(shownIndex)];
    OptionsCategory& current = categories[static_cast<size_t>(currentCategory)];
    // With the pointer on another category this asks that one's detached list, which has no focus,
    // so the category's own text is shown.
    const std::shared_ptr<MenuItem> focused = open ? shown.list->GetNavigator().GetFocused() : nullptr;
    const auto* focusedRow = dynamic_cast<const OptionsMenuItem*>(focused.get());
    // The hover index can outlast a switch to a shorter list: index 6 in a list of three rows
    // fails this test and falls through to the focused row or the category.
    if (hoveredRow >= 0 && static_cast<size_t>(hoveredRow) < shown.rows.size())
        ShowDescription(shown.rows[static_cast<size_t>(hoveredRow)]->descriptionKey);
    else if (focusedRow != nullptr)
        ShowDescription(focusedRow->descriptionKey);
    else
        ShowDescription(shown.descriptionKey);
    if (open) {
        // Noted on each update because SelectCategory clears the list's focus on leaving. Without
        // a focused row the earlier one stays remembered.
        if (auto row = std::dynamic_pointer_cast<OptionsMenuItem>(current.list->GetNavigator().GetFocused()))
            current.rememberedRow = std::move(row);
    }
}

void OptionsMenu::Update(const FrameParams& params)
{
    const std::shared_ptr<MenuItem> self = shared_from_this();
    // A hook that returns true replaces the whole update, including layout and description.
    if (hooks.update && hooks.update(*this, params))
        return;
    LayoutToView();
    UpdateDescription();
    MenuItem::Update(params);
}

void OptionsMenu::Draw(RenderContext& context)
{
    // Returning true means the hook has done the drawing, and the menu adds nothing to it.
    if (hooks.draw && hooks.draw(*this, context))
        return;
    Menu::Draw(context);
}

} // namespace qrn
