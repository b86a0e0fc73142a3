/*
 * Connects the options menu's values to keys in the settings handler. Getters fall back to false
 * or 0 when there is no handler, and setters go through Store, which changes only settings that
 * already exist. The safe area and the music volume are converted between slider and stored value,
 * so each getter and setter must remain the inverse of the other; the remaining options pass
 * through unscaled. Two toggles also queue a notice when switched on.
 */
#include "Game/Hud/Menus/OptionValues.h"

#include <algorithm>

#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/Popup.h"

namespace qrn {

namespace {

constexpr float kMusicVolumeScale = 1.25f; // the slider's full end stores 0.8
constexpr float kSafeAreaMaxScale = 0.2f;  // the largest margin the slider stores

bool ReadBool(const char* key)
{
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    return settings != nullptr && settings->GetBool(key);
}

float ReadFloat(const char* key)
{
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    return settings != nullptr ? settings->GetFloat(key) : 0.0f;
}

void Store(const char* key, const Variant& value)
{
    SettingsHandler* settings = SettingsHandler::GetInstance();
    if (settings == nullptr)
        return;
    // A key the handler does not know is dropped silently; no setting is created for it.
    if (SettingsHandler::Setting* setting = settings->FindSetting(key))
        settings->AssignValue(value, key, *setting);
}

// Toggles are stored as the integers 1 and 0, which GetVSyncOption relies on when it reads its key
// as an integer.
void StoreToggle(const char* key, bool on)
{
    Store(key, Variant(on ? 1 : 0));
}

std::string LocalizedOrEmpty(const char* key)
{
    const LocalizationHandler* localization = LocalizationHandler::GetInstance();
    // A missing text becomes an empty string, so the player does not see a raw key in the popup.
    if (localization == nullptr || !localization->HasString(key))
        return std::string();
    return localization->GetString(key);
}

// The setting is already stored: the popup only informs, no answer is awaited.
void QueueNotice(const char* textKey, const char* titleKey)
{
    PopupQueue* queue = PopupQueue::GetGlobal();
    if (queue != nullptr)
        queue->ShowPopupMessage(LocalizedOrEmpty(textKey), LocalizedOrEmpty(titleKey), -1.0f);
}

} // namespace

bool GetConfirmGuardOption()
{
    return ReadBool("Game.ConfirmGuard");
}
void SetConfirmGuardOption(bool on)
{
    StoreToggle("Game.ConfirmGuard", on);
}
bool GetShowDamageOption()
{
    return ReadBool("Game.ShowDamage");
}
void SetShowDamageOption(bool on)
{
    StoreToggle("Game.ShowDamage", on);
}
bool GetSkipMovementOption()
{
    return ReadBool("Game.SkipMovement");
}

void SetSkipMovementOption(bool on)
{
    StoreToggle("Game.SkipMovement", on);
    // Queued only when switching on; switching off is stored without a message.
    if (on)
        QueueNotice("menu_options_skip_movement_confirm_text", "menu_options_skip_movement_confirm_title");
}

bool GetMinimapOption()
{
    return ReadBool("Game.Minimap");
}
void SetMinimapOption(bool on)
{
    StoreToggle("Game.Minimap", on);
}
bool GetSkipIntroOption()
{
    return ReadBool("Game.SkipIntroCutscene");
}
void SetSkipIntroOption(bool on)
{
    StoreToggle("Game.SkipIntroCutscene", on);
}
bool GetRumbleOption()
{
    return ReadBool("Game.Rumble");
}
void SetRumbleOption(bool on)
{
    StoreToggle("Game.Rumble", on);
}
bool GetDirectAimOption()
{
    return ReadBool("Game.DirectAim");
}

void SetDirectAimOption(bool on)
{
    StoreToggle("Game.DirectAim", on);
    if (on)
        QueueNotice("menu_options_direct_confirm_text", "menu_options_direct_aim_confirm_title");
}

float GetAimSensitivityOption()
{
    return ReadFloat("Game.AimSensitivity");
}
void SetAimSensitivityOption(float value)
{
    Store("Game.AimSensitivity", Variant(value));
}
bool GetFullscreenOption()
{
    return ReadBool("Screen.Fullscreen");
}
void SetFullscreenOption(bool on)
{
    StoreToggle("Screen.Fullscreen", on);
}

bool GetVSyncOption()
{
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    // Only exactly 1 counts as on; another stored number shows as off, and the setter replaces it
    // with 1 or 0.
    return settings != nullptr && settings->GetInt("Screen.VSync") == 1;
}

void SetVSyncOption(bool on)
{
    StoreToggle("Screen.VSync", on);
}
bool GetDynamicBackdropOption()
{
    return ReadBool("Screen.DynamicBackdrop");
}
void SetDynamicBackdropOption(bool on)
{
    StoreToggle("Screen.DynamicBackdrop", on);
}
bool GetEnableAOOption()
{
    return ReadBool("Visualizer.EnableAO");
}
void SetEnableAOOption(bool on)
{
    StoreToggle("Visualizer.EnableAO", on);
}

// The slider runs against the stored margin: 0 gives 1, 0.05 gives 0.75 and 0.2 gives 0. The cap
// stops larger margins from going below zero; 0.3 would otherwise give -0.5. Without a handler the
// margin reads as 0, so the slider stands at its full end.
float GetSafeAreaOption()
{
    const float margin = std::min(ReadFloat("Screen.SafeAreaScale"), kSafeAreaMaxScale);
    return 1.0f - margin / kSafeAreaMaxScale;
}

// Inverse of the getter: 0.75 stores a margin of 0.05. The value is not clamped, so callers must
// keep it between 0 and 1.
void SetSafeAreaOption(float value)
{
    Store("Screen.SafeAreaScale", Variant((1.0f - value) * kSafeAreaMaxScale));
}
float GetMusicVolumeOption()
{
    // A stored 0.4 puts the slider at 0.5.
    return ReadFloat("MusicVolume") * kMusicVolumeScale;
}
void SetMusicVolumeOption(float value)
{
    // Divides by the factor the getter multiplies with, so a slider at 0.5 stores 0.4 and reads
    // back as 0.5.
    Store("MusicVolume", Variant(value / kMusicVolumeScale));
}
float GetSoundVolumeOption()
{
    return ReadFloat("SoundVolume");
}
void SetSoundVolumeOption(float value)
{
    Store("SoundVolume", Variant(value));
}
bool GetSubtitlesOption()
{
    return ReadBool("Game.Subtitles");
}
void SetSubtitlesOption(bool on)
{
    StoreToggle("Game.Subtitles", on);
}

std::string OptionDescriptionKey(const std::string& headerKey)
{
    // Only builds the name; whether a text exists under it is not checked.
    return headerKey + "_desc";
}

// Assigns the setting's own default, which is in stored units, so no slider conversion applies to
// the safe area or the music volume. An unknown key does nothing, and no notice is queued even for
// the toggles that have one.
void ResetSettingToDefault(const std::string& key)
{
    SettingsHandler* settings = SettingsHandler::GetInstance();
    if (settings == nullptr)
        return;
    if (SettingsHandler::Setting* setting = settings->FindSetting(key))
        settings->AssignValue(setting->defaultValue, key, *setting);
}

} // namespace qrn
