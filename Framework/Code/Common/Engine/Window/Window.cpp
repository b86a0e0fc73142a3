/*
 * Owns the game window, its OpenGL context and its cursor, and keeps them in step with the
 * "Screen." settings. All functions share one static WindowState. A mode change takes two steps: a
 * setting change records the requested mode, and ApplyWindowMode later carries it out and raises
 * the events. Size changes meet in SyncWindowSize, which updates the stored setting and the first
 * screen view. The functions that read or write settings need an existing SettingsHandler.
 */
#include "Framework/Code/Common/Engine/Window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>

#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Engine/Window/PlatformComponents.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Input/InputDevices.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/MainError.h"
#include "Framework/Code/Common/Services/Platform/Paths.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/SystemEvents.h"

namespace qrn {

namespace {

// The requested mode is what the settings ask for, the applied mode what the window was last
// switched to; they differ until ApplyWindowMode runs. The windowed size and position are kept
// through fullscreen so that leaving it can restore them.
struct WindowState
{
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    SDL_Cursor* cursor = nullptr;
    bool requestedFullscreen = false;
    bool appliedFullscreen = false;
    int32_t windowedW = -1, windowedH = -1;
    int32_t windowedX = -1, windowedY = -1;
    // The size last passed on to the screen view. SDL reports no size of -1, so the first
    // SyncWindowSize counts as a change and fills the view.
    int32_t drawableW = -1, drawableH = -1;
    int32_t wantedSwapInterval = 0;
    bool inactive = false;
};

WindowState& W()
{
    static WindowState state;
    return state;
}

SettingsHandler& Settings()
{
    return *SettingsHandler::GetInstance();
}

} // namespace

namespace {
// A stored window size below this (pixels, either side) is replaced by the default.
constexpr int32_t kSmallestStoredWindowPixels = 16;
constexpr int32_t kDefaultWindowWidthPixels = 960;
constexpr int32_t kDefaultWindowHeightPixels = 540;
constexpr int32_t kMinimumWindowWidthPixels = 256;
constexpr int32_t kMinimumWindowHeightPixels = 128;
// The arrow's tip in "UI/Cursors/cursor.png", in pixels from its top left.
constexpr int32_t kCursorHotXPixels = 13;
constexpr int32_t kCursorHotYPixels = 11;
constexpr char kWindowSizeSetting[] = "Screen.WindowSize";

// "Screen.WindowSize" in whole pixels; the default size for one too small to use.
void StoredWindowSize(int32_t& width, int32_t& height)
{
    const fpVector2 size = Settings().GetVector2(kWindowSizeSetting);
    // Compared as floats first: a size past the int range must not be converted.
    const auto whole = [](float side) {
        // Negative sides and NaN become 0, huge ones 1000000000. So -5 gives 0 and falls to the
        // default below, while 1e12 gives 1000000000, which the comparison with the display's size
        // then catches.
        return side >= 0.0f && side < 1.0e9f ? static_cast<int32_t>(side) : (side > 0.0f ? 1000000000 : 0);
    };
    width = whole(size.x);
    height = whole(size.y);
    // One bad side replaces both: 1280 x 10 becomes 960 x 540, not 1280 x 540.
    if (width < kSmallestStoredWindowPixels || height < kSmallestStoredWindowPixels) {
        width = kDefaultWindowWidthPixels;
        height = kDefaultWindowHeightPixels;
    }
}

// A stored size the window cannot take goes back to the setting's default, which the settings
// file then holds; the start goes on.
void FallBackToDefaultWindowSize(const std::string& reason)
{
    SettingsHandler::Setting* setting = Settings().FindSetting(kWindowSizeSetting);
    LogLine(LogCategory::Graphics, LogHandler::LevelWarning,
            std::string("settings.xml: \"") + kWindowSizeSetting + "\" " + reason + "; the window takes the default " +
                (setting != nullptr ? setting->defaultValue.ToString() : std::string("size")));
    if (setting != nullptr)
        Settings().SetValue(kWindowSizeSetting, setting->defaultValue);
}
} // namespace

// Starts SDL, then makes the window, icon, cursor and context in that order. A stored size that
// does not fit gets a second chance with the default before the start is given up.
void CreateWindowAndContext()
{
    WindowState& w = W();
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) < 0)
        throw MainError(std::string("Could not initialized SDL 2, error: ") + SDL_GetError());
    // SDL stays up until normal program exit; DestroyWindowAndContext does not end it.
    std::atexit(SDL_Quit);
    // SDL reads these attributes when it creates the window, so they must be set before that.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BUFFER_SIZE, 32);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    // Clamped to a display that exists: a stored 3 with two displays gives 1. When SDL reports no
    // displays or an error, the last line lifts the negative result to 0.
    int32_t display = std::max(0, Settings().GetInt("Screen.Display"));
    display = std::min(display, SDL_GetNumVideoDisplays() - 1);
    display = std::max(0, display);

    uint32_t flags = SDL_WINDOW_OPENGL;
    if (Settings().GetBool("Screen.Borderless"))
        flags |= SDL_WINDOW_BORDERLESS;
    else if (Settings().GetBool("Screen.WindowResizable"))
        flags |= SDL_WINDOW_RESIZABLE;

    int32_t width = 0;
    int32_t height = 0;
    StoredWindowSize(width, height);
    SDL_DisplayMode mode{};
    // Checked only when the desktop size is known. A stored 2560 x 1440 on a 1920 x 1080 display
    // is replaced by the setting's default and read again; a size equal to the display's is kept.
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0 && mode.w > 0 && mode.h > 0 &&
        (width > mode.w || height > mode.h)) {
        FallBackToDefaultWindowSize(std::to_string(width) + " x " + std::to_string(height) +
                                    " is larger than the display's " + std::to_string(mode.w) + " x " +
                                    std::to_string(mode.h));
        StoredWindowSize(width, height);
    }
    w.window = SDL_CreateWindow(GetGameTitle(), SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                                SDL_WINDOWPOS_CENTERED_DISPLAY(display), width, height, flags);
    if (w.window == nullptr) {
        const int32_t refusedWidth = width;
        const int32_t refusedHeight = height;
        FallBackToDefaultWindowSize(std::to_string(width) + " x " + std::to_string(height) +
                                    " could not be made: " + SDL_GetError());
        StoredWindowSize(width, height);
        // Tries again only with a different size. If the refused size was already the default, the
        // same call would be repeated, so the error below follows directly.
        if (width != refusedWidth || height != refusedHeight)
            w.window = SDL_CreateWindow(GetGameTitle(), SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                                        SDL_WINDOWPOS_CENTERED_DISPLAY(display), width, height, flags);
    }
    if (w.window == nullptr)
        throw MainError(std::string("Could not create the game window, error: ") + SDL_GetError());
    // Recorded now so that SyncWindowSize, while windowed, rewrites the stored size only if the
    // window's real size turns out different.
    w.windowedW = width;
    w.windowedH = height;
    SDL_SetWindowMinimumSize(w.window, kMinimumWindowWidthPixels, kMinimumWindowHeightPixels);

    // The icon comes from the working directory, not the content; a missing one is fine.
    if (SDL_RWops* file = SDL_RWFromFile("icon.bmp", "rb"))
        if (SDL_Surface* icon = SDL_LoadBMP_RW(file, 1)) {
            // SDL takes its own copy of the icon, so the surface can be freed right after; the 1
            // passed to the loader made it close the file as well.
            SDL_SetWindowIcon(w.window, icon);
            SDL_FreeSurface(icon);
        }
    // The content's cursor; when it is missing or unusable the system cursor stays.
    SharedBytes cursorPixels;
    PngImageInfo cursorImage;
    if (DecodePngImage("UI/Cursors/cursor.png", cursorPixels, cursorImage)) {
        w.cursor = CreateColorCursor(cursorImage.rowWidth, cursorImage.rowCount, cursorImage.channels,
                                     cursorPixels.get(), kCursorHotXPixels, kCursorHotYPixels);
        if (w.cursor != nullptr)
            SDL_SetCursor(w.cursor);
    }
    w.context = SDL_GL_CreateContext(w.window);
}

// May be called on its own ahead of DestroyWindowAndContext: the pointer is cleared, so a second
// call does nothing.
void FreeCursor()
{
    WindowState& w = W();
    if (w.cursor != nullptr) {
        SDL_FreeCursor(w.cursor);
        w.cursor = nullptr;
    }
}

void DestroyWindowAndContext()
{
    WindowState& w = W();
    FreeCursor();
    // The context goes before the window it was created for.
    if (w.context != nullptr) {
        SDL_GL_DeleteContext(w.context);
        w.context = nullptr;
    }
    if (w.window != nullptr) {
        SDL_DestroyWindow(w.window);
        w.window = nullptr;
    }
}

// Writes x and y only on success. "1920x1080" gives 1920 and 1080 with "x" as the separator; in
// "1920 1080" the blank itself is the separator. "1920 x 1080" fails, because the blank is taken
// as the separator and "x" is then no integer.
bool ReadIVector2(const std::string& text, int32_t& x, int32_t& y)
{
    std::istringstream in(text);
    in >> std::noskipws;
    long a = 0, b = 0;
    char separator = 0;
    // Blanks may lead, as before any integer read; none may trail.
    in >> std::ws;
    if (!(in >> a))
        return false;
    if (!in.get(separator))
        return false;
    in >> std::ws;
    if (!(in >> b))
        return false;
    if (in.peek() != std::char_traits<char>::eof())
        return false;
    x = static_cast<int32_t>(a);
    y = static_cast<int32_t>(b);
    return true;
}

// Does the switch that a setting change or Alt+Enter only requested, and returns false when there
// is nothing to switch. Needs an existing window.
bool ApplyWindowMode()
{
    WindowState& w = W();
    if (w.requestedFullscreen == w.appliedFullscreen)
        return false;
    if (w.requestedFullscreen) {
        // The position is saved before the switch, since afterwards the windowed one can no longer
        // be asked for.
        SDL_GetWindowPosition(w.window, &w.windowedX, &w.windowedY);
        const std::string s = Settings().GetString("Screen.FullscreenSize");
        uint32_t mode = SDL_WINDOW_FULLSCREEN_DESKTOP;
        int32_t fw = 0, fh = 0;
        // "desktop" and text that cannot be read both keep desktop fullscreen; "1280x720" asks for
        // real fullscreen at that size, set before the switch so that SDL uses it.
        if (s != "desktop" && ReadIVector2(s, fw, fh)) {
            mode = SDL_WINDOW_FULLSCREEN;
            SDL_SetWindowSize(w.window, fw, fh);
        }
        SDL_SetWindowFullscreen(w.window, mode);
    } else {
        // Read before fullscreen is left, because the next call clears the flag. The bit is part
        // of both fullscreen modes, and the saved position is put back only if the window really
        // was in one of them.
        const bool wasFullscreen = (SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(w.window, 0);
        SDL_SetWindowSize(w.window, w.windowedW, w.windowedH);
        SDL_ShowCursor(1);
        if (wasFullscreen)
            SDL_SetWindowPosition(w.window, w.windowedX, w.windowedY);
    }
    // Must come before SyncWindowSize and UpdateMouseGrab, which both go by the applied mode. With
    // the old value, entering fullscreen would store the fullscreen size as the windowed one.
    w.appliedFullscreen = w.requestedFullscreen;
    RaiseSystemEvent(&SystemEvents::WindowModeChanged);
    SyncWindowSize();
    UpdateMouseGrab();
    return true;
}

// Keeps two sizes apart: the windowed one, which goes to the settings, and the current one, which
// goes to the view in either mode. Without a window, or at size zero, each side counts as 1.
void SyncWindowSize()
{
    WindowState& w = W();
    int width = 1, height = 1;
    if (w.window != nullptr)
        SDL_GetWindowSize(w.window, &width, &height);
    width = std::max(1, width);
    height = std::max(1, height);
    if (!w.appliedFullscreen && (width != w.windowedW || height != w.windowedH)) {
        w.windowedW = width;
        w.windowedH = height;
        Settings().SetValue("Screen.WindowSize", Variant(fpVector2(float(width), float(height))));
    }
    if (width != w.drawableW || height != w.drawableH) {
        w.drawableW = width;
        w.drawableH = height;
        std::vector<ScreenView>& views = GetScreenViews();
        if (!views.empty()) {
            ScreenView& view = views.front();
            view.windowWidth = width;
            view.windowHeight = height;
            view.x = 0;
            view.y = 0;
            view.width = width;
            view.height = height;
            ScreenView::UpdateScale(view);
        }
        // Raised after the first view has its new size and scale, and also when there is no view
        // at all.
        RaiseSystemEvent(&SystemEvents::Resized);
    }
}

void UpdateMouseGrab()
{
    WindowState& w = W();
    const bool grab = w.appliedFullscreen ? Settings().GetBool("Screen.KeepMouseInsideFullscreen")
                                          : Settings().GetBool("Screen.KeepMouseInsideWindowed");
    if (w.window != nullptr)
        SDL_SetWindowGrab(w.window, grab ? SDL_TRUE : SDL_FALSE);
}

void ApplyVSyncSetting()
{
    WindowState& w = W();
    w.wantedSwapInterval = Settings().GetInt("Screen.VSync");
    // SDL refuses an interval the driver lacks, such as -1 for adaptive sync. Plain sync is then
    // used, and the wanted interval becomes 1 to match.
    if (SDL_GL_SetSwapInterval(w.wantedSwapInterval) == -1) {
        w.wantedSwapInterval = 1;
        SDL_GL_SetSwapInterval(1);
    }
}

bool IsScreenSettingName(const std::string& name)
{
    // A name shorter than the prefix, even an empty one, compares unequal and is rejected.
    return name.compare(0, 7, "Screen.") == 0;
}

void OnScreenSettingChanged(const std::string& name)
{
    if (!IsScreenSettingName(name))
        return;
    // Only records the wish; the window itself changes at the next ApplyWindowMode.
    W().requestedFullscreen = Settings().GetBool("Screen.Fullscreen");
    ApplyVSyncSetting();
    // A changed keep-inside switch holds or frees the mouse at once, not at the next mode change.
    UpdateMouseGrab();
}

// Returning false leaves the remaining events in the queue. Apart from those that end the program
// and the Alt+Enter press, events are also handed to the input devices, window events included.
bool PumpSdlEvents()
{
    WindowState& w = W();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT)
            return false;
        // Repeats are ignored, so holding Alt+Enter toggles once.
        if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
            // The event's own modifiers first: when press and release arrive in one pump,
            // the keyboard state already shows Alt released.
            const Uint8* keys = SDL_GetKeyboardState(nullptr);
            if ((event.key.keysym.mod & KMOD_ALT) != 0 || keys[SDL_SCANCODE_LALT] || keys[SDL_SCANCODE_RALT]) {
                if (event.key.keysym.scancode == SDL_SCANCODE_RETURN) {
                    // Toggles against the applied mode, so a second Alt+Enter before
                    // ApplyWindowMode runs asks for the same mode again instead of cancelling the
                    // first.
                    Settings().SetValue("Screen.Fullscreen", Variant(w.appliedFullscreen ? 0 : 1));
                    continue; // the toggle is not handed to the input devices
                }
                if (event.key.keysym.scancode == SDL_SCANCODE_F4)
                    return false;
            }
        }
        if (event.type == SDL_WINDOWEVENT) {
            switch (event.window.event) {
            case SDL_WINDOWEVENT_MOVED:
                Settings().SetValue("Screen.Display", Variant(SDL_GetWindowDisplayIndex(w.window)));
                break;
            // SDL sends this for size changes from outside, such as dragging the border; after its
            // own size changes ApplyWindowMode calls SyncWindowSize itself.
            case SDL_WINDOWEVENT_RESIZED:
                SyncWindowSize();
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                RaiseSystemEvent(&SystemEvents::FocusGained);
                w.inactive = false;
                SDL_DisableScreenSaver();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                RaiseSystemEvent(&SystemEvents::FocusLost);
                w.inactive = true;
                SDL_EnableScreenSaver();
                break;
            default:
                break;
            }
        }
        HandleInputEvent(event);
    }
    return true;
}

SDL_Window* GetGameWindow()
{
    return W().window;
}
void SetGameWindow(SDL_Window* window)
{
    W().window = window;
}
// Takes a plain pointer so that the header can do without SDL's context type.
void SetGameContext(void* context)
{
    W().context = static_cast<SDL_GLContext>(context);
}
bool IsWindowInactive()
{
    return W().inactive;
}
bool IsAppliedFullscreen()
{
    return W().appliedFullscreen;
}
void SetRequestedFullscreen(bool fullscreen)
{
    W().requestedFullscreen = fullscreen;
}
int32_t GetWantedSwapInterval()
{
    return W().wantedSwapInterval;
}

} // namespace qrn
