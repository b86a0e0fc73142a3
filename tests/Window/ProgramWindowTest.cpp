// Starts the real program on a copy of the sample bundle under a private Xvfb display
// and drives it like a player: screenshots, Alt+Return, Alt+F4.
#include <gtest/gtest.h>

#include "tests/Framework/Audio/WaveRecording.h"
#include "tests/Support/PipeClient.h"
#include "tests/Support/SoftwareGL.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The first state clears to this colour (0.10, 0.20, 0.40) and shows the menu of
// "Menus/placeholder" over it, in design units of the 1920 x 1080 screen.
constexpr int kClearRgb[3] = {26, 51, 102};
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

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool HasTool(const char* name)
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

class ProgramWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!HasTool("Xvfb") || !HasTool("xdotool") || !HasTool("import"))
            return;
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
        program_ = fs::path(binary) / "BrevantineTolva";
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

    std::vector<std::string> Environment(bool withDisplay) const
    {
        std::vector<std::string> env = {"PATH=" + std::string(std::getenv("PATH")),
                                        "HOME=" + work_.string(),
                                        "XDG_DATA_HOME=" + (work_ / "data").string(),
                                        "XDG_RUNTIME_DIR=" + work_.string(),
                                        "LIBGL_ALWAYS_SOFTWARE=1",
                                        "SDL_AUDIODRIVER=dummy"};
        if (withDisplay)
            env.push_back("DISPLAY=" + display_);
        // OpenAL Soft's wave writer when a test records the sound, else its silent backend.
        if (!audioConf_.empty())
            env.push_back("ALSOFT_CONF=" + audioConf_.string());
        else
            env.push_back("ALSOFT_DRIVERS=null");
        // The X11, D-Bus and Mesa libraries keep allocations until exit: those are suppressed,
        // the program's own allocations are still checked.
        env.push_back("LSAN_OPTIONS=print_suppressions=0:suppressions=" QRN_SOURCE_DIR "/tests/Window/lsan.supp");
        // Preloaded, the software driver stays mapped to the end, so its allocations keep
        // their library's name for the suppressions.
        const std::string driver = qrn::testing::SoftwareDriverPath();
        if (!driver.empty()) {
            env.push_back("LD_PRELOAD=" + driver);
            env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
        }
        return env;
    }

    // From the next start on, the program's sound goes into this file, written as it plays.
    fs::path RecordAudio()
    {
        audioConf_ = work_ / "alsoft.conf";
        const fs::path wave = work_ / "sound.wav";
        std::ofstream(audioConf_) << "[general]\ndrivers = wave\nfrequency = 44100\nchannels = stereo\n"
                                  << "sample-type = int16\n[wave]\nfile = " << wave.string() << "\n";
        return wave;
    }

    std::unique_ptr<Child> Start(std::vector<std::string> args, bool withDisplay = true)
    {
        args.insert(args.begin(), program_.string());
        auto child =
            std::make_unique<Child>(args, Environment(withDisplay), work_, work_ / "out.txt", work_ / "err.txt");
        EXPECT_TRUE(child->Started());
        return child;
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

    std::string FindWindow(const std::string& title) const
    {
        std::string id = Tool("xdotool search --sync --name '^" + title + "$'");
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

    // The lines of the last complete UI dump the program printed, and how many it printed.
    std::vector<std::string> LastDump(size_t* count = nullptr) const
    {
        std::istringstream out(ReadText(work_ / "out.txt"));
        std::vector<std::string> current;
        std::vector<std::string> last;
        size_t dumps = 0;
        bool inside = false;
        for (std::string line; std::getline(out, line);) {
            if (line == "ui-dump begin") {
                inside = true;
                current.clear();
            } else if (line == "ui-dump end" && inside) {
                inside = false;
                last = current;
                ++dumps;
            } else if (inside) {
                current.push_back(line);
            }
        }
        if (count != nullptr)
            *count = dumps;
        return last;
    }

    // Asks for dumps over the pipe until one has a line matching the pattern; the last dump
    // seen goes into `seen` for the failure message.
    bool WaitForDumpLine(const std::string& pattern, std::string& seen) const
    {
        const std::regex wanted(pattern);
        const auto end = std::chrono::steady_clock::now() + 20s;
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
            for (const std::string& line : lines) {
                if (std::regex_search(line, wanted))
                    return true;
                seen += line + "\n";
            }
        }
        return false;
    }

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

    std::string StoredSettings() const { return ReadText(work_ / "data" / "Brevantine Tolva" / "settings.xml"); }

    static bool HasStoredValue(const std::string& settings, const std::string& key, const std::string& value)
    {
        return settings.find("Key=\"" + key + "\" Value=\"" + value + "\"") != std::string::npos;
    }

    static Child* xvfb_;
    static std::string display_;
    fs::path program_;
    fs::path work_;
    fs::path audioConf_;
};

Child* ProgramWindowTest::xvfb_ = nullptr;
std::string ProgramWindowTest::display_;

TEST_F(ProgramWindowTest, RendersTogglesFullscreenAndQuitsWithAltF4)
{
    // Xvfb runs no window manager, so desktop fullscreen would stay a request; a fixed
    // fullscreen size makes the switch visible as a resize.
    auto game = Start({"-set", "Screen.FullscreenSize", "1280x720"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << ReadText(work_ / "err.txt");
    EXPECT_TRUE(WaitForGeometry(window, "960x540"));

    // The screen is black apart from the window, which the first state clears to its colour.
    EXPECT_TRUE(WaitForClearColour(640, 360)) << "centre pixel never showed the state's colour";
    EXPECT_EQ(Pixel(1270, 715), (std::vector<int>{0, 0, 0})) << "outside the window the screen stays black";
    // The 960 x 540 window at (160, 90) shows the design screen at half size.
    // The first button has the focus.
    EXPECT_TRUE(WaitForButton(0, kSelectedRgb)) << "button_a";
    EXPECT_TRUE(WaitForButton(1, kIdleRgb)) << "button_b";
    EXPECT_TRUE(WaitForButton(2, kIdleRgb)) << "button_c";
    EXPECT_TRUE(WaitForText(kTitleBox)) << "the game's name";
    EXPECT_TRUE(WaitForText(kVersionBox)) << "the build version";
    // Nothing is written on the status line before a button is activated.
    EXPECT_EQ(LitPixels(160 + kStatusBox[0] / 2, 90 + kStatusBox[1] / 2, kStatusBox[2] / 2, kStatusBox[3] / 2), 0)
        << "the status line";
    const std::vector<int> card = Pixel(160 + kCardCentre[0] / 2, 90 + kCardCentre[1] / 2);
    EXPECT_TRUE(card == (std::vector<int>{255, 0, 0}) || card == (std::vector<int>{0, 0, 255})) << "the test card";
    PressOn(window, "alt+Return");
    EXPECT_TRUE(WaitForGeometry(window, "1280x720"));
    EXPECT_TRUE(WaitForClearColour(1270, 715)) << "the views must follow the new size";

    PressOn(window, "alt+Return");
    EXPECT_TRUE(WaitForGeometry(window, "960x540")) << "leaving fullscreen restores the windowed size";

    PressOn(window, "alt+Return");
    EXPECT_TRUE(WaitForGeometry(window, "1280x720"));
    PressOn(window, "alt+F4");
    const std::optional<int> status = game->Wait(30s);
    ASSERT_TRUE(status.has_value()) << "Alt+F4 did not end the program";
    EXPECT_EQ(*status, 0) << ReadText(work_ / "err.txt");
    const std::string settings = StoredSettings();
    EXPECT_TRUE(HasStoredValue(settings, "Screen.Fullscreen", "1")) << settings;
    EXPECT_TRUE(HasStoredValue(settings, "Version", "2.5.2.1")) << settings;
    // Entering fullscreen does not count as a resize of the window.
    EXPECT_TRUE(HasStoredValue(settings, "Screen.WindowSize", "960;540")) << settings;
    // Start-up read the bundle's controls and gamepad mappings and wrote the player's copies of them.
    const fs::path saves = work_ / "data" / "Brevantine Tolva";
    EXPECT_NE(ReadText(saves / "controls.cfg").find("menu_accept = Key.Return"), std::string::npos);
    EXPECT_NE(ReadText(saves / "gamepads.cfg").find("ff00a96b091200000100000000007600,Test Pad,"), std::string::npos);
}

TEST_F(ProgramWindowTest, TheFirstMenuTakesKeysAndClosesThroughItsOutro)
{
    auto game = Start({});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << ReadText(work_ / "err.txt");
    // After the intro the first button has the focus.
    EXPECT_TRUE(WaitForButton(0, kSelectedRgb)) << "button_a selected";
    EXPECT_TRUE(WaitForButton(1, kIdleRgb)) << "button_b idle";
    EXPECT_TRUE(WaitForButton(2, kIdleRgb)) << "button_c idle";

    PressOn(window, "Right");
    EXPECT_TRUE(WaitForButton(1, kSelectedRgb)) << "Right selects button_b";
    EXPECT_TRUE(WaitForButton(0, kIdleRgb));
    // Two presses in one go, often inside one frame: each one moves the focus.
    PressOn(window, "Right Right");
    EXPECT_TRUE(WaitForButton(0, kSelectedRgb)) << "Right Right wraps round to button_a";
    EXPECT_TRUE(WaitForButton(1, kIdleRgb));
    EXPECT_TRUE(WaitForButton(2, kIdleRgb));

    PressOn(window, "Return");
    std::string dump;
    EXPECT_TRUE(WaitForDumpLine(R"(^ui \S+/label_status Label .* text="activated button_a"$)", dump)) << dump;
    EXPECT_TRUE(WaitForDumpLine(R"(^ui \S+/bar_progress Bar .* value=0\.25( |$))", dump)) << dump;
    EXPECT_TRUE(WaitForText(kStatusBox)) << "the status line names button_a";
    EXPECT_TRUE(WaitForBar(0.25f)) << "the bar is drawn a quarter full";

    // A click on button_c, at its centre in window pixels.
    const auto [clickX, clickY] = DesignToWindow(kButtonCentres[2]);
    Tool("xdotool mousemove --window " + window + " " + std::to_string(clickX) + " " + std::to_string(clickY) +
         " click 1");
    EXPECT_TRUE(WaitForDumpLine(R"(^ui \S+/label_status Label .* text="activated button_c"$)", dump)) << dump;
    EXPECT_TRUE(WaitForDumpLine(R"(^ui \S+/bar_progress Bar .* value=0\.75( |$))", dump)) << dump;
    EXPECT_TRUE(WaitForBar(0.75f)) << "the bar is drawn three quarters full";
    // Escape closes the menu: while the outro fades it, the screen differs from idle; then
    // the program ends as it does for Alt+F4.
    const int x = 160 + kButtonCentres[0][0] / 2;
    const int y = 90 + kButtonCentres[0][1] / 2;
    std::vector<int> idle = Pixel(x, y);
    for (int i = 0; i < 20 && Pixel(x, y) != idle; ++i)
        idle = Pixel(x, y);
    ASSERT_EQ(idle.size(), 3u);
    PressOn(window, "Escape");
    bool fading = false;
    for (int i = 0; i < 40 && !fading; ++i) {
        const std::vector<int> p = Pixel(x, y);
        const bool running = !game->Wait(0ms, false).has_value();
        fading = running && p.size() == 3 && p != idle;
        if (!running)
            break;
    }
    EXPECT_TRUE(fading) << "no frame of the outro differed from idle";
    const std::optional<int> status = game->Wait(30s);
    ASSERT_TRUE(status.has_value()) << "closing the menu did not end the program";
    EXPECT_EQ(*status, 0) << ReadText(work_ / "err.txt");
}

// The first screen loops the main menu track on music player 0 from start to exit, and Return on a
// button plays "menu_ok", all recorded by OpenAL Soft's wave writer.
TEST_F(ProgramWindowTest, TheMainMenuTrackPlaysUntilExitAndReturnSoundsMenuOk)
{
    const fs::path wave = RecordAudio();
    auto game = Start({});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << ReadText(work_ / "err.txt");
    EXPECT_TRUE(WaitForButton(0, kSelectedRgb)) << "button_a selected";
    // Past the track's 3 s loop point and its fade-in before the key.
    std::this_thread::sleep_for(4s);
    PressOn(window, "Return");
    std::this_thread::sleep_for(1s);
    PressOn(window, "alt+F4");
    const std::optional<int> status = game->Wait(30s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0) << ReadText(work_ / "err.txt");

    qrn::test::WaveRecording recording;
    std::string error;
    ASSERT_TRUE(recording.Read(wave.string(), error)) << error;
    const std::vector<float> mix = recording.Mix();
    const int rate = recording.sampleRate;
    // "music_main_menu": a chord of 262, 328 and 393 Hz.
    const double onset = qrn::test::FindOnset(mix, rate, 328.0, 0.005, 0.1, 0.01);
    ASSERT_GE(onset, 0.0) << recording.Seconds() << " s recorded";
    const double end = recording.Seconds();
    ASSERT_GT(end - onset, 4.5);
    // From the end of the fade-in to the exit: not one 10 ms hole, the chord all through.
    const auto playing = qrn::test::Window(mix, rate, onset + 1.2, end - onset - 1.5);
    EXPECT_TRUE(qrn::test::FindGaps(playing, rate, 0.0005f, 0.01).empty());
    for (double at = onset + 1.2; at + 0.2 < end - 0.3; at += 0.5)
        EXPECT_GT(qrn::test::GoertzelLevel(qrn::test::Window(mix, rate, at, 0.2), rate, 262.0), 0.005) << at;
    // "menu_ok" (880 Hz) only after the key, not before.
    const double ok = qrn::test::FindOnset(mix, rate, 880.0, 0.02, 0.05);
    EXPECT_GT(ok, onset + 3.0);
}

// The prompt strip of the first menu: each keyboard prompt shows its key frame, and a click on the
// back prompt closes the menu, which ends the program.
TEST_F(ProgramWindowTest, ThePromptStripShowsKeyFramesAndItsBackPromptClosesTheMenu)
{
    auto game = Start({});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << ReadText(work_ / "err.txt");
    EXPECT_TRUE(WaitForButton(0, kSelectedRgb)) << "the menu is up";
    std::string dump;
    const std::string number = R"((-?[0-9.e+-]+))";
    int backCentre[2] = {0, 0};
    for (const char* action : {"menu_accept", "menu_cancel"}) {
        const std::string pattern = "IndicatorBarButton " + number + " " + number + " " + number + " " + number +
                                    ".* prompt=\"" + action + "\" glyphs=" + number + "," + number + "," + number +
                                    "," + number;
        ASSERT_TRUE(WaitForDumpLine(pattern, dump)) << action << "\n" << dump;
        std::smatch m;
        const std::regex wanted(pattern);
        bool found = false;
        for (const std::string& line : LastDump()) {
            if (!std::regex_search(line, m, wanted))
                continue;
            found = true;
            const float glyphX = std::stof(m[5]);
            const float glyphY = std::stof(m[6]);
            const float glyphHeight = std::stof(m[8]);
            EXPECT_GT(std::stof(m[7]), 2.0f * kKeyFramePiece) << action << ": the key frame holds the key's name";
            // Just left of the key's name, on the frame's left edge, halfway down.
            const int x = static_cast<int>(glyphX) + kKeyFramePiece / 2;
            const int y = static_cast<int>(glyphY + glyphHeight / 2);
            EXPECT_TRUE(WaitForDesignColour(x, y, kKeyFrameRgb)) << action << " at " << x << "," << y;
            if (std::string(action) == "menu_cancel") {
                backCentre[0] = static_cast<int>(std::stof(m[1]) + std::stof(m[3]) / 2);
                backCentre[1] = static_cast<int>(std::stof(m[2]) + std::stof(m[4]) / 2);
            }
        }
        EXPECT_TRUE(found) << action;
    }
    const auto [clickX, clickY] = DesignToWindow(backCentre);
    Tool("xdotool mousemove --window " + window + " " + std::to_string(clickX) + " " + std::to_string(clickY) +
         " click 1");
    const std::optional<int> status = game->Wait(30s);
    ASSERT_TRUE(status.has_value()) << "the back prompt did not close the menu";
    EXPECT_EQ(*status, 0) << ReadText(work_ / "err.txt");
}

TEST_F(ProgramWindowTest, ButtonBShowsItsNotificationInTheCornerForItsLifeOnly)
{
    auto game = Start({});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << ReadText(work_ / "err.txt");
    const auto cornerLit = [this] {
        const int(&box)[4] = kNotificationBox;
        return LitPixels(160 + box[0] / 2, 90 + box[1] / 2, box[2] / 2, box[3] / 2);
    };
    EXPECT_TRUE(WaitForButton(0, kSelectedRgb)) << "button_a selected";
    EXPECT_EQ(cornerLit(), 0) << "the corner is empty before";
    PressOn(window, "Right");
    EXPECT_TRUE(WaitForButton(1, kSelectedRgb)) << "Right selects button_b";

    PressOn(window, "Return");
    const auto pressed = std::chrono::steady_clock::now();
    std::this_thread::sleep_until(pressed + 1000ms);
    EXPECT_GT(cornerLit(), 0) << "the notification is on screen at 1.0 s";
    std::this_thread::sleep_until(pressed + 2700ms);
    EXPECT_EQ(cornerLit(), 0) << "the notification is gone at 2.7 s";
    std::string dump;
    EXPECT_TRUE(WaitForDumpLine(R"(^ui \S+/label_status Label .* text="activated button_b"$)", dump)) << dump;

    PressOn(window, "Escape");
    const std::optional<int> status = game->Wait(30s);
    ASSERT_TRUE(status.has_value()) << "closing the menu did not end the program";
    EXPECT_EQ(*status, 0) << ReadText(work_ / "err.txt");
}

TEST_F(ProgramWindowTest, SetOnTheCommandLineChangesTheSetting)
{
    auto game = Start({"-set", "Screen.VSync", "0", "-set", "No.Such.Setting", "1"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << ReadText(work_ / "err.txt");
    EXPECT_TRUE(WaitForClearColour(640, 360));
    PressOn(window, "alt+F4");
    const std::optional<int> status = game->Wait(30s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0) << ReadText(work_ / "err.txt");
    const std::string settings = StoredSettings();
    EXPECT_TRUE(HasStoredValue(settings, "Screen.VSync", "0")) << settings;
    EXPECT_EQ(settings.find("No.Such.Setting"), std::string::npos);
}

// The effect of "Effects/ui.pe" is a quality-2 node: it shows at the default quality, and a quality
// of 1 set on the command line stops it.
TEST_F(ProgramWindowTest, ThePlaceholderSparklesUnlessTheParticleQualityIsLow)
{
    for (const char* level : {"2", "1"}) {
        auto game = Start({"-set", "Game.ParticleEffectQualityLevel", level});
        const std::string window = FindWindow("Brevantine Tolva");
        ASSERT_FALSE(window.empty()) << ReadText(work_ / "err.txt");
        EXPECT_TRUE(WaitForClearColour(640, 360));
        // The menu is up, so the state has drawn a good number of frames.
        EXPECT_TRUE(WaitForText(kTitleBox)) << level;
        // Particles are out within a frame or two of the menu; a few looks are plenty.
        int lit = 0;
        for (int i = 0; i < 5 && lit == 0; ++i) {
            lit = LitPixels(160 + kSparkleBox[0] / 2, 90 + kSparkleBox[1] / 2, kSparkleBox[2] / 2, kSparkleBox[3] / 2);
            std::this_thread::sleep_for(100ms);
        }
        if (level[0] == '2')
            EXPECT_GT(lit, 0) << "no particles at the default quality";
        else
            EXPECT_EQ(lit, 0) << "quality 1 still drew the quality-2 effect";
        PressOn(window, "alt+F4");
        const std::optional<int> status = game->Wait(30s);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 0) << ReadText(work_ / "err.txt");
    }
}

TEST_F(ProgramWindowTest, ADebugEncounterIsBuiltAndDocksAndAltF4QuitsCleanly)
{
    auto game = Start({"-set", "Debug.SetEncounter", "cowbot_outpost", "-set", "World.DisableSaves", "1"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << ReadText(work_ / "err.txt");
    // The battle runs on its own for ten seconds: both ships are built at once and the enemy's docks
    // after its five-second approach.
    std::this_thread::sleep_for(10s);
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (ReadText(work_ / "err.txt").find("enemy ship docked") == std::string::npos &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(200ms);
    const std::string log = ReadText(work_ / "err.txt");
    EXPECT_NE(log.find("player ship built"), std::string::npos) << log;
    EXPECT_NE(log.find("enemy ship built"), std::string::npos) << log;
    EXPECT_NE(log.find("enemy ship docked"), std::string::npos) << log;
    ASSERT_FALSE(game->Wait(0ms, false).has_value()) << "the program ended early: " << log;

    PressOn(window, "alt+F4");
    const std::optional<int> status = game->Wait(30s);
    ASSERT_TRUE(status.has_value()) << "Alt+F4 did not end the program";
    EXPECT_EQ(*status, 0) << ReadText(work_ / "err.txt");
    // Saves were off: no profile save was written.
    EXPECT_FALSE(fs::exists(work_ / "data" / "Brevantine Tolva" / "savegame_000.dat"));
}

TEST_F(ProgramWindowTest, GlInfoPrintsTheReportAndExitsWithZero)
{
    auto report = Start({"-glinfo"});
    // The report also goes to a message box; when one shows, close it like a player would.
    // A loaded machine may take long to show the box: keep looking for a minute.
    std::optional<int> status = report->Wait(5s, false);
    const auto giveUp = std::chrono::steady_clock::now() + 60s;
    while (!status) {
        const std::string box = Tool("xdotool search --name '^OpenGL Info$'");
        if (!box.empty())
            PressOn(box.substr(0, box.find('\n')), "Return");
        status = report->Wait(3s, std::chrono::steady_clock::now() >= giveUp);
        if (std::chrono::steady_clock::now() >= giveUp)
            break;
    }
    ASSERT_TRUE(status.has_value()) << "the report box did not close";
    EXPECT_EQ(*status, 0);
    const std::string out = ReadText(work_ / "out.txt");
    for (const char* line :
         {"OpenGL vendor: ", "OpenGL renderer: ", "OpenGL version: ", "GLSL version: ", "Max texture size: ",
          "GL_ARB_framebuffer_object supported: ", "GL_EXT_framebuffer_object supported: "})
        EXPECT_NE(out.find(line), std::string::npos) << line << " missing from:\n" << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("Max texture size: [0-9]+\n")));
    EXPECT_FALSE(fs::exists(work_ / "data" / "Brevantine Tolva" / "settings.xml"));
}

TEST_F(ProgramWindowTest, BrokenSettingsDeclarationEndsWithItsTextAndStatus255)
{
    const fs::path file = work_ / "Bundle" / "Definitions" / "settings.xml";
    std::string xml = ReadText(file);
    const std::string attribute = " Visibility=\"internal\"";
    const size_t at = xml.find(attribute);
    ASSERT_NE(at, std::string::npos);
    xml.erase(at, attribute.size());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << xml;

    // Without a display the message box cannot block; the text still goes to stderr.
    auto game = Start({}, false);
    const std::optional<int> status = game->Wait(60s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 255);
    EXPECT_NE(ReadText(work_ / "err.txt")
                  .find("Unexpected runtime error: Could not read settings definition Definitions/settings.xml, "
                        "reason: Missing attribute: /Settings/Setting/@Visibility\n"),
              std::string::npos)
        << ReadText(work_ / "err.txt");
}

} // namespace
