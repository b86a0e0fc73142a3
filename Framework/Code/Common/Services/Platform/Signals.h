#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qrn {

// Exception codes in the form the fatal texts show them.
constexpr uint32_t kCodeAccessViolation = 0xC0000005;
constexpr uint32_t kCodeInPageError = 0xC0000006;
constexpr uint32_t kCodeIllegalInstruction = 0xC000001D;
constexpr uint32_t kCodeIntegerDivideByZero = 0xC0000094;
constexpr uint32_t kCodeIntegerOverflow = 0xC0000095;
constexpr uint32_t kCodePrivilegedInstruction = 0xC0000096;
constexpr uint32_t kCodeFloatDivideByZero = 0xC000008E;
constexpr uint32_t kCodeFloatInvalid = 0xC0000090;
constexpr uint32_t kCodeFloatOverflow = 0xC0000091;
constexpr uint32_t kCodeFloatUnderflow = 0xC0000093;
constexpr uint32_t kCodeFloatInexact = 0xC000008F;

// Access kinds of an access violation: 0 read, 1 write, 8 execute; any
// other value adds no access sentence.
constexpr int kAccessRead = 0;
constexpr int kAccessWrite = 1;
constexpr int kAccessExecute = 8;
constexpr int kAccessUnknown = -1;

// Writes the fatal text into buffer (always zero-terminated, cut to fit);
// returns its length. Async-signal-safe.
size_t FormatStructuredException(char* buffer, size_t size, uint32_t code, uintptr_t address, int access,
                                 uintptr_t accessAddress);
std::string FormatStructuredException(uint32_t code, uintptr_t address, int access, uintptr_t accessAddress);

// Maps a signal and its si_code to an exception code.
uint32_t ExceptionCodeForSignal(int signal, int signalCode);

// Gives the calling thread an alternate signal stack of its own while the
// object lives, so that the crash handler still runs after a stack overflow
// on that thread; the previous one is put back afterwards.
class ThreadSignalStack
{
public:
    ThreadSignalStack();
    ~ThreadSignalStack();
    ThreadSignalStack(const ThreadSignalStack&) = delete;
    ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

private:
    void* memory_ = nullptr;
    bool installed_ = false;
    stack_t previous_{};
};

// Installs handlers for SIGSEGV, SIGBUS, SIGFPE and SIGILL that write the
// fatal text to stderr and end the process with exit code 255. Does nothing
// when a debugger is attached (unless forced); true when installed.
bool InstallCrashHandlers(bool evenUnderDebugger = false);

} // namespace qrn
