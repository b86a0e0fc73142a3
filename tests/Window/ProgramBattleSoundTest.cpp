// A shot in the real program's battle is heard: the program plays through OpenAL Soft's wave writer,
// the player picks the attack, aims with a click and fires with a click on the aim marker, and the
// recording holds the shot's sound and its impact's, each rising out of what sounded before it at
// the moment the program asked for it. The battle's log names no text it did not show and no cue it
// did not play.
#include "tests/Window/BattleWindow.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace program_battle_sound_test {

using namespace qrn::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The window shows the 1920 x 1080 view at half size.
constexpr int kViewPerWindowPixel = 2;
constexpr auto kFirstTurnWait = 90s;
// The cues a fired weapon plays, and those of a bullet striking something or glancing off it.
const std::set<std::string> kShotCues = {"pistol_shoot", "scattergun_shoot", "shot_pistol"};
const std::set<std::string> kImpactCues = {"sfx_impact_metal", "sfx_impact_grating", "sfx_impact_flesh",
                                           "sfx_ricochet",     "wood_hit",           "lamp_hit"};
// A cue's tone is measured over stretches this long, fine enough to tell the bundle's tones apart.
constexpr double kStretch = 0.05;
// The cue starts at most this long before the recording's size was read after its log line, and
// sounds within this long after it.
constexpr double kEarliest = 0.1;
constexpr double kLatest = 0.6;
// What sounded before: this long, ending where the cue can start at the earliest.
constexpr double kBefore = 0.5;
// A cue's tone stands this many times above the same tone before it, and above the writer's silence.
constexpr double kRise = 4.0;
constexpr double kSilence = 0.002;

// The dump's "aim at=<x>,<y> placed=<0|1> ... posewait=<0|1> ..." line.
struct AimLine
{
    int x = 0;
    int y = 0;
    bool placed = false;
    bool poseWait = true;
};

std::optional<AimLine> AimOf(const std::vector<std::string>& dump)
{
    static const std::regex line(
        R"(^aim at=(-?\d+),(-?\d+) placed=([01]) dragging=[01] posewait=([01]) clear=[01] pose=\S+ hits=\S+$)");
    for (const std::string& text : dump) {
        std::smatch m;
        if (std::regex_match(text, m, line))
            return AimLine{std::stoi(m[1]), std::stoi(m[2]), m[3] == "1", m[4] == "1"};
    }
    return std::nullopt;
}

// The tones a sound is made of (its path below Audio/, without extension), from the recipe the
// bundle's sounds are made with: a tone's frequency or a chord's.
std::vector<double> RecipeTones(const std::string& sound)
{
    std::istringstream recipe(ReadText(fs::path(QRN_SOURCE_DIR) / "Content" / "Audio" / "soundgen.txt"));
    for (std::string line; std::getline(recipe, line);) {
        std::istringstream fields(line);
        std::string file, kind;
        double seconds = 0.0, level = 0.0;
        if (!(fields >> file >> kind >> seconds >> level) || file != sound + ".ogg" ||
            (kind != "tone" && kind != "chord"))
            continue;
        std::vector<double> tones;
        for (double hertz = 0.0; fields >> hertz;)
            tones.push_back(hertz);
        return tones;
    }
    return {};
}

// The loudest stretch of the tone between the two times.
double PeakOf(const std::vector<float>& mix, int sampleRate, double hertz, double from, double to)
{
    double peak = 0.0;
    for (double at = std::max(0.0, from); at + kStretch <= to; at += kStretch / 4)
        peak = std::max(peak, GoertzelLevel(Window(mix, sampleRate, at, kStretch), sampleRate, hertz));
    return peak;
}

class ProgramBattleSoundTest : public BattleWindowFixture
{
protected:
    const char* ProgramName() const override { return "BrevantineTolva"; }

    // The log's text from the offset on.
    std::string LogFrom(size_t offset) const
    {
        std::ifstream in(work_ / "err.txt", std::ios::binary);
        in.seekg(static_cast<std::streamoff>(offset));
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    // A left click on a point of the view.
    void ClickView(const std::string& window, int x, int y) const
    {
        Tool("xdotool windowfocus --sync " + window);
        Tool("xdotool mousemove --window " + window + " " + std::to_string(x / kViewPerWindowPixel) + " " +
             std::to_string(y / kViewPerWindowPixel) + " click 1");
    }

    // The bank's file of a cue, below Audio/.
    std::string CueFile(const std::string& cue) const
    {
        const std::string bank = ReadText(work_ / "Bundle" / "Audio" / "sounds_battle.xml");
        std::smatch m;
        const std::regex entry("<Cue Name=\"" + cue + "\"[^>]* Dir=\"([^\"]+)\" File=\"([^\"]+)\"");
        return std::regex_search(bank, m, entry) ? "Sounds/" + m[1].str() + "/" + m[2].str() : std::string();
    }
};

TEST_F(ProgramBattleSoundTest, AFiredShotIsHeardWithItsImpactAndTheBattleLogMissesNothing)
{
    const fs::path recording = UseWaveWriter();
    // The player has turned the music down in the options: the battle's chords share the cues'
    // frequencies and change as the fight starts, so with them on a cue could be heard that never
    // played.
    fs::create_directories(SaveFolder());
    std::ofstream(SaveFolder() / "settings.xml") << "<Settings><Setting Key=\"MusicVolume\" Value=\"0\"/></Settings>\n";
    const std::string window =
        StartTheBattle({"-set", "Debug.Command", "state/game", "-set", "Game.ConfirmGuard", "1"});
    ASSERT_FALSE(window.empty());
    std::string seen;
    // With an enemy beside the unit the bar offers the punch instead of the attack: such a unit
    // guards (its number key twice) until a unit of the crew has the attack.
    std::string key;
    for (int turn = 0; turn < 12 && key.empty(); ++turn) {
        ASSERT_TRUE(WaitForDump(PlayersTurn, kFirstTurnWait, seen)) << seen << Log();
        const std::vector<IconLine> bar = IconsOf(LastDump());
        std::string guard;
        for (const IconLine& icon : bar) {
            if (icon.name == "attack" && !icon.disabled)
                key = std::to_string(icon.index + 1);
            if (icon.name == "guard" && icon.index < 9)
                guard = std::to_string(icon.index + 1);
        }
        if (!key.empty())
            break;
        ASSERT_FALSE(guard.empty()) << "neither attack nor guard on the bar:\n" << seen;
        const std::string unit = DumpField(WorldOf(LastDump()), "active");
        ASSERT_TRUE(PressUntil(
            window, guard + " " + guard,
            [&unit](const std::vector<std::string>& lines) {
                const std::string world = WorldOf(lines);
                return DumpField(world, "acted") == "1" || DumpField(world, "active") != unit;
            },
            seen))
            << "the guard was not taken:\n"
            << seen;
    }
    ASSERT_FALSE(key.empty()) << "no unit of the crew had the attack:\n" << seen;
    ASSERT_TRUE(PressUntil(
        window, key,
        [](const std::vector<std::string>& lines) {
            const std::optional<AimLine> aim = AimOf(lines);
            return aim && !aim->poseWait && DumpField(WorldOf(lines), "action") == "attack";
        },
        seen))
        << "the attack's key brought up no aim:\n"
        << seen;

    // A click on an enemy, or beside the unit when none is in the view, puts the aim there. The
    // places are read once the camera rests: a click on a place the moving view has left walks.
    int aimX = 0;
    int aimY = 0;
    bool placed = false;
    for (int attempt = 0; attempt < 3 && !placed; ++attempt) {
        ASSERT_TRUE(WaitForCameraAtRest(seen)) << "the camera does not come to rest:\n" << seen;
        const std::vector<std::string> dump = LastDump();
        ASSERT_EQ(DumpField(WorldOf(dump), "action"), "attack") << "the attack is no longer chosen:\n" << seen;
        const std::string active = DumpField(WorldOf(dump), "active");
        std::optional<DumpUnit> unit, enemy;
        for (const DumpUnit& line : DumpUnits(dump)) {
            if (line.id == active)
                unit = line;
            else if (line.faction != kPlayerFaction && line.atX > 0 && line.atX < 1920 && line.atY > 0 &&
                     line.atY < 1080)
                enemy = line;
        }
        ASSERT_TRUE(unit.has_value()) << "the active unit is not listed:\n" << seen;
        aimX = enemy ? enemy->atX : (unit->atX < 960 ? unit->atX + 300 : unit->atX - 300);
        aimY = enemy ? enemy->atY : unit->atY - 20;
        ClickView(window, aimX, aimY);
        placed = WaitForDump(
            [aimX, aimY](const std::vector<std::string>& lines) {
                const std::optional<AimLine> aim = AimOf(lines);
                return aim && aim->placed && std::abs(aim->x - aimX) <= 8 && std::abs(aim->y - aimY) <= 8;
            },
            10s, seen);
    }
    ASSERT_TRUE(placed) << "a click did not put the aim at " << aimX << "," << aimY << ":\n" << seen;
    const AimLine marker = *AimOf(LastDump());

    // A click on the marker fires. The log says when each cue is asked for, and the recording's
    // size then where in it the cue starts.
    const size_t logBefore = Log().size();
    const std::int64_t bytesBefore = FileBytes(recording);
    ClickView(window, marker.x, marker.y);
    static const std::regex request(R"(Sound request (\S+))");
    std::string shotCue, impactCue;
    std::int64_t shotBytes = 0, impactBytes = 0;
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    while ((shotCue.empty() || impactCue.empty()) && std::chrono::steady_clock::now() < giveUp) {
        const std::int64_t bytes = FileBytes(recording);
        const std::string added = LogFrom(logBefore);
        for (auto it = std::sregex_iterator(added.begin(), added.end(), request); it != std::sregex_iterator(); ++it) {
            const std::string cue = (*it)[1];
            if (shotCue.empty() && kShotCues.contains(cue)) {
                shotCue = cue;
                shotBytes = bytes;
            } else if (!shotCue.empty() && impactCue.empty() && kImpactCues.contains(cue)) {
                impactCue = cue;
                impactBytes = bytes;
            }
        }
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_FALSE(shotCue.empty()) << "the click on the marker asked for no shot's sound:\n" << LogFrom(logBefore);
    ASSERT_FALSE(impactCue.empty()) << "the shot asked for no impact's sound:\n" << LogFrom(logBefore);
    QuitWithAltF4(window);

    ReadRecording recorded;
    std::string error;
    ASSERT_TRUE(recorded.Read(recording, error)) << error;
    const int rate = recorded.wave.sampleRate;
    const double fired = recorded.SecondsAt(bytesBefore);
    for (const auto& [cue, bytes] : {std::pair{shotCue, shotBytes}, std::pair{impactCue, impactBytes}}) {
        SCOPED_TRACE(cue);
        const std::vector<double> tones = RecipeTones(CueFile(cue));
        ASSERT_FALSE(tones.empty()) << "no recipe for " << CueFile(cue);
        const double asked = recorded.SecondsAt(bytes);
        ASSERT_GE(asked, fired);
        // The cue's tones rise where it starts, out of what sounded before it; the clearest counts, as
        // an earlier sound of the battle may still ring close to one of them.
        const double start = asked - kEarliest;
        double clearest = 0.0;
        std::string levels;
        for (double hertz : tones) {
            const double before = PeakOf(recorded.mix, rate, hertz, start - kBefore, start);
            const double after = PeakOf(recorded.mix, rate, hertz, start, asked + kLatest);
            if (after > kSilence)
                clearest = std::max(clearest, after / std::max(before, kSilence / kRise));
            levels += " " + std::to_string(hertz) + " Hz: " + std::to_string(after) + " after " +
                      std::to_string(before) + " before;";
        }
        EXPECT_GT(clearest, kRise) << "not heard around " << asked << " s (fired at " << fired << " s):" << levels;
    }

    // Everything the battle used resolved: no text went unshown, no cue unplayed.
    const std::string log = Log();
    for (const char* warning : {"not shown", "the sound is not played"})
        EXPECT_EQ(log.find(warning), std::string::npos) << log.substr(log.find(warning), 300);
}

} // namespace program_battle_sound_test
