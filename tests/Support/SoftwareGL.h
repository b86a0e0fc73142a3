#pragma once

// Mesa's software driver, which headless runs draw with. The X11 libraries unload it
// when the display closes, and LeakSanitizer can then no longer name the library that
// made the allocations the driver keeps until exit; tests keep it loaded.

#include <filesystem>
#include <string>

namespace qrn::testing {

// The path of swrast_dri.so, or empty when none is installed where Debian puts it.
inline std::string SoftwareDriverPath()
{
    for (const char* folder :
         {"/usr/lib/x86_64-linux-gnu/dri", "/usr/lib/aarch64-linux-gnu/dri", "/usr/lib64/dri", "/usr/lib/dri"}) {
        const std::filesystem::path path = std::filesystem::path(folder) / "swrast_dri.so";
        if (std::filesystem::exists(path))
            return path.string();
    }
    return {};
}

} // namespace qrn::testing
