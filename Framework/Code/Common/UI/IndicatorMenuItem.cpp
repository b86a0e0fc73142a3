/*
 * Builds one Indicator from the attributes of a layout item and drives it through the item's
 * passes. The constructor settles the prompt's action, text, alignment and size once. After that,
 * input refreshes the prompt, Update moves and tints it to match the item, and Draw renders it
 * after the item's own sprite and children.
 */
#include "Framework/Code/Common/UI/IndicatorMenuItem.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/lexical_cast.hpp>

#include "Framework/Code/Common/Core/Alignment.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/UI/Indicator.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"

namespace qrn {

namespace {
// The "scale" attribute is in percent.
constexpr float kScalePercent = 0.01f;
} // namespace

std::string IndicatorMenuItem::SpellAction(std::string action)
{
    // For example, "A_OR_B_AND_C" comes out as "A / B + C".
    boost::algorithm::replace_all(action, "_OR_", " / ");
    boost::algorithm::replace_all(action, "_AND_", " + ");
    return action;
}

IndicatorMenuItem::IndicatorMenuItem(MenuComponents* components_, MenuItem* parent_,
                                     const MenuItemDescription& description, const SpriteRef& sprite_)
    : MenuItem(components_, parent_, description, sprite_, kMenuItemNeverFocus)
{
    const std::string action = description.GetAttribute("action");
    const std::string textKey = description.GetAttribute("text");
    const std::string labelAlign = description.GetAttribute("labelalign");
    const std::string scaleText = description.GetAttribute("scale");
    const int32_t alignment = labelAlign.empty() ? ToNumber(Alignment::N) : ToNumber(ParseAlignment(labelAlign));
    std::string text;
    if (!textKey.empty()) {
        const LocalizationHandler* localization = LocalizationHandler::GetInstance();
        // Without a localization handler the raw key becomes the text, so the item can still be
        // built.
        text = localization != nullptr ? localization->GetString(textKey) : textKey;
    }
    indicator = std::make_shared<Indicator>(components, SpellAction(action), text, alignment, 0);
    if (!scaleText.empty()) {
        float percent = 0.0f;
        if (boost::conversion::try_lexical_convert(scaleText, percent)) {
            // A scale of 150 passes 1.5 to Layout.
            indicator->Layout(percent * kScalePercent);
        } else {
            // A layout typo must not stop the menu from building: the prompt keeps its size.
            LogLine(LogCategory::Graphics, LogHandler::LevelWarning,
                    "Indicator \"" + name + "\" skipped its scale \"" + scaleText + "\": not a number");
        }
    }
}

IndicatorMenuItem::~IndicatorMenuItem()
{
    indicator.reset();
}

bool IndicatorMenuItem::HandleInput(UserInput& input)
{
    // A hidden item skips its children but still refreshes its prompt.
    if (!hidden && ForwardInput(input))
        return false;
    indicator->RefreshIfNeeded(input);
    return false;
}

void IndicatorMenuItem::Update(const FrameParams& params)
{
    // The base pass runs first because it can move the rectangle and advance the sprite, and the
    // lines below read both.
    MenuItem::Update(params);
    if (!sprite || hidden)
        return;
    // A rectangle at x 100 with width 40 puts the prompt at x 120.
    indicator->position = fpVector2(screenRect.x + screenRect.width / 2, screenRect.y + screenRect.height / 2);
    indicator->color = sprite.sprite->color;
    indicator->Update(params.step);
}

void IndicatorMenuItem::Draw(RenderContext& context)
{
    MenuItem::Draw(context);
    if (!hidden)
        indicator->Render(context);
}

} // namespace qrn
