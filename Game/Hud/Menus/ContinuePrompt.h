#pragma once
// The prompt bar of the screens after a mission: the back entry and "continue", both hidden until
// the screen has shown everything, both asking the screen to close.
#include <cstddef>
#include <functional>

namespace qrn {

class IndicatorBar;

inline constexpr std::size_t kContinuePromptEntry = 1;

// Replaces the bar's entries; nothing without a bar.
void SetHiddenContinuePrompts(IndicatorBar* bar, const std::function<void()>& close);
// "continue" appears, highlighted.
void ShowContinuePrompt(IndicatorBar* bar);

} // namespace qrn
