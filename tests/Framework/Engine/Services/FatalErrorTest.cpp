#include "Framework/Code/Common/Services/MainError.h"
#include "Framework/Code/Common/Services/Platform/Debugger.h"
#include "Framework/Code/Common/Services/Platform/Signals.h"
#include "Framework/Code/Common/Services/Threads.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer gives every thread an alternate signal stack of its own;
// turned off, so the thread test sees only the program's own.
extern "C" const char* __asan_default_options()
{
    return "use_sigaltstack=0";
}
#endif

namespace qrn {
namespace {

std::string Hex(uintptr_t value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%0*llX", static_cast<int>(sizeof(void*) * 2),
                  static_cast<unsigned long long>(value));
    return text;
}

TEST(FatalErrorTest, StructuredExceptionTexts)
{
    struct Case
    {
        uint32_t code;
        int access;
        std::string tail;
    };
    const uintptr_t at = 0x401A2B;
    const Case cases[] = {
        {kCodeAccessViolation, kAccessRead, "Access violation trying to read from 0x" + Hex(0x10) + "."},
        {kCodeAccessViolation, kAccessWrite, "Access violation trying to write to 0x" + Hex(0x10) + "."},
        {kCodeInPageError, kAccessExecute, "Access violation trying to jump to 0x" + Hex(0x10) + "."},
        {kCodeAccessViolation, 3, ""},
        {kCodeIntegerDivideByZero, kAccessRead, ""},
    };
    for (const Case& c : cases) {
        char code[16];
        std::snprintf(code, sizeof(code), "%08X", c.code);
        EXPECT_EQ(FormatStructuredException(c.code, at, c.access, 0x10),
                  "Unhandled exception 0x" + std::string(code) + " at 0x" + Hex(at) + ". " + c.tail);
    }
}

TEST(FatalErrorTest, FormatIsCutToBuffer)
{
    char small[10];
    EXPECT_EQ(FormatStructuredException(small, sizeof(small), kCodeAccessViolation, 0, kAccessRead, 0), 9u);
    EXPECT_STREQ(small, "Unhandled");
}

TEST(FatalErrorTest, SignalsMapToExceptionCodes)
{
    EXPECT_EQ(ExceptionCodeForSignal(SIGSEGV, SEGV_MAPERR), kCodeAccessViolation);
    EXPECT_EQ(ExceptionCodeForSignal(SIGBUS, BUS_ADRERR), kCodeInPageError);
    EXPECT_EQ(ExceptionCodeForSignal(SIGFPE, FPE_INTDIV), kCodeIntegerDivideByZero);
    EXPECT_EQ(ExceptionCodeForSignal(SIGILL, ILL_ILLOPC), kCodeIllegalInstruction);
}

volatile int* volatile g_nullish = reinterpret_cast<int*>(0x10);

TEST(FatalErrorDeathTest, NullReadEndsProcessWithReadSentence)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InstallCrashHandlers(true);
            [[maybe_unused]] int value = *g_nullish;
        },
        ::testing::ExitedWithCode(255),
        "Unhandled exception 0xC0000005 at 0x[0-9A-F]+\\. Access violation trying to read from 0x0+10\\.");
}

TEST(FatalErrorDeathTest, NullWriteEndsProcessWithWriteSentence)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InstallCrashHandlers(true);
            *g_nullish = 1;
        },
        ::testing::ExitedWithCode(255), "Access violation trying to write to 0x0+10\\.");
}

// Deep enough to overflow any thread's stack; the frames cannot be merged.
int Recurse(int depth)
{
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth > (1 << 30))
        return frame[0];
    return Recurse(depth + 1) + frame[0];
}

TEST(FatalErrorDeathTest, StackOverflowOnAThreadEndsWithTheFatalText)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InstallCrashHandlers(true);
            Thread thread([] { Recurse(0); }, "Overflow");
            thread.Start();
            thread.Join();
        },
        ::testing::ExitedWithCode(255),
        "Unhandled exception 0xC0000005 at 0x[0-9A-F]+\\. Access violation trying to write to 0x[0-9A-F]+\\.");
}

TEST(FatalErrorTest, LoadErrorHookAndReportFatalError)
{
    System::ClearErrorFlag();
    SetLoadErrorHook(&ThrowLoadError);
    try {
        System::ReportFatalError("Missing thing");
        FAIL();
    } catch (const MainError& e) {
        EXPECT_STREQ(e.what(), "Error while loading: Missing thing\n\nPlease verify game cache integrity.");
    }
    EXPECT_TRUE(System::HasErrorFlag());
    // Without a hook the flag is still set and nothing is thrown.
    System::ClearErrorFlag();
    SetLoadErrorHook({});
    EXPECT_NO_THROW(System::ReportFatalError("quiet"));
    EXPECT_TRUE(System::HasErrorFlag());
    System::ClearErrorFlag();
}

template <class E>
std::string Rethrown(const E& error)
{
    try {
        try {
            throw error;
        } catch (...) {
            RethrowAsMainError();
        }
    } catch (const MainError& e) {
        return e.what();
    }
    return "<not a MainError>";
}

TEST(FatalErrorTest, ExceptionsReachingMainBecomeMainErrors)
{
    EXPECT_EQ(Rethrown(MainError("as is")), "as is");
    EXPECT_EQ(Rethrown(std::runtime_error("rt")), "Unexpected runtime error: rt");
    EXPECT_EQ(Rethrown(std::logic_error("le")), "Unexpected exception: le");
    if (!IsDebuggerPresent()) {
        EXPECT_EQ(Rethrown(42), "Unknown exception.");
    }
}

TEST(DebuggerTest, ParsesTracerPid)
{
    EXPECT_EQ(ParseTracerPid("Name:\tx\nTracerPid:\t0\nUid:\t1\n"), 0);
    EXPECT_EQ(ParseTracerPid("Name:\tx\nTracerPid:\t4242\n"), 4242);
    EXPECT_EQ(ParseTracerPid("Name:\tx\n"), 0);
}

} // namespace
} // namespace qrn
