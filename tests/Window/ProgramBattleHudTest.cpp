// The battle HUD in the real program's window: on the player's turn the crew's action icons sit in
// the bottom-right corner in the order of the actions file and in their pictures' colours; the keys
// pick an icon (its sound plays, the prompt bar shows its verb), cancel it, pick and perform the
// guard, and Escape pauses the battle until it is pressed again.
#include "tests/Window/BattleWindow.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace qrn::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The HUD is laid out on a 1920 x 1080 view; the window shows it at half size.
constexpr double kWindowPerViewUnit = 0.5;
// The first player turn comes after the enemy docked and the crew boarded.
constexpr auto kFirstTurnWait = 60s;
// A pick's sound is a short tone; it is heard when its frequency stands out at this level.
constexpr double kToneLevel = 0.02;
// The stretch the level is measured over, half a pick tone's 0.2 s: over 20 ms the clicks where
// other sounds start and stop, and the attack's aim (1193 Hz) beside the guard's 1100 Hz, reach
// the level too.
constexpr double kToneWindow = 0.1;

class ProgramBattleHudTest : public BattleWindowFixture
{
protected:
    // Presses the keys on the window and waits for a dump that satisfies `wanted`; the dump's lines.
    std::optional<std::vector<std::string>>
    PressAndWait(const std::string& window, const std::string& keys,
                 const std::function<bool(const std::vector<std::string>&)>& wanted, std::string& seen)
    {
        Tool("xdotool windowfocus --sync " + window);
        Tool("xdotool key --window " + window + " " + keys);
        if (!WaitForDump(wanted, 10s, seen))
            return std::nullopt;
        return LastDump();
    }
};

TEST_F(ProgramBattleHudTest, TheActionBarShowsTheCrewsActionsAndItsKeysPickCancelPerformAndPause)
{
    const fs::path recording = UseWaveWriter();
    const std::string window = StartTheBattle({"-set", "Game.ConfirmGuard", "1"});
    ASSERT_FALSE(window.empty());
    const std::map<std::string, ActionData> actions = ReadActions();
    ASSERT_TRUE(actions.contains("attack") && actions.contains("guard")) << "the bundle's actions file";

    std::string seen;
    ASSERT_TRUE(WaitForDump(PlayersTurn, kFirstTurnWait, seen)) << seen << Log();
    std::vector<std::string> dump = LastDump();

    // The ships are drawn, and the icons sit in the bottom-right quarter, left to right in the
    // actions file's order, each showing its picture's colour.
    const fs::path kept =
        fs::path(std::getenv("QRN_BINARY_DIR") != nullptr ? std::getenv("QRN_BINARY_DIR") : QRN_BINARY_DIR) /
        "battle_hud.png";
    const std::vector<IconLine> icons = IconsOf(dump);
    for (size_t i = 0; i < icons.size(); ++i) {
        const IconLine& icon = icons[i];
        SCOPED_TRACE(icon.name);
        ASSERT_TRUE(actions.contains(icon.name));
        EXPECT_EQ(icon.index, static_cast<int>(i));
        EXPECT_GE(icon.rect[0], 1920 / 2);
        EXPECT_GE(icon.rect[1], 1080 / 2);
        EXPECT_LE(icon.rect[0] + icon.rect[2], 1920);
        EXPECT_LE(icon.rect[1] + icon.rect[3], 1080);
        if (i > 0) {
            EXPECT_GT(icon.rect[0], icons[i - 1].rect[0]);
            EXPECT_GT(actions.at(icon.name).order, actions.at(icons[i - 1].name).order);
        }
    }
    // The HUD fades in as the turn begins: the screen is read again until it has settled.
    std::vector<std::string> mismatches;
    std::vector<unsigned char> shot;
    for (int tries = 0; tries < 20; ++tries) {
        if (tries > 0)
            std::this_thread::sleep_for(250ms);
        shot = Screenshot(kept);
        ASSERT_EQ(shot.size(), static_cast<size_t>(kWindowRect[2] * kWindowRect[3] * 3));
        mismatches.clear();
        for (const IconLine& icon : icons) {
            const std::vector<int> colour = PictureColour(actions.at(icon.name).icon + ".png");
            ASSERT_EQ(colour.size(), 3u) << icon.name;
            const int x = static_cast<int>((icon.rect[0] + icon.rect[2] / 2) * kWindowPerViewUnit);
            const int y = static_cast<int>((icon.rect[1] + icon.rect[3] / 2) * kWindowPerViewUnit);
            const size_t at = (static_cast<size_t>(y) * kWindowRect[2] + static_cast<size_t>(x)) * 3;
            for (int c = 0; c < 3; ++c) {
                if (std::abs(shot[at + c] - colour[c]) > kTolerance) {
                    mismatches.push_back(icon.name + " shows " + std::to_string(shot[at]) + "," +
                                         std::to_string(shot[at + 1]) + "," + std::to_string(shot[at + 2]));
                    break;
                }
            }
        }
        if (mismatches.empty())
            break;
    }
    for (const std::string& mismatch : mismatches)
        ADD_FAILURE() << mismatch << ", not its picture's colour; see " << kept;
    const size_t centre = (static_cast<size_t>(kWindowRect[3] / 2) * kWindowRect[2] + kWindowRect[2] / 2) * 3;
    EXPECT_FALSE(shot[centre] == 0 && shot[centre + 1] == 0 && shot[centre + 2] == 0)
        << "the view's centre shows only the clear colour, see " << kept;

    // While no enemy stands next to the unit attack leads the bar; otherwise melee replaces it and
    // guard leads, and picking guard takes it at once. The pick is checked on a turn that starts
    // with attack; a turn that starts with guard is spent on the guard's key.
    // A press with the recording's length before the key went and once its effect showed.
    struct Heard
    {
        std::int64_t bytes;
        double hertz;
        std::int64_t bytesDone = 0;
    };
    std::vector<Heard> tones;
    bool picked = false;
    bool guarded = false;
    for (int turn = 0; turn < 10 && !(picked && guarded); ++turn) {
        if (turn > 0) {
            ASSERT_TRUE(WaitForDump(PlayersTurn, 30s, seen)) << "no later turn of the player's:\n" << seen;
            dump = LastDump();
        }
        const std::vector<IconLine> bar = IconsOf(dump);
        if (!picked && bar[0].name != "guard") {
            // "next_action" picks the first icon: the unit takes that action, its sound plays and
            // the prompt bar names its verb; Escape drops it again.
            const IconLine& first = bar[0];
            const ActionData& data = actions.at(first.name);
            const std::string verb = English(data.verbId);
            ASSERT_FALSE(verb.empty()) << data.verbId;
            tones.push_back({FileBytes(recording), RecipeTone("Sounds/ui/" + data.selectSound)});
            const auto chosen = PressAndWait(
                window, "Tab",
                [&](const std::vector<std::string>& lines) {
                    return DumpField(WorldOf(lines), "action") == first.name && !IconsOf(lines).empty() &&
                           IconsOf(lines)[0].selected;
                },
                seen);
            ASSERT_TRUE(chosen) << "Tab did not pick " << first.name << ":\n" << seen;
            tones.back().bytesDone = FileBytes(recording);
            EXPECT_TRUE(std::any_of(chosen->begin(), chosen->end(),
                                    [&](const std::string& line) {
                                        return line.starts_with("bar ") && line.find(" " + verb) != std::string::npos;
                                    }))
                << "no prompt with the verb " << verb << ":\n"
                << seen;
            ASSERT_TRUE(PressAndWait(window, "Escape", PlayersTurn, seen)) << "Escape did not drop the pick:\n" << seen;
            dump = LastDump();
            picked = true;
        }
        if (!guarded || !picked) {
            // The guard's number key, pressed twice: the first press picks it, the second takes it;
            // the unit has acted and the turn goes on to the next unit. It also ends a turn that
            // could not show the pick.
            const std::vector<IconLine> now = IconsOf(dump);
            const auto guard =
                std::find_if(now.begin(), now.end(), [](const IconLine& icon) { return icon.name == "guard"; });
            ASSERT_NE(guard, now.end());
            ASSERT_LT(guard->index, 5) << "guard has no number key";
            const std::string key = std::to_string(guard->index + 1);
            const std::string unit = DumpField(WorldOf(dump), "active");
            tones.push_back({FileBytes(recording), RecipeTone("Sounds/ui/" + actions.at("guard").selectSound)});
            const auto acted = PressAndWait(
                window, key + " " + key,
                [&](const std::vector<std::string>& lines) {
                    const std::string world = WorldOf(lines);
                    return DumpField(world, "acted") == "1" || DumpField(world, "active") != unit;
                },
                seen);
            ASSERT_TRUE(acted) << "the guard was not taken:\n" << seen;
            tones.back().bytesDone = FileBytes(recording);
            guarded = true;
        }
    }
    EXPECT_TRUE(picked) << "no turn of the player's began with attack in the lead";
    EXPECT_TRUE(guarded);

    // Escape pauses: the pause menu opens and the battle's steps stand still; Escape again closes it.
    ASSERT_TRUE(WaitForDump(PlayersTurn, 30s, seen)) << seen;
    const auto paused = PressAndWait(
        window, "Escape", [](const std::vector<std::string>& lines) { return HasLine(lines, "menu pause"); }, seen);
    ASSERT_TRUE(paused) << "Escape did not open the pause menu:\n" << seen;
    const std::string stepsPaused = DumpField(WorldOf(*paused), "steps");
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(WaitForDump([](const std::vector<std::string>& lines) { return !WorldOf(lines).empty(); }, 10s, seen));
    EXPECT_EQ(DumpField(WorldOf(LastDump()), "steps"), stepsPaused) << "the battle ran on under the pause menu";
    const auto resumed = PressAndWait(
        window, "Escape", [](const std::vector<std::string>& lines) { return !HasLine(lines, "menu pause"); }, seen);
    ASSERT_TRUE(resumed) << "Escape did not close the pause menu:\n" << seen;
    ASSERT_TRUE(WaitForDump(
        [&](const std::vector<std::string>& lines) { return DumpField(WorldOf(lines), "steps") != stepsPaused; }, 10s,
        seen))
        << "the battle did not go on after the pause:\n"
        << seen;

    QuitWithAltF4(window);

    // Each pick's sound began after its key: its tone is in the recording from that moment on and
    // not in the second before. Presses of the same tone close together share those seconds: each
    // looks only as far as the next and back to the end of the last one's sound.
    ReadRecording recorded;
    std::string error;
    ASSERT_TRUE(recorded.Read(recording, error)) << error;
    const WaveRecording& wave = recorded.wave;
    const std::vector<float>& mix = recorded.mix;
    const auto secondsAt = [&](std::int64_t bytes) { return recorded.SecondsAt(bytes); };
    constexpr double kLookAfter = 2.0;
    constexpr double kLookBefore = 1.0;
    constexpr double kToneLasts = 0.6;
    for (size_t i = 0; i < tones.size(); ++i) {
        const Heard& tone = tones[i];
        ASSERT_GT(tone.hertz, 0.0);
        const double at = secondsAt(tone.bytes);
        // The key reached the program some time between the two readings of the recording.
        double after = secondsAt(tone.bytesDone) - at + kLookAfter;
        double before = std::max(0.0, at - kLookBefore);
        for (size_t k = 0; k < tones.size(); ++k) {
            if (k == i || tones[k].hertz != tone.hertz)
                continue;
            const double other = secondsAt(tones[k].bytes);
            if (other > at)
                after = std::min(after, other - at);
            else
                before = std::max(before, secondsAt(tones[k].bytesDone) + kToneLasts);
        }
        const double onset =
            FindOnset(Window(mix, wave.sampleRate, at, after), wave.sampleRate, tone.hertz, kToneLevel, kToneWindow);
        EXPECT_GE(onset, 0.0) << tone.hertz << " Hz not heard in the " << after << " s after " << at << " s";
        if (at - before >= kToneWindow) {
            EXPECT_LT(FindOnset(Window(mix, wave.sampleRate, before, at - before), wave.sampleRate, tone.hertz,
                                kToneLevel, kToneWindow),
                      0.0)
                << tone.hertz << " Hz already heard between " << before << " s and " << at << " s";
        }
    }
}

} // namespace
