#include "Framework/Code/Common/Services/LogHandler.h"

#include <boost/format.hpp>
#include <cstdio>
#include <iomanip>

namespace qrn {

namespace {
LogHandler* g_instance = nullptr;
// Every error but too few and too many arguments, so a template may use any
// subset of the placeholders a sender fills.
constexpr unsigned char kListenerErrorBits =
    boost::io::all_error_bits & ~(boost::io::too_few_args_bit | boost::io::too_many_args_bit);
}

LogHandler::LogHandler() {
    listeners_.reserve(11);
    listeners_.max_load_factor(1.0f);
    boost::format defaultTemplate("%6% %5%: %1%");
    defaultTemplate.modify_item(1, std::setw(25)); // the first directive, "%6%"
    AddListener(defaultTemplate, [this](const std::string& line, LevelType level) { OnDefaultLine(line, level); }, 25,
                LevelDebug);
    g_instance = this;
}

LogHandler::~LogHandler() {
    if (g_instance == this)
        g_instance = nullptr;
}

LogHandler* LogHandler::GetInstance() { return g_instance; }

int32_t LogHandler::AddListener(const boost::format& lineTemplate, Callback callback, int32_t tag, LevelType level) {
    const int32_t id = ++idCounter_;
    Listener record;
    record.id = id;
    record.lineTemplate = std::make_unique<boost::format>(lineTemplate);
    record.lineTemplate->exceptions(kListenerErrorBits);
    record.callback = std::move(callback);
    record.tag = tag;
    record.thresholds = std::shared_ptr<LevelType[]>(new LevelType[categoryCount_]);
    for (int32_t i = 0; i < categoryCount_; ++i)
        record.thresholds[i] = level;
    listeners_.emplace(id, std::move(record));
    return id;
}

int32_t LogHandler::RemoveListener(int32_t id) { return static_cast<int32_t>(listeners_.erase(id)); }

const LogHandler::Listener* LogHandler::FindListener(int32_t id) const {
    auto it = listeners_.find(id);
    return it == listeners_.end() ? nullptr : &it->second;
}

void LogHandler::OnDefaultLine(const std::string& line, LevelType) { std::fprintf(stderr, "%s\n", line.c_str()); }

} // namespace qrn
