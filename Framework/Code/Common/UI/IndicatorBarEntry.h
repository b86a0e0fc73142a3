#pragma once
// One prompt of an indicator bar as its owner describes it; the bar makes a button of it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qrn {

// What an entry shows: the two small icon buttons and the glyph-and-text prompt.
enum class IndicatorBarKind : int32_t
{
    Back = 0,
    Pause = 1,
    Prompt = 2,
};

struct IndicatorBarEntry
{
    IndicatorBarEntry() = default;
    IndicatorBarEntry(std::string actionName, const char* textKey, std::function<void()> onActivate)
        : actionName(std::move(actionName)), textKey(textKey), onActivate(std::move(onActivate))
    {}
    static IndicatorBarEntry IndicatorBarEntry_Callbacks(std::string actionName, const char* textKey,
                                                         std::function<void()> onActivate,
                                                         std::function<void()> onPressed,
                                                         std::function<void()> onReleased)
    {
        IndicatorBarEntry entry(std::move(actionName), textKey, std::move(onActivate));
        entry.onPressed = std::move(onPressed);
        entry.onReleased = std::move(onReleased);
        return entry;
    }
    // The back button: "menu_cancel", a small icon, its own sound.
    static IndicatorBarEntry MakeCancel(std::function<void()> onActivate)
    {
        IndicatorBarEntry entry("menu_cancel", "", std::move(onActivate));
        entry.kind = IndicatorBarKind::Back;
        entry.activateSoundOverride = "menu_cancel";
        return entry;
    }

    std::string actionName;
    const char* textKey = ""; // a localization key; when empty, text shows
    std::string text;
    IndicatorBarKind kind = IndicatorBarKind::Prompt;
    bool omitted = false; // no button is made
    bool toggled = false;
    bool hidden = false;
    bool disabled = false;
    bool peekInput = false; // the action is tested without consuming it
    int32_t promptAlignment = 0;
    std::optional<std::string> activateSoundOverride;
    std::function<void()> onActivate;
    std::function<void()> onPressed; // instead of activation when the action is pressed
    std::function<void()> onReleased;
};

} // namespace qrn
