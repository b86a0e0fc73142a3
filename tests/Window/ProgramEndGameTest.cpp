// The end of a campaign in the real program: with "Menus.EndGame" set the front end opens on the
// credits; once they are skipped the current slot's ranking shows its values and medals, its "done"
// prompt waits out its delay, and accepting it brings the new-game-plus notice, then the main menu.
// The finished campaign's save is written by the game's own save writer.
#include <algorithm>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "Game/Persistence/GameSessionState.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/SaveGame.h"
#include "tests/Window/ProgramFixture.h"

namespace program_end_game_test {

using namespace qrn::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The bundle's campaign offers 25 reputation; against the one ranking definition (reputation 12
// and 8 below it, rounds 60 and 90, fails 0 and 3) these give gold, silver and bronze.
constexpr std::int32_t kEarned = 13;
constexpr std::int32_t kRounds = 75;
constexpr std::int32_t kFails = 4;
constexpr double kPlayedSeconds = 3725.0;

class ProgramEndGameTest : public ProgramFixture
{
protected:
    const char* ProgramName() const override { return "BrevantineTolva"; }

    // The first slot's save of a finished campaign on "Regular", the second difficulty, written over
    // the bundle copy's definitions.
    void WriteFinishedCampaign() const
    {
        setenv("XDG_DATA_HOME", (work_ / "data").c_str(), 1);
        qrn::FileHandler::Initialize((work_ / "Bundle").string());
        qrn::DefinitionTableBase::ResetRegistry();
        qrn::BindPersistenceTables();
        qrn::RegisterDefinitionCatalogue();
        for (int group = 0; group <= 3; ++group)
            qrn::DefinitionLoader::LoadRegistered(group);
        qrn::Persistent campaign;
        qrn::SaveSummary& summary = campaign.Summary;
        summary.NewCampaign = false;
        summary.DifficultyName = "Regular";
        summary.DifficultyIndex = 1;
        summary.ReputationEarned = kEarned;
        summary.RoundsPlayed = kRounds;
        summary.Defeats = kFails;
        summary.PlayTime = kPlayedSeconds;
        summary.SaveClock = kPlayedSeconds;
        summary.HighestTerritoryIndex = 2;
        const std::shared_ptr<qrn::OutputArchive> archive = qrn::BeginSaveArchive();
        qrn::WriteSaveSections(*archive, campaign, qrn::GameSessionState(), nullptr, false);
        qrn::SealSaveArchive(*archive);
        qrn::DefinitionTableBase::ResetRegistry();
        qrn::FileHandler::Shutdown();
        fs::create_directories(SaveFolder());
        std::ofstream(SaveFolder() / "savegame_000.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(archive->GetData()), archive->GetLength());
    }

    // The seconds the ranking's "done" prompt still waits, from a dump; -1 without the ranking.
    static double DoneLeft(const std::vector<std::string>& lines)
    {
        static const std::regex done(R"(^rankingdone (\S+)$)");
        for (const std::string& line : lines) {
            std::smatch m;
            if (std::regex_search(line, m, done))
                return std::stod(m[1]);
        }
        return -1.0;
    }

    // The "done" prompt is the only accept prompt of the ranking; a hidden prompt is left out of dumps.
    static bool HasDonePrompt(const std::vector<std::string>& lines)
    {
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("IndicatorBarButton") != std::string::npos &&
                   line.find("prompt=\"menu_accept\"") != std::string::npos;
        });
    }
};

TEST_F(ProgramEndGameTest, TheCreditsLeadToTheRankingWithMedalsThenTheNoticeAndTheMainMenu)
{
    WriteFinishedCampaign();
    auto game = Start(
        {"-set", "Game.SkipIntroCutscene", "1", "-set", "Debug.Command", "state/menu", "-set", "Menus.EndGame", "1"});
    const std::string window = FindWindow("Brevantine Tolva");
    ASSERT_FALSE(window.empty()) << Log();
    ASSERT_TRUE(WaitForLog("Menu menu_credits shown", 60s)) << Log();
    EXPECT_EQ(Log().find("Menu menu_main shown"), std::string::npos) << "the end of the game opens on the credits";

    // The first Escape shows the skip prompt, the next one skips; a key the program missed is
    // pressed again.
    for (int i = 0; i < 10 && !WaitForLog("Menu menu_ranking shown", 2s); ++i)
        PressOn(window, "Escape");
    ASSERT_TRUE(WaitForLog("Menu menu_ranking shown", 20s)) << Log();

    ASSERT_FALSE(English("done").empty());
    std::string seen;
    ASSERT_TRUE(WaitForDump([](const auto& lines) { return DoneLeft(lines) >= 0.0; }, 20s, seen)) << seen;
    std::vector<std::string> lines = LastDump();
    for (const char* medal : {"^rankingmedal reputation ranking_gold ", "^rankingmedal rounds ranking_silver ",
                              "^rankingmedal fails ranking_bronze "}) {
        const std::regex wanted(medal);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&wanted](const std::string& line) { return std::regex_search(line, wanted); }))
            << medal << "\n"
            << seen;
    }
    for (const std::string& text : {std::to_string(kEarned) + " / 25", std::to_string(kRounds), std::to_string(kFails),
                                    std::string("01:02:05"), English("difficulty_regular_name")})
        EXPECT_EQ(CountText(lines, text), 1u) << text << "\n" << seen;
    // While the delay runs there is no "done" prompt.
    if (DoneLeft(lines) > 0.0) {
        EXPECT_FALSE(HasDonePrompt(lines)) << seen;
        EXPECT_LE(DoneLeft(lines), 3.0) << seen;
    }
    ASSERT_TRUE(WaitForDump([](const auto& lines) { return HasDonePrompt(lines); }, 30s, seen)) << seen;
    EXPECT_EQ(DoneLeft(LastDump()), 0.0) << seen;

    // Accept closes the ranking; the notice of the new game plus follows, and its answer the main menu.
    const std::string notice = English("popup_new_game_plus_menu_title");
    ASSERT_FALSE(notice.empty());
    bool noticed = false;
    for (int attempt = 0; attempt < 5 && !noticed; ++attempt) {
        PressOn(window, "Return");
        noticed = WaitForDump([&notice](const auto& lines) { return CountText(lines, notice) == 1; }, 10s, seen);
    }
    ASSERT_TRUE(noticed) << seen << Log();
    EXPECT_EQ(Log().find("Menu menu_main shown"), std::string::npos) << "the main menu waits for the notice";
    bool mainMenu = false;
    for (int attempt = 0; attempt < 5 && !mainMenu; ++attempt) {
        PressOn(window, "Return");
        mainMenu = WaitForLog("Menu menu_main shown", 10s);
    }
    ASSERT_TRUE(mainMenu) << Log();
    EXPECT_TRUE(WaitForDump(
        [](const auto& lines) {
            return CountText(lines, "Start") == 1 && std::find(lines.begin(), lines.end(), "popup") == lines.end();
        },
        20s, seen))
        << seen;

    QuitWithAltF4(window, *game);
}

} // namespace program_end_game_test
