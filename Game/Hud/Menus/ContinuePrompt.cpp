/*
 * Sets up and reveals the two prompt entries, and turns one frame's input into a request. The bar
 * is marked dirty after each change to its entries.
 */
#include "Game/Hud/Menus/ContinuePrompt.h"

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Game/Definitions/Mission/MenuDefinition.h"

namespace qrn {

void SetHiddenContinuePrompts(IndicatorBar* bar, const std::function<void()>& close, const char* textKey)
{
    if (bar == nullptr)
        return;
    // The accept entry must stay second: ShowContinuePrompt reveals it by kContinuePromptEntry,
    // which is 1.
    bar->entries = {IndicatorBarEntry::MakeCancel(close), IndicatorBarEntry("menu_accept", textKey, close)};
    for (IndicatorBarEntry& entry : bar->entries)
        entry.hidden = true;
    bar->dirty = true;
}

void ShowContinuePrompt(IndicatorBar* bar)
{
    // A bar holding fewer than two entries has no continue prompt to reveal.
    if (bar == nullptr || bar->entries.size() <= kContinuePromptEntry)
        return;
    IndicatorBarEntry& entry = bar->entries[kContinuePromptEntry];
    entry.hidden = false;
    entry.toggled = true;
    bar->dirty = true;
}

AfterMissionRequest ReadAfterMissionRequest(UserInput& input, bool waiting)
{
    const bool tap = input.tapped && MenuDefinition::FindDefault().TapOnMissionCompleteToContinue;
    if (waiting)
        return input.ConsumePressed("menu_cancel") || tap ? AfterMissionRequest::Close : AfterMissionRequest::None;
    // The single | evaluates all operands, so every action pressed this frame is consumed; ||
    // would leave the later ones for other readers.
    const bool skip =
        input.ConsumePressed("menu_accept") | input.ConsumePressed("menu_cancel") | input.ConsumePressed("skip") | tap;
    return skip ? AfterMissionRequest::Skip : AfterMissionRequest::None;
}

} // namespace qrn
