#pragma once
// The prompt bar of the screens after a mission: the back entry and "continue", both hidden until
// the screen has shown everything, both asking the screen to close; and what their input asks for.
#include <cstddef>
#include <functional>

namespace qrn {

class IndicatorBar;
struct UserInput;

enum class AfterMissionRequest
{
    None,
    Close,
    Skip,
};

inline constexpr std::size_t kContinuePromptEntry = 1;

inline constexpr const char* kContinueTextKey = "continue";

// Replaces the bar's entries with the back entry and the accept entry of that text; nothing
// without a bar.
void SetHiddenContinuePrompts(IndicatorBar* bar, const std::function<void()>& close,
                              const char* textKey = kContinueTextKey);
// "continue" appears, highlighted.
void ShowContinuePrompt(IndicatorBar* bar);
// Waiting at the prompt, back or a tap (where the menu definition lets taps continue) closes;
// before that, accept, back, "skip" or such a tap skips. The actions read are consumed.
AfterMissionRequest ReadAfterMissionRequest(UserInput& input, bool waiting);

} // namespace qrn
