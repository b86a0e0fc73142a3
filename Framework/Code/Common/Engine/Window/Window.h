#pragma once

#include <cstdint>
#include <string>

struct SDL_Window;

namespace qrn {

class Variant;

// The game window and its OpenGL context. Throws MainError on SDL failures.
void CreateWindowAndContext();
// Frees the cursor, the context and the window, each only when set.
void DestroyWindowAndContext();
void FreeCursor();

// Switches between windowed and fullscreen when the requested mode differs; true when it did.
bool ApplyWindowMode();
// Takes the window's size into "Screen.WindowSize" and the first screen view.
void SyncWindowSize();
void UpdateMouseGrab();
void ApplyVSyncSetting();
// Listener of the settings' change event; reacts to "Screen." names only.
void OnScreenSettingChanged(const std::string& name);
bool IsScreenSettingName(const std::string& name);
// Drains SDL's event queue; false when the program is to end (quit, Alt+F4).
bool PumpSdlEvents();
// "1920x1080", "1920 1080", "1920,1080", " 1280x720": blanks, an integer, one character, blanks, an integer.
bool ReadIVector2(const std::string& text, int32_t& x, int32_t& y);

SDL_Window* GetGameWindow();
void SetGameWindow(SDL_Window* window);
void SetGameContext(void* context);
bool IsWindowInactive();
bool IsAppliedFullscreen();
void SetRequestedFullscreen(bool fullscreen);
int32_t GetWantedSwapInterval();

} // namespace qrn
