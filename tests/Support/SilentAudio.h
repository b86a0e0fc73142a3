#pragma once
// Gameplay tests run silent whatever the machine offers: with "Audio.Disabled" the audio start-up
// makes silent players, so sound starts never draw from the global Random and every run of a test
// draws the same numbers.
#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"

namespace qrn::test {

inline constexpr const char* kAudioDisabledSetting = "Audio.Disabled";

// Declares the setting as the program's settings do when the test has not read them.
inline void DisableAudio(SettingsHandler& settings)
{
    if (!settings.HasSetting(kAudioDisabledSetting))
        settings.Declare(kAudioDisabledSetting, "No audio output.", Variant(false), SettingPersistence::Temporary,
                         SettingVisibility::Internal);
    settings.SetValue(kAudioDisabledSetting, Variant(true));
}

} // namespace qrn::test
