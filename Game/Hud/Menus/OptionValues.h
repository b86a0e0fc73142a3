#pragma once
// The options menu's rows reach the settings only through these pairs: a getter turns the stored
// value into the value the row shows, a setter turns the row's value back and stores it at once.
// Toggles show a bool, sliders a float in 0..1. An undeclared key reads as off or 0, and its
// setter changes nothing.
#include <string>

namespace qrn {

bool GetConfirmGuardOption();
void SetConfirmGuardOption(bool on);
bool GetShowDamageOption();
void SetShowDamageOption(bool on);
bool GetSkipMovementOption();
// Switching it on also queues a notice.
void SetSkipMovementOption(bool on);
bool GetMinimapOption();
void SetMinimapOption(bool on);
bool GetSkipIntroOption();
void SetSkipIntroOption(bool on);
bool GetRumbleOption();
void SetRumbleOption(bool on);
bool GetDirectAimOption();
// Switching it on also queues a notice.
void SetDirectAimOption(bool on);
float GetAimSensitivityOption();
void SetAimSensitivityOption(float value);
bool GetFullscreenOption();
void SetFullscreenOption(bool on);
// On exactly when the stored swap interval is 1; on stores 1, off 0.
bool GetVSyncOption();
void SetVSyncOption(bool on);
bool GetDynamicBackdropOption();
void SetDynamicBackdropOption(bool on);
bool GetEnableAOOption();
void SetEnableAOOption(bool on);
// The stored margin runs from 0.2 at the slider's left end to 0 at its right end.
float GetSafeAreaOption();
void SetSafeAreaOption(float value);
// Stored in 0..0.8: the full slider is 0.8.
float GetMusicVolumeOption();
void SetMusicVolumeOption(float value);
float GetSoundVolumeOption();
void SetSoundVolumeOption(float value);
bool GetSubtitlesOption();
void SetSubtitlesOption(bool on);

// The key of the text that describes a row: its header key and "_desc".
std::string OptionDescriptionKey(const std::string& headerKey);

// Puts a declared setting back to its declared default through the normal write path (events
// and the unsaved flag as for any change); nothing for an undeclared key.
void ResetSettingToDefault(const std::string& key);

} // namespace qrn
