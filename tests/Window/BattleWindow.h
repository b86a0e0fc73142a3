#pragma once
// The program started on the sample bundle's battle in the test display: its window's pixels and
// the bundle copy it reads.
#include "tests/Framework/Audio/WaveRecording.h"
#include "tests/Window/ProgramFixture.h"

#include <map>
#include <regex>

namespace qrn::test {

// One "unit <id> <faction> <tile x>,<tile y> <hp> at=<view x>,<view y>" line of the UI dump.
struct DumpUnit
{
    std::string id;
    std::string faction;
    int tileX = 0;
    int tileY = 0;
    int atX = 0;
    int atY = 0;
};

inline std::vector<DumpUnit> DumpUnits(const std::vector<std::string>& dump)
{
    static const std::regex line(R"(^unit (\d+) (\S+) (-?\d+),(-?\d+) (-?\d+) at=(-?\d+),(-?\d+)$)");
    std::vector<DumpUnit> units;
    for (const std::string& text : dump) {
        std::smatch m;
        if (std::regex_match(text, m, line))
            units.push_back({m[1], m[2], std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[6]), std::stoi(m[7])});
    }
    return units;
}

// The screen rectangle of the 960 x 540 window.
constexpr int kWindowRect[4] = {160, 90, 960, 540};
// Channels may differ this much from the picture's colour.
constexpr int kTolerance = 8;
// The crew's faction in the sample bundle's constants.
constexpr const char* kPlayerFaction = "royalists";

// One "<kind> <i> <name>[ <flag>...] at=<x>,<y>,<w>,<h>" line of the dump: a HUD item with its
// screen rectangle.
struct PlacedLine
{
    int index = 0;
    std::string name;
    std::vector<std::string> flags;
    int rect[4] = {0, 0, 0, 0};

    bool Has(const std::string& flag) const { return std::find(flags.begin(), flags.end(), flag) != flags.end(); }
};

// The dump's lines of that kind, in their order.
inline std::vector<PlacedLine> PlacedLinesOf(const std::vector<std::string>& dump, const std::string& kind)
{
    const std::regex line("^" + kind + R"( (\d+) (\S+)((?: [a-z]+)*) at=(-?\d+),(-?\d+),(\d+),(\d+)$)");
    std::vector<PlacedLine> placed;
    for (const std::string& text : dump) {
        std::smatch m;
        if (!std::regex_match(text, m, line))
            continue;
        PlacedLine item;
        item.index = std::stoi(m[1]);
        item.name = m[2];
        std::istringstream flags(m[3].str());
        for (std::string flag; flags >> flag;)
            item.flags.push_back(flag);
        for (int i = 0; i < 4; ++i)
            item.rect[i] = std::stoi(m[4 + i]);
        placed.push_back(item);
    }
    return placed;
}

struct ActionData
{
    int order = 0; // place in the actions file
    std::string icon;
    std::string verbId;
    std::string selectSound;
};

// One "action <i> <name>[ selected][ disabled] at=<x>,<y>,<w>,<h>" line of the dump.
struct IconLine
{
    int index = 0;
    std::string name;
    bool selected = false;
    bool disabled = false;
    int rect[4] = {0, 0, 0, 0};
};

inline std::vector<IconLine> IconsOf(const std::vector<std::string>& dump)
{
    std::vector<IconLine> icons;
    for (const PlacedLine& line : PlacedLinesOf(dump, "action")) {
        icons.push_back({line.index,
                         line.name,
                         line.Has("selected"),
                         line.Has("disabled"),
                         {line.rect[0], line.rect[1], line.rect[2], line.rect[3]}});
    }
    return icons;
}

// The dump's "world" line, empty when it has none.
inline std::string WorldOf(const std::vector<std::string>& dump)
{
    for (const std::string& line : dump)
        if (line.starts_with("world "))
            return line;
    return {};
}

inline std::string DumpField(const std::string& world, const std::string& name)
{
    std::smatch m;
    const std::regex field(" " + name + "=(\\S+)");
    return std::regex_search(world, m, field) ? std::string(m[1]) : std::string();
}

// The player's unit may act: its walk is selected and nothing else is picked.
inline bool PlayersTurn(const std::vector<std::string>& dump)
{
    const std::string world = WorldOf(dump);
    const std::vector<IconLine> icons = IconsOf(dump);
    return DumpField(world, "state") == "tactics" && DumpField(world, "faction") == kPlayerFaction &&
           DumpField(world, "action") == "walk" && DumpField(world, "acted") == "0" && !icons.empty() &&
           std::none_of(icons.begin(), icons.end(), [](const IconLine& icon) { return icon.selected; });
}

// The wave writer's recording read back once the program has ended: its mix, and where in it a
// file size taken while it was being written falls.
struct ReadRecording
{
    WaveRecording wave;
    std::vector<float> mix;
    std::int64_t header = 0;

    bool Read(const fs::path& path, std::string& error)
    {
        if (!wave.Read(path.string(), error))
            return false;
        header = static_cast<std::int64_t>(fs::file_size(path)) -
                 static_cast<std::int64_t>(wave.Frames()) * kWaveChannels * kWaveBytesPerSample;
        mix = wave.Mix();
        return true;
    }
    double SecondsAt(std::int64_t bytes) const
    {
        return static_cast<double>(std::max<std::int64_t>(0, bytes - header) / (kWaveChannels * kWaveBytesPerSample)) /
               wave.sampleRate;
    }
};

class BattleWindowFixture : public ProgramFixture
{
protected:
    using ProgramFixture::QuitWithAltF4;
    // Alt+F4 ends the battle's program, with status 0.
    void QuitWithAltF4(const std::string& window) { QuitWithAltF4(window, *game_); }

    // Waits until two dumps in a row show the battle camera at one place, so the view positions
    // the dump gives still hold when a click is made on them.
    bool WaitForCameraAtRest(std::string& seen) const
    {
        std::string camera;
        return WaitForDump(
            [&camera](const std::vector<std::string>& lines) {
                const auto at = std::find_if(lines.begin(), lines.end(),
                                             [](const std::string& line) { return line.starts_with("camera "); });
                const std::string now = at != lines.end() ? *at : std::string();
                const bool still = !now.empty() && now == camera;
                camera = now;
                return still;
            },
            30s, seen);
    }

    // The frequency of a sound's tone (its path below Audio/, without extension), from the recipe
    // the bundle's sounds are made with; 0 when it is no tone.
    static double RecipeTone(const std::string& sound)
    {
        std::istringstream recipe(ReadText(fs::path(QRN_SOURCE_DIR) / "Content" / "Audio" / "soundgen.txt"));
        const std::string file = sound + ".ogg tone ";
        for (std::string line; std::getline(recipe, line);) {
            if (!line.starts_with(file))
                continue;
            std::istringstream fields(line.substr(file.size()));
            double seconds = 0.0, level = 0.0, hertz = 0.0;
            if (fields >> seconds >> level >> hertz)
                return hertz;
        }
        return 0.0;
    }

    // The bundle copy's action definitions by name.
    std::map<std::string, ActionData> ReadActions() const
    {
        const std::string text = ReadText(work_ / "Bundle" / "Definitions" / "actions.xml");
        static const std::regex block(R"(<Action>([\s\S]*?)</Action>)");
        const auto child = [](const std::string& body, const std::string& tag) {
            std::smatch m;
            const std::regex element("<" + tag + "(?: [^>]*)?>([^<]*)</" + tag + ">");
            return std::regex_search(body, m, element) ? std::string(m[1]) : std::string();
        };
        std::map<std::string, ActionData> actions;
        int order = 0;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), block); it != std::sregex_iterator(); ++it) {
            const std::string body = (*it)[1];
            actions[child(body, "Name")] =
                ActionData{order++, child(body, "Icon"), child(body, "LocalizedVerbId"), child(body, "SelectSound")};
        }
        return actions;
    }

    // Replaces the first occurrence of the text in a file of the bundle copy.
    void ReplaceInBundle(const std::string& file, const std::string& text, const std::string& by)
    {
        const fs::path path = work_ / "Bundle" / file;
        std::string content = ReadText(path);
        const size_t at = content.find(text);
        ASSERT_NE(at, std::string::npos) << path << ": " << text;
        content.replace(at, text.size(), by);
        std::ofstream(path, std::ios::binary) << content;
    }

    // The bundle copy's default menu definition opens battles at the given zoom.
    void SetDefaultZoom(const char* zoom)
    {
        const fs::path menus = work_ / "Bundle" / "Definitions" / "menus.xml";
        std::string text = ReadText(menus);
        const std::string name = "<Name>default</Name>";
        const size_t at = text.find(name);
        ASSERT_NE(at, std::string::npos) << menus;
        text.insert(at + name.size(), std::string("<DefaultZoom>") + zoom + "</DefaultZoom>");
        std::ofstream(menus, std::ios::binary) << text;
    }

    // The colour of a flat-colour picture of the bundle, or of its pixel (x, y).
    std::vector<int> PictureColour(const std::string& path, int x = 0, int y = 0) const
    {
        const std::string text = Tool("convert " + (work_ / "Bundle" / path).string() + " -crop 1x1+" +
                                      std::to_string(x) + "+" + std::to_string(y) + " -depth 8 txt:-");
        std::smatch m;
        static const std::regex rgb(R"(\d+,\d+: \((\d+),(\d+),(\d+))");
        if (!std::regex_search(text, m, rgb))
            return {};
        return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
    }

    // The window's pixels, RGB rows top to bottom; the picture is kept beside the test binaries. A
    // loaded machine can make the tools run out of their time: they are run again, up to a minute.
    std::vector<unsigned char> Screenshot(const fs::path& kept) const
    {
        const fs::path raw = work_ / "screen.rgb";
        const std::string crop = std::to_string(kWindowRect[2]) + "x" + std::to_string(kWindowRect[3]) + "+" +
                                 std::to_string(kWindowRect[0]) + "+" + std::to_string(kWindowRect[1]);
        const size_t size = static_cast<size_t>(kWindowRect[2]) * kWindowRect[3] * 3;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        std::string bytes;
        do {
            std::error_code ignored;
            fs::remove(raw, ignored);
            Tool("import -window root -crop " + crop + " +repage " + kept.string());
            Tool("convert " + kept.string() + " -depth 8 rgb:" + raw.string());
            bytes = ReadText(raw);
        } while (bytes.size() != size && std::chrono::steady_clock::now() < deadline);
        return std::vector<unsigned char>(bytes.begin(), bytes.end());
    }

    // Starts the program on the sample battle and accepts its briefing; the window's id, empty when
    // none showed.
    std::string StartTheBattle(const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> args = {"-set", "Debug.SetEncounter", "cowbot_outpost",
                                         "-set", "World.DisableSaves", "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        auto game = Start(args);
        const std::string window = FindWindow("Brevantine Tolva");
        EXPECT_FALSE(window.empty()) << Log();
        std::string seen;
        if (!window.empty()) {
            EXPECT_TRUE(AcceptTheBriefing(window, seen)) << seen << Log();
        }
        game_ = std::move(game);
        return window;
    }

    // Pixels of the colour in the columns from firstColumn on.
    static int CountColour(const std::vector<unsigned char>& pixels, const std::vector<int>& rgb, int firstColumn = 0)
    {
        int count = 0;
        for (size_t i = 0; i + 2 < pixels.size(); i += 3)
            if (static_cast<int>(i / 3 % kWindowRect[2]) >= firstColumn && std::abs(pixels[i] - rgb[0]) <= kTolerance &&
                std::abs(pixels[i + 1] - rgb[1]) <= kTolerance && std::abs(pixels[i + 2] - rgb[2]) <= kTolerance)
                ++count;
        return count;
    }

    // Waits until the battle has run the given number of steps past the first dump asked for now:
    // a key sent before this call has been taken by then.
    bool WaitForSteps(long steps, std::string& seen) const
    {
        const auto stepsOf = [](const std::vector<std::string>& lines) {
            const std::string field = DumpField(WorldOf(lines), "steps");
            return field.empty() ? -1L : std::stol(field);
        };
        if (!WaitForDump([&](const std::vector<std::string>& lines) { return stepsOf(lines) >= 0; }, 20s, seen))
            return false;
        const long from = stepsOf(LastDump());
        return WaitForDump([&](const std::vector<std::string>& lines) { return stepsOf(lines) >= from + steps; }, 30s,
                           seen);
    }

    std::unique_ptr<Child> game_;
};

} // namespace qrn::test
