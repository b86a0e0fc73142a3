#pragma once

#include <exception>
#include <functional>
#include <string>

namespace qrn {

// The only exception that ends the program through main's message box.
struct MainError : std::exception
{
    explicit MainError(std::string text) : message(std::move(text)) {}
    const char* what() const noexcept override { return message.c_str(); }

    std::string message;
};

using LoadErrorHook = std::function<void(const std::string& text)>;

// Set by the platform start-up to ThrowLoadError; empty until then.
void SetLoadErrorHook(LoadErrorHook hook);
const LoadErrorHook& GetLoadErrorHook();

std::string MakeLoadErrorText(const std::string& text);
[[noreturn]] void ThrowLoadError(const std::string& text);

// For main's inner guard: call inside a catch block. Passes MainError on,
// wraps std::runtime_error and other std::exception with their texts, and
// turns anything else into "Unknown exception." unless a debugger is attached
// (then it is rethrown unchanged).
[[noreturn]] void RethrowAsMainError();

// Shows the text in a message box captioned with the game title, and always
// writes it to stderr as well.
void ShowErrorMessageBox(const std::string& text);

namespace System {
// Sets the error flag, then hands the text to the load-error hook (which
// normally throws the load-error MainError).
void ReportFatalError(const std::string& text);
bool HasErrorFlag();
void SetErrorFlag();
// Takes a waiting worker error and reports it with "Worker thread: " before
// its text; true when there was one. Runs at the start of every update.
bool CheckWorkerError();
// The end of a run: a next run starts without the flag.
void ClearErrorFlag();
} // namespace System

} // namespace qrn
