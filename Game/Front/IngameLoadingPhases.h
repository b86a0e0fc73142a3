#pragma once
// When a running game shows the loading indicator instead of itself: at once while there is no Game
// or a fixed-layout encounter loads, after the screen has darkened for a generated one; and when
// the indicator may fade out again and give the screen back to the game.
#include <cstdint>
#include <functional>
#include <string>

namespace qrn {

class LoadingMenu;
struct ScreenFade;

class IngameLoadingPhases
{
public:
    enum class Phase : int32_t
    {
        Running = 0,
        // The game darkens before the indicator may show.
        Darkening = 1,
        Indicator = 2,
    };

    // What the phases need to know about the game this step.
    struct Busy
    {
        // The game is not ready, or its encounter set-up runs.
        bool busy = false;
        // No game yet, or a fixed-layout encounter: no darkening first.
        bool atOnce = false;
        // Asked only when the indicator opens.
        std::function<std::string()> loadingText;
    };

    // Advances the phases by one step; true when the game may update in it. The indicator is
    // updated here while it shows.
    bool Step(float step, const Busy& busy, LoadingMenu& indicator, ScreenFade& fade);
    Phase GetPhase() const { return phase_; }

    static constexpr float kFadeSeconds = 0.25f;

private:
    Phase phase_ = Phase::Running;
};

} // namespace qrn
