/*
 * Builds the save and runtime folder paths from environment variables, falling back from the XDG
 * variables to the home folder. The paths are only put together as text.
 */
#include "Framework/Code/Common/Services/Platform/Paths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace qrn {

namespace {
std::string EnvOrEmpty(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeFolder()
{
    std::string home = EnvOrEmpty("HOME");
    if (!home.empty())
        return home;
    // Without HOME the password entry of the real user id decides, and the current folder is the
    // last resort.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return ".";
}
} // namespace

const char* GetGameTitle()
{
    return "Brevantine Tolva";
}

std::string GetSaveFolderPath()
{
    std::string base = EnvOrEmpty("XDG_DATA_HOME");
    // The XDG rules ignore a relative value.
    if (base.empty() || base[0] != '/')
        base = HomeFolder() + "/.local/share";
    return base + "/" + GetGameTitle();
}

std::string GetRuntimeFolderPath()
{
    std::string dir = EnvOrEmpty("XDG_RUNTIME_DIR");
    // A relative value is refused like an empty one.
    if (dir.empty() || dir[0] != '/')
        return GetSaveFolderPath();
    return dir;
}

} // namespace qrn
