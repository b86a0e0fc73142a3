// The real program's front end: a new campaign through an empty profile slot, the default difficulty
// and the opening cutscene; a later run over that campaign's slot, its erasing, the saves it must
// refuse to play, and the follow bar's claim.
#include "Framework/Code/Common/Core/Archive.h"
#include "Game/Persistence/CampaignRules.h"
#include "Game/Persistence/SaveGame.h"
#include "Game/Persistence/SaveSummary.h"
#include "tests/Window/ProgramFixture.h"

namespace {

using namespace qrn::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The front end's star field ("Backdrop/stars").
constexpr int kStarFieldRgb[3] = {10, 12, 32};
// The dump paths of the follow bar's Twitter button and its check mark.
constexpr const char* kTwitterButton = R"(/socialmediabar_bot/button_twitter Button )";
constexpr const char* kTwitterCheck = R"(/socialmediabar_bot/panel_twittercheck )";

class ProgramMenusTest : public ProgramFixture
{
protected:
    const char* ProgramName() const override { return "BrevantineTolva"; }

    static bool HasAcceptPrompt(const std::vector<std::string>& lines)
    {
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("IndicatorBarButton") != std::string::npos &&
                   line.find("prompt=\"menu_accept\"") != std::string::npos;
        });
    }

    // The popup's part of a dump.
    static std::vector<std::string> PopupLines(const std::vector<std::string>& lines)
    {
        const auto popup = std::find(lines.begin(), lines.end(), "popup");
        return popup == lines.end() ? std::vector<std::string>() : std::vector<std::string>(popup + 1, lines.end());
    }

    // Waits for a popup whose focused button shows the text, locked or not.
    bool WaitForPopupFocus(const std::string& text, bool locked, std::string& seen) const
    {
        return WaitForDump(
            [&](const std::vector<std::string>& lines) {
                const std::vector<std::string> popup = PopupLines(lines);
                return FocusedText(popup) == text && (CountLines(popup, " disabled focused") == 1) == locked;
            },
            20s, seen);
    }

    // Lines of a dump matching the pattern.
    static size_t CountLines(const std::vector<std::string>& lines, const std::string& pattern)
    {
        const std::regex wanted(pattern);
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&wanted](const std::string& line) {
            return std::regex_search(line, wanted);
        }));
    }

    fs::path SavePath() const { return SaveFolder() / "savegame_000.dat"; }
    fs::path BackupPath() const { return SaveFolder() / "savegame_000.dat.backup"; }

    // From the logo to the opening cutscene of a new campaign in the first slot: the main menu, the
    // three empty slots, the default difficulty and the popup that starts the game, Return at each.
    void WalkToANewCampaign(const std::string& window)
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

        PressOn(window, "Return");
        ASSERT_TRUE(WaitForDump(
            [](const std::vector<std::string>& lines) {
                return CountText(lines, "Empty slot") == 3 && CountText(lines, "No save") == 3;
            },
            20s, seen))
            << seen << Log();

        PressOn(window, "Return");
        ASSERT_TRUE(WaitForDump(
            [](const std::vector<std::string>& lines) {
                return CountText(lines, "Easy") == 1 && CountText(lines, "Regular") >= 1 &&
                       CountText(lines, "Hard") == 1 && CountText(lines, "Ironclad") == 0 && HasAcceptPrompt(lines) &&
                       FocusedText(lines) == "Regular";
            },
            20s, seen))
            << seen << Log();

        PressOn(window, "Return");
        ASSERT_TRUE(WaitForDumpLine(R"(text="Start game: Regular")", seen)) << seen << Log();

        PressOn(window, "Return");
        ASSERT_TRUE(WaitForLog("State 3 entered", 20s)) << Log();
        ASSERT_TRUE(WaitForLog("State 5 entered", 90s)) << Log();
    }

    // Waits for the save of the new campaign.
    bool WaitForSave() const
    {
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (!fs::exists(SavePath()) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(200ms);
        return fs::exists(SavePath());
    }

    // A first run that starts a campaign in the first slot and quits once its battle runs, when its
    // save is complete.
    void PlayAFirstCampaign()
    {
        auto game = Start({"-set", "Game.SkipIntroCutscene", "1"});
        const std::string window = FindWindow("Brevantine Tolva");
        ASSERT_FALSE(window.empty()) << Log();
        ASSERT_NO_FATAL_FAILURE(WalkToANewCampaign(window));
        ASSERT_TRUE(WaitForSave()) << Log();
        ASSERT_TRUE(WaitForLog("player ship built", 60s)) << Log();
        QuitWithAltF4(window, *game);
    }

    // A later run on the profile menu, its first slot focused.
    std::unique_ptr<Child> StartOnTheProfiles(std::string& window)
    {
        auto game = StartInMenus();
        window = FindWindow("Brevantine Tolva");
        EXPECT_FALSE(window.empty()) << Log();
        std::string seen;
        EXPECT_TRUE(
            WaitForDump([](const std::vector<std::string>& lines) { return FocusedText(lines) == "Start"; }, 40s, seen))
            << seen << Log();
        PressOn(window, "Return");
        EXPECT_TRUE(WaitForLog("Menu menu_profile shown", 20s)) << Log();
        return game;
    }
};

// The save with its program version replaced, sealed again by the real sealer; `found` is the version
// it held. The version follows the summary's head fields in the order SaveSummary::Write puts them.
std::vector<std::uint8_t> WithProgramVersion(const std::vector<std::uint8_t>& save, std::int32_t version,
                                             std::int32_t& found)
{
    qrn::InputArchive head(save);
    head.ReadVarUInt();
    std::uint32_t checksum = 0;
    head.ReadRaw4(checksum);
    std::uint32_t summaryVersion = qrn::SaveSummary::kVersion;
    head.ReadVersion(summaryVersion);
    double seconds = 0.0;
    head.ReadRaw8(seconds);
    head.ReadRaw8(seconds);
    head.ReadString();
    for (int i = 0; i < 5; ++i) {
        std::int32_t counter = 0;
        head.ReadRaw4(counter);
    }
    head.ReadBool();
    head.ReadBool();
    const std::uint32_t at = head.GetPosition();
    head.ReadRaw4(found);

    qrn::OutputArchive out(static_cast<std::uint32_t>(save.size()));
    out.WriteBytes(save.data(), at);
    out.WriteRaw4(version);
    out.WriteBytes(save.data() + at + 4, static_cast<std::uint32_t>(save.size() - at - 4));
    qrn::SealSaveArchive(out);
    return std::vector<std::uint8_t>(out.GetData(), out.GetData() + out.GetLength());
}

TEST_F(ProgramMenusTest, ANewCampaignStartsFromTheMainMenuThroughAnEmptySlotAndTheDefaultDifficulty)
{
    auto game = Start({"-set", "Game.SkipIntroCutscene", "1"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    ASSERT_NO_FATAL_FAILURE(WalkToANewCampaign(window));
    EXPECT_EQ(EnteredStates(), (std::vector<int>{0, 4, 3, 5})) << Log();
    EXPECT_TRUE(WaitForSave()) << Log();
    QuitWithAltF4(window, *game);
}

TEST_F(ProgramMenusTest, ALaterRunShowsTheCampaignsSlotAndErasesItOnlyOnceTheLockIsOver)
{
    ASSERT_NO_FATAL_FAILURE(PlayAFirstCampaign());
    // The backup a later save leaves beside it, whatever the first run wrote.
    fs::copy_file(SavePath(), BackupPath(), fs::copy_options::overwrite_existing);
    std::string window;
    auto game = StartOnTheProfiles(window);
    ASSERT_FALSE(HasFailure());
    std::string seen;
    ASSERT_TRUE(WaitForDump(
        [](const std::vector<std::string>& lines) {
            return CountText(lines, "Profile 1") == 1 && CountLines(lines, R"( text="00:00:\d\d")") == 1 &&
                   CountText(lines, "Regular") == 1 && CountText(lines, "Empty slot") == 2 &&
                   FocusedText(lines) == "Profile 1";
        },
        20s, seen))
        << seen << Log();
    const std::string title = English("popup_confirm_erase_profile_title");
    ASSERT_FALSE(title.empty());

    // The question's yes is locked for two seconds, counting down: Return meanwhile is not taken.
    PressOn(window, "Delete");
    ASSERT_TRUE(WaitForPopupFocus("Yes (2)", true, seen)) << seen << Log();
    EXPECT_EQ(CountText(LastDump(), title), 1u) << seen;
    PressOn(window, "Return");
    ASSERT_TRUE(WaitForPopupFocus("Yes (1)", true, seen)) << "Return answered the locked question: " << seen;
    ASSERT_TRUE(WaitForPopupFocus("Yes", false, seen)) << seen << Log();
    EXPECT_TRUE(fs::exists(SavePath()));
    // Escape answers no.
    PressOn(window, "Escape");
    ASSERT_TRUE(WaitForDump(
        [&title](const std::vector<std::string>& lines) {
            return CountText(lines, title) == 0 && CountText(lines, "Profile 1") == 1;
        },
        20s, seen))
        << seen << Log();
    EXPECT_TRUE(fs::exists(SavePath()));

    // Asked again: past the lock, Return erases the save and its backup.
    PressOn(window, "Delete");
    ASSERT_TRUE(WaitForPopupFocus("Yes (2)", true, seen)) << seen << Log();
    ASSERT_TRUE(WaitForPopupFocus("Yes (1)", true, seen)) << seen << Log();
    ASSERT_TRUE(WaitForPopupFocus("Yes", false, seen)) << seen << Log();
    EXPECT_TRUE(fs::exists(SavePath()));
    PressOn(window, "Return");
    ASSERT_TRUE(WaitForDump(
        [](const std::vector<std::string>& lines) {
            return CountText(lines, "Empty slot") == 3 && CountText(lines, "Profile 1") == 0;
        },
        20s, seen))
        << seen << Log();
    EXPECT_FALSE(fs::exists(SavePath()));
    EXPECT_FALSE(fs::exists(BackupPath()));
    QuitWithAltF4(window, *game);
}

TEST_F(ProgramMenusTest, ASaveOfANewerVersionOrADamagedOneShowsInItsSlotAndIsNotPlayed)
{
    ASSERT_NO_FATAL_FAILURE(PlayAFirstCampaign());
    const std::string written = ReadText(SavePath());
    const std::vector<std::uint8_t> save(written.begin(), written.end());
    std::int32_t version = 0;
    // One patch level beyond this program.
    const std::vector<std::uint8_t> newer =
        WithProgramVersion(save, qrn::CampaignRules::kProgramVersionCode + 100, version);
    ASSERT_EQ(version, qrn::CampaignRules::kProgramVersionCode) << "the summary's layout changed";
    std::vector<std::uint8_t> damaged = save;
    damaged.back() ^= 0xff;

    const struct
    {
        const char* name;
        const std::vector<std::uint8_t>& bytes;
        std::string header;
        std::string detail;
        std::string title;
        std::string text;
    } cases[] = {
        {"newer", newer, "Profile 1", R"( text="00:00:\d\d")", English("popup_load_game_error_newer_title"),
         English("popup_load_game_error_newer_text")},
        {"damaged", damaged, "Profile 1 - " + English("menu_profile_header_corrupt"),
         TextPattern(English("menu_profile_corrupt_desc")), English("popup_info_profile_corrupt_title"),
         English("popup_info_profile_corrupt_text")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.title.empty() || c.text.empty());
        fs::remove(BackupPath());
        std::ofstream(SavePath(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        std::string window;
        auto game = StartOnTheProfiles(window);
        ASSERT_FALSE(HasFailure());
        std::string seen;
        ASSERT_TRUE(WaitForDump(
            [&c](const std::vector<std::string>& lines) {
                return CountText(lines, c.header) == 1 && CountLines(lines, c.detail) == 1 &&
                       CountText(lines, "Empty slot") == 2;
            },
            20s, seen))
            << seen << Log();
        PressOn(window, "Return");
        ASSERT_TRUE(WaitForDump(
            [&c](const std::vector<std::string>& lines) {
                return CountText(lines, c.title) == 1 && CountText(lines, c.text) == 1;
            },
            20s, seen))
            << seen << Log();
        // Answered, the popup leaves the profiles as they were; no game was started.
        PressOn(window, "Return");
        ASSERT_TRUE(WaitForDump(
            [&c](const std::vector<std::string>& lines) {
                return CountText(lines, c.title) == 0 && CountText(lines, c.header) == 1;
            },
            20s, seen))
            << seen << Log();
        EXPECT_EQ(EnteredStates(), (std::vector<int>{0, 4})) << Log();
        EXPECT_TRUE(fs::exists(SavePath()));
        ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window, *game));
    }
}

TEST_F(ProgramMenusTest, AClickOnTheTwitterButtonClaimsTheHatAndTheNextRunShowsItsCheck)
{
    {
        auto game = StartInMenus();
        const std::string window = FindWindow("Brevantine Tolva");
        ASSERT_FALSE(window.empty()) << Log();
        std::string seen;
        ASSERT_TRUE(WaitForDumpLine(kTwitterButton, 40s, seen)) << seen << Log();
        EXPECT_EQ(CountLines(LastDump(), "/socialmediabar_bot/panel_"), 0u) << "a check before any claim: " << seen;
        ASSERT_TRUE(ClickItem(window, kTwitterButton, seen)) << seen;
        const std::string title = English("popup_social_button_title");
        ASSERT_FALSE(title.empty());
        ASSERT_TRUE(WaitForDump(
            [&title](const std::vector<std::string>& lines) {
                return CountLines(lines, kTwitterCheck) == 1 && CountText(lines, title) == 1;
            },
            20s, seen))
            << seen << Log();
        EXPECT_EQ(CountLines(LastDump(), "/socialmediabar_bot/panel_"), 1u) << "only Twitter's check: " << seen;
        // The claim is saved at once, before the popup is answered.
        const std::string settings = StoredSettings();
        EXPECT_TRUE(HasStoredValue(settings, "FollowClaim.Twitter", "1")) << settings;
        EXPECT_TRUE(HasStoredValue(settings, "FollowClaim.Youtube", "0")) << settings;
        EXPECT_TRUE(HasStoredValue(settings, "FollowClaim.Facebook", "0")) << settings;
        PressOn(window, "Return");
        ASSERT_TRUE(WaitForDump(
            [&title](const std::vector<std::string>& lines) { return CountText(lines, title) == 0; }, 20s, seen))
            << seen;
        ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window, *game));
    }
    auto game = StartInMenus();
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    std::string seen;
    EXPECT_TRUE(WaitForDumpLine(kTwitterCheck, 40s, seen)) << seen << Log();
    EXPECT_EQ(CountLines(LastDump(), "/socialmediabar_bot/panel_"), 1u) << seen;
    QuitWithAltF4(window, *game);
}

} // namespace
