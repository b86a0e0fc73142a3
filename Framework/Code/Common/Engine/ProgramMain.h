#pragma once

#include <functional>
#include <optional>
#include <string>

namespace qrn {

struct SystemHooks;

// The program: runs the game with the game's hooks and returns the exit status
// (0 after a normal run, -1 after a fatal error). "-glinfo" prints the OpenGL report
// and exits with 0.
int RunProgram(int argc, char** argv, const SystemHooks& hooks);

// Runs the body inside main's two guards (see RethrowAsMainError) and returns
// the fatal error's text, or nothing after a normal run. On every way out the
// worker is stopped and joined first.
std::optional<std::string> RunGuarded(const std::function<void()>& body);

// True when an argument after the program path equals the text exactly.
bool HasArgument(int argc, char** argv, const char* text);

void InitializePlatform(int argc, const char* const* argv);
void InitializeEngine();
std::string BuildOpenGLReport();
[[noreturn]] void ShowOpenGLReport();
// Deletes the owner's SystemEvents, releases the object pools and deletes its LogHandler.
void DestroyLogAndSystemEvents();

// Checks the context: OpenGL 2.1, framebuffer objects, 4096 textures. Throws MainError.
void InitializeGlew();
void CheckOpenGLSupport();

} // namespace qrn
