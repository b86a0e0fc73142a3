/*
 * Builds warning lines from the thread's innermost ContentScope or from explicit names, and passes
 * each new line to the sink. The scopes form a per-thread chain, while the set of said lines and
 * the sink are shared by all threads.
 */
#include "Framework/Code/Common/Core/ContentWarning.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>

namespace qrn {

namespace {

thread_local const ContentScope* innermost = nullptr;
std::atomic<ContentWarningSink> sink{nullptr};

struct SaidLines
{
    std::mutex lock;
    std::set<std::string, std::less<>> lines;
};

// Never destroyed: content may warn from a static's destructor.
SaidLines& Said()
{
    static auto* said = new SaidLines();
    return *said;
}

void Say(std::string line)
{
    SaidLines& said = Said();
    {
        std::lock_guard<std::mutex> guard(said.lock);
        // insert reports false for a line already in the set, which is how repeats are dropped.
        if (!said.lines.insert(line).second)
            return;
    }
    // The lock is already released here, so a sink may itself warn without deadlocking; it may
    // also be called from several threads at once.
    if (const ContentWarningSink target = sink.load())
        target(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace

ContentScope::ContentScope(std::string file, std::string element)
    : file_(std::move(file)), element_(std::move(element)), outer_(innermost)
{
    innermost = this;
}

ContentScope::~ContentScope()
{
    // Correct only if scopes end in reverse order on the thread that opened them, as local
    // variables do.
    innermost = outer_;
}

std::string ContentWarningLine(std::string_view what)
{
    if (innermost == nullptr)
        return std::string(what);
    return innermost->file_ + ": " + innermost->element_ + ": " + std::string(what);
}

void WarnContent(std::string_view what)
{
    Say(ContentWarningLine(what));
}

void WarnContent(std::string_view file, std::string_view element, std::string_view what)
{
    Say(std::string(file) + ": " + std::string(element) + ": " + std::string(what));
}

void SetContentWarningSink(ContentWarningSink target)
{
    sink.store(target);
}

void ForgetContentWarnings()
{
    SaidLines& said = Said();
    std::lock_guard<std::mutex> guard(said.lock);
    said.lines.clear();
}

} // namespace qrn
