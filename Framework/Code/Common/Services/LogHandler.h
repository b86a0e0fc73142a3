#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include <boost/format/format_fwd.hpp>

namespace qrn {

// Registry of log listeners. Nothing in the program sends lines through it;
// it only keeps the registrations.
class LogHandler {
public:
    enum LevelType : int32_t {
        LevelDebug = 0,
        LevelInfo = 1,
        LevelNotice = 2,
        LevelWarning = 3,
        LevelError = 4,
        LevelFatal = 5,
    };
    using Callback = std::function<void(const std::string& line, LevelType level)>;

    static constexpr int32_t kCategoryCount = 25;

    struct Listener {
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
    size_t GetListenerCount() const { return listeners_.size(); }

private:
    void OnDefaultLine(const std::string& line, LevelType level);

    std::unordered_map<int32_t, Listener> listeners_;
    int32_t idCounter_ = 0;
    int32_t categoryCount_ = kCategoryCount;
};

} // namespace qrn
