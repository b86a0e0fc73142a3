// The prompt operations: every one ends in the strip's SetPrompts with its layout mode.
#include <cmath>

#include "Game/Hud/ButtonsUI.h"
#include "Game/Hud/UserInterface.h"

namespace qrn {

namespace {

// Hint i comes from prompt i, so the order is kept and an empty list gives an empty strip.
std::vector<ButtonHint> HintsOf(const std::vector<ButtonPrompt>& prompts)
{
    std::vector<ButtonHint> hints(prompts.size());
    for (size_t i = 0; i < prompts.size(); ++i)
        hints[i].Set(prompts[i].text, prompts[i].input, prompts[i].scale);
    return hints;
}

} // namespace

void UserInterface::ShowButtonPrompts(const std::vector<ButtonPrompt>& prompts)
{
    // Passes the strip's own animated flag back in, so this form leaves it unchanged.
    ShowButtonPrompts(HintsOf(prompts), buttonsUI->animated);
}

void UserInterface::ShowButtonPromptsAt(const std::vector<ButtonPrompt>& prompts, const fpVector2& point)
{
    ShowButtonPromptsAt(point, HintsOf(prompts), buttonsUI->animated);
}

void UserInterface::ShowButtonPrompts(const std::vector<ButtonHint>& hints, bool animated)
{
    buttonsUI->SetPrompts(hints, ButtonsUI::kStackMode);
    buttonsUI->animated = animated;
}

void UserInterface::ShowButtonPromptsAt(const fpVector2& anchor, const std::vector<ButtonHint>& hints, bool animated)
{
    // Must compare before the new anchor is stored, or the difference would always be zero. A
    // smaller move does not mark the strip dirty, yet it is still stored, so the next call
    // measures from there.
    if (std::fabs(anchor.x - buttonsUI->anchor.x) >= ButtonsUI::kPointTolerance ||
        std::fabs(anchor.y - buttonsUI->anchor.y) >= ButtonsUI::kPointTolerance)
        buttonsUI->dirty = true;
    buttonsUI->anchor = anchor;
    buttonsUI->SetPrompts(hints, ButtonsUI::kAtAnchorMode);
    buttonsUI->animated = animated;
}

// Leaves the animated flag as the last caller set it.
void UserInterface::ShowButtonPromptsColumn(const std::vector<ButtonHint>& hints)
{
    buttonsUI->SetPrompts(hints, ButtonsUI::kColumnMode);
}

void UserInterface::ShowButtonPromptsAtHints(const std::vector<ButtonHint>& hints, bool animated)
{
    buttonsUI->SetPrompts(hints, ButtonsUI::kAtHintsMode);
    buttonsUI->animated = animated;
}

void UserInterface::ShowSinglePromptAt(const std::string& action, const std::string& text, float holdSeconds,
                                       const fpVector2& point, bool animated)
{
    // The member list is rebuilt on each call and holds just this one hint.
    singlePrompt.clear();
    ButtonHint& hint = singlePrompt.emplace_back();
    hint.text = text;
    hint.actions = action;
    hint.alignment = ButtonHint::kPromptAlignment;
    hint.position = point;
    buttonsUI->SetPrompts(singlePrompt, ButtonsUI::kStackMode);
    // Zero or a negative time leaves the running hold timer alone instead of clearing it.
    if (holdSeconds > 0.0f)
        buttonsUI->holdTimer = holdSeconds;
    buttonsUI->animated = animated;
}

} // namespace qrn
