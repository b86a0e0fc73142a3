/*
 * Runs a small state machine whose loop lets one call pass through several phases; only the phase
 * is kept between calls, while fade and indicator belong to the caller.
 */
#include "Game/Front/IngameLoadingPhases.h"

#include "Framework/Code/Common/Graphics/ScreenFade.h"
#include "Game/Front/LoadingMenu.h"

namespace qrn {

bool IngameLoadingPhases::Step(float step, const Busy& busy, LoadingMenu& indicator, ScreenFade& fade)
{
    fade.elapsed += step;
    for (;;) {
        if (phase_ == Phase::Running) {
            if (!busy.busy)
                break;
            indicator.SetText(busy.loadingText ? busy.loadingText() : std::string());
            if (busy.atOnce) {
                phase_ = Phase::Indicator;
                continue;
            }
            // Counting restarts here: with a duration of 0.25 and steps of 0.1, the indicator
            // phase begins on the third step after this one.
            fade.elapsed = 0.0f;
            fade.toColor = 1;
            phase_ = Phase::Darkening;
            break;
        }
        if (phase_ == Phase::Darkening) {
            if (fade.elapsed < fade.duration)
                break;
            phase_ = Phase::Indicator;
            continue;
        }
        // Darkening is never cut short, so work that ended during it closes the indicator in the
        // very step that reaches this phase.
        if (!busy.busy && !indicator.IsClosing())
            indicator.Close();
        if (indicator.IsClosing() && indicator.HasClosed()) {
            phase_ = Phase::Running;
            fade.toColor = 0;
            fade.elapsed = 0.0f;
        }
        break;
    }
    if (phase_ == Phase::Running)
        return true;
    indicator.Update(step);
    return false;
}

} // namespace qrn
