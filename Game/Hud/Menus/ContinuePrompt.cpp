#include "Game/Hud/Menus/ContinuePrompt.h"

#include "Framework/Code/Common/UI/IndicatorBar.h"

namespace qrn {

namespace {

constexpr const char* kContinueTextKey = "continue";

} // namespace

void SetHiddenContinuePrompts(IndicatorBar* bar, const std::function<void()>& close)
{
    if (bar == nullptr)
        return;
    bar->entries = {IndicatorBarEntry::MakeCancel(close), IndicatorBarEntry("menu_accept", kContinueTextKey, close)};
    for (IndicatorBarEntry& entry : bar->entries)
        entry.hidden = true;
    bar->dirty = true;
}

void ShowContinuePrompt(IndicatorBar* bar)
{
    if (bar == nullptr || bar->entries.size() <= kContinuePromptEntry)
        return;
    IndicatorBarEntry& entry = bar->entries[kContinuePromptEntry];
    entry.hidden = false;
    entry.toggled = true;
    bar->dirty = true;
}

} // namespace qrn
