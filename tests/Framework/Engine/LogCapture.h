#pragma once

// A live LogHandler whose lines a test can read, as "<category>: <text>".
// Lines may arrive from any thread.

#include <boost/format.hpp>

#include <mutex>
#include <string>
#include <vector>

#include "Framework/Code/Common/Services/LogHandler.h"

namespace qrn::testing {

class LogCapture
{
public:
    LogCapture()
    {
        handler_.AddListener(
            boost::format("%5%: %1%"),
            [this](const std::string& line, LogHandler::LevelType) {
                std::lock_guard<std::mutex> guard(lock_);
                lines_.push_back(line);
            },
            0, LogHandler::LevelDebug);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return lines_;
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
    LogHandler handler_; // last: gone before the lines it writes into
};

} // namespace qrn::testing
