// The battle HUD's panels in the real program's window, on the briefing encounter: its opening
// conversation comes up in the dialogue box with the speaker's name and line, Return finishes the
// reveal and then goes on line by line until the box hides, each speaker's talking is heard while
// their line is revealed, and then the turn banner names the player's faction. A click on a crew
// portrait makes its unit the active one.
#include "tests/Window/BattleWindow.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace battle_panels_test {

using namespace qrn::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kEncounter = "cowbot_briefing";
// The briefing starts once the enemy docked and the crew boarded.
constexpr auto kConversationWait = 90s;
// A line's first talking blip sounds a moment into its reveal.
constexpr auto kTalkWait = 30s;
// A talking blip is heard when its frequency stands out at this level.
constexpr double kToneLevel = 0.02;
// The HUD is laid out on a 1920 x 1080 view; the window shows it at half size.
constexpr int kViewPerWindowPixel = 2;

// The dialogue box's "talk <name tag> | <dialogue text>" line; nothing while the box is hidden.
struct TalkLine
{
    std::string name;
    std::string text;
};

std::optional<TalkLine> TalkOf(const std::vector<std::string>& dump)
{
    static const std::regex line(R"(^talk (.*) \| (.*)$)");
    for (const std::string& text : dump) {
        std::smatch m;
        if (std::regex_match(text, m, line))
            return TalkLine{m[1], m[2]};
    }
    return std::nullopt;
}

// The crew row's "crew <i> <name>[ active][ dead] at=<x>,<y>,<w>,<h>" lines.
std::vector<PlacedLine> PortraitsOf(const std::vector<std::string>& dump)
{
    return PlacedLinesOf(dump, "crew");
}

// The turn banner's "turn <text>" line; empty when the dump has none.
std::string TurnTextOf(const std::vector<std::string>& dump)
{
    for (const std::string& line : dump)
        if (line.starts_with("turn "))
            return line.substr(5);
    return {};
}

std::string WorldField(const std::vector<std::string>& dump, const std::string& name)
{
    const std::regex field(" " + name + "=(\\S+)");
    for (const std::string& line : dump) {
        std::smatch m;
        if (line.starts_with("world ") && std::regex_search(line, m, field))
            return m[1];
    }
    return {};
}

class ProgramBattlePanelsTest : public BattleWindowFixture
{
protected:
    // A child element's text of the named entry of a definitions file of the bundle copy.
    std::string DefinitionValue(const std::string& file, const std::string& entry, const std::string& tag) const
    {
        const std::string text = ReadText(work_ / "Bundle" / "Definitions" / file);
        const size_t at = text.find("<Name>" + entry + "</Name>");
        if (at == std::string::npos)
            return {};
        std::smatch m;
        const std::regex element("<" + tag + "(?: [^>]*)?>([^<]*)</" + tag + ">");
        const std::string rest = text.substr(at);
        return std::regex_search(rest, m, element) ? std::string(m[1]) : std::string();
    }

    // Presses the keys on the window and waits for a dump that satisfies `wanted`.
    bool PressAndWait(const std::string& window, const std::string& keys,
                      const std::function<bool(const std::vector<std::string>&)>& wanted, std::string& seen)
    {
        Tool("xdotool windowfocus --sync " + window);
        Tool("xdotool key --window " + window + " " + keys);
        return WaitForDump(wanted, 10s, seen);
    }

    // Starts the program on the briefing encounter and accepts its mission briefing; the window's id.
    std::string StartTheBriefing()
    {
        auto game = Start({"-set", "Debug.SetEncounter", kEncounter, "-set", "World.DisableSaves", "1"});
        const std::string window = FindWindow("Brevantine Tolva");
        EXPECT_FALSE(window.empty()) << Log();
        std::string seen;
        if (!window.empty()) {
            EXPECT_TRUE(AcceptTheBriefing(window, seen)) << seen << Log();
        }
        game_ = std::move(game);
        return window;
    }
};

TEST_F(ProgramBattlePanelsTest, TheBriefingPlaysLineByLineWithItsSpeakersTalkingThenTheTurnBannerNamesThePlayer)
{
    const fs::path recording = UseWaveWriter();
    const std::string window = StartTheBriefing();
    ASSERT_FALSE(window.empty());

    const std::string firstSpeaker = "ruby";
    const std::string secondSpeaker = "piper";
    const std::string firstName = English(DefinitionValue("personas.xml", firstSpeaker, "LocalizedNameId"));
    const std::string secondName = English(DefinitionValue("personas.xml", secondSpeaker, "LocalizedNameId"));
    const std::string firstLine = English("conv_briefing_1");
    const std::string secondLine = English("conv_briefing_2");
    ASSERT_FALSE(firstName.empty() || secondName.empty() || firstLine.empty() || secondLine.empty());
    const double firstTone = RecipeTone("Sounds/talk/" + DefinitionValue("personas.xml", firstSpeaker, "TalkSound"));
    const double secondTone = RecipeTone("Sounds/talk/" + DefinitionValue("personas.xml", secondSpeaker, "TalkSound"));
    ASSERT_GT(firstTone, 0.0);
    ASSERT_GT(secondTone, 0.0);

    // The box comes up with the first speaker's name and line.
    const auto showing = [](const std::string& name, const std::string& text) {
        return [name, text](const std::vector<std::string>& lines) {
            const std::optional<TalkLine> talk = TalkOf(lines);
            return talk.has_value() && talk->name == name && talk->text == text;
        };
    };
    // That line, once its speaker's talk sound has played.
    const auto talked = [&showing](const std::string& name, const std::string& text) {
        return [line = showing(name, text)](const std::vector<std::string>& lines) {
            return line(lines) && HasLine(lines, "talked");
        };
    };
    std::string seen;
    ASSERT_TRUE(WaitForDump(showing(firstName, firstLine), kConversationWait, seen))
        << "the briefing's first line did not show:\n"
        << seen << Log();
    const std::int64_t boxSeen = FileBytes(recording);

    // Return while the line is revealed finishes the reveal: the line stays. The talking starts a
    // moment into the reveal, so the key waits until the program has played it.
    ASSERT_TRUE(WaitForDump(talked(firstName, firstLine), kTalkWait, seen))
        << "the first line's talking never played:\n"
        << seen;
    ASSERT_TRUE(PressAndWait(window, "Return", showing(firstName, firstLine), seen))
        << "the first Return left the first line:\n"
        << seen;
    const std::int64_t revealFinished = FileBytes(recording);
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(WaitForDump(showing(firstName, firstLine), 5s, seen))
        << "the first Return went on instead of finishing the reveal:\n"
        << seen;

    // The next Return goes to line two, with its own speaker.
    ASSERT_TRUE(PressAndWait(window, "Return", showing(secondName, secondLine), seen))
        << "the second Return did not show the second line:\n"
        << seen;

    // The last line ends the conversation: a Return finishes its reveal when it is still running,
    // the next one closes the box.
    ASSERT_TRUE(WaitForDump(talked(secondName, secondLine), kTalkWait, seen))
        << "the second line's talking never played:\n"
        << seen;
    const auto hidden = [](const std::vector<std::string>& lines) { return !TalkOf(lines).has_value(); };
    bool closed = false;
    for (int press = 0; press < 2 && !closed; ++press)
        closed = PressAndWait(window, "Return", hidden, seen);
    ASSERT_TRUE(closed) << "the box stayed after the last line:\n" << seen;
    const std::int64_t boxClosed = FileBytes(recording);

    // The turn banner names the player's faction.
    const std::string faction = English(DefinitionValue("factions.xml", kPlayerFaction, "LocalizedNameId"));
    ASSERT_FALSE(faction.empty());
    ASSERT_TRUE(WaitForDump(
        [&](const std::vector<std::string>& lines) { return TurnTextOf(lines).find(faction) != std::string::npos; },
        60s, seen))
        << "the turn banner never named " << faction << ":\n"
        << seen;

    QuitWithAltF4(window);

    // Each speaker's talking is heard while their line is revealed and not before the box came up.
    ReadRecording recorded;
    std::string error;
    ASSERT_TRUE(recorded.Read(recording, error)) << error;
    const WaveRecording& wave = recorded.wave;
    const std::vector<float>& mix = recorded.mix;
    const auto secondsAt = [&](std::int64_t bytes) { return recorded.SecondsAt(bytes); };
    // The line showed some time before the dump that reported it.
    constexpr double kDumpLatency = 2.0;
    const double boxFrom = std::max(0.0, secondsAt(boxSeen) - kDumpLatency);
    // The mixer writes a little ahead of what has been played.
    constexpr double kMixerLead = 0.5;
    const double firstUntil = secondsAt(revealFinished) + kMixerLead;
    ASSERT_GT(firstUntil, boxFrom);
    EXPECT_GE(
        FindOnset(Window(mix, wave.sampleRate, boxFrom, firstUntil - boxFrom), wave.sampleRate, firstTone, kToneLevel),
        0.0)
        << firstTone << " Hz (" << firstSpeaker << ") not heard while the first line showed";
    if (boxFrom > 0.1) {
        EXPECT_LT(FindOnset(Window(mix, wave.sampleRate, 0.0, boxFrom), wave.sampleRate, firstTone, kToneLevel), 0.0)
            << firstTone << " Hz heard before the box came up";
    }
    const double secondFrom = secondsAt(revealFinished);
    const double secondUntil = secondsAt(boxClosed) + kMixerLead;
    EXPECT_GE(FindOnset(Window(mix, wave.sampleRate, secondFrom, secondUntil - secondFrom), wave.sampleRate, secondTone,
                        kToneLevel),
              0.0)
        << secondTone << " Hz (" << secondSpeaker << ") not heard while the second line showed";
    EXPECT_LT(FindOnset(Window(mix, wave.sampleRate, 0.0, secondFrom), wave.sampleRate, secondTone, kToneLevel), 0.0)
        << secondTone << " Hz heard before the second line";
}

// The crew row lists the crew order, which the confirmed loadout fills with the party; the captain
// leads the mission and has a portrait of its own.
TEST_F(ProgramBattlePanelsTest, ACrewPortraitClickMakesItsUnitActive)
{
    const std::string window = StartTheBriefing();
    ASSERT_FALSE(window.empty());
    // Return until the briefing's box has gone.
    std::string seen;
    ASSERT_TRUE(WaitForDump([](const std::vector<std::string>& lines) { return TalkOf(lines).has_value(); },
                            kConversationWait, seen))
        << "the briefing did not show:\n"
        << seen;
    bool closed = false;
    for (int press = 0; press < 8 && !closed; ++press)
        closed = PressAndWait(
            window, "Return", [](const std::vector<std::string>& lines) { return !TalkOf(lines).has_value(); }, seen);
    ASSERT_TRUE(closed) << "the briefing's box stayed:\n" << seen;

    // On the player's turn the crew row shows a portrait per unit inside the view, one beside the
    // other, the active unit's marked.
    const auto playersTurn = [](const std::vector<std::string>& lines) {
        const std::vector<PlacedLine> portraits = PortraitsOf(lines);
        return WorldField(lines, "state") == "tactics" && WorldField(lines, "faction") == kPlayerFaction &&
               WorldField(lines, "action") == "walk" && WorldField(lines, "acted") == "0" &&
               WorldField(lines, "input") == "free" && portraits.size() >= 2 &&
               std::count_if(portraits.begin(), portraits.end(), [](const PlacedLine& p) { return p.Has("active"); }) ==
                   1;
    };
    ASSERT_TRUE(WaitForDump(playersTurn, 60s, seen)) << "no player's turn with two portraits:\n" << seen;
    const std::vector<std::string> turn = LastDump();
    const std::vector<PlacedLine> portraits = PortraitsOf(turn);
    for (size_t i = 0; i < portraits.size(); ++i) {
        const PlacedLine& portrait = portraits[i];
        SCOPED_TRACE(portrait.name);
        EXPECT_EQ(portrait.index, static_cast<int>(i));
        EXPECT_FALSE(portrait.Has("dead"));
        EXPECT_GT(portrait.rect[2], 0);
        EXPECT_GT(portrait.rect[3], 0);
        EXPECT_GE(portrait.rect[0], 0);
        EXPECT_GE(portrait.rect[1], 0);
        EXPECT_LE(portrait.rect[0] + portrait.rect[2], 1920);
        EXPECT_LE(portrait.rect[1] + portrait.rect[3], 1080);
        if (i > 0) {
            const PlacedLine& before = portraits[i - 1];
            EXPECT_TRUE(portrait.rect[0] >= before.rect[0] + before.rect[2] ||
                        portrait.rect[1] >= before.rect[1] + before.rect[3])
                << "portraits " << i - 1 << " and " << i << " overlap";
        }
    }
    // A click on a portrait makes its unit the active one. The captain, active at the start of the
    // turn, may be the second portrait: then the first is clicked before it.
    const auto clickPortrait = [&](size_t index) {
        SCOPED_TRACE("portrait " + std::to_string(index));
        // A click while the camera still moves to the last chosen unit is dropped.
        std::string waited;
        ASSERT_TRUE(WaitForDump(
            [](const std::vector<std::string>& lines) { return WorldField(lines, "input") == "free"; }, 20s, waited))
            << "the crew's orders stayed held:\n"
            << waited;
        const std::vector<std::string> last = LastDump();
        const std::string before = WorldField(last, "active");
        const std::vector<PlacedLine> shown = PortraitsOf(last);
        ASSERT_GT(shown.size(), index);
        ASSERT_FALSE(shown[index].Has("active")) << "its unit is active before the click";
        const PlacedLine& portrait = shown[index];
        const int x = (portrait.rect[0] + portrait.rect[2] / 2) / kViewPerWindowPixel;
        const int y = (portrait.rect[1] + portrait.rect[3] / 2) / kViewPerWindowPixel;
        const auto madeActive = [&](const std::vector<std::string>& lines) {
            const std::vector<PlacedLine> now = PortraitsOf(lines);
            return now.size() > index && now[index].Has("active") && WorldField(lines, "active") != before &&
                   WorldField(lines, "active") != "0";
        };
        // Now and then a click here comes to nothing, for a cause not found yet: it is reported and made
        // again.
        std::string clicked;
        bool active = false;
        for (int click = 0; click < 3 && !active; ++click) {
            if (click > 0)
                std::cout << "portrait " << index << ": click " << click << " made nothing active, clicking again\n";
            Tool("xdotool windowfocus --sync " + window);
            Tool("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
                 " click 1");
            active = WaitForDump(madeActive, 8s, clicked);
        }
        ASSERT_TRUE(active) << "three clicks did not make its unit active:\n" << clicked;
    };
    if (portraits[1].Has("active")) {
        ASSERT_FALSE(portraits[0].Has("active"));
        clickPortrait(0);
        ASSERT_FALSE(HasFatalFailure());
    }
    clickPortrait(1);
    ASSERT_FALSE(HasFatalFailure());

    QuitWithAltF4(window);
}

} // namespace battle_panels_test
