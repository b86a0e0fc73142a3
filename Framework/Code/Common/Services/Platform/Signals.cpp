/*
 * Turns fatal signals into one line on stderr and ends the process. InstallCrashHandlers registers
 * CrashHandler, which takes the addresses from the signal data, maps the signal to an exception
 * code and formats the text through Writer into a stack buffer. That path uses no heap, locks or
 * stdio, because the signal may have interrupted code that was using them. The handler runs on an
 * alternate stack: a static one for the installing thread, and one from ThreadSignalStack for a
 * thread that creates such an object.
 */
#include "Framework/Code/Common/Services/Platform/Signals.h"

#include "Framework/Code/Common/Services/Platform/Debugger.h"

#include <csignal>
#include <cstring>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

namespace qrn {

namespace {

// Drops characters that do not fit and leaves one byte free for the terminator, so length stays
// below size as long as size is not 0.
struct Writer
{
    char* out;
    size_t size;
    size_t length = 0;

    void Text(const char* text)
    {
        for (; *text; ++text)
            Char(*text);
    }
    void Char(char c)
    {
        if (length + 1 < size)
            out[length++] = c;
    }
    void Hex(uintptr_t value, int digits)
    {
        // Goes from the highest digit down: 0x2A with 4 digits uses shifts 12, 8, 4 and 0 and
        // gives "002A".
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            Char("0123456789ABCDEF"[(value >> shift) & 0xF]);
    }
    void Pointer(uintptr_t value) { Hex(value, static_cast<int>(sizeof(void*) * 2)); }
};

void CrashHandler(int signal, siginfo_t* info, void* context)
{
    uintptr_t address = 0;
    uintptr_t accessAddress = reinterpret_cast<uintptr_t>(info->si_addr);
    int access = kAccessUnknown;
#if defined(__x86_64__)
    const auto* uc = static_cast<const ucontext_t*>(context);
    address = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    if (signal == SIGSEGV || signal == SIGBUS) {
        const auto error = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_ERR]);
        // Page-fault error code: bit 4 instruction fetch, bit 1 write.
        access = (error & 0x10) || accessAddress == address ? kAccessExecute
                 : (error & 0x2)                            ? kAccessWrite
                                                            : kAccessRead;
    }
#else
    (void)context;
    if (signal == SIGSEGV || signal == SIGBUS)
        access = kAccessRead;
    else
        address = accessAddress;
#endif
    char text[512];
    // One byte is held back so that the newline fits even after a cut text; it replaces the
    // terminator, which write() does not need.
    const size_t length = FormatStructuredException(
        text, sizeof(text) - 1, ExceptionCodeForSignal(signal, info->si_code), address, access, accessAddress);
    text[length] = '\n';
    size_t done = 0;
    while (done < length + 1) {
        const ssize_t n = write(STDERR_FILENO, text + done, length + 1 - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    // Skips exit handlers and static destructors, which could fault again on the damaged state.
    _exit(255);
}

constexpr size_t kAlternateStackSize = 1 << 16;
alignas(16) char g_alternateStack[kAlternateStackSize];

} // namespace

// sigaltstack() acts on the calling thread only, so the object must be created and destroyed on
// the same thread.
ThreadSignalStack::ThreadSignalStack()
{
    memory_ = mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory_ == MAP_FAILED) {
        memory_ = nullptr;
        return;
    }
    stack_t stack{};
    stack.ss_sp = memory_;
    stack.ss_size = kAlternateStackSize;
    installed_ = sigaltstack(&stack, &previous_) == 0;
}

ThreadSignalStack::~ThreadSignalStack()
{
    if (installed_) {
        // A thread that never had one gets it disabled, never left pointing
        // at freed memory.
        if (previous_.ss_flags & SS_DISABLE) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
        } else {
            sigaltstack(&previous_, nullptr);
        }
    }
    // Unmapped only after the thread has been switched away from it, since a signal in between
    // would need the memory.
    if (memory_ != nullptr)
        munmap(memory_, kAlternateStackSize);
}

// On a 64-bit build, a write fault reads "Unhandled exception 0xC0000005 at 0x0000000000401000.
// Access violation trying to write to 0x0000000000000010."
size_t FormatStructuredException(char* buffer, size_t size, uint32_t code, uintptr_t address, int access,
                                 uintptr_t accessAddress)
{
    if (size == 0)
        return 0;
    Writer w{buffer, size};
    w.Text("Unhandled exception 0x");
    w.Hex(code, 8);
    w.Text(" at 0x");
    w.Pointer(address);
    w.Text(". ");
    if (code == kCodeAccessViolation || code == kCodeInPageError) {
        const char* sentence = access == kAccessRead      ? "Access violation trying to read from 0x"
                               : access == kAccessWrite   ? "Access violation trying to write to 0x"
                               : access == kAccessExecute ? "Access violation trying to jump to 0x"
                                                          : nullptr;
        if (sentence) {
            w.Text(sentence);
            w.Pointer(accessAddress);
            w.Char('.');
        }
    }
    buffer[w.length] = '\0';
    return w.length;
}

std::string FormatStructuredException(uint32_t code, uintptr_t address, int access, uintptr_t accessAddress)
{
    char text[512];
    const size_t length = FormatStructuredException(text, sizeof(text), code, address, access, accessAddress);
    return std::string(text, length);
}

uint32_t ExceptionCodeForSignal(int signal, int signalCode)
{
    switch (signal) {
    case SIGSEGV:
        return kCodeAccessViolation;
    case SIGBUS:
        return kCodeInPageError;
    case SIGILL:
        return signalCode == ILL_PRVOPC ? kCodePrivilegedInstruction : kCodeIllegalInstruction;
    case SIGFPE:
        switch (signalCode) {
        case FPE_INTDIV:
            return kCodeIntegerDivideByZero;
        case FPE_INTOVF:
            return kCodeIntegerOverflow;
        case FPE_FLTDIV:
            return kCodeFloatDivideByZero;
        case FPE_FLTOVF:
            return kCodeFloatOverflow;
        case FPE_FLTUND:
            return kCodeFloatUnderflow;
        case FPE_FLTRES:
            return kCodeFloatInexact;
        default:
            // FPE_FLTINV ends up here together with the codes not listed above.
            return kCodeFloatInvalid;
        }
    default:
        return 0;
    }
}

bool InstallCrashHandlers(bool evenUnderDebugger)
{
    if (!evenUnderDebugger && IsDebuggerPresent())
        return false;
    // Lets a stack overflow of this thread still be reported.
    stack_t stack{};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof(g_alternateStack);
    sigaltstack(&stack, nullptr);

    struct sigaction action
    {};
    action.sa_sigaction = &CrashHandler;
    // SA_SIGINFO selects the three-argument handler that receives the fault details. SA_ONSTACK is
    // what makes it use the alternate stack; after an overflow the normal one has no room left.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        sigaction(signal, &action, nullptr);
    return true;
}

} // namespace qrn
