/*
 * Carries failures to the program's end: fatal reports raise a shared flag and pass their text to
 * a replaceable hook, and RethrowAsMainError turns other exceptions into MainError. The flag is
 * raised before the hook runs, so it stays set even when the hook throws.
 */
#include "Framework/Code/Common/Services/MainError.h"

#include "Framework/Code/Common/Services/Platform/Debugger.h"
#include "Framework/Code/Common/Services/Platform/Paths.h"
#include "Framework/Code/Common/Services/WorkQueue.h"

#include <SDL.h>
#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace qrn {

namespace {
// Built on first use. Unlike the flag it is not atomic, so set it before other threads can report
// an error.
LoadErrorHook& Hook()
{
    static LoadErrorHook hook;
    return hook;
}
std::atomic<bool> g_errorFlag{false};
} // namespace

void SetLoadErrorHook(LoadErrorHook hook)
{
    Hook() = std::move(hook);
}

const LoadErrorHook& GetLoadErrorHook()
{
    return Hook();
}

std::string MakeLoadErrorText(const std::string& text)
{
    return "Error while loading: " + text + "\n\nPlease verify game cache integrity.";
}

void ThrowLoadError(const std::string& text)
{
    throw MainError(MakeLoadErrorText(text));
}

void RethrowAsMainError()
{
    // MainError is itself a std::exception, so its handler must come first or its text would be
    // wrapped a second time.
    try {
        throw;
    } catch (const MainError&) {
        throw;
    } catch (const std::runtime_error& e) {
        throw MainError(std::string("Unexpected runtime error: ") + e.what());
    } catch (const std::exception& e) {
        throw MainError(std::string("Unexpected exception: ") + e.what());
    } catch (...) {
        if (IsDebuggerPresent())
            throw;
        throw MainError("Unknown exception.");
    }
}

void ShowErrorMessageBox(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, GetGameTitle(), text.c_str(), nullptr);
}

namespace System {

void ReportFatalError(const std::string& text)
{
    g_errorFlag = true;
    if (const LoadErrorHook& hook = GetLoadErrorHook())
        hook(text);
}

bool HasErrorFlag()
{
    return g_errorFlag;
}

void SetErrorFlag()
{
    g_errorFlag = true;
}

bool CheckWorkerError()
{
    std::string text;
    if (!TakeWorkerError(text))
        return false;
    g_errorFlag = true;
    if (const LoadErrorHook& hook = GetLoadErrorHook())
        hook("Worker thread: " + text);
    // Reached only when the hook is empty or returns instead of throwing.
    return true;
}

void ClearErrorFlag()
{
    g_errorFlag = false;
}

} // namespace System

} // namespace qrn
