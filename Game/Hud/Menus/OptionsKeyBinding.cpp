/*
 * Handles focus, prompts, requests and glyph drawing for a key-binding row. HandleInput offers
 * input to the child controls first; what they leave moves between the two slots, enters the row,
 * or runs Activate and Clear, which send the action and both slots' bindings to the menu's request
 * function. No binding is changed here: the row sends requests and reads the binding names back
 * from its indicators. The activated animation doubles as the row's state, and the shared row
 * state carries the slot to the next row. Update hides the layout's labels once a binding shows,
 * and Draw takes hidden labels as its cue for the glyph.
 */
#include "Game/Hud/Menus/OptionsKeyBinding.h"

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/Indicator.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Hud/Menus/KeyBindingActions.h"

namespace qrn {

namespace {

void SetFocused(Button* button, bool focused)
{
    if (button == nullptr)
        return;
    if (focused)
        button->OnFocus();
    else
        button->OnUnfocus();
}

} // namespace

OptionsKeyBinding::OptionsKeyBinding(MenuComponents* components_, const std::string& textKey,
                                     const std::string& descriptionKey_, std::string action_,
                                     KeyBindingRequestFunction request_, IndicatorBar* bar_,
                                     std::shared_ptr<KeyBindingRowState> shared_)
    : OptionsMenuItem(components_, kLayout, textKey, descriptionKey_), action(std::move(action_)), bar(bar_),
      request(std::move(request_)), shared(std::move(shared_))
{
    // innerControl holds the shared reference; rowButton is a typed view of the same object and
    // stays null when the child is missing or is no button.
    innerControl = FindChildShared(kRowButton);
    rowButton = dynamic_cast<Button*>(innerControl.get());
    if (rowButton != nullptr)
        rowButton->onActivate = [this] { OnRowButton(); };
    for (size_t slot = 0; slot < 2; ++slot) {
        indicators[slot] =
            std::make_shared<Indicator>(components, action, std::string(), 0, static_cast<int32_t>(slot));
        indicators[slot]->Layout(1.0f);
        slotButtons[slot] = dynamic_cast<Button*>(FindChild(kSlotButtons[slot]));
        for (size_t size = 0; size < 3; ++size)
            actionLabels[slot][size] = dynamic_cast<Label*>(FindChild(kActionLabels[slot][size]));
    }
    if (slotButtons[0] != nullptr)
        slotButtons[0]->onActivate = [this] { OnSet1(); };
    if (slotButtons[1] != nullptr)
        slotButtons[1]->onActivate = [this] { OnSet2(); };
    // Clears reenter too, so the first focus takes the ordinary path in OnFocus rather than going
    // to a remembered slot.
    if (shared != nullptr)
        shared->Reset();
}

OptionsKeyBinding::~OptionsKeyBinding()
{
    if (shared != nullptr)
        shared->Reset();
}

bool OptionsKeyBinding::IsActive() const
{
    return GetAnimationName() == kActivatedAnimation;
}

bool OptionsKeyBinding::IsSlotFocused(size_t slot) const
{
    return slotButtons[slot] != nullptr && slotButtons[slot]->IsFocused();
}

const std::string& OptionsKeyBinding::SlotBinding(size_t slot) const
{
    return indicators[slot]->bindingName;
}

void OptionsKeyBinding::FocusSlot(int32_t slot)
{
    // FocusSlot(1) unfocuses the row button and slot 0, focuses slot 1, arms it in slotSelected
    // and stores lastSlot 2. FocusSlot(-1) focuses the row button and stores 0.
    SetFocused(rowButton, slot < 0);
    for (size_t i = 0; i < 2; ++i) {
        const bool chosen = static_cast<int32_t>(i) == slot;
        SetFocused(slotButtons[i], chosen);
        slotSelected[i] = chosen;
    }
    if (shared != nullptr)
        shared->lastSlot = slot + 1;
}

void OptionsKeyBinding::ShowBindingPrompts()
{
    if (bar == nullptr)
        return;
    bar->SetEntryHidden(kResetEntry, true);
    // The bar may outlive the row; its prompts must not call a freed one.
    const std::weak_ptr<MenuItem> self = weak_from_this();
    // The weak pointer comes from this row, so the cast back holds whenever the lock succeeds. The
    // row must already be owned by a shared pointer, or the prompts would do nothing.
    const auto call = [self](void (OptionsKeyBinding::*operation)()) {
        return [self, operation] {
            if (const std::shared_ptr<MenuItem> row = self.lock())
                (static_cast<OptionsKeyBinding&>(*row).*operation)();
        };
    };
    bar->SetEntry(IndicatorBarEntry("menu_accept", kSetPromptKey, call(&OptionsKeyBinding::Activate)), kSetEntry);
    bar->SetEntry(IndicatorBarEntry("menu_info", kClearPromptKey, call(&OptionsKeyBinding::Clear)), kClearEntry);
}

void OptionsKeyBinding::HideBindingPrompts()
{
    if (bar == nullptr)
        return;
    bar->SetEntryHidden(kResetEntry, false);
    bar->SetEntryHidden(kSetEntry, true);
    bar->SetEntryHidden(kClearEntry, true);
}

void OptionsKeyBinding::EnterRow()
{
    if (rowButton == nullptr || IsActive())
        return;
    PlaySegment(false, kActivatedAnimation);
    ShowBindingPrompts();
    // A slot that already has the focus keeps it, which lets OnFocus choose the slot before it
    // enters the row.
    if (!IsSlotFocused(0) && !IsSlotFocused(1))
        FocusSlot(0);
}

void OptionsKeyBinding::OnRowButton()
{
    FocusSlot(0);
    // Called here as well because EnterRow returns early, without touching the prompts, when the
    // row is already active.
    ShowBindingPrompts();
    EnterRow();
}

void OptionsKeyBinding::Activate()
{
    for (size_t slot = 0; slot < 2; ++slot) {
        if (IsSlotFocused(slot)) {
            slotButtons[slot]->OnActivate();
            return;
        }
    }
    EnterRow();
}

void OptionsKeyBinding::OnSet(size_t slot)
{
    // An unarmed slot is armed by its first activation and opens the capture on the next. Slots
    // reached through FocusSlot are armed already, so one accept is enough there.
    if (!slotSelected[slot]) {
        slotSelected[slot] = true;
        return;
    }
    if (request) {
        const KeyBindingRequestKind kind =
            slot == 0 ? KeyBindingRequestKind::SetSlot1 : KeyBindingRequestKind::SetSlot2;
        // The slot's own binding goes first, then the other's: for slot 1 that is SlotBinding(1),
        // then SlotBinding(0).
        request(kind, action, SlotBinding(slot), SlotBinding(1 - slot));
    }
    FocusSlot(static_cast<int32_t>(slot));
    EnterRow();
}

void OptionsKeyBinding::Clear()
{
    if (!request)
        return;
    // With neither slot focused no request is sent, and the call just enters the row.
    if (IsSlotFocused(0))
        request(KeyBindingRequestKind::ClearSlot1, action, SlotBinding(0), SlotBinding(1));
    else if (IsSlotFocused(1))
        request(KeyBindingRequestKind::ClearSlot2, action, SlotBinding(1), SlotBinding(0));
    EnterRow();
}

bool OptionsKeyBinding::HandleInput(UserInput& input)
{
    if (hidden || culled)
        return false;
    // Read before the children see the input, so the branches below judge the state the row had
    // when the input arrived.
    const bool active = IsActive();
    bool used = ForwardInput(input);
    for (const std::shared_ptr<Indicator>& indicator : indicators)
        indicator->RefreshIfNeeded(input);
    if (!used) {
        const bool accept = input.IsPressed("menu_accept");
        const bool left = input.IsRepeated("menu_left");
        const bool right = input.IsRepeated("menu_right");
        if (!active) {
            if (rowButton != nullptr && rowButton->IsFocused() && (accept || right)) {
                EnterRow();
                used = true;
            }
        } else if (IsSlotFocused(1) && right) {
            // Right at the last slot is swallowed. Left on slot 0 has no branch and stays unused,
            // so the menu can take it as leaving the list.
            used = true;
        } else if ((IsSlotFocused(1) && left) || (IsSlotFocused(0) && right)) {
            const bool firstNow = IsSlotFocused(1);
            FocusSlot(firstNow ? 0 : 1);
            used = true;
        } else if (accept) {
            Activate();
            used = true;
        } else if (input.IsPressed("menu_info")) {
            Clear();
            used = true;
        } else if ((IsSlotFocused(0) || IsSlotFocused(1)) &&
                   (input.IsRepeated("menu_up") || input.IsRepeated("menu_down"))) {
            // The move stays unused so that the list can shift its focus; the flag tells the next
            // row's OnFocus to take over the same slot.
            if (shared != nullptr)
                shared->reenter = true;
        }
    }
    // Runs after the branches and even when a child used the input, so a cancel, sideways move or
    // pointer release overrides a reenter set just above.
    if (shared != nullptr && (input.IsPressed("menu_cancel") || input.IsRepeated("menu_left") ||
                              input.IsRepeated("menu_right") || input.pointerReleased))
        shared->reenter = false;
    return used;
}

void OptionsKeyBinding::OnFocus()
{
    if (shared != nullptr && shared->reenter) {
        OptionsMenuItem::OnFocus();
        // Undoes the offset FocusSlot stores: lastSlot 2 gives slot 1, and 0 gives -1, the row
        // button.
        FocusSlot(shared->lastSlot - 1);
        EnterRow();
        return;
    }
    const bool wasActive = IsActive();
    OptionsMenuItem::OnFocus();
    if (wasActive) {
        // The base call may have changed the animation, so an active row starts it again. Its slot
        // focus is left as it is.
        PlaySegment(false, kActivatedAnimation);
        ShowBindingPrompts();
    } else {
        EnterRow();
    }
}

void OptionsKeyBinding::OnUnfocus()
{
    const bool wasActive = IsActive();
    OptionsMenuItem::OnUnfocus();
    // The slots are cleared directly, since FocusSlot(-1) would focus the row button and overwrite
    // the lastSlot that the next row needs.
    for (size_t slot = 0; slot < 2; ++slot) {
        SetFocused(slotButtons[slot], false);
        slotSelected[slot] = false;
    }
    // A row that was not active leaves the bar alone, so it cannot hide prompts that another row
    // is showing.
    if (wasActive)
        HideBindingPrompts();
}

bool OptionsKeyBinding::IsFocused() const
{
    // Entering a row moves the focus off its row button, so the slots must count or an entered row
    // would report itself unfocused.
    return (rowButton != nullptr && rowButton->IsFocused()) || IsSlotFocused(0) || IsSlotFocused(1);
}

void OptionsKeyBinding::Update(const FrameParams& params)
{
    MenuItem::Update(params);
    for (size_t slot = 0; slot < 2; ++slot) {
        if (slotButtons[slot] != nullptr) {
            const fpRect& r = slotButtons[slot]->screenRect;
            // Centres the glyph on its button: x 100 and width 40 give 120.
            indicators[slot]->position = fpVector2(r.x + r.width / 2, r.y + r.height / 2);
        }
        indicators[slot]->Update(params.step);
    }
    // lastShown starts empty, so the layout's labels stay until either slot first has a binding.
    // After that, a cleared slot shows neither label nor glyph.
    if (SlotBinding(0) == lastShown[0] && SlotBinding(1) == lastShown[1])
        return;
    lastShown = {SlotBinding(0), SlotBinding(1)};
    for (const auto& labels : actionLabels)
        for (Label* label : labels)
            if (label != nullptr)
                label->hidden = true;
}

bool OptionsKeyBinding::LabelsHidden(size_t slot) const
{
    // Missing labels count as hidden, so a layout without them still gets its glyphs.
    for (const Label* label : actionLabels[slot])
        if (label != nullptr && !label->hidden)
            return false;
    return true;
}

void OptionsKeyBinding::Draw(RenderContext& context)
{
    if (hidden || culled)
        return;
    MenuItem::Draw(context);
    for (size_t slot = 0; slot < 2; ++slot) {
        if (LabelsHidden(slot) && !SlotBinding(slot).empty())
            indicators[slot]->Render(context);
    }
}

std::vector<std::shared_ptr<OptionsMenuItem>> CreateKeyBindingRows(MenuComponents* components,
                                                                   const MenuDefinition& menus,
                                                                   const KeyBindingRequestFunction& request,
                                                                   IndicatorBar* bar)
{
    const auto shared = std::make_shared<KeyBindingRowState>();
    std::vector<std::shared_ptr<OptionsMenuItem>> rows;
    for (const std::string& action : GetShownBindableActions(menus)) {
        // The rows keep the bar as a plain pointer, so it must exist for as long as a row can gain
        // or lose the focus.
        rows.push_back(std::make_shared<OptionsKeyBinding>(components, GetBindableActionTextKey(action),
                                                           GetBindableActionDescriptionKey(action), action, request,
                                                           bar, shared));
    }
    return rows;
}

} // namespace qrn
