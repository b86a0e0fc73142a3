#pragma once
// A program started on a copy of the sample bundle under a private Xvfb display and driven like a
// player: the processes, the display, pixels, keys and the level-editor pipe. The program is the test
// harness (the game with the placeholder menu first) unless a fixture names the real one.
#include <gtest/gtest.h>

#include "tests/Support/PipeClient.h"
#include "tests/Support/SoftwareGL.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace qrn::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The front end's star field ("Backdrop/stars"), where neither its menus nor its logo reach.
constexpr int kStarFieldRgb[3] = {10, 12, 32};
// The first state clears to this colour (0.10, 0.20, 0.40) and shows the menu of
// "Menus/placeholder" over it, in design units of the 1920 x 1080 screen.
constexpr int kClearRgb[3] = {26, 51, 102};
// What the wave writer records: 44.1 kHz, stereo, 16 bit.
constexpr int kWaveChannels = 2;
constexpr int kWaveBytesPerSample = 2;
// Button faces: 240 x 100 at (160, 300), (480, 300) and (800, 300), one flat colour per state.
constexpr int kButtonCentres[3][2] = {{280, 350}, {600, 350}, {920, 350}};
constexpr int kIdleRgb[3] = {70, 70, 70};
constexpr int kSelectedRgb[3] = {40, 160, 60};
// The progress bar: an 880 x 40 track at (160, 480), filled from the left.
constexpr int kBarRect[4] = {160, 480, 880, 40};
constexpr int kFillRgb[3] = {255, 150, 20};
constexpr int kTrackRgb[3] = {40, 40, 48};
// The test frame around (1200, 300, 400, 200): a green top edge, a dark centre.
constexpr int kFrameTopEdge[2] = {1400, 296};
constexpr int kFrameTopEdgeRgb[3] = {0, 255, 0};
constexpr int kFrameCentre[2] = {1400, 400};
constexpr int kFrameCentreRgb[3] = {32, 32, 32};
// The test card, 128 units square at (1200, 600), red or blue.
constexpr int kCardCentre[2] = {1264, 664};
// White text: the title (a key of the layout) and the build version in "debug_small" below
// the menu; the status line is empty until a button is activated.
constexpr int kTitleBox[4] = {160, 100, 880, 60};
constexpr int kStatusBox[4] = {160, 560, 880, 40};
constexpr int kVersionBox[4] = {120, 1000, 600, 30};
// The key frame of a keyboard prompt: amber pieces around the key's name.
constexpr int kKeyFrameRgb[3] = {200, 120, 20};
// The left edge piece of a key frame is this many design units wide.
constexpr int kKeyFramePiece = 8;
// The top-left corner where notifications stack (no safe area by default); the title starts
// below it.
constexpr int kNotificationBox[4] = {0, 0, 600, 90};
// Where the placeholder's particle effect sparkles (design units), clear of the menu and below its
// prompt strip.
constexpr int kSparkleBox[4] = {1500, 850, 400, 230};

inline std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The UI dump's item showing exactly that text, as it appears in its line.
inline std::string Shows(const std::string& text)
{
    return " text=\"" + text + "\"";
}

inline bool HasLine(const std::vector<std::string>& dump, const std::string& line)
{
    return std::find(dump.begin(), dump.end(), line) != dump.end();
}

inline bool AnyLineHas(const std::vector<std::string>& dump, const std::string& text)
{
    return std::any_of(dump.begin(), dump.end(),
                       [&text](const std::string& line) { return line.find(text) != std::string::npos; });
}

// The dump's lines that start with the prefix, in their order.
inline std::vector<std::string> LinesStarting(const std::vector<std::string>& dump, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::copy_if(dump.begin(), dump.end(), std::back_inserter(lines),
                 [&prefix](const std::string& line) { return line.starts_with(prefix); });
    return lines;
}

inline bool HasTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A child process with its output in files.
class Child
{
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& cwd,
          const fs::path& out, const fs::path& err, int fd3 = -1)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        if (fd3 >= 0)
            posix_spawn_file_actions_adddup2(&actions, fd3, 3);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() { Kill(); }

    bool Started() const { return pid_ > 0; }

    // Exit status, or nothing when it did not end in time (then it is killed).
    std::optional<int> Wait(std::chrono::milliseconds timeout, bool killOnTimeout = true)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (pid_ > 0) {
            int status = 0;
            const pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > end)
                break;
            std::this_thread::sleep_for(20ms);
        }
        if (killOnTimeout)
            Kill();
        return std::nullopt;
    }

    void Kill()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
};

class ProgramFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!HasTool("Xvfb") || !HasTool("xdotool") || !HasTool("import"))
            return;
        // ImageMagick's tools run on one thread: their threads wait for each other by spinning, which
        // on a loaded machine makes a screenshot take many times as long.
        setenv("MAGICK_THREAD_LIMIT", "1", 1);
        // Xvfb picks a free display itself and reports its number on fd 3, so tests
        // running side by side never share a display.
        int fds[2];
        if (pipe(fds) != 0)
            return;
        xvfb_ = new Child({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x720x24", "-nolisten", "tcp"},
                          {"PATH=" + std::string(std::getenv("PATH"))}, "/", "/dev/null", "/dev/null", fds[1]);
        close(fds[1]);
        std::string number;
        pollfd poll_fd{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&poll_fd, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty()) {
            delete xvfb_;
            xvfb_ = nullptr;
            return;
        }
        display_ = ":" + number;
    }
    static void TearDownTestSuite()
    {
        delete xvfb_;
        xvfb_ = nullptr;
    }

    void SetUp() override
    {
        if (xvfb_ == nullptr)
            GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing, or no display could be started";
        const char* binary = std::getenv("QRN_BINARY_DIR");
        if (binary == nullptr)
            binary = QRN_BINARY_DIR;
        program_ = fs::path(binary) / ProgramName();
        ASSERT_TRUE(fs::exists(program_)) << program_;
        work_ = fs::temp_directory_path() / ("qrn_window_test_" + std::to_string(getpid()));
        fs::remove_all(work_);
        fs::create_directories(work_ / "data");
        fs::copy(fs::path(binary) / "Bundle", work_ / "Bundle", fs::copy_options::recursive);
    }
    void TearDown() override
    {
        if (!work_.empty())
            fs::remove_all(work_);
    }

    // The executable beside the Bundle/ of the build folder.
    virtual const char* ProgramName() const { return "BrevantineTolvaHarness"; }

    std::vector<std::string> Environment(bool withDisplay) const
    {
        std::vector<std::string> env = {"PATH=" + std::string(std::getenv("PATH")), "HOME=" + work_.string(),
                                        "XDG_DATA_HOME=" + (work_ / "data").string(),
                                        "XDG_RUNTIME_DIR=" + work_.string(),
                                        // No session bus: neither the desktop's nor one that libdbus
                                        // would start for the test display.
                                        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (work_ / "no_session_bus").string(),
                                        "LIBGL_ALWAYS_SOFTWARE=1", "SDL_AUDIODRIVER=dummy"};
        if (withDisplay)
            env.push_back("DISPLAY=" + display_);
        // OpenAL Soft's silent backend unless a test chose the output.
        const bool audioChosen = std::any_of(extraEnvironment_.begin(), extraEnvironment_.end(), [](const auto& e) {
            return e.starts_with("ALSOFT_CONF=") || e.starts_with("ALSOFT_DRIVERS=");
        });
        if (!audioChosen)
            env.push_back("ALSOFT_DRIVERS=null");
        env.insert(env.end(), extraEnvironment_.begin(), extraEnvironment_.end());
        // The X11, D-Bus and Mesa libraries keep allocations until exit: those are suppressed,
        // the program's own allocations are still checked.
        env.push_back("LSAN_OPTIONS=print_suppressions=0:suppressions=" QRN_SOURCE_DIR "/tests/Window/lsan.supp");
        // Preloaded, the software driver stays mapped to the end, so its allocations keep
        // their library's name for the suppressions.
        // The sanitizer's __tls_get_addr hook misreads the GL driver's thread-local blocks, and the
        // leak check's tracer then crashes at exit.
        std::string asanOptions = "ASAN_OPTIONS=intercept_tls_get_addr=0";
        const std::string driver = qrn::testing::SoftwareDriverPath();
        if (!driver.empty()) {
            env.push_back("LD_PRELOAD=" + driver);
            asanOptions += ":verify_asan_link_order=0";
        }
        env.push_back(asanOptions);
        return env;
    }

    std::unique_ptr<Child> Start(std::vector<std::string> args, bool withDisplay = true)
    {
        // The tests read the sound requests from the log, written at the trace level.
        args.insert(args.begin(), {program_.string(), "-set", "Debug.LogLevel", "trace"});
        dumpsReadTo_ = 0;
        dumpsRead_ = 0;
        lastDump_.clear();
        auto child =
            std::make_unique<Child>(args, Environment(withDisplay), work_, work_ / "out.txt", work_ / "err.txt");
        EXPECT_TRUE(child->Started());
        return child;
    }

    // The real program straight to the front end, without the logo and the opening cutscene.
    std::unique_ptr<Child> StartInMenus()
    {
        return Start({"-set", "Game.SkipIntroCutscene", "1", "-set", "Debug.Command", "state/menu"});
    }

    // Runs a tool against the test display, bounded in time; returns its output.
    std::string Tool(const std::string& command) const
    {
        const std::string line = "DISPLAY=" + display_ + " timeout 20 " + command + " 2>/dev/null";
        std::string output;
        if (FILE* pipe = popen(line.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
                output += buffer;
            pclose(pipe);
        }
        return output;
    }

    // xdotool gives up at the first X error, such as a window closed while it walks the window tree
    // during the program's start, so it is asked again until the deadline.
    std::string FindWindow(const std::string& title) const
    {
        const auto deadline = std::chrono::steady_clock::now() + 40s;
        std::string id;
        while (id.empty() && std::chrono::steady_clock::now() < deadline) {
            id = Tool("xdotool search --sync --name '^" + title + "$'");
            if (id.empty())
                std::this_thread::sleep_for(200ms);
        }
        const size_t end = id.find('\n');
        return end == std::string::npos ? id : id.substr(0, end);
    }

    // RGB of one pixel of the whole screen.
    std::vector<int> Pixel(int x, int y) const
    {
        const std::string text =
            Tool("import -window root -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) + " -depth 8 txt:-");
        std::smatch m;
        static const std::regex rgb(R"(0,0: \((\d+),(\d+),(\d+))");
        if (!std::regex_search(text, m, rgb))
            return {};
        return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
    }

    // Pixels of the screen rectangle well brighter than the clear colour (channel sum 179):
    // thin white strokes drawn at half size blend with it.
    int LitPixels(int x, int y, int width, int height) const
    {
        const std::string text =
            Tool("import -window root -crop " + std::to_string(width) + "x" + std::to_string(height) + "+" +
                 std::to_string(x) + "+" + std::to_string(y) + " -depth 8 txt:-");
        static const std::regex rgb(R"(\d+,\d+: \((\d+),(\d+),(\d+))");
        int lit = 0;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), rgb); it != std::sregex_iterator(); ++it) {
            if (std::stoi((*it)[1]) + std::stoi((*it)[2]) + std::stoi((*it)[3]) > 330)
                ++lit;
        }
        return lit;
    }

    // Waits until the design box, shown at half size in the window at (160, 90), has lit pixels.
    bool WaitForText(const int (&box)[4])
    {
        for (int i = 0; i < 100; ++i) {
            if (LitPixels(160 + box[0] / 2, 90 + box[1] / 2, box[2] / 2, box[3] / 2) > 0)
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // Waits until the pixel shows the colour (each channel within 2).
    bool WaitForColour(int x, int y, const int (&rgb)[3])
    {
        for (int i = 0; i < 100; ++i) {
            const std::vector<int> p = Pixel(x, y);
            if (p.size() == 3 && std::abs(p[0] - rgb[0]) <= 2 && std::abs(p[1] - rgb[1]) <= 2 &&
                std::abs(p[2] - rgb[2]) <= 2)
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    // Waits until the pixel shows the placeholder state's clear colour.
    bool WaitForClearColour(int x, int y) { return WaitForColour(x, y, kClearRgb); }
    // The same for a point of the design screen, shown at half size in the window at (160, 90).
    bool WaitForDesignColour(int x, int y, const int (&rgb)[3]) { return WaitForColour(160 + x / 2, 90 + y / 2, rgb); }
    bool WaitForDesignColour(const int (&point)[2], const int (&rgb)[3])
    {
        return WaitForDesignColour(point[0], point[1], rgb);
    }
    bool WaitForButton(int index, const int (&rgb)[3]) { return WaitForDesignColour(kButtonCentres[index], rgb); }
    // A point of the design screen in the pixels of the 960 x 540 window, which shows it at half size.
    static std::pair<int, int> DesignToWindow(const int (&point)[2]) { return {point[0] / 2, point[1] / 2}; }
    // The bar filled to the fraction: filled just left of it, the track just right.
    bool WaitForBar(float fraction)
    {
        const int end = kBarRect[0] + static_cast<int>(static_cast<float>(kBarRect[2]) * fraction);
        const int y = kBarRect[1] + kBarRect[3] / 2;
        return WaitForDesignColour(end - 30, y, kFillRgb) && WaitForDesignColour(end + 30, y, kTrackRgb);
    }

    // Sends one level-editor message to the running program with each token in double quotes,
    // as the editor sends them: the program splits the text at the quotes only.
    bool SendToPipe(const std::vector<std::string>& tokens) const
    {
        std::string text;
        for (const std::string& token : tokens)
            text += (text.empty() ? "\"" : " \"") + token + "\"";
        return qrn::test::SendToPipe((work_ / "qrn_leveleditor_pipe").string(), text);
    }

    // The lines of the last complete UI dump the program printed, and how many it printed. The
    // output grows by a dump at each ask, so each read starts where the last complete one ended.
    std::vector<std::string> LastDump(size_t* count = nullptr) const
    {
        std::ifstream in(work_ / "out.txt", std::ios::binary);
        in.seekg(0, std::ios::end);
        const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
        if (size < dumpsReadTo_) {
            dumpsReadTo_ = 0;
            dumpsRead_ = 0;
            lastDump_.clear();
        }
        std::string rest;
        if (in && size > dumpsReadTo_) {
            in.seekg(dumpsReadTo_);
            rest.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::vector<std::string> current;
        bool inside = false;
        size_t done = 0; // the end of the last line outside an unfinished dump
        for (size_t at = 0, end = 0; (end = rest.find('\n', at)) != std::string::npos; at = end + 1) {
            const std::string_view line(rest.data() + at, end - at);
            if (line == "ui-dump begin") {
                inside = true;
                current.clear();
            } else if (line == "ui-dump end" && inside) {
                inside = false;
                lastDump_ = current;
                ++dumpsRead_;
            } else if (inside) {
                current.emplace_back(line);
            }
            if (!inside)
                done = end + 1;
        }
        dumpsReadTo_ += static_cast<std::streamoff>(done);
        if (count != nullptr)
            *count = dumpsRead_;
        return lastDump_;
    }

    // Asks for dumps over the pipe until one has a line matching the pattern; the last dump
    // seen goes into `seen` for the failure message.
    bool WaitForDumpLine(const std::string& pattern, std::string& seen) const
    {
        return WaitForDumpLine(pattern, 20s, seen);
    }
    bool WaitForDumpLine(const std::string& pattern, std::chrono::milliseconds timeout, std::string& seen) const
    {
        const std::regex wanted(pattern);
        return WaitForDump(
            [&wanted](const std::vector<std::string>& lines) {
                return std::any_of(lines.begin(), lines.end(),
                                   [&wanted](const std::string& line) { return std::regex_search(line, wanted); });
            },
            timeout, seen);
    }
    // Asks for dumps over the pipe until one satisfies `wanted`; the last dump seen goes into
    // `seen` for the failure message.
    bool WaitForDump(const std::function<bool(const std::vector<std::string>&)>& wanted,
                     std::chrono::milliseconds timeout, std::string& seen) const
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            size_t before = 0;
            LastDump(&before);
            if (!SendToPipe({"-set", "Debug.DumpUi", "1"})) {
                std::this_thread::sleep_for(100ms);
                continue;
            }
            size_t after = before;
            std::vector<std::string> lines;
            for (int i = 0; i < 100 && after == before; ++i) {
                std::this_thread::sleep_for(20ms);
                lines = LastDump(&after);
            }
            seen.clear();
            for (const std::string& line : lines)
                seen += line + "\n";
            if (after != before && wanted(lines))
                return true;
        }
        return false;
    }

    // The pattern of a dump line's text attribute showing exactly this text.
    static std::string TextPattern(const std::string& text)
    {
        static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
        return " text=\"" + std::regex_replace(text, special, R"(\$&)") + "\"";
    }

    // Lines of a dump showing exactly that text.
    static size_t CountText(const std::vector<std::string>& lines, const std::string& text)
    {
        const std::string wanted = " text=\"" + text + "\"";
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&wanted](const std::string& line) {
            return line.find(wanted) != std::string::npos;
        }));
    }

    // The design rectangle of the first item of the last dump whose line matches the pattern.
    std::optional<std::array<float, 4>> ItemRect(const std::string& pattern) const
    {
        static const std::regex placed(R"(^ui \S+ \S+ (\S+) (\S+) (\S+) (\S+))");
        const std::regex wanted(pattern);
        for (const std::string& line : LastDump()) {
            std::smatch m;
            if (std::regex_search(line, wanted) && std::regex_search(line, m, placed))
                return std::array<float, 4>{std::stof(m[1]), std::stof(m[2]), std::stof(m[3]), std::stof(m[4])};
        }
        return std::nullopt;
    }

    // Waits for a dump line matching the pattern, then clicks the middle of its item (the window
    // shows the design screen at half size).
    bool ClickItem(const std::string& window, const std::string& pattern, std::string& seen) const
    {
        if (!WaitForDumpLine(pattern, 20s, seen))
            return false;
        const std::optional<std::array<float, 4>> rect = ItemRect(pattern);
        if (!rect)
            return false;
        const int x = static_cast<int>(((*rect)[0] + (*rect)[2] / 2.0f) / 2.0f);
        const int y = static_cast<int>(((*rect)[1] + (*rect)[3] / 2.0f) / 2.0f);
        Tool("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
        return true;
    }
    // The same for the label showing exactly this text.
    bool ClickText(const std::string& window, const std::string& text, std::string& seen) const
    {
        return ClickItem(window, TextPattern(text) + "$", seen);
    }

    // The text of a string key in a language of the bundle copy: its main table first, then the
    // added "<language>_*.csv" tables.
    std::string Localized(const std::string& language, const std::string& key) const
    {
        const fs::path folder = work_ / "Bundle" / "Language";
        std::vector<fs::path> tables;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(language + "_") && name.ends_with(".csv"))
                tables.push_back(entry.path());
        }
        std::sort(tables.begin(), tables.end());
        tables.insert(tables.begin(), folder / (language + ".csv"));
        for (const fs::path& path : tables) {
            std::istringstream table(ReadText(path));
            for (std::string line; std::getline(table, line);) {
                if (line.starts_with(key + "\t"))
                    return line.substr(key.size() + 1);
            }
        }
        return {};
    }
    std::string English(const std::string& key) const { return Localized("en", key); }

    std::string Geometry(const std::string& window) const { return Tool("xdotool getwindowgeometry " + window); }

    bool WaitForGeometry(const std::string& window, const std::string& size) const
    {
        for (int i = 0; i < 100; ++i) {
            if (Geometry(window).find("Geometry: " + size) != std::string::npos)
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    void PressOn(const std::string& window, const std::string& keys) const
    {
        Tool("xdotool windowfocus --sync " + window);
        Tool("xdotool key --clearmodifiers " + keys);
    }

    // An encounter asked for on the command line opens with its mission briefing: this waits for
    // it and accepts it with Return, pressing again while it is still there; then the crew choice
    // follows and is confirmed as it stands.
    bool AcceptTheBriefing(const std::string& window, std::string& seen) const
    {
        if (!WaitForDumpLine("^menu objectives$", 60s, seen))
            return false;
        bool accepted = false;
        for (int attempt = 0; attempt < 5 && !accepted; ++attempt) {
            PressOn(window, "Return");
            accepted = WaitForDump(Without("menu objectives"), 10s, seen);
        }
        return accepted && AcceptTheLoadout(window, seen);
    }

    // The crew choice: "loadout_done" (I) asks for confirmation, whose confirming button has the
    // focus and answers Return once its name shows without the lock's countdown; the choice is
    // gone once the boarding starts. A key the menu missed is pressed again.
    bool AcceptTheLoadout(const std::string& window, std::string& seen) const
    {
        const std::string board = TextPattern(English("loadout_confirm")) + "$";
        for (int attempt = 0; attempt < 5; ++attempt) {
            // Keys go only to a crew choice that is on screen.
            if (!WaitForDumpLine("^menu loadout$", attempt == 0 ? 60s : 20s, seen))
                return false;
            const std::vector<std::string> shown = LastDump();
            if (std::find(shown.begin(), shown.end(), "popup") == shown.end()) {
                PressOn(window, "i");
                if (!WaitForDumpLine("^popup$", 20s, seen))
                    continue;
            }
            if (!WaitForDumpLine(board, 20s, seen))
                continue;
            PressOn(window, "Return");
            if (WaitForDump(Without("menu loadout"), 10s, seen))
                return true;
        }
        return false;
    }

    // Presses the key until the dump satisfies `wanted`: a key pressed while the menu was still
    // opening is lost.
    bool PressUntil(const std::string& window, const std::string& key,
                    const std::function<bool(const std::vector<std::string>&)>& wanted, std::string& seen)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            PressOn(window, key);
            if (WaitForDump(wanted, 10s, seen))
                return true;
        }
        return false;
    }

    // A dump without that exact line.
    static std::function<bool(const std::vector<std::string>&)> Without(const std::string& line)
    {
        return [line](const std::vector<std::string>& lines) {
            return std::find(lines.begin(), lines.end(), line) == lines.end();
        };
    }

    // The first text shown inside the focused item's subtree, which the dump lists right after it;
    // empty when nothing is focused.
    static std::string FocusedText(const std::vector<std::string>& lines)
    {
        static const std::regex path(R"(^ui (\S+) )");
        static const std::regex text(R"(text="([^"]+)\")");
        for (size_t i = 0; i < lines.size(); ++i) {
            std::smatch focused;
            if (lines[i].find(" focused") == std::string::npos || !std::regex_search(lines[i], focused, path))
                continue;
            const std::string inside = "ui " + focused[1].str() + "/";
            for (size_t j = i + 1; j < lines.size() && lines[j].rfind(inside, 0) == 0; ++j) {
                std::smatch shown;
                if (std::regex_search(lines[j], shown, text))
                    return shown[1];
            }
        }
        return {};
    }

    static bool HasAcceptPrompt(const std::vector<std::string>& lines)
    {
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("IndicatorBarButton") != std::string::npos &&
                   line.find("prompt=\"menu_accept\"") != std::string::npos;
        });
    }

    // From the logo to the opening cutscene of a new campaign in the first slot: the main menu, the
    // three empty slots, the default difficulty and the popup that starts the game, Return at each.
    // `shown` hears of each screen ("main menu", "profiles", "difficulty", "start popup") once its
    // dump says it is there, before the key that leaves it.
    void WalkToANewCampaign(
        const std::string& window, const std::function<void(const std::string&)>& shown = [](const std::string&) {})
    {
        ASSERT_TRUE(WaitForLog("State 4 entered", 40s)) << Log();
        ASSERT_TRUE(WaitForLog("Menu menu_main shown", 20s)) << Log();
        std::string seen;
        ASSERT_TRUE(WaitForDump(
            [](const std::vector<std::string>& lines) {
                for (const char* text : {"Start", "Options", "Extras", "Exit"})
                    if (CountText(lines, text) != 1)
                        return false;
                return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
                    return line.find("socialmediabar_bot SocialMediaBar") != std::string::npos;
                });
            },
            20s, seen))
            << seen;
        // Behind the main menu: the star field of the front end's backdrop, top left where the shade
        // behind the menus is still clear.
        EXPECT_TRUE(WaitForDesignColour(40, 24, kStarFieldRgb)) << "no backdrop behind the main menu";
        shown("main menu");

        // A menu still coming in misses a key: Return is pressed again while the screen stays.
        ASSERT_TRUE(PressUntil(
            window, "Return",
            [](const std::vector<std::string>& lines) {
                return CountText(lines, "Empty slot") == 3 && CountText(lines, "No save") == 3;
            },
            seen))
            << seen << Log();
        shown("profiles");

        ASSERT_TRUE(PressUntil(
            window, "Return",
            [](const std::vector<std::string>& lines) {
                return CountText(lines, "Easy") == 1 && CountText(lines, "Regular") >= 1 &&
                       CountText(lines, "Hard") == 1 && CountText(lines, "Ironclad") == 0 && HasAcceptPrompt(lines) &&
                       FocusedText(lines) == "Regular";
            },
            seen))
            << seen << Log();
        shown("difficulty");

        ASSERT_TRUE(PressUntil(
            window, "Return",
            [](const std::vector<std::string>& lines) { return AnyLineHas(lines, R"(text="Start game: Regular")"); },
            seen))
            << seen << Log();
        shown("start popup");

        PressOn(window, "Return");
        ASSERT_TRUE(WaitForLog("State 3 entered", 20s)) << Log();
        ASSERT_TRUE(WaitForLog("State 5 entered", 90s)) << Log();
    }

    // The program's log: what it wrote to standard error so far.
    std::string Log() const { return ReadText(work_ / "err.txt"); }

    bool WaitForLog(const std::string& text, std::chrono::milliseconds timeout) const
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (Log().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }

    // The ids of the "State <id> entered" lines, in order.
    std::vector<int> EnteredStates() const
    {
        static const std::regex entered(R"(State (\d+) entered)");
        const std::string log = Log();
        std::vector<int> ids;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), entered); it != std::sregex_iterator(); ++it)
            ids.push_back(std::stoi((*it)[1]));
        return ids;
    }

    // Alt+F4 ends the program, with status 0. The keys are pressed again while the program runs on.
    void QuitWithAltF4(const std::string& window, Child& game) const
    {
        std::optional<int> status;
        for (int attempt = 0; attempt < 3 && !status; ++attempt) {
            PressOn(window, "alt+F4");
            status = game.Wait(20s, attempt == 2);
        }
        ASSERT_TRUE(status.has_value()) << "Alt+F4 did not end the program";
        EXPECT_EQ(*status, 0) << Log();
    }

    // The program's settings and profile saves.
    fs::path SaveFolder() const { return work_ / "data" / "Brevantine Tolva"; }

    std::string StoredSettings() const { return ReadText(SaveFolder() / "settings.xml"); }

    static bool HasStoredValue(const std::string& settings, const std::string& key, const std::string& value)
    {
        return settings.find("Key=\"" + key + "\" Value=\"" + value + "\"") != std::string::npos;
    }

    // Later starts play through OpenAL Soft's wave writer into the returned file (44.1 kHz,
    // stereo, 16 bit), read back once the program has ended.
    fs::path UseWaveWriter()
    {
        const fs::path recording = work_ / "recording.wav";
        const fs::path conf = work_ / "alsoft.conf";
        std::ofstream(conf) << "[general]\ndrivers = wave\nfrequency = 44100\nchannels = stereo\n"
                            << "sample-type = int16\n[wave]\nfile = " << recording.string() << "\n";
        extraEnvironment_.push_back("ALSOFT_CONF=" + conf.string());
        return recording;
    }

    // Bytes the wave writer has put into the file so far (its header included).
    static std::int64_t FileBytes(const fs::path& path)
    {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(path, error);
        return error ? 0 : static_cast<std::int64_t>(size);
    }

    static Child* xvfb_;
    static std::string display_;
    fs::path program_;
    fs::path work_;
    // How far LastDump has read the program's output: the offset after the last complete dump (or
    // line outside one), the dumps up to there and the last of them.
    mutable std::streamoff dumpsReadTo_ = 0;
    mutable size_t dumpsRead_ = 0;
    mutable std::vector<std::string> lastDump_;
    // Added to the environment of every later start ("NAME=value").
    std::vector<std::string> extraEnvironment_;
};

inline Child* ProgramFixture::xvfb_ = nullptr;
inline std::string ProgramFixture::display_;

} // namespace qrn::test
