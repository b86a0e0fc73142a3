/*
 * Starts the game, runs it and takes it down again. RunProgram makes the ProgramServices owner,
 * then inside RunGuarded starts the platform and the engine, runs the frame loop and shuts down in
 * order; a fatal error on the way comes back as text and ends in a message box. The start steps
 * share their state through the current owner, so it must exist before they run. Their order
 * matters: the log before the settings, the settings before the window, the window and its context
 * before GLEW, and GLEW before the engine. The OpenGL report is a path of its own that ends the
 * process before an owner is made.
 */
#include "Framework/Code/Common/Engine/ProgramMain.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/ObjectPool.h"
#include "Framework/Code/Common/Engine/EngineAssetTypes.h"
#include "Framework/Code/Common/Engine/ErrorState.h"
#include "Framework/Code/Common/Engine/FrameLoop.h"
#include "Framework/Code/Common/Engine/ProgramServices.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Engine/System.h"
#include "Framework/Code/Common/Engine/SystemHooks.h"
#include "Framework/Code/Common/Engine/Window/PlatformComponents.h"
#include "Framework/Code/Common/Engine/Window/Window.h"
#include "Framework/Code/Common/Graphics/OGLShader.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/VertexBufferPool.h"
#include "Framework/Code/Common/Input/InputHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/CommandLine.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/MainError.h"
#include "Framework/Code/Common/Services/Platform/Debugger.h"
#include "Framework/Code/Common/Services/Platform/Signals.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/SystemEvents.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Framework/Code/Common/UI/BlurScreen.h"
#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

namespace {

// Both the square and the rectangle texture limits must reach this (pixels a side).
constexpr GLint kRequiredTextureSizePixels = 4096;
// GL_MAX_RECTANGLE_TEXTURE_SIZE, which GLEW names only under an extension.
constexpr GLenum kMaxRectangleTextureSize = 0x84F8;
constexpr int kReportWindowWidthPixels = 640;
constexpr int kReportWindowHeightPixels = 480;

// Valid from the ProgramServices constructor, which registers the owner, until the end of its
// destructor.
ProgramServices& Services()
{
    ProgramServices* services = ProgramServices::GetCurrent();
    QRN_ASSERT(services != nullptr, "the program starts without a ProgramServices");
    return *services;
}

// GLEW is built for GLX; under Wayland only the X11 driver gives it a GLX context.
void PreferX11UnderWayland()
{
    // A driver already chosen through SDL_VIDEODRIVER is left alone. The hint has an effect only
    // when it is set before SDL starts its video part.
    if (std::getenv("WAYLAND_DISPLAY") != nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
}

GLenum InitializeGlewCode()
{
    return glewInit(); // the context part, then the window-system part
}

// GLEW's flag and its lookup by name must both agree. The flags stay zero until glewInit has run,
// so an earlier call would answer no.
bool HasFramebufferExtension(bool arb)
{
    if (arb)
        return GLEW_ARB_framebuffer_object && glewIsSupported("GL_ARB_framebuffer_object");
    return GLEW_EXT_framebuffer_object && glewIsSupported("GL_EXT_framebuffer_object");
}

// The log is made first, so it already exists while the later steps run; DestroyLogAndSystemEvents
// frees the events and the log in the opposite order.
void CreateLogAndSystemEvents()
{
    Services().log = std::make_unique<LogHandler>();
    RecordMainThread();
    RecordProcessorCount();
    Services().events = std::make_unique<SystemEvents>();
}

// Standard error shows the levels from the setting's on; a word that is no level keeps them all.
void ApplyLogLevelSetting()
{
    LogHandler* log = Services().log.get();
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    if (log == nullptr || settings == nullptr || !settings->HasSetting(kLogLevelSetting))
        return;
    const std::string text = settings->GetString(kLogLevelSetting);
    LogHandler::LevelType level = LogHandler::LevelDebug;
    if (!LogHandler::ParseLevelName(text, level))
        LogLine(LogCategory::General, LogHandler::LevelWarning,
                std::string(kLogLevelSetting) + ": \"" + text +
                    "\" is not one of trace, debug, info, notice, warning, error and fatal; every level is written");
    log->SetListenerLevel(log->GetDefaultListenerId(), level);
}

} // namespace

bool HasArgument(int argc, char** argv, const char* text)
{
    // Index 0 is the program path. The whole argument must match, case included: neither "-GLINFO"
    // nor "-glinfo=1" equals "-glinfo".
    for (int i = 1; i < argc; ++i)
        if (argv[i] != nullptr && std::strcmp(argv[i], text) == 0)
            return true;
    return false;
}

void InitializeGlew()
{
    // Needs a current OpenGL context, because GLEW looks up the driver's functions through it.
    const GLenum error = InitializeGlewCode();
    if (error != 0)
        throw MainError(std::string("Failed to initialized OpenGL extensions (GLEW), error: ") +
                        reinterpret_cast<const char*>(glewGetErrorString(error)));
}

void CheckOpenGLSupport()
{
    if (!GLEW_VERSION_2_1)
        throw MainError(
            "OpenGL 2.1 support is missing, make sure you have installed your latest graphics card drivers.");
    // Either extension is enough, so a driver that offers only the older EXT form passes.
    if (!HasFramebufferExtension(true) && !HasFramebufferExtension(false))
        throw MainError("OpenGL framebuffer object support is missing, make sure you have installed your latest "
                        "graphics card drivers.");
    GLint a = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &a);
    // Rectangle textures are core only from OpenGL 3.1 on. An older context is not asked for their
    // limit, and b keeps the value of a, so the test below then depends on the square limit alone.
    // On 3.1, limits of 8192 and 2048 fail because of the second.
    GLint b = a;
    if (GLEW_VERSION_3_1)
        glGetIntegerv(kMaxRectangleTextureSize, &b);
    if (a < kRequiredTextureSizePixels || b < kRequiredTextureSizePixels)
        throw MainError("OpenGL implementation missing support for 4096x4096 textures, make sure you have installed "
                        "your latest graphics card drivers.");
}

void InitializePlatform(int argc, const char* const* argv)
{
    // Under a debugger no handlers are installed, so a crash is left to the debugger.
    if (!IsDebuggerPresent())
        InstallCrashHandlers();
    // Both hooks are set before the file layer opens, so a load error in a later start step
    // reaches ThrowLoadError and a quit request reaches the flag of the frame loop.
    SetLoadErrorHook(&ThrowLoadError);
    System::SetQuitHook(&SetQuitFlag);
    CreateLogAndSystemEvents();
    FileHandler::Initialize("Bundle");
    // Comes before the command line is read, so the settings named there are already declared.
    System::DeclareSystemSettings();
    // The command line's settings count from here: the window, the language and the fonts are
    // chosen below from them. RunProgram reads the line again once the engine stands.
    CommandLine::ParseArguments(argc, argv);
    // Follows the command line, so a level given there already holds for the window and OpenGL
    // steps below.
    ApplyLogLevelSetting();
    PreferX11UnderWayland();
    CreateWindowAndContext();
    // The context made above must be current here. The support check reads the flags that GLEW
    // sets, and OpenGL calls through GLEW's pointers are possible only from this point on.
    InitializeGlew();
    CheckOpenGLSupport();
    InitScreenViews();
    CreatePlatformObjects();
    InitializeEngine();
    // The starting values are applied directly, since the listener connected below hears only
    // later changes. The second reading of the command line in RunProgram comes after that
    // connection.
    SetRequestedFullscreen(SettingsHandler::GetInstance()->GetBool("Screen.Fullscreen"));
    ApplyVSyncSetting();
    SyncWindowSize();
    UpdateMouseGrab();
    Services().screenSettingsConnection = SettingsHandler::GetInstance()->SettingChanged.Connect(
        [](const std::string& name, const Variant&, const Variant&) { OnScreenSettingChanged(name); });
    VertexBufferPool::Init();
}

void InitializeEngine()
{
    System::SetPlatformComponents(GetPlatformComponentsShared());
    // Without platform components or an input handler the engine still starts, only with no input
    // connected. The owner keeps the connection, so it can be cut before the System stops.
    if (PlatformComponents* platform = System::GetPlatformComponents())
        if (platform->inputHandler != nullptr)
            Services().inputConnection =
                platform->inputHandler->GetInputEvent().Connect([](UserInput& input) { System::OnInput(input); });
    System::ResetRunningTime();
    System::ResetStateMachine();
    MenuItem::RegisterBuiltinTypes();
    // A factory already registered under this id is kept.
    if (!System::HasStateFactory(kErrorStateId))
        System::RegisterStateFactory(kErrorStateId, &CreateErrorState);
    RegisterEngineAssetTypes();
    const SystemHooks& hooks = GetSystemHooks();
    // Hooks may be empty and are then skipped. The game's types are registered before
    // System::Initialize, so they are known while it runs.
    if (hooks.registerGameTypes)
        hooks.registerGameTypes();
    // Destroys an old BlurScreen before the new one is built; the assignment alone would have both
    // alive for a moment.
    Services().blurScreen.reset();
    Services().blurScreen = std::make_unique<BlurScreen>();
    try {
        System::Initialize();
        StateSwitchCallback callback = System::MakeStateSwitchCallback();
        if (hooks.onEngineStarted)
            hooks.onEngineStarted(callback, System::GetSystemComponents());
    } catch (const AssertReleaseError& error) {
        // Only AssertReleaseError is handled here; other exceptions travel on to the guard in
        // RunProgram.
        System::ReportFatalError(error.what());
    }
}

void DestroyLogAndSystemEvents()
{
    // The log goes last, so it still exists while the events and the pools are freed.
    Services().events.reset();
    ReleaseObjectPools();
    Services().log.reset();
}

// A step that fails returns its error text in place of the report, so the caller shows both in the
// same way. Window and context are handed over as soon as they exist, so the caller's cleanup also
// covers a later failure.
std::string BuildOpenGLReport()
{
    // Zero starts no subsystem. SDL_CreateWindow brings up video itself, which leaves time to set
    // the driver hint first.
    if (SDL_Init(0) != 0)
        return std::string("Error: Could not initialize SDL 2: ") + SDL_GetError();
    std::atexit(SDL_Quit);
    PreferX11UnderWayland();
    SDL_Window* window =
        SDL_CreateWindow("OpenGL Info", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kReportWindowWidthPixels,
                         kReportWindowHeightPixels, SDL_WINDOW_OPENGL | SDL_WINDOW_MINIMIZED);
    if (window == nullptr)
        return std::string("Error: Could not create SDL Window: ") + SDL_GetError();
    SetGameWindow(window);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr)
        return std::string("Error: Could not create OpenGL context: ") + SDL_GetError();
    SetGameContext(context);
    const GLenum error = InitializeGlewCode();
    if (error != 0)
        return std::string("Error: Could not initialize GLEW: ") +
               reinterpret_cast<const char*>(glewGetErrorString(error));
    auto text = [](GLenum name) {
        // glGetString returns null on an error, and a std::string must not be built from null.
        const GLubyte* value = glGetString(name);
        return value != nullptr ? std::string(reinterpret_cast<const char*>(value)) : std::string();
    };
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    std::string report;
    report += "OpenGL vendor: " + text(GL_VENDOR) + "\n";
    report += "OpenGL renderer: " + text(GL_RENDERER) + "\n";
    report += "OpenGL version: " + text(GL_VERSION) + "\n";
    report += "GLSL version: " + text(GL_SHADING_LANGUAGE_VERSION) + "\n";
    report += "Max texture size: " + std::to_string(maxTexture) + "\n";
    report +=
        std::string("GL_ARB_framebuffer_object supported: ") + (HasFramebufferExtension(true) ? "Yes" : "No") + "\n";
    report +=
        std::string("GL_EXT_framebuffer_object supported: ") + (HasFramebufferExtension(false) ? "Yes" : "No") + "\n";
    return report;
}

void ShowOpenGLReport()
{
    // The queries need the context, so the text is complete before the window is destroyed.
    const std::string report = BuildOpenGLReport();
    DestroyWindowAndContext();
    std::fputs(report.c_str(), stdout);
    std::fflush(stdout);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "OpenGL Info", report.c_str(), nullptr);
    // Does not return to RunProgram, which has not made its owner yet, so there is no engine to
    // stop. std::exit still runs SDL_Quit if it was registered.
    std::exit(0);
}

std::optional<std::string> RunGuarded(const std::function<void()>& body)
{
    // The worker may still read the content directory and the asset tables,
    // which static destructors take down after main returns: it is stopped and
    // joined on every way out, also an exception passed on to a debugger.
    struct WorkerStop
    {
        // In a normal run of RunProgram the body has already ended the queues, so
        // DestroyWorkQueues must accept a call with no worker left.
        ~WorkerStop() { DestroyWorkQueues(); }
    } workerStop;
    // Two levels are needed because an exception thrown in a catch clause is not caught by the
    // same try. The inner one lets RethrowAsMainError convert what was thrown, and the outer one
    // takes the text of the MainError. Another type passed on unchanged leaves this function.
    try {
        try {
            body();
            return std::nullopt;
        } catch (...) {
            RethrowAsMainError();
        }
    } catch (const MainError& error) {
        return error.message;
    }
}

int RunProgram(int argc, char** argv, const SystemHooks& hooks)
{
    if (HasArgument(argc, argv, "-glinfo"))
        ShowOpenGLReport();
    SetSystemHooks(hooks);
    // Made outside the guarded body and captured by reference, so it outlives an error. Inside the
    // body it would be destroyed while the exception unwinds.
    auto services = std::make_unique<ProgramServices>();
    const std::optional<std::string> error = RunGuarded([&] {
        InitializePlatform(argc, argv);
        // The same line was read in InitializePlatform; this time the engine and the game's hooks
        // have run, so what they registered is there to be found.
        CommandLine::ParseArguments(argc, argv);
        InitInputDevices();
        RunFrameLoop();
        // Must come before System::Shutdown, which deletes the settings.
        SettingsHandler::GetInstance()->SaveIfDirty();
        DestroyWorkQueues();
        if (SystemEvents* events = SystemEvents::GetInstance())
            events->Shutdown.Raise();
        VertexBufferPool::Shutdown();
        FreeCursor();
        // Both listeners are cut first, so a setting change or input event during the shutdown no
        // longer calls into the System.
        services->screenSettingsConnection.reset();
        services->inputConnection.reset();
        System::Shutdown();
        OGLShader::ReleaseUnused();
        // The events, the object pools and the log, then the file layer and the run's registrations.
        services.reset();
    });
    if (!error)
        return 0;
    // After a fatal error the services are left to process exit (the worker is already
    // joined): stopping them could run code of a state that has just failed. The owner
    // stays registered as current. The state goes, though, with the context still current:
    // it holds the game and its battle, which reach registries that static destruction takes
    // down after main returns. A failure on the way changes nothing in the report.
    static_cast<void>(services.release());
    // A guard of its own keeps a second failure from hiding the first: its text goes to standard
    // error, and the box below still shows the original error.
    if (const std::optional<std::string> teardown = RunGuarded([] { System::DestroyCurrentState(); }))
        std::fprintf(stderr, "While closing the state after the error: %s\n", teardown->c_str());
    // The game's window is gone before the box opens, so a fullscreen window cannot cover it.
    DestroyWindowAndContext();
    ShowErrorMessageBox(*error);
    return -1;
}

} // namespace qrn
