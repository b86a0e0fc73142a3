#pragma once
// A key-binding row of the options menu's input category: the action's name and, in two slot
// buttons, the glyphs of its first and second binding for the device class in use. Entering the
// row moves the focus onto its slots; activating a slot asks the menu to capture an input for
// it, the clear prompt asks it to remove the slot's binding.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Hud/Menus/KeyBindingRequest.h"
#include "Game/Hud/Menus/OptionsMenuItem.h"

namespace qrn {

class Button;
class Indicator;
class IndicatorBar;
class Label;
class MenuDefinition;

// What the rows of one menu share: the slot focused most recently (0 the row button, 1 and 2 the
// slots) and whether moving up or down from a slot should land on the same slot of the next row.
// Every row's construction and destruction starts it afresh.
struct KeyBindingRowState
{
    int32_t lastSlot = 0;
    bool reenter = false;

    void Reset() { *this = KeyBindingRowState(); }
};

class OptionsKeyBinding : public OptionsMenuItem
{
public:
    static constexpr const char* kLayout = "options_key_binding";
    static constexpr const char* kRowButton = "button_item";
    static constexpr const char* kSlotButtons[2] = {"button_set1", "button_set2"};
    static constexpr const char* kActionLabels[2][3] = {
        {"label_action1_big", "label_action1_medium", "label_action1_small"},
        {"label_action2_big", "label_action2_medium", "label_action2_small"}};
    static constexpr const char* kActivatedAnimation = "activated";
    static constexpr const char* kSetPromptKey = "menu_options_set_input";
    static constexpr const char* kClearPromptKey = "menu_options_clear_input";
    // The options menu's bar: entry 1 is its reset prompt, 2 and 3 are the rows' set and clear.
    static constexpr size_t kResetEntry = 1;
    static constexpr size_t kSetEntry = 2;
    static constexpr size_t kClearEntry = 3;

    OptionsKeyBinding(MenuComponents* components, const std::string& textKey, const std::string& descriptionKey,
                      std::string action, KeyBindingRequestFunction request, IndicatorBar* bar,
                      std::shared_ptr<KeyBindingRowState> shared);
    ~OptionsKeyBinding() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;
    bool IsFocused() const override;
    void OnFocus() override;
    void OnUnfocus() override;
    // The row shows the bindings themselves.
    void Refresh() override {}

    void OnRowButton();
    void EnterRow();
    void Activate();
    void OnSet1() { OnSet(0); }
    void OnSet2() { OnSet(1); }
    void Clear();
    void ShowBindingPrompts();
    void HideBindingPrompts();

    // The row's sprite plays "activated".
    bool IsActive() const;
    bool IsSlotFocused(size_t slot) const;
    // The binding slot 0 or 1 shows; empty when unbound.
    const std::string& SlotBinding(size_t slot) const;

    std::string action;
    std::array<std::shared_ptr<Indicator>, 2> indicators;
    IndicatorBar* bar; // the options menu's; may be null
    KeyBindingRequestFunction request;
    std::array<std::string, 2> lastShown;
    Button* rowButton = nullptr; // children; each may be missing
    std::array<Button*, 2> slotButtons{};
    std::array<std::array<Label*, 3>, 2> actionLabels{};
    // The slot that opens the capture on its next activation.
    std::array<bool, 2> slotSelected{};
    std::shared_ptr<KeyBindingRowState> shared;

private:
    void OnSet(size_t slot);
    // Focus and selection on one slot (0 or 1) or, with none, on the row button.
    void FocusSlot(int32_t slot);
    bool LabelsHidden(size_t slot) const;
};

// The input category's rows: one per bindable action whose switch is set, in row order, each
// given the menu's request function and bar; the rows share one row state.
std::vector<std::shared_ptr<OptionsMenuItem>> CreateKeyBindingRows(MenuComponents* components,
                                                                   const MenuDefinition& menus,
                                                                   const KeyBindingRequestFunction& request,
                                                                   IndicatorBar* bar);

} // namespace qrn
