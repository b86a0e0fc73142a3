#pragma once
// Where a change of language stands. One record serves the whole run and outlives every options
// menu: a load that is under way when its menu closes still ends it.
#include <string>

namespace qrn {

struct LanguageSwitchState
{
    // From the choice of a language until its tables loaded (or failed to).
    bool switching = false;
    // The language being switched to; empty when none.
    std::string pendingLanguage;
    // Seconds until the load starts; 0 when none.
    float countdown = 0.0f;
    // The fonts change too: the loading indicator covers the screen before the load starts.
    bool loaderNeeded = false;
    // Set when a switch ended; the options menu clears it once its rows show the outcome.
    bool refreshRows = false;
};

} // namespace qrn
