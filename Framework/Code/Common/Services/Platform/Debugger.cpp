/*
 * Detects an attached tracer by reading the process's own status text from /proc and scanning it
 * line by line for the tracer's process id.
 */
#include "Framework/Code/Common/Services/Platform/Debugger.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qrn {

long ParseTracerPid(std::string_view text)
{
    constexpr std::string_view key = "TracerPid:";
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // The key has to start the line; strtol skips the tab after it, so "TracerPid:\t42" gives
        // 42.
        if (line.substr(0, key.size()) == key)
            return std::strtol(std::string(line.substr(key.size())).c_str(), nullptr, 10);
        pos = end + 1;
    }
    return 0;
}

bool IsDebuggerPresent()
{
    std::ifstream in("/proc/self/status");
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    return ParseTracerPid(text.str()) != 0;
}

} // namespace qrn
