/*
 * Builds the toggle, slider and text rows, each of which looks up its inner control by name in the
 * row's layout. A change by the player goes from the control to the setter, while Refresh carries
 * the getter's value back to the control.
 */
#include "Game/Hud/Menus/OptionsRows.h"

#include <algorithm>
#include <utility>

#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/Slider.h"
#include "Game/Definitions/Mission/MenuDefinition.h"

namespace qrn {

OptionsToggle::OptionsToggle(MenuComponents* components_, const std::string& textKey,
                             const std::string& descriptionKey_, const std::string& layoutName,
                             std::function<bool()> getter_, std::function<void(bool)> setter_)
    : OptionsMenuItem(components_, layoutName, textKey, descriptionKey_), getter(std::move(getter_)),
      setter(std::move(setter_))
{
    innerControl = FindChildShared(kButton);
    button = dynamic_cast<Button*>(innerControl.get());
    if (button == nullptr) {
        // A child of the wrong type must not stay here, or the base would hand it focus and
        // activation while the typed pointer is null.
        innerControl.reset();
        return;
    }
    if (MenuDefinition::FindDefault().LateScrollButtonsActive)
        button->delayedPress = true;
    button->onActivate = [this] { OnButton(); };
}

OptionsToggle::~OptionsToggle() = default;

void OptionsToggle::OnButton()
{
    if (button == nullptr)
        return;
    // With canSwitchOff false, pressing a row that is on changes nothing and skips the setter;
    // pressing one that is off still turns it on and passes true.
    if (!canSwitchOff && button->toggled)
        return;
    button->toggled = !button->toggled;
    if (setter)
        setter(button->toggled);
}

void OptionsToggle::Refresh()
{
    // Writes the state directly instead of going through OnButton, which would flip it and call
    // the setter.
    if (button != nullptr && getter)
        button->toggled = getter();
}

OptionsSlider::OptionsSlider(MenuComponents* components_, const std::string& textKey,
                             const std::string& descriptionKey_, std::function<float()> getter_,
                             std::function<void(float)> setter)
    : OptionsMenuItem(components_, kLayout, textKey, descriptionKey_), getter(std::move(getter_))
{
    innerControl = FindChildShared(kSlider);
    slider = dynamic_cast<Slider*>(innerControl.get());
    if (slider == nullptr) {
        innerControl.reset();
        return;
    }
    slider->onValueChanged = std::move(setter);
    slider->pointerMode = MenuDefinition::FindDefault().SlidersAutoDeselectOnRelease;
}

OptionsSlider::~OptionsSlider() = default;

void OptionsSlider::Refresh()
{
    if (slider == nullptr || !getter)
        return;
    // A getter value of 1.3 shows as 1.0 and -0.2 as 0.0; the option itself keeps its value.
    const float shown = std::clamp(getter(), 0.0f, 1.0f);
    if (shown != slider->value)
        slider->value = shown; // the knob follows at the next update
}

OptionsLabel::OptionsLabel(MenuComponents* components_, const std::string& textKey, const std::string& descriptionKey_,
                           const std::string& literal, const std::string& fontName)
    : OptionsMenuItem(components_, kLayout, textKey, descriptionKey_)
{
    innerControl = FindChildShared(kText);
    text = dynamic_cast<Label*>(innerControl.get());
    if (text == nullptr) {
        innerControl.reset();
        return;
    }
    if (!fontName.empty() && components != nullptr && components->fonts != nullptr) {
        const Font* font = components->fonts->FindFont(fontName);
        // An unknown font name leaves the label's own font, and the layout is marked dirty only
        // for a real change.
        if (font != nullptr && font != text->font) {
            text->font = font;
            text->layoutDirty = true;
        }
    }
    text->SetText(literal);
    LayoutSubtree();
}

OptionsLabel::~OptionsLabel() = default;

// The text is fixed at construction, so there is no current value to fetch.
void OptionsLabel::Refresh() {}

} // namespace qrn
