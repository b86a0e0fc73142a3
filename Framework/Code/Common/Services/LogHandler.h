#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include <boost/format/format_fwd.hpp>

#include <string_view>

namespace qrn {

// Where a logged line comes from; the number picks each listener's threshold.
enum class LogCategory : int32_t
{
    General = 0,
    Files = 1,
    Localization = 2,
    LevelEditorPipe = 3,
    Definitions = 4,
    Saves = 5,
    Graphics = 6,
    Audio = 7,
};
const char* GetLogCategoryName(LogCategory category);

// Registry of log listeners, and the one way lines reach them.
class LogHandler
{
public:
    enum LevelType : int32_t
    {
        // Below the default threshold: written only where a listener asks for it.
        LevelTrace = -1,
        LevelDebug = 0,
        LevelInfo = 1,
        LevelNotice = 2,
        LevelWarning = 3,
        LevelError = 4,
        LevelFatal = 5,
    };
    using Callback = std::function<void(const std::string& line, LevelType level)>;

    static constexpr int32_t kCategoryCount = 25;

    struct Listener
    {
        int32_t id = 0;
        std::unique_ptr<boost::format> lineTemplate;
        Callback callback;
        int32_t tag = 0;
        std::shared_ptr<LevelType[]> thresholds;
    };

    LogHandler();
    ~LogHandler();
    LogHandler(const LogHandler&) = delete;
    LogHandler& operator=(const LogHandler&) = delete;

    // The handler made most recently and still alive, or null.
    static LogHandler* GetInstance();

    int32_t AddListener(const boost::format& lineTemplate, Callback callback, int32_t tag, LevelType level);
    int32_t RemoveListener(int32_t id);
    const Listener* FindListener(int32_t id) const;
    size_t GetListenerCount() const;

    // Hands the text to every listener whose threshold for the category the
    // level reaches, formatted through a copy of its template: %1% the text,
    // %2% the level's name, %5% the category's name, %6% the local time.
    // Any thread may write while another registers; the listeners are called
    // outside the registry's lock, so a listener may log in turn.
    void Write(LogCategory category, LevelType level, const std::string& text) const;

    // The listener that writes every line to standard error.
    int32_t GetDefaultListenerId() const { return defaultListenerId_; }
    // Sets the listener's threshold for every category; false when no listener has the id.
    bool SetListenerLevel(int32_t id, LevelType level);
    // "debug", "info", "notice", "warning", "error" or "fatal", in any case; false for another word.
    static bool ParseLevelName(std::string_view text, LevelType& level);

private:
    void OnDefaultLine(const std::string& line, LevelType level);

    int32_t defaultListenerId_ = 0;

    mutable std::mutex lock_;
    std::unordered_map<int32_t, Listener> listeners_;
    int32_t idCounter_ = 0;
    int32_t categoryCount_ = kCategoryCount;
};

// The setting naming the lowest level the standard error log shows ("debug" by default).
inline constexpr const char* kLogLevelSetting = "Debug.LogLevel";

// Writes through the live handler; without one the line goes to stderr.
// Never throws: a line that cannot be written is lost.
void LogLine(LogCategory category, LogHandler::LevelType level, const std::string& text);

} // namespace qrn
