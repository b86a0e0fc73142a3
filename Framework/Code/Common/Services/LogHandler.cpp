/*
 * Delivers each logged line to the registered listeners whose threshold admits it. Write picks the
 * listeners and copies what it needs from them under lock_, then formats and calls without the
 * lock. The constructor registers the standard error listener and publishes the handler through
 * g_instance. LogLine reads that pointer on each call, so code can log before a handler exists and
 * after it is gone.
 */
#include "Framework/Code/Common/Services/LogHandler.h"

#include "Framework/Code/Common/Core/ContentWarning.h"

#include <atomic>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/format.hpp>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <iomanip>
#include <vector>

namespace qrn {

namespace {
// Read by threads that log; set and cleared on the main thread.
std::atomic<LogHandler*> g_instance{nullptr};

// ParseLevelName compares with these same names. A value outside the enum gives an empty text.
const char* LevelName(LogHandler::LevelType level)
{
    switch (level) {
    case LogHandler::LevelTrace:
        return "Trace";
    case LogHandler::LevelDebug:
        return "Debug";
    case LogHandler::LevelInfo:
        return "Info";
    case LogHandler::LevelNotice:
        return "Notice";
    case LogHandler::LevelWarning:
        return "Warning";
    case LogHandler::LevelError:
        return "Error";
    case LogHandler::LevelFatal:
        return "Fatal";
    }
    return "";
}

// To the millisecond, so that the log tells how long the program stayed in a state.
std::string LocalTimeText()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder is the part within the second: 12345 gives 345, and 7 is later printed as
    // .007.
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[16];
    const size_t length = std::strftime(text, sizeof text, "%H:%M:%S", &local);
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(milliseconds));
    return std::string(text, length) + fraction;
}

// Every error but too few and too many arguments, so a template may use any
// subset of the placeholders a sender fills.
constexpr unsigned char kListenerErrorBits =
    boost::io::all_error_bits & ~(boost::io::too_few_args_bit | boost::io::too_many_args_bit);
} // namespace

LogHandler::LogHandler()
{
    listeners_.reserve(11);
    listeners_.max_load_factor(1.0f);
    boost::format defaultTemplate("%6% %5%: %1%");
    // The time has 12 characters, as in 10:20:30.123, so 13 blanks go before it.
    defaultTemplate.modify_item(1, std::setw(25)); // the first directive, "%6%"
    defaultListenerId_ = AddListener(
        defaultTemplate, [this](const std::string& line, LevelType level) { OnDefaultLine(line, level); }, 25,
        LevelDebug);
    // Published only now, so that a thread finding the handler also finds its default listener.
    g_instance = this;
    // Content warnings from the readers below the log become Definitions warnings.
    SetContentWarningSink(
        [](const std::string& line) { LogLine(LogCategory::Definitions, LogHandler::LevelWarning, line); });
}

LogHandler::~LogHandler()
{
    LogHandler* self = this;
    // Clears the pointer only if it still names this handler. The content warning sink stays set;
    // it goes through LogLine and so does not depend on this object.
    g_instance.compare_exchange_strong(self, nullptr);
}

LogHandler* LogHandler::GetInstance()
{
    return g_instance;
}

int32_t LogHandler::AddListener(const boost::format& lineTemplate, Callback callback, int32_t tag, LevelType level)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Ids start at 1 and are not reused after a removal, so an old id cannot come to mean another
    // listener.
    const int32_t id = ++idCounter_;
    Listener record;
    record.id = id;
    record.lineTemplate = std::make_unique<boost::format>(lineTemplate);
    // Set on the stored copy, and passed on to the copies Write makes. Without it a template
    // holding only %1% would throw on the five further arguments.
    record.lineTemplate->exceptions(kListenerErrorBits);
    record.callback = std::move(callback);
    record.tag = tag;
    record.thresholds = std::shared_ptr<LevelType[]>(new LevelType[categoryCount_]);
    for (int32_t i = 0; i < categoryCount_; ++i)
        record.thresholds[i] = level;
    listeners_.emplace(id, std::move(record));
    return id;
}

bool LogHandler::SetListenerLevel(int32_t id, LevelType level)
{
    // Write reads the thresholds on other threads under the same lock.
    std::lock_guard<std::mutex> guard(lock_);
    auto it = listeners_.find(id);
    if (it == listeners_.end())
        return false;
    for (int32_t i = 0; i < categoryCount_; ++i)
        it->second.thresholds[i] = level;
    return true;
}

bool LogHandler::ParseLevelName(std::string_view text, LevelType& level)
{
    for (const LevelType candidate :
         {LevelTrace, LevelDebug, LevelInfo, LevelNotice, LevelWarning, LevelError, LevelFatal}) {
        if (boost::algorithm::iequals(text, std::string_view(LevelName(candidate)))) {
            level = candidate;
            return true;
        }
    }
    // The caller's level is left as it was, so it can hold a default beforehand.
    return false;
}

int32_t LogHandler::RemoveListener(int32_t id)
{
    std::lock_guard<std::mutex> guard(lock_);
    // The number removed: 1, or 0 when no listener has the id.
    return static_cast<int32_t>(listeners_.erase(id));
}

size_t LogHandler::GetListenerCount() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return listeners_.size();
}

// The pointer outlives the lock. Adding listeners does not move the record, but removing this one
// ends it, and lock_ does not cover what the caller reads through it.
const LogHandler::Listener* LogHandler::FindListener(int32_t id) const
{
    std::lock_guard<std::mutex> guard(lock_);
    auto it = listeners_.find(id);
    return it == listeners_.end() ? nullptr : &it->second;
}

void LogHandler::Write(LogCategory category, LevelType level, const std::string& text) const
{
    const int32_t index = static_cast<int32_t>(category);
    // The category indexes the thresholds array, which has categoryCount_ entries; a number
    // outside it drops the line.
    if (index < 0 || index >= categoryCount_)
        return;
    // Holds copies and not pointers, so a listener removed meanwhile, even by another callback,
    // still gets this line without its record being read.
    struct Delivery
    {
        boost::format line;
        Callback callback;
    };
    std::vector<Delivery> deliveries;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (const auto& [id, listener] : listeners_) {
            // A warning (3) reaches a threshold of info (1), while debug (0) does not.
            if (listener.callback && level >= listener.thresholds[index])
                deliveries.push_back({*listener.lineTemplate, listener.callback});
        }
    }
    // Taken once, so all listeners show the same time for a line.
    const std::string time = LocalTimeText();
    for (Delivery& delivery : deliveries) {
        // Arguments fill the placeholders by position; the two empty texts keep %3% and %4% blank
        // so that category and time land on %5% and %6%.
        delivery.line % text % LevelName(level) % "" % "" % GetLogCategoryName(category) % time;
        delivery.callback(delivery.line.str(), level);
    }
}

const char* GetLogCategoryName(LogCategory category)
{
    switch (category) {
    case LogCategory::General:
        return "General";
    case LogCategory::Files:
        return "Files";
    case LogCategory::Localization:
        return "Localization";
    case LogCategory::LevelEditorPipe:
        return "LevelEditorPipe";
    case LogCategory::Definitions:
        return "Definitions";
    case LogCategory::Saves:
        return "Saves";
    case LogCategory::Graphics:
        return "Graphics";
    case LogCategory::Audio:
        return "Audio";
    }
    return "";
}

void LogLine(LogCategory category, LogHandler::LevelType level, const std::string& text)
{
    // An exception from a listener or its template ends the delivery, so listeners still waiting
    // miss the line, but the caller goes on.
    try {
        if (const LogHandler* handler = LogHandler::GetInstance())
            handler->Write(category, level, text);
        else
            std::fprintf(stderr, "%s: %s\n", GetLogCategoryName(category), text.c_str());
    } catch (const std::exception&) {}
}

void LogHandler::OnDefaultLine(const std::string& line, LevelType)
{
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace qrn
