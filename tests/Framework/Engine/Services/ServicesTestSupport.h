/*
 * Gives a test its own folder tree and environment variables, and undoes both in the destructor.
 * The constructor makes the folder before it redirects the two variables, since their new values
 * point into it. Each variable is changed through Override, which records the earlier value for
 * the destructor to write back.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qrn {

// A temporary folder with the save and runtime folders pointed into it; the
// environment is restored and the folder removed afterwards.
class TempEnvironment
{
public:
    TempEnvironment()
    {
        // mkdtemp writes the chosen name over the six X's, so this must be a writable array.
        char pattern[] = "/tmp/qrn_services_XXXXXX";
        root_ = mkdtemp(pattern);
        std::filesystem::create_directories(root_ + "/data");
        std::filesystem::create_directories(root_ + "/run");
        std::filesystem::create_directories(root_ + "/content");
        Override("XDG_DATA_HOME", root_ + "/data");
        Override("XDG_RUNTIME_DIR", root_ + "/run");
    }
    ~TempEnvironment()
    {
        // Newest first, because a variable overridden twice was saved twice. With a, then b, then
        // c, the saved values are a and b, and writing a last restores the start.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempEnvironment(const TempEnvironment&) = delete;
    TempEnvironment& operator=(const TempEnvironment&) = delete;

    // Sets (or, with nullopt, unsets) a variable until the end of the test.
    void Override(const std::string& name, const std::optional<std::string>& value)
    {
        const char* old = std::getenv(name.c_str());
        // Nullopt marks a variable that was unset, which differs from one set to empty text.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }

    const std::string& Root() const { return root_; }
    std::string RuntimeDir() const { return root_ + "/run"; }
    std::string SaveDir() const { return root_ + "/data/Brevantine Tolva"; }
    std::string ContentDir() const { return root_ + "/content"; }

    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    // A missing file reads as an empty string.
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace qrn
