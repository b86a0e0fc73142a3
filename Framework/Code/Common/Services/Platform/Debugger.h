#pragma once

#include <string_view>

namespace qrn {

// True when a tracer (debugger) is attached to this process.
bool IsDebuggerPresent();
// The TracerPid of a /proc/<pid>/status text; 0 when absent.
long ParseTracerPid(std::string_view statusText);

} // namespace qrn
